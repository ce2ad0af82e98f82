#include "foundation/dialling_rules.h"

#include <gtest/gtest.h>

#include "foundation/telephony_location.h"
#include "telephony_fakes.h"

namespace {

// ---------------------------------------------------------------------------------------
// Pairs

struct PairCase {
    const char* number;
    const char* prefix;
    const char* suffix;
    int matches;
    int stripped;
    const char* after;  // number after StripPair
};

TEST(DiallingRules, MatchAndStripPairs) {
    const PairCase cases[] = {
        // Intern pair "0": the one-character number is not longer than the prefix.
        {"0301234", "0", "", 1, 1, "301234"},
        {"0", "0", "", 1, 0, "0"},
        // Extern pair "00" ... "#": 3 characters are not more than 2 + 1.
        {"0049301234#", "00", "#", 1, 1, "49301234"},
        {"00#", "00", "#", 1, 0, "00#"},
        {"0049301234", "00", "#", 0, 0, "0049301234"},
        {"49301234#", "00", "#", 0, 0, "49301234#"},
        // The number is trimmed, and so is the stripped result.
        {" 0301234\t", "0", "", 1, 1, "301234"},
        // Suffix only.
        {"1234#", "", "#", 1, 1, "1234"},
        {"#", "", "#", 1, 0, "#"},
        // A suffix text that also occurs earlier still matches at the end.
        {"12#34#", "", "#", 1, 1, "12#34"},
        // Comparisons are case-sensitive.
        {"a123", "A", "", 0, 0, "a123"},
        // An empty pair matches everything and "strips" any non-empty number unchanged.
        {"123", "", "", 1, 1, "123"},
        {"", "", "", 1, 0, ""},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string("number \"") + c.number + "\" pair \"" + c.prefix + "\"/\"" + c.suffix + "\"");
        EXPECT_EQ(CVyDiallingRules::MatchesPair(c.number, c.prefix, c.suffix), c.matches);
        std::string number = c.number;
        EXPECT_EQ(CVyDiallingRules::StripPair(number, c.prefix, c.suffix), c.stripped);
        EXPECT_EQ(number, c.after);
    }
}

TEST(DiallingRules, StripAndAddUseTheConfiguredPairs) {
    CVyDiallingRules rules;
    rules.SetInternPair("0", "");
    rules.SetExternPair("00", "#", 2);
    std::string number = "0301234";
    EXPECT_EQ(rules.StripIntern(number), 1);
    EXPECT_EQ(number, "301234");
    number = "0049301234#";
    EXPECT_EQ(rules.StripExtern(number), 1);
    EXPECT_EQ(number, "49301234");
    rules.AddExtern(number);
    EXPECT_EQ(number, "0049301234#");
    number = "301234";
    rules.AddIntern(number);
    EXPECT_EQ(number, "0301234");
}

// ---------------------------------------------------------------------------------------
// Digit forms and kinds of numbers

TEST(DiallingRules, DigitForms) {
    std::string out = "old";
    EXPECT_EQ(CVyDiallingRules::DigitsOnly(out, " +49 (30) 12-34 "), K_VYRES_OK);
    EXPECT_EQ(out, "49301234");
    EXPECT_EQ(CVyDiallingRules::DigitsOnly(out, "no digits"), K_VYRES_FAIL);
    EXPECT_EQ(out, "");

    EXPECT_EQ(CVyDiallingRules::KeepCharacters(out, "*00 49-30#", "*#"), K_VYRES_OK);
    EXPECT_EQ(out, "*004930#");
    EXPECT_EQ(CVyDiallingRules::KeepCharacters(out, "abc", "#"), K_VYRES_FAIL);
    EXPECT_EQ(out, "");

    EXPECT_EQ(CVyDiallingRules::RemoveBlanks(out, "12 34\t5"), K_VYRES_OK);
    EXPECT_EQ(out, "12345");
    // Without inner blanks the input passes untrimmed.
    EXPECT_EQ(CVyDiallingRules::RemoveBlanks(out, " 123 "), K_VYRES_OK);
    EXPECT_EQ(out, " 123 ");
    EXPECT_EQ(CVyDiallingRules::RemoveBlanks(out, ""), K_VYRES_FAIL);
}

