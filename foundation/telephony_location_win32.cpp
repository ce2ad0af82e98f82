// TAPI forms of the telephony seams.
//
// Only the wide functions are called: the narrow ones are unreliable in places (some
// implementations return empty location texts or country entries with garbage offsets).
// Texts are converted to and from the ANSI code page. The buffers are plain DWORD arrays of
// the fixed TAPI 2.x sizes, decoded by the checked parsers of telephony_location.cpp; the
// platform headers' structure types only serve as the functions' parameter types.
#include <windows.h>

#include <tapi.h>

#include <memory>
#include <new>

#include "foundation/telephony_location.h"

namespace {

static_assert(sizeof(WCHAR) == sizeof(char16_t), "TAPI wide texts are UTF-16 code units");

std::wstring ToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string ToAnsi(const wchar_t* units, std::size_t count) {
    if (count == 0) return std::string();
    const int length =
        WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(count), &text[0], length, nullptr, nullptr);
    return text;
}

std::string ToAnsi(const std::u16string& text) {
    return ToAnsi(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::optional<std::string> ToAnsi(const std::optional<std::u16string>& text) {
    if (!text) return std::nullopt;
    return ToAnsi(*text);
}

// A zeroed buffer of the given bytes with its total size set, as TAPI expects it.
std::unique_ptr<DWORD[]> NewTapiBuffer(std::size_t bytes) {
    std::unique_ptr<DWORD[]> buffer(new (std::nothrow) DWORD[bytes / sizeof(DWORD)]());
    if (buffer) buffer[0] = static_cast<DWORD>(bytes);
    return buffer;
}

class CVyTapiLocationSource : public IVyLocationSource {
public:
    VyResult GetLocationInfo(std::string& countryCode, std::string& cityCode) override {
        // TAPI writes at most 8 characters with the NUL into each buffer.
        WCHAR country[16] = {};
        WCHAR city[16] = {};
        if (tapiGetLocationInfoW(country, city) != 0) return K_VYRES_FAIL;
        country[15] = L'\0';
        city[15] = L'\0';
        countryCode = ToAnsi(country, wcslen(country));
        cityCode = ToAnsi(city, wcslen(city));
        return K_VYRES_OK;
    }
};

class CVyTapiAddressTranslator : public IVyAddressTranslator {
public:
    VyResult TranslateAddress(const std::string& address, std::uint32_t translateFlags,
                              VYTRANSLATEDADDRESS& output) override {
        std::unique_ptr<DWORD[]> buffer = NewTapiBuffer(K_VYTAPI_TRANSLATE_BUFFER_SIZE);
        if (!buffer) return K_VYRES_NOMEMORY;
        const std::wstring wide = ToWide(address);
        // No line application: the request goes to TAPI without a lineInitialize session.
        const LONG result = lineTranslateAddressW(0, 0, K_VYTAPI_VERSION_TRANSLATE, wide.c_str(), 0,
                                                  translateFlags,
                                                  reinterpret_cast<LPLINETRANSLATEOUTPUT>(buffer.get()));
        if (result != 0) return K_VYRES_FAIL;
        VYTRANSLATEOUTPUT_W translated;
        if (VyParseTranslateOutput(buffer.get(), K_VYTAPI_TRANSLATE_BUFFER_SIZE, translated) != K_VYRES_OK) {
            return K_VYRES_FAIL;
        }
        output.displayable = ToAnsi(translated.displayable);
        output.dialable = ToAnsi(translated.dialable);
        output.currentCountry = translated.currentCountry;
        output.destCountry = translated.destCountry;
        output.translateResults = translated.translateResults;
        return K_VYRES_OK;
    }
};

class CVyTapiCountryRules : public IVyCountryRules {
public:
    VyResult GetCountryRules(std::uint32_t countryId, VYCOUNTRYRULES& rules) override {
        std::unique_ptr<DWORD[]> buffer = NewTapiBuffer(K_VYTAPI_COUNTRY_BUFFER_SIZE);
        if (!buffer) return K_VYRES_NOMEMORY;
        const LONG result = lineGetCountryW(countryId, K_VYTAPI_VERSION_COUNTRY,
                                            reinterpret_cast<LPLINECOUNTRYLIST>(buffer.get()));
        if (result != 0) return K_VYRES_FAIL;
        std::vector<VYCOUNTRYENTRY_W> entries;
        if (VyParseCountryList(buffer.get(), K_VYTAPI_COUNTRY_BUFFER_SIZE, entries) != K_VYRES_OK ||
            entries.empty()) {
            return K_VYRES_FAIL;
        }
        const VYCOUNTRYENTRY_W& first = entries.front();
        rules.countryId = first.countryId;
        rules.countryCode = first.countryCode;
        rules.countryName = first.countryName ? ToAnsi(*first.countryName) : std::string();
        rules.sameAreaRule = ToAnsi(first.sameAreaRule);
        rules.longDistanceRule = ToAnsi(first.longDistanceRule);
        rules.internationalRule = ToAnsi(first.internationalRule);
        return K_VYRES_OK;
    }
};

}  // namespace

IVyLocationSource& VySystemLocationSource() {
    static CVyTapiLocationSource source;
    return source;
}

IVyAddressTranslator& VySystemAddressTranslator() {
    static CVyTapiAddressTranslator translator;
    return translator;
}

IVyCountryRules& VySystemCountryRules() {
    static CVyTapiCountryRules rules;
    return rules;
}
