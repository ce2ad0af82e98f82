// The decoded forms of the CAPI 2.0 parameter structs that a CAPI message carries: party
// numbers, subaddresses, B protocol, bearer capability, high layer compatibility,
// Additional Info, the facility parameter and raw structs.
//
// Most hold the contents of a Q.931 information element (octet 3 onward). A reader takes
// the struct at a reader cursor (capi/capi_cursor.h) and leaves the cursor behind it; a
// writer appends the struct at a writer cursor. Readers never read outside the struct nor
// past the received message: a struct that crosses the message end is refused (the decoded
// form is cleared, K_VYRES_FAIL). Writers refuse (K_VYRES_FAIL, the writer failed) a struct
// whose contents would not fit its one-byte length or the buffer.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capi/capi_cursor.h"
#include "result/result_codes.h"

// Q.931 information element identifiers of the party numbers and subaddresses.
constexpr std::uint8_t K_CAPI_IE_CALLED_PARTY_NUMBER = 0x70;
constexpr std::uint8_t K_CAPI_IE_CALLING_PARTY_NUMBER = 0x6C;
constexpr std::uint8_t K_CAPI_IE_CONNECTED_NUMBER = 0x4C;
constexpr std::uint8_t K_CAPI_IE_CALLED_PARTY_SUBADDRESS = 0x71;
constexpr std::uint8_t K_CAPI_IE_CALLING_PARTY_SUBADDRESS = 0x6D;

// Digits kept from a text, and from received bytes.
constexpr std::size_t K_CAPI_DIGITS_FROM_TEXT_MAX = 33;
constexpr std::size_t K_CAPI_DIGITS_FROM_BYTES_MAX = 32;

// A struct kept whole: at most K_CAPI_STRUCT_MAX bytes (low layer compatibility, connected
// subaddress, info element, NCPI and the parts of Additional Info and B protocol).
class CAPIRawStruct {
public:
    void Clear() { m_bytes.clear(); }
    // Keeps count bytes of bytes: K_VYRES_OK; K_VYRES_FAIL (left empty) above
    // K_CAPI_STRUCT_MAX bytes or for null bytes with a non-zero count.
    VyResult Set(const std::uint8_t* bytes, std::size_t count);
    const std::vector<std::uint8_t>& GetBytes() const { return m_bytes; }
    bool IsEmpty() const { return m_bytes.empty(); }
    // Takes the struct at the cursor: K_VYRES_OK; K_VYRES_FAIL (left empty) when it is refused.
    VyResult Read(CVyCAPIReader& reader);
    // Appends the length byte and the bytes: K_VYRES_OK, or K_VYRES_FAIL when they do not fit.
    VyResult Write(CVyCAPIWriter& writer) const;

private:
    std::vector<std::uint8_t> m_bytes;
};

// A party number. The called form (identifier K_CAPI_IE_CALLED_PARTY_NUMBER) has octet 3
// only; the calling form (every other identifier: calling, second calling and connected
// number) may have octet 3a with presentation and screening.
class CAPIPartyNumber {
public:
    // Cleared, with identifier.
    explicit CAPIPartyNumber(std::uint8_t identifier);

    // Type, plan, presentation and screening 0; no digits.
    void Clear();
    // Called form: digits from text up to its first zero byte; a text of more than
    // K_CAPI_DIGITS_FROM_TEXT_MAX characters leaves no digits. K_VYRES_OK either way.
    VyResult Set(const std::string& text, std::uint32_t typeOfNumber, std::uint32_t numberingPlan);
    // Calling form: as above, with presentation and screening. K_VYRES_OK.
    VyResult Set(const std::string& text, std::uint32_t typeOfNumber, std::uint32_t numberingPlan,
                 std::uint32_t presentation, std::uint32_t screening);

    // Takes the struct at the cursor. A struct of length 0 is an absent number: cleared,
    // K_VYRES_OK. A calling form whose octet 3 has bit 8 set has no octet 3a: presentation
    // and screening keep their values. More than K_CAPI_DIGITS_FROM_BYTES_MAX digit bytes
    // leave no digits. K_VYRES_FAIL (cleared) for a struct that is refused or too short for
    // its octets 3 and 3a.
    VyResult Read(CVyCAPIReader& reader);
    // Called form: a number with digits as octet 3 (bit 8 set) and the digits, one without
    // as an empty struct. Calling form: always octet 3, with octet 3a when withOctet3a (then
    // octet 3 has bit 8 clear), then the digits. K_VYRES_OK, or K_VYRES_FAIL when it does not
    // fit.
    VyResult Write(CVyCAPIWriter& writer, bool withOctet3a = true) const;