TEST(DiallingRules, ShortNumbersCountDigitsOnly) {
    CVyDiallingRules rules;  // intern digits count 2
    EXPECT_EQ(rules.IsShortNumber("12"), 1);
    EXPECT_EQ(rules.IsShortNumber("123"), 0);
    EXPECT_EQ(rules.IsShortNumber(""), 1);
    EXPECT_EQ(rules.IsShortNumber("*1#2"), 1);
    rules.SetExternPair("", "", 4);
    EXPECT_EQ(rules.IsShortNumber("1234"), 1);
    EXPECT_EQ(rules.IsShortNumber("12345"), 0);
}

TEST(DiallingRules, NationalAndInternationalByTheCountryRules) {
    struct Case {
        const char* number;
        const char* longDistance;
        const char* international;
        int national;
        int internationalFlag;
    };
    const Case cases[] = {
        {"030 1234", "0FG", "00EFG", 1, 0},
        {"0049 30 1234", "0FG", "00EFG", 0, 1},
        {"301234", "0FG", "00EFG", 0, 0},
        {"", "0FG", "00EFG", 0, 0},
        // A country without rules has neither kind.
        {"0301234", "", "", 0, 0},
        // "1FG" and "011EFG" (the North American rules).
        {"1 212 5551234", "1FG", "011EFG", 1, 0},
        {"011 49 30 1234", "1FG", "011EFG", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        int flag = -1;
        EXPECT_EQ(CVyDiallingRules::IsNationalNumber(flag, c.number, c.longDistance, c.international), K_VYRES_OK);
        EXPECT_EQ(flag, c.national);
        flag = -1;
        EXPECT_EQ(CVyDiallingRules::IsInternationalNumber(flag, c.number, c.international), K_VYRES_OK);
        EXPECT_EQ(flag, c.internationalFlag);
    }
}

// ---------------------------------------------------------------------------------------
// Normalise and ApplyPairs

TEST(DiallingRules, NormaliseByRulesModeAndExternMarked) {
    struct Case {
        int rulesMode;
        int externMarked;
        const char* number;
        VyResult result;
        const char* after;
    };
    const Case cases[] = {
        // Mode 1, numbers not marked: extern numbers stay, intern ones lose the pair, short
        // ones get the extern pair.
        {1, 0, "0049301234#", K_VYRES_OK, "0049301234#"},
        {1, 0, "0301234", K_VYRES_OK, "301234"},
        {1, 0, "0", K_VYRES_FAIL, "0"},
        {1, 0, "12", K_VYRES_OK, "0012#"},
        {1, 0, "301234", K_VYRES_OK, "301234"},
        // Mode 1, marked: extern numbers lose the pair, long ones get the intern pair.
        {1, 1, "0049301234#", K_VYRES_OK, "49301234"},
        {1, 1, "00#", K_VYRES_FAIL, "00#"},
        {1, 1, "0301234", K_VYRES_OK, "0301234"},
        {1, 1, "301234", K_VYRES_OK, "0301234"},
        {1, 1, "12", K_VYRES_OK, "12"},
        // Mode 0: extern numbers lose the pair, long unpaired ones get the intern pair.
        {0, 0, "0049301234#", K_VYRES_OK, "49301234"},
        {0, 0, "00#", K_VYRES_FAIL, "00#"},
        {0, 0, "0301234", K_VYRES_OK, "0301234"},
        {0, 0, "301234", K_VYRES_OK, "0301234"},
        {0, 0, "12", K_VYRES_OK, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.rulesMode) + " marked " +
                     std::to_string(c.externMarked) + " number " + c.number);
        CVyDiallingRules rules;
        rules.SetInternPair("0", "");
        rules.SetExternPair("00", "#", 2);
        rules.SetRulesMode(c.rulesMode);
        rules.SetExternMarked(c.externMarked);
        std::string number = c.number;
        EXPECT_EQ(rules.Normalise(number), c.result);
        EXPECT_EQ(number, c.after);
    }
}

