// CVyData: the base of every typed data record, the data-type numbers and names, and the
// two flag-name tables of the ISDN controller functions and the application skills.
//
// A record carries its data type, a numeric identifier, an owner pointer and the result of
// its last operation, and offers one set of virtual operations: reset, identify, read and
// write itself in two XML forms (the own tree of xml/, and the MSXML DOM through COM on
// Windows), clone, copy and compare. Records cross threads inside messages and cross pipes
// and sockets as their own-tree form; data-type handlers keep collections of them.
//
// Records have no lock and belong to one thread at a time.
//
// Records are created by type number through the record registry of
// data/record_factory.h, which every layer fills at start-up.
//
// Platform-free: no Windows header. The DOM operations exist only in the Windows build;
// their interface types are only declared here (see data/dom_win32.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/gdi_style.h"
#include "foundation/named_member_list.h"
#include "result/result_codes.h"
#include "foundation/timer.h"

class CVyXMLData;
class CVyXMLDocument;

#ifdef _WIN32
struct IXMLDOMDocument;
struct IXMLDOMNode;
#endif

// Data-type numbers.
constexpr std::int32_t K_VYDT_TP_UNSPECIFIED = 0;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAUSER = 1;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAGENERAL = 2;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATACOMPUTER = 3;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATADEVICE = 4;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATACLIENTGENERAL = 5;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAUSERGROUP = 6;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAPREFERENCES = 7;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATACONTACT = 8;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATACALL = 9;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAAPPLICATION = 10;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATASERVERUSER = 11;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER = 12;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATACONTACTGROUP = 56;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAVOIPPROFILE = 63;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES = 65;
constexpr std::int32_t K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY = 66;

class CVyData {
public:
    // A record of dataType (one of the K_VYDT_TP_* numbers) for owner, with the identifier
    // number idNumber; the number's text stays empty until SetIdNumber. Result K_VYRES_OK,
    // timer id 0 on milliseconds with a time-out of 1001 ms, word 0, no source name.
    CVyData(std::int32_t dataType, void* owner, std::uint32_t idNumber);
    virtual ~CVyData() = default;
    CVyData(const CVyData&) = delete;
    CVyData& operator=(const CVyData&) = delete;

    // ---- virtual operations. Those that return a VyResult set the record's result code
    // first to K_VYRES_OK, then to their outcome, and return it; each record's header names
    // the failures it adds.

    // Clears every field and keeps dataType as the record's data type. K_VYRES_OK.
    virtual VyResult Reset(std::int32_t dataType) = 0;
    // The record's identifier text (the member each record's header names): the key under
    // which identifier-keyed data-type handlers keep it.
    virtual std::string GetIdentifier() const = 0;
    // Nonzero when other is not null, has this record's data type and the same identifier
    // text (byte for byte); 0 otherwise.
    virtual int IsSameIdentifier(const CVyData* other) const = 0;
#ifdef _WIN32
    // Reads the record from the MSXML DOM node. A null node: K_VYRES_POINTER; a failed COM
    // call: K_VYRES_NOMEMORY (out of memory), K_VYRES_POINTER (bad argument) or
    // K_VYRES_FAIL; else K_VYRES_OK.
    virtual VyResult ReadFromDOM(IXMLDOMNode* node) = 0;
    // Writes the record as an element of document appended to parent. A null document or
    // parent: K_VYRES_POINTER; a failed COM call as for ReadFromDOM; else K_VYRES_OK.
    virtual VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) = 0;
