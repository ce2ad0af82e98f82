// The telephony location, address translation and country dialling rules behind small
// interfaces.
//
// Three TAPI client functions feed the dialling rules and the records that keep location
// codes: tapiGetLocationInfo (country and city code of the current location),
// lineTranslateAddress (an address in canonical form turned into a displayable and a
// dialable string) and lineGetCountry (a country's same-area, long-distance and
// international dialling rules). Each sits behind an interface so that the algorithms are
// tested with fakes (tests/foundation/telephony_fakes.h) and never need a telephony
// service:
//
//   IVyLocationSource     country code and city code          (tapiGetLocationInfoW)
//   IVyAddressTranslator  translated address and its results   (lineTranslateAddressW)
//   IVyCountryRules       first country entry of a country id  (lineGetCountryW)
//
// The product uses the system forms (telephony_location_win32.cpp); they call the wide
// functions, because the narrow ones are unreliable (some implementations return empty texts
// or garbage offsets), and convert the texts to the ANSI code page. The native build has no
// telephony: its system forms fail every request.
//
// The process-wide forms (VyGetLocationSource and friends) are the system forms unless a
// test has installed a fake. Records read their location codes with
//     std::string country, city;
//     if (VyGetLocationSource().GetLocationInfo(country, city) == K_VYRES_OK) { ... }
//
// The buffers TAPI fills (LINETRANSLATEOUTPUT, LINECOUNTRYLIST) are decoded here by
// platform-free parsers, so every size and offset is checked against the buffer before a
// byte is read; the layouts are the fixed TAPI 2.x ones, given below.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "result/result_codes.h"

// TAPI versions the requests ask for.
constexpr std::uint32_t K_VYTAPI_VERSION_TRANSLATE = 0x00020002;
constexpr std::uint32_t K_VYTAPI_VERSION_COUNTRY = 0x00020001;

// Bytes of the buffers handed to TAPI.
constexpr std::size_t K_VYTAPI_TRANSLATE_BUFFER_SIZE = 1024;
constexpr std::size_t K_VYTAPI_COUNTRY_BUFFER_SIZE = 16 * 1024;

// Translate option: force a long-distance call (LINETRANSLATEOPTION_FORCELD).
constexpr std::uint32_t K_VYTAPI_TRANSLATE_FORCELD = 0x00000008;
// Translate result bit: the input was in canonical form (LINETRANSLATERESULT_CANONICAL).
constexpr std::uint32_t K_VYTAPI_TRANSLATERESULT_CANONICAL = 0x00000001;

// Fixed sizes of the TAPI 2.x structures (never the sizes of newer headers).
constexpr std::size_t K_VYTAPI_TRANSLATEOUTPUT_SIZE = 40;  // LINETRANSLATEOUTPUT
constexpr std::size_t K_VYTAPI_COUNTRYLIST_SIZE = 24;      // LINECOUNTRYLIST
constexpr std::size_t K_VYTAPI_COUNTRYENTRY_SIZE = 44;     // LINECOUNTRYENTRY

// ---------------------------------------------------------------------------------------
// What the translator and the country rules deliver, in the ANSI code page.

struct VYTRANSLATEDADDRESS {
    std::string displayable;  // LINETRANSLATEOUTPUT displayable string
    std::string dialable;     // dialable string (empty when TAPI gave none)
    std::uint32_t currentCountry = 0;
    std::uint32_t destCountry = 0;
    std::uint32_t translateResults = 0;  // LINETRANSLATERESULT_ bits
};

// One rule is absent (no value) when TAPI gave it size 0; present but empty is possible.
struct VYCOUNTRYRULES {
    std::uint32_t countryId = 0;
    std::uint32_t countryCode = 0;
    std::string countryName;
    std::optional<std::string> sameAreaRule;
    std::optional<std::string> longDistanceRule;
    std::optional<std::string> internationalRule;
};

// ---------------------------------------------------------------------------------------
// The interfaces. Implementations are used from one thread at a time per object unless
// they say otherwise; the system forms may be used from any thread.

class IVyLocationSource {
public:
    virtual ~IVyLocationSource() = default;
    // 0 with the country code and city code of the current telephony location (texts such
    // as "49" and "30"); 0x80000000 when there is no location: both outputs unchanged.
    virtual VyResult GetLocationInfo(std::string& countryCode, std::string& cityCode) = 0;
};

class IVyAddressTranslator {
public:
    virtual ~IVyAddressTranslator() = default;
    // Translates an address (device 0, card 0, TAPI version 0x20002) with the given
    // LINETRANSLATEOPTION_ flags. 0 only when the translation was filled in with a
    // non-empty displayable string; 0x80000000 when the call failed, filled nothing or gave
    // a size or offset outside its buffer; 0x80000006 when the buffer cannot be allocated.
    // output is written only on success.
    virtual VyResult TranslateAddress(const std::string& address, std::uint32_t translateFlags,
                                      VYTRANSLATEDADDRESS& output) = 0;
};