TEST(DiallingRules, ApplyPairs) {
    CVyDiallingRules rules;
    rules.SetInternPair("0", "");
    rules.SetExternPair("00", "#", 2);
    std::string out;
    rules.ApplyPairs(out, "0049301234#", false);
    EXPECT_EQ(out, "49301234");
    rules.ApplyPairs(out, "0301234", false);
    EXPECT_EQ(out, "301234");
    rules.ApplyPairs(out, "0301234", true);
    EXPECT_EQ(out, "00301234#");
    rules.ApplyPairs(out, "0049301234#", true);
    EXPECT_EQ(out, "0049301234#");
}

// ---------------------------------------------------------------------------------------
// Record life cycle

TEST(DiallingRules, ResetAndCopyKeepTheCountryCode) {
    CVyFakeLocationSource location("49", "30");
    CVyScopedTelephony telephony(&location);
    CVyDiallingRules rules;
    EXPECT_EQ(rules.GetRulesMode(), 1);
    EXPECT_EQ(rules.GetExternMarked(), 0);
    EXPECT_EQ(rules.GetInternDigitsCount(), 2);
    ASSERT_EQ(rules.LoadLocation(), K_VYRES_OK);
    rules.SetInternPair("0", "");
    rules.SetExternPair("00", "#", 5);
    rules.SetRulesMode(0);
    rules.SetAutomaticLine(1);
    rules.SetFurtherText("card 2");
    rules.Reset();
    EXPECT_EQ(rules.GetAutomaticLine(), 0);
    EXPECT_EQ(rules.GetFurtherText(), "");
    EXPECT_EQ(rules.GetInternPrefix(), "");
    EXPECT_EQ(rules.GetExternSuffix(), "");
    EXPECT_EQ(rules.GetCityCode(), "");
    EXPECT_EQ(rules.GetRulesMode(), 1);
    EXPECT_EQ(rules.GetInternDigitsCount(), 2);
    EXPECT_EQ(rules.GetCountryCode(), "49");

    CVyDiallingRules other;
    other.SetInternPair("9", "*");
    other.SetExternPair("00", "#", 4);
    other.SetCityCode("89");
    other.SetExternMarked(1);
    other.SetAutomaticLine(1);
    other.SetFurtherText("card 2");
    EXPECT_EQ(rules.Copy(other), K_VYRES_OK);
    EXPECT_EQ(rules.GetAutomaticLine(), 1);
    EXPECT_EQ(rules.GetFurtherText(), "card 2");
    EXPECT_EQ(rules.GetInternPrefix(), "9");
    EXPECT_EQ(rules.GetInternSuffix(), "*");
    EXPECT_EQ(rules.GetExternPrefix(), "00");
    EXPECT_EQ(rules.GetInternDigitsCount(), 4);
    EXPECT_EQ(rules.GetCityCode(), "89");
    EXPECT_EQ(rules.GetExternMarked(), 1);
    EXPECT_EQ(rules.GetCountryCode(), "49");
}

// ---------------------------------------------------------------------------------------
// TAPI through the seams