#endif
    // Reads the record from node of the own XML tree: a kind-1 node, or a kind-2 element
    // when the node came back from the parser without children. Fields without an element
    // keep their values (the record is not reset first). A null node: K_VYRES_POINTER; a
    // missing "identifier" attribute where the record requires one: K_VYRES_NOTFOUND and
    // nothing read; a failed nested read or a null child: its code; else K_VYRES_OK.
    virtual VyResult ReadFromXML(const CVyXMLData* node) = 0;
    // Writes the record as a node of document under parent, which must be one of the
    // document's nodes; outNode receives the record's node, null when none was made. A null
    // document or a parent outside it: K_VYRES_POINTER; a failed tree operation or nested
    // write: its code (the other fields are still written where the record's header says
    // so); else K_VYRES_OK.
    virtual VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) = 0;
    // 1 and in out a new record of the same class with a copy of the fields; 0 and a null
    // out when memory is short.
    virtual int Clone(std::unique_ptr<CVyData>& out) const = 0;
    // Copies this record into target: 1 when target is a record of the same class and data
    // type (a copy onto itself changes nothing); else 0 and target unchanged (null or
    // another class).
    virtual int CopyTo(CVyData* target) const = 0;
    // Nonzero when other holds equal values in all fields; most records answer 0 always.
    virtual int IsEqual(const CVyData* other) const = 0;

    // ---- fields.

    // The result code of the last operation (K_VYRES_OK or the failure it gave).
    VyResult GetResult() const { return m_result; }
    // The record's data type, one of the K_VYDT_TP_* numbers.
    std::int32_t GetDataType() const { return m_dataType; }

    // The identifier number: the key of number-keyed data-type handlers.
    std::uint32_t GetIdNumber() const { return m_idNumber; }
    // The identifier number as lower-case hexadecimal without prefix ("ff"; "0"); empty
    // until SetIdNumber.
    const std::string& GetIdNumberText() const { return m_idNumberText; }
    // Sets the identifier number to number and its text to number in hexadecimal.
    void SetIdNumber(std::uint32_t number);

    // The owning context; a data-type handler sets its own owner when it takes the record.
    void* GetOwner() const { return m_owner; }
    // Sets the owning context to owner (not owned; may be null).
    void SetOwner(void* owner) { m_owner = owner; }

    // The name of the source the record came from; a data-type handler sets its own.
    const std::string& GetSourceName() const { return m_sourceName; }
    // Sets the source name to name.
    void SetSourceName(const std::string& name) { m_sourceName = name; }

    // A word for the users of the record; the base gives it no meaning.
    std::int32_t GetWord() const { return m_word; }
    // Sets that word to word.
    void SetWord(std::int32_t word) { m_word = word; }

    // Polled timer of the record: id 0, milliseconds, time-out 1001 ms.
    CVyTimer& GetTimer() { return m_timer; }
    // The members the record publishes by name (not owned by the list).
    CVyNamedPtrList& GetNameList() { return m_nameList; }
    const CVyNamedPtrList& GetNameList() const { return m_nameList; }

    // Keeps of text only the bytes 0x20-0x5A, 0x60-0x7A and the German letters (Windows-1252
    // 0xDF 0xFC 0xDC 0xF6 0xD6 0xE4 0xC4); "[", "_", control bytes and the like are dropped.
    // Sets and returns K_VYRES_OK.
    VyResult FilterText(std::string& text);

    // ---- type numbers.

    // Copies source into target with the copy operation the record registry
    // (data/record_factory.h) holds for the source's data type; a type that is not
    // registered, or whose record is no CVyData, copies nothing. A null target or source
    // copies nothing. Returns target.
    static CVyData* CopyByType(CVyData* target, const CVyData* source);
    // The name text of dataType: "K_VYDT_TP_DTHDLR_DATACALL" for 9 and so on for the 16 types
    // above; "K_VYDT_TP_UNSPECIFIED" for any other number.
    static const char* DataTypeToName(std::int32_t dataType);
    // The number whose name text equals name exactly (case-sensitive); 0 for any other text.
    static std::int32_t NameToDataType(const std::string& name);
    // Writes the names of the set bits of flagWord, comma-separated, into the table's text
    // (see CVyGDIStyle). K_VYRES_OK; K_VYRES_FAIL when the word holds bits the table does not
    // name (the named ones are still written).
    static VyResult FlagWordToNames(CVyGDIStyle& table, std::uint32_t flagWord);

protected:
    VyResult SetResult(VyResult result) { return m_result = result; }
    void SetDataType(std::int32_t dataType) { m_dataType = dataType; }
    // The base part of Reset: data type, result 0, identifier number 0 with an empty text,
    // word 0, source name empty. Owner, timer and name list stay.
    void ResetBase(std::int32_t dataType);
    // The base part of Clone and CopyTo: identifier number and text, word, owner and source
    // name.
    void CopyBaseTo(CVyData& target) const;
    // The common identifier rule: same data type and byte-equal identifier texts.
    int HasSameIdentifier(const CVyData* other) const;

#ifdef _WIN32
    // The DOM form that several records share (data/dom_win32.cpp). Writing: an element
    // named elementName with the attribute "id" (the identifier number, an unsigned 32-bit
    // variant), appended to parent. Reading: every child's name and text (Windows-1252,
    // filtered) is taken; none is stored. Both set and return the result code.
    VyResult WriteToDOMShared(const char* elementName, IXMLDOMDocument* document, IXMLDOMNode* parent);
    VyResult ReadFromDOMShared(IXMLDOMNode* node);
#endif

private:
    VyResult m_result = K_VYRES_OK;
    std::uint32_t m_idNumber;
    std::string m_idNumberText;
    std::int32_t m_dataType;
    CVyTimer m_timer;
    std::int32_t m_word = 0;
    void* m_owner;
    CVyNamedPtrList m_nameList;
    std::string m_sourceName;
};

// The identifier number of record; 0 for a null record.
std::uint32_t VyGetTypeId(const CVyData* record);

// ---------------------------------------------------------------------------------------
// Flag-name tables.

// The functions an ISDN controller serves: "DIAL" 1, "TSP" 2, "FAX" 4.
class CVyISDNCntrlFunctions : public CVyGDIStyle {
public:
    CVyISDNCntrlFunctions();
};

// What a client application can do, 9 names from "OUTGOING_CALLS" 1 to
// "INCOMING_CALLS_UPDATE" 512.
class CVyDataApplicationSkills : public CVyGDIStyle {
public:
    CVyDataApplicationSkills();
};
