// Network endpoint identity: host name, IPv4 address and port.
//
// CVyComputerIdent is the peer identity of sockets, pipes and jobs and the address part of
// the phone profiles; it travels between threads as the data type COMPUTERIDENT (55), a
// list of them as COMPUTERIDENT_HANDLER (72). Its 64-bit key is always the address shifted
// left 32 bits OR the port, recomputed by every setter of address or port.
//
// XML form (own tree):
//   <COMPUTER_IDENT identifier="..."><name>..</name><ipaddr>..</ipaddr><port>..</port></COMPUTER_IDENT>
// "name" only when not empty, "port" only when not 0; values entity-encoded when written
// and decoded when read; the identifier attribute is stored as is. The list is
// <COMPUTER_IDENT_LIST identifier="..."> with one COMPUTER_IDENT child per entry.
//
// Platform-free: host names are resolved through IVyHostResolver (foundation/host_resolver.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ip_text.h"
#include "foundation/position.h"
#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;
class IVyHostResolver;

// Data-type numbers under which an identity and a list of them travel between threads.
constexpr std::uint32_t K_VYDATATYPE_COMPUTERIDENT = 55;
constexpr std::uint32_t K_VYDATATYPE_COMPUTERIDENT_HANDLER = 72;

// Element names of the XML forms.
constexpr const char* K_VYCOMPUTER_IDENT_ELEMENT = "COMPUTER_IDENT";
constexpr const char* K_VYCOMPUTER_IDENT_LIST_ELEMENT = "COMPUTER_IDENT_LIST";

// Answers of CVyComputerIdent::IsSamePeer; the third answer is K_VYRES_FAIL.
constexpr std::uint32_t K_VYPEER_DIFFERENT = 0;
constexpr std::uint32_t K_VYPEER_SAME = 1;

class CVyComputerIdent {
public:
    // Empty name and identifier, address 0 ("0.0.0.0"), port 0, key 0, element name
    // "COMPUTER_IDENT".
    CVyComputerIdent() = default;
    // A complete copy, identifier and element name included.
    CVyComputerIdent(const CVyComputerIdent& other) = default;
    // Copies name, address, port and key only: the target keeps its own identifier and
    // element name (an identity embedded under another element name stays so named).
    CVyComputerIdent& operator=(const CVyComputerIdent& other);

    // Empties name and identifier, address 0, port 0, key 0, element name "COMPUTER_IDENT".
    void Reset();

    void SetName(const std::string& name) { m_name = name; }
    void SetAddress(std::uint32_t address);
    // Dotted text without validation (CVyIPv4Address::SetAddressText).
    void SetAddressText(const std::string& text);
    void SetPort(std::uint32_t port);
    // Decimal text read as strtoul reads it. A value above 65535 (or a negative one) is no
    // port: K_VYRES_FAIL and the port is left as it was; else 0.
    VyResult SetPortText(const std::string& text);
    void Set(const std::string& name, std::uint32_t address, std::uint32_t port);

    // A dotted address text ("192.168.1.20") becomes the address; with resolve, a reverse
    // look-up that succeeds sets the name. Any other text becomes the name; with resolve, a
    // forward look-up that succeeds sets the address to the first one found. A failed
    // look-up changes nothing more. Result 0. A null resolver means VyDefaultHostResolver.
    VyResult SetHost(const std::string& text, bool resolve, IVyHostResolver* resolver = nullptr);

    const std::string& GetName() const { return m_name; }
    std::uint32_t GetAddress() const { return m_ipaddr.GetAddress(); }
    const std::string& GetAddressText() const { return m_ipaddr.GetText(); }
    const CVyIPv4Address& GetIPv4Address() const { return m_ipaddr; }
    std::uint32_t GetPort() const { return m_port; }
    // "%u" of the port; returns text.
    std::string& GetPortText(std::string& text) const;
    std::uint64_t GetKey() const { return m_key; }
    // "%08X%04X": address, low 16 bits of the port (192.168.1.20:80 is "C0A801140050").
    std::string& GetKeyText(std::string& text) const;

    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    const std::string& GetElementName() const { return m_elementName; }
    void SetElementName(const std::string& elementName) { m_elementName = elementName; }

    // A new identity, a complete copy of this one; 0x80000006 when memory is short.
    VyResult Clone(std::unique_ptr<CVyComputerIdent>& out) const;

    // 1 when the names are byte-equal and the keys equal, else 0.
    int IsEqual(const CVyComputerIdent& other) const;