TEST(DiallingRules, LocationAndCountryRulesFromTheSeams) {
    CVyFakeLocationSource location("49", "30");
    CVyFakeCountryRules countries;
    VYCOUNTRYRULES germany;
    germany.countryId = 49;
    germany.sameAreaRule = "G";
    germany.longDistanceRule = "0FG";
    germany.internationalRule = "00EFG";
    countries.Add(germany);
    VYCOUNTRYRULES partial;
    partial.countryId = 7;
    partial.internationalRule = "810EFG";  // the other two rules absent
    countries.Add(partial);
    CVyScopedTelephony telephony(&location, nullptr, &countries);

    CVyDiallingRules rules;
    std::string country = "x";
    std::string city = "y";
    EXPECT_EQ(rules.GetLocation(country, city), K_VYRES_OK);
    EXPECT_EQ(country, "49");
    EXPECT_EQ(city, "30");
    EXPECT_EQ(rules.LoadLocation(), K_VYRES_OK);
    EXPECT_EQ(rules.GetCountryCode(), "49");
    EXPECT_EQ(rules.GetCityCode(), "30");

    EXPECT_EQ(rules.LoadCountryRules("49"), K_VYRES_OK);
    EXPECT_EQ(rules.GetSameAreaRule(), "G");
    EXPECT_EQ(rules.GetLongDistanceRule(), "0FG");
    EXPECT_EQ(rules.GetInternationalRule(), "00EFG");
    // Only the rules TAPI gives replace the stored ones.
    EXPECT_EQ(rules.LoadCountryRules("7"), K_VYRES_OK);
    EXPECT_EQ(rules.GetLongDistanceRule(), "0FG");
    EXPECT_EQ(rules.GetInternationalRule(), "810EFG");
    EXPECT_EQ(rules.LoadCountryRules("999"), K_VYRES_FAIL);
    EXPECT_EQ(rules.GetInternationalRule(), "810EFG");

    // Without a location the stored codes stay.
    location.result = K_VYRES_FAIL;
    country = "x";
    EXPECT_EQ(rules.GetLocation(country, city), K_VYRES_FAIL);
    EXPECT_EQ(country, "x");
    EXPECT_EQ(rules.LoadLocation(), K_VYRES_FAIL);
    EXPECT_EQ(rules.GetCountryCode(), "49");
    EXPECT_EQ(rules.GetCityCode(), "30");
}

TEST(DiallingRules, UntranslatedAddressKeepsTheNumber) {
    // The translator fails as TAPI's unfilled output does: the number stays as it was.
    CVyFakeAddressTranslator translator;
    CVyScopedTelephony telephony(nullptr, &translator);
    CVyDiallingRules rules;
    std::string out = "old";
    std::uint32_t results = 7;
    std::string dest = "old";
    EXPECT_EQ(rules.TranslateAddressEx(out, results, dest, "+49 (30) 1234", 0), K_VYRES_OK);
    EXPECT_EQ(out, "+49 (30) 1234");
    EXPECT_EQ(results, 0u);
    EXPECT_EQ(dest, "");
    EXPECT_EQ(rules.NeedsTranslation("+49 (30) 1234"), 0);
    std::string canonical;
    EXPECT_EQ(rules.ToCanonical(canonical, "+49 (30) 1234"), K_VYRES_OK);
    EXPECT_EQ(canonical, "49301234");

    EXPECT_EQ(rules.TranslateAddress(out, "  "), K_VYRES_FAIL);
    EXPECT_EQ(out, "");
}

TEST(DiallingRules, TranslatedAddressGivesTheDisplayableString) {
    CVyFakeAddressTranslator translator;
    VYTRANSLATEDADDRESS local;
    local.displayable = "1234";
    local.dialable = "1234";
    local.destCountry = 49;
    local.translateResults = K_VYTAPI_TRANSLATERESULT_CANONICAL;
    translator.Add("+49 (30) 1234", 0, local);
    CVyScopedTelephony telephony(nullptr, &translator);
    CVyDiallingRules rules;
    std::string out;
    std::uint32_t results = 0;
    std::string dest;
    EXPECT_EQ(rules.TranslateAddressEx(out, results, dest, "+49 (30) 1234", 0), K_VYRES_OK);
    EXPECT_EQ(out, "1234");
    EXPECT_EQ(results, K_VYTAPI_TRANSLATERESULT_CANONICAL);
    EXPECT_EQ(dest, "49");
    EXPECT_EQ(rules.NeedsTranslation("+49 (30) 1234"), 1);
    EXPECT_EQ(rules.NeedsTranslation("1234"), 0);
}

TEST(DiallingRules, TranslatorOutOfMemoryKeepsTheNumber) {
    class CVyNoMemoryTranslator : public IVyAddressTranslator {
    public:
        VyResult TranslateAddress(const std::string&, std::uint32_t, VYTRANSLATEDADDRESS&) override {
            return K_VYRES_NOMEMORY;
        }
    } translator;
    CVyScopedTelephony telephony(nullptr, &translator);
    CVyDiallingRules rules;
    std::string out;
    EXPECT_EQ(rules.TranslateAddress(out, "+49 30 1234"), K_VYRES_NOMEMORY);
    EXPECT_EQ(out, "+49 30 1234");
}

