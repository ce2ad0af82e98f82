// Host stand-in of the telephony functions: the build host has no telephony service, so
// every request fails as TAPI does without a configured location.
#include "foundation/telephony_location.h"

namespace {

class CVyNoLocationSource : public IVyLocationSource {
public:
    VyResult GetLocationInfo(std::string&, std::string&) override { return K_VYRES_FAIL; }
};

class CVyNoAddressTranslator : public IVyAddressTranslator {
public:
    VyResult TranslateAddress(const std::string&, std::uint32_t, VYTRANSLATEDADDRESS&) override {
        return K_VYRES_FAIL;
    }
};

class CVyNoCountryRules : public IVyCountryRules {
public:
    VyResult GetCountryRules(std::uint32_t, VYCOUNTRYRULES&) override { return K_VYRES_FAIL; }
};

}  // namespace

IVyLocationSource& VySystemLocationSource() {
    static CVyNoLocationSource source;
    return source;
}

IVyAddressTranslator& VySystemAddressTranslator() {
    static CVyNoAddressTranslator translator;
    return translator;
}

IVyCountryRules& VySystemCountryRules() {
    static CVyNoCountryRules rules;
    return rules;
}