    // Whether two identities name the same peer, for de-duplicating lists:
    // - either name empty: with both addresses set, SAME when they are equal, else
    //   DIFFERENT; with either address 0, SAME;
    // - else the names are compared trimmed and lower-cased: different names DIFFERENT;
    //   equal names with both addresses set SAME when the addresses are equal, else
    //   K_VYRES_FAIL (one name, two addresses); with either address 0, SAME;
    // - with compare_port, a SAME answer becomes DIFFERENT when the ports differ.
    // Caution: an unset identity (empty name, address 0) is the SAME peer as every other
    // identity. This is no check of who a sender is: code that decides whether to accept a
    // sender (a phone's callback, a pipe or socket peer) must require a set address and
    // compare address and port exactly, never rely on this function.
    std::uint32_t IsSamePeer(const CVyComputerIdent& other, bool compare_port) const;

    // Reads the XML form. A node of another name than the element name gives 0 and reads
    // nothing; a missing "identifier" gives 0x80000024 and reads nothing; a null node
    // gives 0x8000000D. Only value elements "name", "ipaddr", "port" are read; fields without
    // an element keep their values. A "port" that is no port (see SetPortText) is not taken
    // and makes the result K_VYRES_FAIL; the other fields are still read. Accepts the
    // identity as a node or, when it has no children, as a leaf element.
    VyResult ReadFromXML(const CVyXMLData* node);
    // Writes the XML form under parent; returns the first failure. Null tree or parent:
    // 0x8000000D.
    VyResult WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent) const;

private:
    void UpdateKey();

    CVyIPv4Address m_ipaddr;
    std::string m_name;
    std::uint32_t m_port = 0;
    std::uint64_t m_key = 0;
    std::string m_identifier;
    std::string m_elementName = K_VYCOMPUTER_IDENT_ELEMENT;
};

// An owned, ordered list of identities (COMPUTERIDENT_HANDLER) with its own identifier.
class CVyComputerIdentList {
    using Entries = std::vector<std::unique_ptr<CVyComputerIdent>>;

public:
    using Position = CVyPosition<Entries::const_iterator>;

    CVyComputerIdentList() = default;
    CVyComputerIdentList(const CVyComputerIdentList& other);
    // RemoveAll, then a clone of each entry of other appended in order (a clone that fails
    // is skipped). The list's own identifier is copied as well.
    CVyComputerIdentList& operator=(const CVyComputerIdentList& other);

    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    std::size_t GetCount() const { return m_entries.size(); }
    VyResult GetResult() const { return m_result; }

    // Appends a new identity, unless an entry is already the same peer (IsSamePeer without
    // the port answers SAME): then out is null and the result K_VYRES_FAIL.
    // 0x80000006 when memory is short. out points to the entry, which the list owns.
    VyResult Add(CVyComputerIdent*& out, const std::string& name, std::uint32_t address, std::uint32_t port);

    // The first entry, in list order, that IsSamePeer(ident, compare_port) answers SAME
    // for: 1 and the entry, else 0 and null. Contains the same without the entry.
    int Find(CVyComputerIdent*& out, const CVyComputerIdent& ident, bool compare_port) const;
    int Contains(const CVyComputerIdent& ident, bool compare_port) const;

    // Takes the entry out of the list and hands it to the caller; null when it is not in
    // the list.
    std::unique_ptr<CVyComputerIdent> Remove(const CVyComputerIdent* record);
    // Takes the entry out and deletes it; the caller's pointer is cleared. 1 when it was in
    // the list, else 0 (the pointer is left alone).
    int RemoveAndDelete(CVyComputerIdent*& record);
    // Deletes the first entry Find would give; 1 when one was removed.
    int RemoveMatching(const CVyComputerIdent& ident, bool compare_port);
    void RemoveAll() { m_entries.clear(); }

    // Walk: GetHeadPosition returns 1 when the list is not empty; GetNext hands out the
    // entry at position, moves on and returns 1, or 0 with null at the end. The list must
    // not change during a walk.
    int GetHeadPosition(Position& position) const;
    int GetNext(CVyComputerIdent*& record_out, Position& position) const;

    // Reads the XML form: a node of another name gives 0 and reads nothing; a missing
    // "identifier" gives 0x80000024; a null node 0x8000000D. The list is not emptied: each
    // COMPUTER_IDENT child is read into a new entry and appended; a child that fails to read
    // is dropped and its code (the first such) becomes the result, the others are still read.
    // Children of other names are skipped.
    VyResult ReadFromXML(const CVyXMLData* node);
    // Writes the XML form under parent; returns the first failure. Null tree or parent:
    // 0x8000000D.
    VyResult WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    Entries m_entries;
    std::string m_identifier;
    VyResult m_result = K_VYRES_OK;
};