// ---------------------------------------------------------------------------------------
// Composite forms under a fake location in Berlin (49/30), the German country rules, an
// intern pair "0" (outside line) and an extern pair "*" ... "#", short numbers up to 3
// digits. The translator knows two canonical numbers, as TAPI would translate them there.

class DiallingRulesForms : public ::testing::Test {
protected:
    void SetUp() override {
        VYCOUNTRYRULES germany;
        germany.countryId = 49;
        germany.countryCode = 49;
        germany.sameAreaRule = "G";
        germany.longDistanceRule = "0FG";
        germany.internationalRule = "00EFG";
        m_countries.Add(germany);

        VYTRANSLATEDADDRESS berlin;
        berlin.displayable = "1234567";
        berlin.destCountry = 49;
        berlin.translateResults = K_VYTAPI_TRANSLATERESULT_CANONICAL;
        m_translator.Add("+49 (30) 1234567", 0, berlin);
        berlin.displayable = "030 1234567";
        m_translator.Add("+49 (30) 1234567", K_VYTAPI_TRANSLATE_FORCELD, berlin);
        VYTRANSLATEDADDRESS newYork;
        newYork.displayable = "001 212 5551234";
        newYork.destCountry = 1;
        newYork.translateResults = K_VYTAPI_TRANSLATERESULT_CANONICAL;
        m_translator.Add("+1 (212) 555-1234", 0, newYork);

        m_rules.SetInternPair("0", "");
        m_rules.SetExternPair("*", "#", 3);
        ASSERT_EQ(m_rules.LoadLocation(), K_VYRES_OK);
        ASSERT_EQ(m_rules.LoadCountryRules(m_rules.GetCountryCode()), K_VYRES_OK);
    }

    CVyFakeLocationSource m_location{"49", "30"};
    CVyFakeCountryRules m_countries;
    CVyFakeAddressTranslator m_translator;
    CVyScopedTelephony m_telephony{&m_location, &m_translator, &m_countries};
    CVyDiallingRules m_rules;
};

struct FormCase {
    const char* in;
    const char* canonical;
    const char* dialable;
    const char* dialableIn;  // in after ToDialable
    const char* callable;
    const char* callableWithCity;
};

