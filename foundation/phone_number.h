// Phone numbers with category and state, and lists of them.
//
// CVyCTIPhoneNumber is one telephone number as the system passes it around: the number
// text, its category (what kind of number), its state (what the party behind it is doing)
// and a few companion values. CVyCTIPhoneNumberHandler is a list of at most 20 numbers keyed
// by identifier. Both serialise to the XML tree as "PHONE_NUMBER" and "PHONE_NUMBER_LIST";
// the state is never written: it lives only in the running call.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/keyed_record_list.h"
#include "foundation/named_value.h"
#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;

// Data-type number under which a list travels between threads ("CTI_PHONENUMBER_HANDLER").
constexpr std::uint32_t K_VYDATATYPE_CTI_PHONENUMBER_HANDLER = 71;

constexpr const char* K_VYPHONE_NUMBER_ELEMENT = "PHONE_NUMBER";
constexpr const char* K_VYPHONE_NUMBER_LIST_ELEMENT = "PHONE_NUMBER_LIST";

// Most numbers one list holds.
constexpr std::size_t K_VYPHONE_NUMBER_LIST_CAPACITY = 20;

// Category values ("UNSPECIFIED" ... "VIRTUAL").
constexpr std::uint32_t K_VYPHONECAT_UNSPECIFIED = 0;
constexpr std::uint32_t K_VYPHONECAT_OFFICE = 1;
constexpr std::uint32_t K_VYPHONECAT_PRIVAT = 2;
constexpr std::uint32_t K_VYPHONECAT_OFFICE_MOBILE = 3;
constexpr std::uint32_t K_VYPHONECAT_PRIVAT_MOBILE = 4;
constexpr std::uint32_t K_VYPHONECAT_OFFICE_FAX = 5;
constexpr std::uint32_t K_VYPHONECAT_PRIVAT_FAX = 6;
constexpr std::uint32_t K_VYPHONECAT_OFFICE_VOIP = 7;
constexpr std::uint32_t K_VYPHONECAT_PRIVAT_VOIP = 8;
constexpr std::uint32_t K_VYPHONECAT_VIRTUAL = 9;

// State values ("UNSPECIFIED" ... "CONFERENCE").
constexpr std::uint32_t K_VYPHONESTATE_UNSPECIFIED = 0;
constexpr std::uint32_t K_VYPHONESTATE_IDLE = 1;
constexpr std::uint32_t K_VYPHONESTATE_ALERTING_OUT = 2;
constexpr std::uint32_t K_VYPHONESTATE_ALERTING_IN = 3;
constexpr std::uint32_t K_VYPHONESTATE_BUSY = 4;
constexpr std::uint32_t K_VYPHONESTATE_WAITING = 5;
constexpr std::uint32_t K_VYPHONESTATE_CONNECTED = 6;
constexpr std::uint32_t K_VYPHONESTATE_DISCONNECTED = 7;
constexpr std::uint32_t K_VYPHONESTATE_HOLD = 8;
constexpr std::uint32_t K_VYPHONESTATE_CONFERENCE = 9;

// The named-value tables of category and state, filled by their constructors. The value
// starts at 0 with an empty name; the default (the value of an unknown name) is 0.
class CVyCTIPhoneNumberCategory : public CVyNamedValue {
public:
    CVyCTIPhoneNumberCategory();
    virtual ~CVyCTIPhoneNumberCategory() = default;
};

class CVyCTIPhoneNumberState : public CVyNamedValue {
public:
    CVyCTIPhoneNumberState();
    virtual ~CVyCTIPhoneNumberState() = default;
};

// ---------------------------------------------------------------------------------------
class CVyCTIPhoneNumber {
public:
    CVyCTIPhoneNumber();
    virtual ~CVyCTIPhoneNumber() = default;
    CVyCTIPhoneNumber(const CVyCTIPhoneNumber&) = default;
    CVyCTIPhoneNumber& operator=(const CVyCTIPhoneNumber&) = default;

