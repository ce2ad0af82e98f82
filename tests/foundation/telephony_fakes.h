// Fakes of the telephony seams of foundation/telephony_location.h, for the tests of every
// layer that reads location codes, translates addresses or asks for dialling rules.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "result/result_codes.h"
#include "foundation/telephony_location.h"

// A fixed location; result K_VYRES_OK gives the codes, any other result is returned with
// the outputs unchanged. calls counts the requests.
class CVyFakeLocationSource : public IVyLocationSource {
public:
    CVyFakeLocationSource() = default;
    CVyFakeLocationSource(std::string countryCode, std::string cityCode)
        : countryCode(std::move(countryCode)), cityCode(std::move(cityCode)) {}

    VyResult GetLocationInfo(std::string& countryCodeOut, std::string& cityCodeOut) override {
        ++calls;
        if (result != K_VYRES_OK) return result;
        countryCodeOut = countryCode;
        cityCodeOut = cityCode;
        return K_VYRES_OK;
    }

    std::string countryCode;
    std::string cityCode;
    VyResult result = K_VYRES_OK;
    int calls = 0;
};

// Translations keyed by (address, flags). Blanks and tabs of an address are ignored, as
// TAPI ignores them, so "+49 (30) 1234" and "+49(30)1234" find the same entry. An address
// without an entry fails with K_VYRES_FAIL, as TAPI's unfilled output does. calls counts
// the requests.
class CVyFakeAddressTranslator : public IVyAddressTranslator {
public:
    void Add(const std::string& address, std::uint32_t translateFlags, const VYTRANSLATEDADDRESS& output) {
        translations[{WithoutBlanks(address), translateFlags}] = output;
    }

    VyResult TranslateAddress(const std::string& address, std::uint32_t translateFlags,
                              VYTRANSLATEDADDRESS& output) override {
        ++calls;
        const auto found = translations.find({WithoutBlanks(address), translateFlags});
        if (found == translations.end()) return K_VYRES_FAIL;
        output = found->second;
        return K_VYRES_OK;
    }

    std::map<std::pair<std::string, std::uint32_t>, VYTRANSLATEDADDRESS> translations;
    int calls = 0;

private:
    static std::string WithoutBlanks(const std::string& text) {
        std::string kept;
        for (char c : text) {
            if (c != ' ' && c != '\t') kept += c;
        }
        return kept;
    }
};

// Country entries keyed by country id; an unknown id fails with K_VYRES_FAIL.
class CVyFakeCountryRules : public IVyCountryRules {
public:
    void Add(const VYCOUNTRYRULES& rules) { countries[rules.countryId] = rules; }

    VyResult GetCountryRules(std::uint32_t countryId, VYCOUNTRYRULES& rules) override {
        const auto found = countries.find(countryId);
        if (found == countries.end()) return K_VYRES_FAIL;
        rules = found->second;
        return K_VYRES_OK;
    }

    std::map<std::uint32_t, VYCOUNTRYRULES> countries;
};
