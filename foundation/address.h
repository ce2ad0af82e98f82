// Postal addresses with a category, and small lists of them.
//
// CVyAddress is one postal address (city, street and number, zip code, region, country and
// a comment) with its category. CVyAddressHandler is a list of at most 4 addresses keyed by
// identifier; the contact record holds one. Both serialise to the XML tree as "ADDRESS" and
// "ADDRESS_LIST", in the same way as the phone numbers and their list.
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

constexpr const char* K_VYADDRESS_ELEMENT = "ADDRESS";
constexpr const char* K_VYADDRESS_LIST_ELEMENT = "ADDRESS_LIST";

// Most addresses one list holds.
constexpr std::size_t K_VYADDRESS_LIST_CAPACITY = 4;

// Category values ("UNSPECIFIED", "OFFICE", "PRIVAT", "DIVERSE").
constexpr std::uint32_t K_VYADDRCAT_UNSPECIFIED = 0;
constexpr std::uint32_t K_VYADDRCAT_OFFICE = 1;
constexpr std::uint32_t K_VYADDRCAT_PRIVAT = 2;
constexpr std::uint32_t K_VYADDRCAT_DIVERSE = 3;

// The named-value table of the category, filled by the constructor; the default (the value
// of an unknown name) is UNSPECIFIED.
class CVyAddressCategory : public CVyNamedValue {
public:
    CVyAddressCategory();
    virtual ~CVyAddressCategory() = default;
};

// ---------------------------------------------------------------------------------------
class CVyAddress {
public:
    CVyAddress();
    virtual ~CVyAddress() = default;
    CVyAddress(const CVyAddress&) = default;
    CVyAddress& operator=(const CVyAddress&) = default;

    // Empty texts, result 0, category UNSPECIFIED.
    void Reset();
    // Copies every field but the result, which becomes 0. Result 0.
    VyResult CopyFrom(const CVyAddress& other);

    VyResult GetResult() const { return m_result; }

    std::uint32_t GetCategory() const { return m_category.GetValue(); }
    VyResult SetCategory(std::uint32_t value) { return m_category.SetByValue(value); }
    // Name (trimmed, case ignored) or decimal text; an unknown text gives UNSPECIFIED and
    // 0x80000000.
    VyResult SetCategoryByName(const std::string& text) { return m_category.SetByName(text); }
    const CVyAddressCategory& Category() const { return m_category; }

    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    const std::string& GetCity() const { return m_city; }
    void SetCity(const std::string& city) { m_city = city; }
    const std::string& GetStreetAndNumber() const { return m_streetandnumber; }
    void SetStreetAndNumber(const std::string& streetandnumber) { m_streetandnumber = streetandnumber; }
    const std::string& GetZipCode() const { return m_zipcode; }
    void SetZipCode(const std::string& zipcode) { m_zipcode = zipcode; }
    const std::string& GetRegion() const { return m_region; }
    void SetRegion(const std::string& region) { m_region = region; }
    const std::string& GetCountry() const { return m_country; }
    void SetCountry(const std::string& country) { m_country = country; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& comment) { m_comment = comment; }

    // XML form: element "ADDRESS" with attribute "identifier" (as it stands), a leaf
    // "category" (always; a category without a name as its decimal value), then city,
    // streetandnumber, zipcode, region, country and comment, each trimmed in place and
    // written only when then non-empty; values entity-encoded. newnode receives the new
    // element. A null document or parent gives 0x8000000D; else the first failure of the
    // steps (all are still taken), or 0.
    VyResult WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent);

    // Reads the element written above into this address without resetting it first; values
    // are entity-decoded. A null node gives 0x8000000D; an element of another name is
    // ignored (0, nothing read); a missing "identifier" gives 0x80000024 and nothing is
    // read. Unknown children are ignored; a null child gives 0x8000000D and reading goes on.
    VyResult ReadFromXML(const CVyXMLData* node);

private:
    // The text fields in the order they are written, with their element names.
    struct TextField {
        const char* name;
        std::string CVyAddress::*member;
    };
    static const TextField kTextFields[6];

    std::string m_identifier;
    VyResult m_result = K_VYRES_OK;
    CVyAddressCategory m_category;
    std::string m_city;
    std::string m_streetandnumber;
    std::string m_zipcode;
    std::string m_region;
    std::string m_country;
    std::string m_comment;
};

// ---------------------------------------------------------------------------------------
// A list of at most 4 addresses with unique identifiers; it owns its addresses. The walk
// visits them in ascending byte order of their identifiers, and the XML form is written in
// that order. Every operation keeps its result as the list's result and returns it.
class CVyAddressHandler {
    using List = CVyKeyedRecordList<CVyAddress, K_VYADDRESS_LIST_CAPACITY>;

public:
    // Walk position (see foundation/position.h).
    using Position = List::Position;

    CVyAddressHandler() = default;
    virtual ~CVyAddressHandler() = default;
    // Copy and assignment work as CopyFrom.
    CVyAddressHandler(const CVyAddressHandler& other);
    CVyAddressHandler& operator=(const CVyAddressHandler& other);

    VyResult GetResult() const { return m_result; }
    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    std::size_t GetCount() const { return m_addresses.Size(); }

    // Result 0, every address removed; the identifier stays.
    VyResult Reset();

    // Takes the address under its identifier. address is moved from only on success (0); on
    // failure the caller keeps it: null 0x8000000D, list full 0x80000026, identifier
    // already present 0x80000027.
    VyResult Add(std::unique_ptr<CVyAddress>&& address);

    // Makes, adds and hands out a new address with the identifier trimmed of white space (a
    // non-const identifier is trimmed in place). No memory 0x80000006; empty identifier
    // 0x80000000; else Add's result. out is null on any failure.
    VyResult CreateAndAdd(CVyAddress*& out, std::string& identifier);
    VyResult CreateAndAdd(CVyAddress*& out, const std::string& identifier);

    // Removes and frees every address. Result 0.
    VyResult RemoveAll();

    // Walk: GetStartPosition returns 1 when the list is not empty; GetNext hands out the
    // address at position, moves position on and returns 1, or returns 0 with a null
    // address at the end. Do not change an address's identifier while it is in the list: it
    // is the key it is stored under.
    int GetStartPosition(Position& position) const;
    int GetNext(Position& position, CVyAddress*& out) const;

    // Replaces this list's addresses by copies of other's (every field; the identifier
    // trimmed; addresses with an empty identifier skipped), then copies the list's
    // identifier. Result 0, or the first failure of CreateAndAdd.
    VyResult CopyFrom(const CVyAddressHandler& other);

    // XML form: element "ADDRESS_LIST" with attribute "identifier" and one "ADDRESS" per
    // address. newnode receives the new element. A null document or parent gives
    // 0x8000000D; else the first failure of the steps (all are still taken), or 0.
    VyResult WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent);

    // Adds the addresses of the element to the present ones. A null node gives 0x8000000D;
    // an element of another name is ignored (0); a missing "identifier" gives 0x80000024 and
    // nothing is read. Children of other names are passed over. An address that cannot be
    // read or added (a duplicate: 0x80000027, the list full: 0x80000026) is dropped and the
    // first such code becomes the result; the others are still read. The element may come
    // back from the parser as a leaf when the list was empty: then only its identifier is
    // read.
    VyResult ReadFromXML(const CVyXMLData* node);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    std::string m_identifier;
    VyResult m_result = K_VYRES_OK;
    List m_addresses;
};