    // Empty texts, result 0, category and state UNSPECIFIED, flagdata 0, flagactive 1,
    // dialcount 0.
    void Reset();
    // Copies every field but the result, which becomes 0. Result 0.
    VyResult CopyFrom(const CVyCTIPhoneNumber& other);

    VyResult GetResult() const { return m_result; }

    std::uint32_t GetCategory() const { return m_category.GetValue(); }
    VyResult SetCategory(std::uint32_t value) { return m_category.SetByValue(value); }
    // Name (trimmed, case ignored) or decimal text; an unknown text gives UNSPECIFIED and
    // 0x80000000.
    VyResult SetCategoryByName(const std::string& text) { return m_category.SetByName(text); }
    const CVyCTIPhoneNumberCategory& Category() const { return m_category; }

    std::uint32_t GetState() const { return m_state.GetValue(); }
    VyResult SetState(std::uint32_t value) { return m_state.SetByValue(value); }
    const CVyCTIPhoneNumberState& State() const { return m_state; }

    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    const std::string& GetNumber() const { return m_number; }
    void SetNumber(const std::string& number) { m_number = number; }
    const std::string& GetData() const { return m_data; }
    void SetData(const std::string& data) { m_data = data; }
    std::int32_t GetFlagData() const { return m_flagdata; }
    void SetFlagData(std::int32_t flag) { m_flagdata = flag; }
    std::int32_t GetFlagActive() const { return m_flagactive; }
    void SetFlagActive(std::int32_t flag) { m_flagactive = flag; }
    std::uint32_t GetDialCount() const { return m_dialcount; }
    void SetDialCount(std::uint32_t count) { m_dialcount = count; }
    const std::string& GetLineId() const { return m_lineid; }
    void SetLineId(const std::string& lineid) { m_lineid = lineid; }
    const std::string& GetAlias() const { return m_alias; }
    void SetAlias(const std::string& alias) { m_alias = alias; }

    // "TRUE" when the flag is non-zero, else "FALSE".
    std::string FlagDataText() const;
    std::string FlagActiveText() const;

    // 1 when the number or the identifier holds "@" (a SIP address, not dialable), else 0.
    int ContainsAt() const;

    // out := the decimal digits of the number in their order ("+49 (30) 123-4" gives
    // "49301234"). Trims white space from both ends of the number itself first.
    std::string& DigitsOnly(std::string& out);

    // XML form: element "PHONE_NUMBER" with attribute "identifier" (as it stands) and leaf
    // elements number, category, data (when non-empty after trimming; data is trimmed in
    // place), flagdata, flagactive, dialcount, lineid and alias (when non-empty), values
    // entity-encoded. A category without a name is written as its decimal value.
    // newnode receives the new element. A null document or parent gives 0x8000000D; else
    // the first failure of the steps (all are still taken), or 0.
    VyResult WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent);

    // Reads the element written above into this number without resetting it first; values
    // are entity-decoded. A null node gives 0x8000000D, another name 0x80000000, a missing
    // "identifier" 0x80000024; nothing is read in these cases. Unknown children are
    // ignored; a null child gives 0x8000000D and reading goes on. The state is not read.
    VyResult ReadFromXML(const CVyXMLData* node);

private:
    std::string m_identifier;
    VyResult m_result = K_VYRES_OK;
    CVyCTIPhoneNumberCategory m_category;
    std::string m_number;
    std::string m_data;
    std::int32_t m_flagdata = 0;
    std::uint32_t m_dialcount = 0;
    std::string m_lineid;
    std::string m_alias;
    CVyCTIPhoneNumberState m_state;
    std::int32_t m_flagactive = 1;
};

// ---------------------------------------------------------------------------------------
// A list of at most 20 numbers with unique identifiers; it owns its numbers. The walk
// visits them in ascending byte order of their identifiers, and the XML form is written in
// that order. Every operation keeps its result as the list's result and returns it.
class CVyCTIPhoneNumberHandler {
    using List = CVyKeyedRecordList<CVyCTIPhoneNumber, K_VYPHONE_NUMBER_LIST_CAPACITY>;

public:
    // Walk position (see foundation/position.h).
    using Position = List::Position;