    std::uint8_t GetIdentifier() const { return m_identifier; }
    bool IsCallingForm() const { return m_identifier != K_CAPI_IE_CALLED_PARTY_NUMBER; }
    std::uint32_t GetTypeOfNumber() const { return m_typeOfNumber; }
    std::uint32_t GetNumberingPlan() const { return m_numberingPlan; }
    std::uint32_t GetPresentation() const { return m_presentation; }
    std::uint32_t GetScreening() const { return m_screening; }
    const std::string& GetDigits() const { return m_digits; }

private:
    // K_VYRES_NONEFOUND (digits cleared) when text is too long for maxDigits.
    VyResult SetDigits(const std::string& digits, std::size_t maxDigits);

    std::uint8_t m_identifier;
    std::uint32_t m_typeOfNumber = 0;
    std::uint32_t m_numberingPlan = 0;
    std::uint32_t m_presentation = 0;
    std::uint32_t m_screening = 0;
    std::string m_digits;
};

// Subaddress types and the information each holds at most.
constexpr std::uint32_t K_CAPI_SUBADDRESS_NSAP = 0;
constexpr std::uint32_t K_CAPI_SUBADDRESS_USER = 2;
constexpr std::size_t K_CAPI_SUBADDRESS_NSAP_MAX = 20;
constexpr std::size_t K_CAPI_SUBADDRESS_USER_MAX = 64;

class CAPISubaddress {
public:
    // Cleared, with identifier.
    explicit CAPISubaddress(std::uint8_t identifier);

    // Type user specified, indicator 0, no information.
    void Clear();
    // Type, odd/even indicator and count bytes of information: K_VYRES_OK; K_VYRES_FAIL
    // (count 0) when count breaks the limit of the type (20 NSAP, 64 user specified, none
    // for the others).
    VyResult Set(std::uint32_t type, std::uint32_t oddEven, const std::uint8_t* bytes, std::size_t count);
    // Takes the struct at the cursor: K_VYRES_OK (length 0 clears); K_VYRES_FAIL (count 0)
    // for a struct that is refused or breaks the limit of its type.
    VyResult Read(CVyCAPIReader& reader);
    // An empty struct without information, else octet 3 and the information. K_VYRES_OK or
    // K_VYRES_FAIL.
    VyResult Write(CVyCAPIWriter& writer) const;

    std::uint8_t GetIdentifier() const { return m_identifier; }
    std::uint32_t GetType() const { return m_type; }
    std::uint32_t GetOddEven() const { return m_oddEven; }
    const std::vector<std::uint8_t>& GetInformation() const { return m_information; }

private:
    std::uint8_t m_identifier;
    std::uint32_t m_type = K_CAPI_SUBADDRESS_USER;
    std::uint32_t m_oddEven = 0;
    std::vector<std::uint8_t> m_information;
};

class CAPIBProtocol {
public:
    // Cleared with the default flag set.
    CAPIBProtocol() { Clear(1); }

    // B1 1, B2 1, B3 0 (bit-transparent 64 kbit/s, transparent, transparent), every
    // configuration empty, the default flag as given.
    void Clear(std::uint32_t defaultFlag);
    std::uint32_t& DefaultFlag() { return m_defaultFlag; }
    std::uint32_t GetDefaultFlag() const { return m_defaultFlag; }
    // With the default flag an empty struct; else B1, B2, B3 as 16-bit words and the B1, B2
    // and B3 configurations (the global configuration is not written). K_VYRES_OK, or
    // K_VYRES_FAIL when the whole exceeds the one-byte length or the buffer.
    VyResult Write(CVyCAPIWriter& writer) const;

    std::uint32_t b1 = 1;
    std::uint32_t b2 = 1;
    std::uint32_t b3 = 0;
    CAPIRawStruct b1Configuration;
    CAPIRawStruct b2Configuration;
    CAPIRawStruct b3Configuration;
    CAPIRawStruct globalConfiguration;

private:
    std::uint32_t m_defaultFlag = 1;
};

class CAPIBearerCapability {
public:
    // Cleared with the default flag set.
    CAPIBearerCapability() { Clear(1); }

    // Speech, circuit mode, 64 kbit/s, G.711 A-law (0, 0, 0, 16, 3); the default flag as given.
    void Clear(std::uint32_t defaultFlag);
    std::uint32_t& DefaultFlag() { return m_defaultFlag; }
    // Takes the struct at the cursor: the fields of the octets 3, 4 and 5 that the struct
    // holds (those it lacks become 0); length 0 clears with the default flag set.
    // K_VYRES_OK; K_VYRES_FAIL (cleared) for a refused struct.
    VyResult Read(CVyCAPIReader& reader);
    // With the default flag an empty struct; else the three octets. K_VYRES_OK or K_VYRES_FAIL.
    VyResult Write(CVyCAPIWriter& writer) const;

