// The TAPI forms of the telephony seams against the system's tapi32.
#include "foundation/telephony_location.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/dialling_rules.h"

namespace {

constexpr const char* K_LOCATIONS_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations";

class CVyRegistryKey {
public:
    CVyRegistryKey(HKEY parent, const char* name) {
        m_result = RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                   nullptr, &m_key, nullptr);
    }
    ~CVyRegistryKey() {
        if (m_result == ERROR_SUCCESS) RegCloseKey(m_key);
    }
    CVyRegistryKey(const CVyRegistryKey&) = delete;
    CVyRegistryKey& operator=(const CVyRegistryKey&) = delete;

    LONG Result() const { return m_result; }
    HKEY Get() const { return m_key; }
    LONG SetDword(const char* name, DWORD value) {
        return RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    LONG SetText(const char* name, const std::string& value) {
        return RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
    }

private:
    HKEY m_key = nullptr;
    LONG m_result = ERROR_INVALID_HANDLE;
};

// Seeds the telephony location TAPI reads (the current location id and its country and area
// code). Every test of the prefix seeds the same Berlin location, so the keys are left in
// place for tests running beside this one.
void SeedBerlinLocation() {
    CVyRegistryKey locations(HKEY_LOCAL_MACHINE, K_LOCATIONS_KEY);
    ASSERT_EQ(locations.Result(), ERROR_SUCCESS);
    ASSERT_EQ(locations.SetDword("CurrentID", 1), ERROR_SUCCESS);
    CVyRegistryKey location(locations.Get(), "Location1");
    ASSERT_EQ(location.Result(), ERROR_SUCCESS);
    ASSERT_EQ(location.SetDword("Country", 49), ERROR_SUCCESS);
    ASSERT_EQ(location.SetText("AreaCode", "30"), ERROR_SUCCESS);
}

bool RunsUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(TelephonyLocationWin32, SeededLocationIsReadThroughTapi) {
    SeedBerlinLocation();
    std::string country;
    std::string city;
    ASSERT_EQ(VySystemLocationSource().GetLocationInfo(country, city), K_VYRES_OK);
    EXPECT_EQ(country, "49");
    EXPECT_EQ(city, "30");

    // The dialling rules read it through the process-wide form.
    CVyDiallingRules rules;
    ASSERT_EQ(rules.LoadLocation(), K_VYRES_OK);
    EXPECT_EQ(rules.GetCountryCode(), "49");
    EXPECT_EQ(rules.GetCityCode(), "30");
}

TEST(TelephonyLocationWin32, StubTranslationLeavesTheNumberAsItWas) {
    if (!RunsUnderWine()) GTEST_SKIP() << "a real TAPI translates the number";
    SeedBerlinLocation();
    // Wine's lineTranslateAddress returns success and fills nothing: that is no translation.
    VYTRANSLATEDADDRESS translated;
    EXPECT_EQ(VySystemAddressTranslator().TranslateAddress("+49 (30) 1234", 0, translated), K_VYRES_FAIL);

    CVyDiallingRules rules;
    std::string out;
    EXPECT_EQ(rules.TranslateAddress(out, "+49 (30) 1234"), K_VYRES_OK);
    EXPECT_EQ(out, "+49 (30) 1234");
    EXPECT_EQ(rules.NeedsTranslation("+49 (30) 1234"), 0);
    EXPECT_EQ(rules.ToCanonical(out, "+49 (30) 1234"), K_VYRES_OK);
    EXPECT_EQ(out, "49301234");
}

TEST(TelephonyLocationWin32, CountryRulesComeFromTheCountryList) {
    CVyDiallingRules rules;
    if (RunsUnderWine()) {
        // Wine's lineGetCountryW writes the rule texts over the entry itself (offsets 44, 60,
        // 64 and 72 with the entry at 24..68): refused, and the rules stay as they were.
        VYCOUNTRYRULES germany;
        EXPECT_EQ(VySystemCountryRules().GetCountryRules(49, germany), K_VYRES_FAIL);
        EXPECT_EQ(rules.LoadCountryRules("49"), K_VYRES_FAIL);
        EXPECT_EQ(rules.GetLongDistanceRule(), "");
        EXPECT_EQ(rules.GetInternationalRule(), "");
        return;
    }
    VYCOUNTRYRULES germany;
    ASSERT_EQ(VySystemCountryRules().GetCountryRules(49, germany), K_VYRES_OK);
    EXPECT_EQ(germany.countryId, 49u);
    EXPECT_EQ(germany.countryCode, 49u);
    ASSERT_TRUE(germany.longDistanceRule.has_value());
    ASSERT_TRUE(germany.internationalRule.has_value());
    ASSERT_EQ(rules.LoadCountryRules("49"), K_VYRES_OK);
    int flag = 0;
    CVyDiallingRules::IsNationalNumber(flag, "030 1234", rules.GetLongDistanceRule(), rules.GetInternationalRule());
    EXPECT_EQ(flag, 1);
    CVyDiallingRules::IsInternationalNumber(flag, "0049 30 1234", rules.GetInternationalRule());
    EXPECT_EQ(flag, 1);
}

}  // namespace
