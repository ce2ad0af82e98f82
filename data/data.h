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
// Records are created by type number through the registration table of
// data/record_factory.h, which the layers above fill at start-up.
//
// Platform-free: no Windows header. The DOM operations exist only in the Windows build;
// their interface types are only declared here (see data/dom_win32.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/gdi_style.h"
#include "foundation/named_member_list.h"
#include "foundation/result_codes.h"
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
    // identifier number: the third argument; its text is left empty until SetIdNumber.
    CVyData(std::int32_t dataType, void* owner, std::uint32_t idNumber);
    virtual ~CVyData() = default;
    CVyData(const CVyData&) = delete;
    CVyData& operator=(const CVyData&) = delete;

    // ---- virtual operations. Those that change the record set its result code first to
    // 0 and return it.

    // Sets the data type and clears every field.
    virtual VyResult Reset(std::int32_t dataType) = 0;
    // The record's identifier text: the key of identifier-keyed handlers.
    virtual std::string GetIdentifier() const = 0;
    // Nonzero when other is a record of the same data type with the same identifier.
    virtual int IsSameIdentifier(const CVyData* other) const = 0;
#ifdef _WIN32
    // MSXML DOM form: read from a node; write as an element under parent.
    virtual VyResult ReadFromDOM(IXMLDOMNode* node) = 0;
    virtual VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) = 0;
#endif
    // Own-tree form: read from a node (kind 1, or kind 2 when it came back without
    // children); write as a node under parent, which must be one of document's nodes.
    // outNode receives the record's node (null when none was made).
    virtual VyResult ReadFromXML(const CVyXMLData* node) = 0;
    virtual VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) = 0;
    // 1 and a new record of the same class with a copy of the fields, else 0 and null.
    virtual int Clone(std::unique_ptr<CVyData>& out) const = 0;
    // Copies this record into target, a record of the same class: 1, else 0 and target
    // unchanged (null or another type).
    virtual int CopyTo(CVyData* target) const = 0;
    // Nonzero when all fields are equal; most records answer 0.
    virtual int IsEqual(const CVyData* other) const = 0;

    // ---- fields.
    VyResult GetResult() const { return m_result; }
    std::int32_t GetDataType() const { return m_dataType; }

    std::uint32_t GetIdNumber() const { return m_idNumber; }
    // The identifier number as lower-case hexadecimal without prefix ("ff"; "0").
    const std::string& GetIdNumberText() const { return m_idNumberText; }
    // Sets the identifier number and its text.
    void SetIdNumber(std::uint32_t number);

    void* GetOwner() const { return m_owner; }
    void SetOwner(void* owner) { m_owner = owner; }

    const std::string& GetSourceName() const { return m_sourceName; }
    void SetSourceName(const std::string& name) { m_sourceName = name; }

    // A word for the users of the record; the base gives it no meaning.
    std::int32_t GetWord() const { return m_word; }
    void SetWord(std::int32_t word) { m_word = word; }

    // Polled timer of the record: id 0, milliseconds, time-out 1001 ms.
    CVyTimer& GetTimer() { return m_timer; }
    // The members the record publishes by name.
    CVyNamedPtrList& GetNameList() { return m_nameList; }
    const CVyNamedPtrList& GetNameList() const { return m_nameList; }

    // Keeps of text only the bytes 0x20-0x5A, 0x60-0x7A and the German letters (Windows-1252
    // 0xDF 0xFC 0xDC 0xF6 0xD6 0xE4 0xC4); sets and returns the result code 0.
    VyResult FilterText(std::string& text);

    // ---- type numbers.

    // Copies source into target with the copy operation registered for the source's data
    // type; an unregistered type copies nothing. Returns target.
    static CVyData* CopyByType(CVyData* target, const CVyData* source);
    // "K_VYDT_TP_DTHDLR_DATACALL" for 9 and so on; "K_VYDT_TP_UNSPECIFIED" for any other.
    static const char* DataTypeToName(std::int32_t dataType);
    // Exact, case-sensitive inverse of DataTypeToName; an unknown text gives 0.
    static std::int32_t NameToDataType(const std::string& name);
    // Writes the names of the flag word into the table's text (see CVyGDIStyle); returns the
    // table's status (0x80000000 when the word holds bits the table does not name).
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

// The record's identifier number; 0 for null.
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
