// The port mappings that a STUN exchange yields, as records a message can carry.
//
// CVySTUNPortMapping is one mapping: three end-point identities and two numbers.
// CVySTUNPortMappingHandler is an owning, ordered list of mappings with one number and one
// text of its own; it travels between threads as data type STUN_PORT_MAPPING_HANDLER (67).
// Neither is a CVyData record: no XML form, no clone; copies are made by assignment, which
// for the list is a deep copy (every mapping is copied into a new one the target owns).
//
// Nothing in the provider fills or reads these records apart from copying them; the names of
// the fields say what a STUN exchange would put there.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "foundation/computer_ident.h"
#include "foundation/position.h"
#include "result/result_codes.h"

constexpr std::int32_t K_VYDT_STUN_PORT_MAPPING_HANDLER = 67;

class CVySTUNPortMapping {
public:
    // Three empty identities; both numbers 0.
    CVySTUNPortMapping() = default;
    CVySTUNPortMapping(const CVySTUNPortMapping& other) { *this = other; }
    // Copies the three identities (CVyComputerIdent assignment: name, address, port) in
    // order, then both numbers.
    CVySTUNPortMapping& operator=(const CVySTUNPortMapping& other);
    virtual ~CVySTUNPortMapping() = default;

    // This computer's end of the mapping.
    CVyComputerIdent& GetLocal() { return m_local; }
    const CVyComputerIdent& GetLocal() const { return m_local; }
    // The end as the STUN server saw it (the public address and port).
    CVyComputerIdent& GetMapped() { return m_mapped; }
    const CVyComputerIdent& GetMapped() const { return m_mapped; }
    // The STUN server that answered.
    CVyComputerIdent& GetServer() { return m_server; }
    const CVyComputerIdent& GetServer() const { return m_server; }

    std::int32_t GetKind() const { return m_kind; }
    void SetKind(std::int32_t kind) { m_kind = kind; }
    std::int32_t GetLifetime() const { return m_lifetime; }
    void SetLifetime(std::int32_t lifetime) { m_lifetime = lifetime; }

private:
    CVyComputerIdent m_local;
    CVyComputerIdent m_mapped;
    CVyComputerIdent m_server;
    std::int32_t m_kind = 0;
    std::int32_t m_lifetime = 0;
};

class CVySTUNPortMappingHandler {
    using Entries = std::list<std::unique_ptr<CVySTUNPortMapping>>;

public:
    using Position = CVyPosition<Entries::const_iterator>;

    // Empty list, empty text, number 0, last result 0.
    CVySTUNPortMappingHandler() = default;
    CVySTUNPortMappingHandler(const CVySTUNPortMappingHandler& other) { *this = other; }
    // DeleteAll, then a new copy of each of other's mappings appended in order (a mapping
    // that cannot be allocated is left out and the last result becomes 0x80000006), then the
    // number and the text.
    CVySTUNPortMappingHandler& operator=(const CVySTUNPortMappingHandler& other);
    virtual ~CVySTUNPortMappingHandler() { DeleteAll(); }

    // Appends the mapping, which the list then owns: 0. Null: 0x8000000D, nothing added.
    VyResult Add(CVySTUNPortMapping* mapping);
    // Appends a new default mapping and hands out a pointer to it (the list owns it) for the
    // caller to fill: 0; 0x80000006 with null when it cannot be allocated.
    VyResult AddCopy(CVySTUNPortMapping*& mapping);
    // Deletes every mapping in list order and empties the list; always 0x80000000.
    VyResult DeleteAll();

    // Walk: GetFirstPosition is TRUE when the list is not empty; GetNext hands out the mapping
    // at the position and moves on, or FALSE and null at the end. The list must not change
    // during a walk.
    bool GetFirstPosition(Position& position);
    bool GetNext(CVySTUNPortMapping*& mapping, Position& position);
    // The same walk for a list that is only read.
    bool GetFirstPosition(Position& position) const;
    bool GetNext(const CVySTUNPortMapping*& mapping, Position& position) const;

    std::size_t GetCount() const { return m_mappings.size(); }
    VyResult GetLastResult() const { return m_lastResult; }

    // The result of the exchange the mappings came from.
    std::int32_t GetValue() const { return m_value; }
    void SetValue(std::int32_t value) { m_value = value; }
    // Free text that came with the mappings (the server's software name, say).
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

private:
    VyResult SetLastResult(VyResult result) { return m_lastResult = result; }

    VyResult m_lastResult = K_VYRES_OK;
    Entries m_mappings;
    std::int32_t m_value = 0;
    std::string m_text;
};

// Fills the data-type slot of STUN_PORT_MAPPING_HANDLER (67): create makes an empty list,
// copy assigns, delete destroys. Call once at start-up, before the first thread starts.
void VyRegisterStunRecords();