    CVyCTIPhoneNumberHandler() = default;
    virtual ~CVyCTIPhoneNumberHandler() = default;
    // Copy and assignment work as CopyFrom (the states of the copies are UNSPECIFIED).
    CVyCTIPhoneNumberHandler(const CVyCTIPhoneNumberHandler& other);
    CVyCTIPhoneNumberHandler& operator=(const CVyCTIPhoneNumberHandler& other);

    VyResult GetResult() const { return m_result; }
    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    const std::string& GetData() const { return m_data; }
    void SetData(const std::string& data) { m_data = data; }
    // A word for the user of the list (forwarding mode, say); not part of the XML form.
    std::uint32_t GetValue() const { return m_value; }
    void SetValue(std::uint32_t value) { m_value = value; }
    std::size_t GetCount() const { return m_numbers.Size(); }

    // Result 0, value 0, every number removed; identifier and data stay.
    VyResult Reset();

    // Takes the number under its identifier. number is moved from only on success (0); on
    // failure the caller keeps it: null 0x8000000D, list full 0x80000026, identifier
    // already present 0x80000027.
    VyResult Add(std::unique_ptr<CVyCTIPhoneNumber>&& number);

    // Makes, adds and hands out a new number with the identifier trimmed of white space (a
    // non-const identifier is trimmed in place). No memory 0x80000006; empty identifier
    // 0x80000000; else Add's result. out is null on any failure.
    VyResult CreateAndAdd(CVyCTIPhoneNumber*& out, std::string& identifier);
    VyResult CreateAndAdd(CVyCTIPhoneNumber*& out, const std::string& identifier);

    // The number of the trimmed identifier, still owned by the list: 0; empty identifier
    // 0x80000000; absent 0x80000028.
    VyResult Find(const std::string& identifier, CVyCTIPhoneNumber*& out);

    // 0 when some number's number text equals the trimmed text byte for byte, else
    // 0x80000000.
    VyResult ContainsNumber(const std::string& text);

    // Removes and frees every number. Result 0.
    VyResult RemoveAll();

    // Walk: GetStartPosition returns 1 when the list is not empty; GetNext hands out the
    // number at position, moves position on and returns 1, or returns 0 with a null number
    // at the end. Do not change a number's identifier while it is in the list: it is the key
    // it is stored under.
    int GetStartPosition(Position& position) const;
    int GetNext(Position& position, CVyCTIPhoneNumber*& out) const;

    // Replaces this list's numbers by copies of other's (identifier trimmed; numbers with an
    // empty identifier skipped; every field but the state, which starts UNSPECIFIED), then
    // copies identifier, data and value. Result 0, or the first failure of CreateAndAdd.
    VyResult CopyFrom(const CVyCTIPhoneNumberHandler& other);

    // Keeps only what can be dialled: removes numbers without digits, with more than
    // maxdigits digits, with "@", and (dropinactive non-zero) inactive ones; the number
    // text of every kept number becomes its digits. Result 0.
    VyResult FilterDialable(std::uint32_t maxdigits, int dropinactive);

    // XML form: element "PHONE_NUMBER_LIST" with attribute "identifier", a leaf "data"
    // (entity-encoded, only when non-empty) and one "PHONE_NUMBER" per number. value is not
    // written. newnode receives the new element. A null document or parent gives 0x8000000D;
    // else the first failure of the steps (all are still taken), or 0.
    VyResult WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent);

    // Adds the numbers of the element to the present ones. A null node gives 0x8000000D;
    // an element of another name is ignored (0); a missing "identifier" gives 0x80000024 and
    // nothing is read. A number that cannot be read or added (a duplicate: 0x80000027) is
    // dropped and its code becomes the result; the others are still read. The element may
    // come back from the parser as a leaf when the list was empty: then only its
    // identifier is read.
    VyResult ReadFromXML(const CVyXMLData* node);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    std::string m_identifier;
    VyResult m_result = K_VYRES_OK;
    std::string m_data;
    List m_numbers;
    std::uint32_t m_value = 0;
};