TEST_F(DiallingRulesForms, CanonicalDialableAndCallable) {
    const FormCase cases[] = {
        // International numbers in canonical form: TAPI's translation, to digits. Called
        // with the city, a number of the own country is forced to long distance.
        {"+49 (30) 1234567", "1234567", "1234567", "1234567", "1234567", "0301234567"},
        // TAPI's translation starts with "0", which the dialable form takes for the intern pair.
        {"+1 (212) 555-1234", "0012125551234", "012125551234", "001 212 5551234", "0012125551234",
         "0012125551234"},
        // Short numbers stay as they are.
        {"12", "12", "12", "12", "12", "12"},
        {"123", "123", "123", "123", "123", "123"},
        // The extern pair goes.
        {"*0301234#", "0301234", "0301234", "*0301234#", "0301234", "0301234"},
        // A local number: called with the city, the city code goes in front.
        {"1234567", "1234567", "1234567", "1234567", "1234567", "301234567"},
        {"123-4567", "1234567", "1234567", "123-4567", "1234567", "1234567"},
        // National numbers: the intern pair goes on the dialable form; the city code after
        // the intern prefix and the trunk "0" is not dialled.
        {"030 1234567", "0301234567", "301234567", "030 1234567", "0301234567", "0301234567"},
        {"(030) 1234567", "0301234567", "301234567", "(030) 1234567", "0301234567", "0301234567"},
        {"0 030 1234567", "00301234567", "01234567", "0 030 1234567", "00301234567", "00301234567"},
        // International numbers dialled by hand: an intern prefix in front goes only where
        // what is left is still international.
        {"0 0049 30 1234", "0049301234", "0049301234", "0 0049 30 1234", "00049301234", "00049301234"},
        {"0049 30 1234", "0049301234", "049301234", "0049 30 1234", "0049301234", "0049301234"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_EQ(m_rules.ToCanonical(out, c.in), K_VYRES_OK);
        EXPECT_EQ(out, c.canonical);
        std::string in = c.in;
        EXPECT_EQ(m_rules.ToDialable(out, in), K_VYRES_OK);
        EXPECT_EQ(out, c.dialable);
        EXPECT_EQ(in, c.dialableIn);
        EXPECT_EQ(m_rules.ToCallable(out, c.in, false), K_VYRES_OK);
        EXPECT_EQ(out, c.callable);
        EXPECT_EQ(m_rules.ToCallable(out, c.in, true), K_VYRES_OK);
        EXPECT_EQ(out, c.callableWithCity);
    }
}

TEST_F(DiallingRulesForms, SipAddressesPassAndEmptyNumbersFail) {
    std::string out;
    EXPECT_EQ(m_rules.ToCallable(out, "sip:200@pbx.example", true), K_VYRES_OK);
    EXPECT_EQ(out, "sip:200@pbx.example");
    EXPECT_EQ(m_rules.ToCanonical(out, "-"), K_VYRES_FAIL);
    EXPECT_EQ(out, "");
    std::string in = "";
    EXPECT_EQ(m_rules.ToDialable(out, in), K_VYRES_FAIL);
    EXPECT_EQ(m_rules.ToCallable(out, " ", true), K_VYRES_FAIL);
}

TEST_F(DiallingRulesForms, CityCodeWrittenWithTrunkPrefix) {
    // A city code stored with its trunk "0": national numbers of the own city lose it in
    // the canonical form; the dialable form removes it after the intern pair matched.
    m_rules.SetCityCode("030");
    std::string out;
    EXPECT_EQ(m_rules.ToCanonical(out, "030 1234567"), K_VYRES_OK);
    EXPECT_EQ(out, "1234567");
    std::string in = "030 1234567";
    EXPECT_EQ(m_rules.ToDialable(out, in), K_VYRES_OK);
    EXPECT_EQ(out, "1234567");
    // The city code alone is never removed down to nothing.
    m_rules.SetExternPair("*", "#", 2);
    EXPECT_EQ(m_rules.ToCanonical(out, "030"), K_VYRES_OK);
    EXPECT_EQ(out, "030");
}

// The intern pair with a suffix ("0" ... "#", as a PBX that ends dialling with "#") and an
// extern pair without one ("**" for internal calls), short numbers up to 3 digits.
TEST_F(DiallingRulesForms, InternSuffixAndExternPrefixOnly) {
    m_rules.SetInternPair("0", "#");
    m_rules.SetExternPair("**", "", 3);
    const FormCase cases[] = {
        // The intern pair matches only with its suffix: then the dialable form loses both.
        {"030 1234567#", "0301234567", "301234567", "030 1234567#", "0301234567", "0301234567"},
        {"030 1234567", "0301234567", "0301234567", "030 1234567", "0301234567", "0301234567"},
        // The extern prefix goes; what is left is short.
        {"**201", "201", "201", "**201", "201", "201"},
        {"201", "201", "201", "201", "201", "201"},
        // A local number called with the city gets the city code in front.
        {"1234567", "1234567", "1234567", "1234567", "1234567", "301234567"},
        // International: the intern prefix goes only while the rest stays international.
        {"0 0049 30 1234#", "0049301234", "0049301234", "0 0049 30 1234#", "00049301234", "00049301234"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_EQ(m_rules.ToCanonical(out, c.in), K_VYRES_OK);
        EXPECT_EQ(out, c.canonical);
        std::string in = c.in;
        EXPECT_EQ(m_rules.ToDialable(out, in), K_VYRES_OK);
        EXPECT_EQ(out, c.dialable);
        EXPECT_EQ(in, c.dialableIn);
        EXPECT_EQ(m_rules.ToCallable(out, c.in, false), K_VYRES_OK);
        EXPECT_EQ(out, c.callable);
        EXPECT_EQ(m_rules.ToCallable(out, c.in, true), K_VYRES_OK);
        EXPECT_EQ(out, c.callableWithCity);
    }
}

}  // namespace