    std::uint32_t codingStandard = 0;
    std::uint32_t transferCapability = 0;
    std::uint32_t transferMode = 0;
    std::uint32_t transferRate = 16;
    std::uint32_t layer1Protocol = 3;

private:
    std::uint32_t m_defaultFlag = 1;
};

class CAPIHighLayerCompatibility {
public:
    // Cleared with the default flag set.
    CAPIHighLayerCompatibility() { Clear(1); }

    // Coding standard 0, identification 1 (telephony); the extended identification keeps
    // its value; the default flag as given.
    void Clear(std::uint32_t defaultFlag);
    std::uint32_t& DefaultFlag() { return m_defaultFlag; }
    // Takes the struct at the cursor: coding standard from octet 3, identification from
    // octet 4, extended identification from octet 4a (0 without); octets the struct lacks
    // give 0; length 0 clears with the default flag set. K_VYRES_OK; K_VYRES_FAIL (cleared)
    // for a refused struct.
    VyResult Read(CVyCAPIReader& reader);
    // With the default flag an empty struct; else octet 3, octet 4 and, withOctet4a, octet
    // 4a. K_VYRES_OK or K_VYRES_FAIL.
    VyResult Write(CVyCAPIWriter& writer, bool withOctet4a) const;

    std::uint32_t codingStandard = 0;
    std::uint32_t identification = 1;
    std::uint32_t extendedIdentification = 0;

private:
    std::uint32_t m_defaultFlag = 1;
};

class CAPIAdditionalInfo {
public:
    // Every part empty, count 0.
    void Clear();
    // Takes the struct at the cursor and its five parts in order; parts it does not reach
    // stay empty; count := its bytes that no part took. K_VYRES_OK; K_VYRES_FAIL (cleared)
    // when the struct or a part within it is refused.
    VyResult Read(CVyCAPIReader& reader);
    // The five parts as one struct; count := the length written. K_VYRES_OK, or K_VYRES_FAIL
    // when they exceed the one-byte length or the buffer.
    VyResult Write(CVyCAPIWriter& writer);

    std::uint32_t GetCount() const { return m_count; }

    CAPIRawStruct bChannelInformation;
    CAPIRawStruct keypadFacility;
    CAPIRawStruct userUserData;
    CAPIRawStruct facilityDataArray;
    CAPIRawStruct sendingComplete;

private:
    std::uint32_t m_count = 0;
};

// Supplementary service functions the CAPI jobs use, and the facility selector.
constexpr std::uint32_t K_CAPI_FACILITY_SELECTOR_SUPPLEMENTARY = 3;
constexpr std::uint32_t K_CAPI_SS_HOLD = 2;
constexpr std::uint32_t K_CAPI_SS_RETRIEVE = 3;
constexpr std::uint32_t K_CAPI_SS_ECT = 6;
constexpr std::uint32_t K_CAPI_SS_RESPONSE_WITH_VALUE = 0x800E;

class CAPIFacilityParameter {
public:
    // Cleared.
    CAPIFacilityParameter() { Clear(); }

    // Function 0, selector supplementary services, the other words 0.
    void Clear();
    // The request parameter of FACILITY_REQ: the function, then an empty struct for the
    // functions 0, 2 and 3, the other call's PLCI for function 6, nothing for the others.
    // K_VYRES_OK or K_VYRES_FAIL.
    VyResult WriteRequest(CVyCAPIWriter& writer) const;
    // The indication parameter of FACILITY_IND: the function and, for the functions 2 and 6,
    // the reason that opens the service-specific parameter. K_VYRES_OK; K_VYRES_FAIL when
    // the struct is refused or lacks the words (function and reason 0 then).
    VyResult ReadIndication(CVyCAPIReader& reader);

    std::uint32_t function = 0;
    std::uint32_t selector = K_CAPI_FACILITY_SELECTOR_SUPPLEMENTARY;
    std::uint16_t reason = 0;
    // The Controller, PLCI or NCCI of the message.
    std::uint32_t address = 0;
    // The CAPI jobs' own value.
    std::uint32_t jobValue = 0;
    // The PLCI of the other call (explicit call transfer).
    std::uint32_t otherPlci = 0;
    // Sent with function K_CAPI_SS_RESPONSE_WITH_VALUE.
    std::uint16_t responseValue = 0;
};