class IVyCountryRules {
public:
    virtual ~IVyCountryRules() = default;
    // The first entry of the country list of countryId (TAPI version 0x20001): 0 with the
    // entry; 0x80000000 when the call failed, the list is empty or a size or offset lies
    // outside the buffer; 0x80000006 when the buffer cannot be allocated. rules is written
    // only on success.
    virtual VyResult GetCountryRules(std::uint32_t countryId, VYCOUNTRYRULES& rules) = 0;
};

// ---------------------------------------------------------------------------------------
// System forms and the process-wide forms.

// The platform's forms: TAPI on Windows, always 0x80000000 in the native build. They live
// for the whole process.
IVyLocationSource& VySystemLocationSource();
IVyAddressTranslator& VySystemAddressTranslator();
IVyCountryRules& VySystemCountryRules();

// The installed form, or the system form when none is installed. Thread-safe.
IVyLocationSource& VyGetLocationSource();
IVyAddressTranslator& VyGetAddressTranslator();
IVyCountryRules& VyGetCountryRules();

// Install a form process-wide (it must outlive its installation); null restores the
// system form.
void VySetLocationSource(IVyLocationSource* source);
void VySetAddressTranslator(IVyAddressTranslator* translator);
void VySetCountryRules(IVyCountryRules* rules);

// Installs the given forms for the life of this object (a null one leaves that seam as it
// is), then restores the forms installed before. For tests.
class CVyScopedTelephony {
public:
    explicit CVyScopedTelephony(IVyLocationSource* location, IVyAddressTranslator* translator = nullptr,
                                IVyCountryRules* countryRules = nullptr);
    ~CVyScopedTelephony();
    CVyScopedTelephony(const CVyScopedTelephony&) = delete;
    CVyScopedTelephony& operator=(const CVyScopedTelephony&) = delete;

private:
    IVyLocationSource* m_location;
    IVyAddressTranslator* m_translator;
    IVyCountryRules* m_countryRules;
    bool m_setLocation;
    bool m_setTranslator;
    bool m_setCountryRules;
};

// ---------------------------------------------------------------------------------------
// Decoding of the buffers TAPI fills. Texts stay UTF-16 code units here (the wide
// functions' form); the system forms convert them to the ANSI code page.
//
// Every DWORD is little-endian at a fixed offset:
//   LINETRANSLATEOUTPUT (40): 0 total, 4 needed, 8 used, 12/16 dialable size/offset,
//     20/24 displayable size/offset, 28 current country, 32 dest country, 36 results.
//   LINECOUNTRYLIST (24): 0 total, 4 needed, 8 used, 12 number of countries,
//     16/20 list size/offset.
//   LINECOUNTRYENTRY (44): 0 id, 4 code, 8 next id, 12/16 name, 20/24 same-area rule,
//     28/32 long-distance rule, 36/40 international rule (size/offset pairs).
// Offsets count from the start of the structure; sizes are in bytes and include the
// terminating NUL. Data is accepted only inside the smallest of the buffer's real size,
// its total size and its used size, and never inside the fixed part; a country's texts
// never overlap the entry array. A text ends at its first NUL or at its size.

struct VYTRANSLATEOUTPUT_W {
    std::u16string displayable;
    std::u16string dialable;
    std::uint32_t currentCountry = 0;
    std::uint32_t destCountry = 0;
    std::uint32_t translateResults = 0;
};

struct VYCOUNTRYENTRY_W {
    std::uint32_t countryId = 0;
    std::uint32_t countryCode = 0;
    std::uint32_t nextCountryId = 0;
    std::optional<std::u16string> countryName;
    std::optional<std::u16string> sameAreaRule;
    std::optional<std::u16string> longDistanceRule;
    std::optional<std::u16string> internationalRule;
};

// 0 when the output was filled with a non-empty displayable string; 0x80000000 when the
// buffer is shorter than the fixed part, was not filled (used size below the fixed part,
// no displayable string) or holds a size or offset outside the accepted area. output is
// written only on success.
VyResult VyParseTranslateOutput(const void* buffer, std::size_t bufferSize, VYTRANSLATEOUTPUT_W& output);

// 0 with every entry of the list (possibly none); 0x80000000 when the buffer is shorter
// than the fixed part, was not filled, or an entry or one of its texts lies outside the
// accepted area. entries is written only on success.
VyResult VyParseCountryList(const void* buffer, std::size_t bufferSize, std::vector<VYCOUNTRYENTRY_W>& entries);
