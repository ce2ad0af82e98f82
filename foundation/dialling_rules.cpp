/*
 * Turns phone numbers into comparable or diallable digits in stages: the address translator is
 * asked first, and a number it leaves alone is filtered, matched against the prefix/suffix pairs,
 * classified by its digits and reduced to digits again. The pair and digit helpers do the single
 * steps; Normalise, ApplyPairs and the three composite forms choose their order. The conversions
 * are const and read only stored fields, so pairs, city code and country rules must be set or
 * loaded beforehand. A missing rule means its kind of number is not recognised, while an empty
 * pair counts as matching.
 */
#include "foundation/dialling_rules.h"

#include "foundation/cstring.h"
#include "foundation/telephony_location.h"
#include "foundation/text.h"

namespace {

// Punctuation, "+", "*" and "#" are not in this set, so "+49 (30) 1234" filters down to
// "49301234".
constexpr const char* K_DIGITS = "0123456789";

bool BeginsWith(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test must come first: without it the subtraction would wrap around for a text
    // shorter than end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The digits of a text (a dialling rule such as "0FG" gives "0").
std::string Digits(const std::string& text) {
    std::string digits;
    // The result can be ignored: the filter fails here only when no digit is left, and digits is
    // then empty, which the callers read as "no rule given".
    CVyDiallingRules::DigitsOnly(digits, text);
    return digits;
}

// Removes a leading city code, but never the whole number.
bool RemoveLeadingCity(std::string& number, const std::string& cityCode) {
    if (cityCode.empty() || number.size() <= cityCode.size() || !BeginsWith(number, cityCode)) return false;
    number.erase(0, cityCode.size());
    return true;
}

}  // namespace

CVyDiallingRules::CVyDiallingRules() { Reset(); }

// The city code is cleared but the country code stays, so the city code has to be set or loaded
// again before the composite forms can use it.
void CVyDiallingRules::Reset() {
    m_internPrefix.clear();
    m_externPrefix.clear();
    m_externSuffix.clear();
    m_internSuffix.clear();
    m_rulesMode = 1;
    m_externMarked = 0;
    m_cityCode.clear();
    m_internDigitsCount = 2;
    m_internationalRule.clear();
    m_longDistanceRule.clear();
    m_sameAreaRule.clear();
    m_automaticLine = 0;
    m_furtherText.clear();
}

VyResult CVyDiallingRules::Copy(const CVyDiallingRules& other) {
    if (&other == this) return K_VYRES_OK;
    // The assignment below overwrites the whole record, so the country code is saved and put back.
    // A field added to the class is thus copied without a change here.
    const std::string countryCode = m_countryCode;
    *this = other;
    m_countryCode = countryCode;
    return K_VYRES_OK;
}

void CVyDiallingRules::SetInternPair(const std::string& prefix, const std::string& suffix) {
    m_internPrefix = prefix;
    m_internSuffix = suffix;
}

void CVyDiallingRules::SetExternPair(const std::string& prefix, const std::string& suffix,
                                     std::int32_t internDigitsCount) {
    m_externPrefix = prefix;
    m_externSuffix = suffix;
    m_internDigitsCount = internDigitsCount;
}

// ---------------------------------------------------------------------------------------
// Pairs

int CVyDiallingRules::MatchesPair(const std::string& number, const std::string& prefix, const std::string& suffix) {
    // Only the number is trimmed here, whereas StripPair also trims prefix and suffix.
    const std::string trimmed = VyTrimCopy(number);
    int given = 0;
    int hits = 0;
    if (!prefix.empty()) {
        ++given;
        if (BeginsWith(trimmed, prefix)) ++hits;
    }
    // "Ends with", as StripPair has it: a suffix whose text also occurs earlier in the
    // number ("#" in "12#34#") still matches.
    if (!suffix.empty()) {
        ++given;
        if (EndsWith(trimmed, suffix)) ++hits;
    }
    // Each given member must hit; with an empty pair 0 equals 0 and the result is 1. Prefix and
    // suffix are tested separately and may overlap: "0" matches the pair "0"/"0", although
    // StripPair refuses it as too short.
    return hits == given ? 1 : 0;
}

int CVyDiallingRules::MatchesExtern(const std::string& number) const {
    return MatchesPair(number, m_externPrefix, m_externSuffix);
}

int CVyDiallingRules::MatchesIntern(const std::string& number) const {
    return MatchesPair(number, m_internPrefix, m_internSuffix);
}

// Works on a trimmed copy and writes number back only after success. The strict size comparisons
// guarantee that at least one character remains, so a number made up of nothing but the pair is
// refused.
int CVyDiallingRules::StripPair(std::string& number, const std::string& prefix, const std::string& suffix) {
    std::string text = VyTrimCopy(number);
    const std::string start = VyTrimCopy(prefix);
    const std::string end = VyTrimCopy(suffix);
    bool stripped = false;
    if (!start.empty() && !end.empty()) {
        // Both members must be present, or neither is removed. With "00" and "#", "001234#"
        // becomes "1234", but "001234" stays as it is.
        if (start.size() + end.size() < text.size() && BeginsWith(text, start) && EndsWith(text, end)) {
            text = text.substr(start.size(), text.size() - start.size() - end.size());
            stripped = true;
        }
    } else if (!start.empty()) {
        if (start.size() < text.size() && BeginsWith(text, start)) {
            text.erase(0, start.size());
            stripped = true;
        }
    } else if (end.size() < text.size() && EndsWith(text, end)) {
        text.resize(text.size() - end.size());
        stripped = true;
    }
    if (!stripped) return 0;
    number = text;
    return 1;
}

int CVyDiallingRules::StripExtern(std::string& number) const {
    return StripPair(number, m_externPrefix, m_externSuffix);
}

int CVyDiallingRules::StripIntern(std::string& number) const {
    return StripPair(number, m_internPrefix, m_internSuffix);
}

void CVyDiallingRules::AddExtern(std::string& number) const { number = m_externPrefix + number + m_externSuffix; }

void CVyDiallingRules::AddIntern(std::string& number) const { number = m_internPrefix + number + m_internSuffix; }

VyResult CVyDiallingRules::Normalise(std::string& number) const {
    // Both matches are taken before anything changes the number. Extern is tested first, so a
    // number that fits both pairs is treated as extern.
    const bool isExtern = MatchesExtern(number) != 0;
    const bool isIntern = MatchesIntern(number) != 0;
    if (m_rulesMode != 0) {
        if (isExtern) {
            if (m_externMarked == 0) return K_VYRES_OK;
            // A matching number can still fail to be stripped, because StripPair needs something
            // left over: with prefix "0" and no suffix, the number "0" matches but gives
            // K_VYRES_FAIL.
            return StripExtern(number) ? K_VYRES_OK : K_VYRES_FAIL;
        }
        if (isIntern) {
            if (m_externMarked != 0) return K_VYRES_OK;
            return StripIntern(number) ? K_VYRES_OK : K_VYRES_FAIL;
        }
        // The number carries neither pair here. A short one gets the extern pair while the marked
        // flag is 0, a longer one gets the intern pair while the flag is set; the other two
        // combinations pass unchanged.
        const bool isShort = IsShortNumber(number) != 0;
        if (isShort && m_externMarked == 0) AddExtern(number);
        if (!isShort && m_externMarked != 0) AddIntern(number);
        return K_VYRES_OK;
    }
    // Rules mode 0 ignores the marked flag: the extern pair is removed, and a longer number
    // without either pair gets the intern pair.
    if (isExtern) return StripExtern(number) ? K_VYRES_OK : K_VYRES_FAIL;
    if (!isIntern && !IsShortNumber(number)) AddIntern(number);
    return K_VYRES_OK;
}

void CVyDiallingRules::ApplyPairs(std::string& out, const std::string& in, bool toExtern) const {
    std::string number = in;
    if (!toExtern) {
        // The intern pair is tested on what the extern step left. With extern "00"/"#" and intern
        // prefix "0", "0001234#" becomes "01234" and then "1234".
        if (MatchesExtern(number)) StripExtern(number);
        if (MatchesIntern(number)) StripIntern(number);
    } else if (!MatchesExtern(number)) {
        // No match test is needed, as StripPair leaves the number alone when the pair is absent.
        // With the same pairs "01234" becomes "1234" and then "001234#".
        StripIntern(number);
        AddExtern(number);
    }
    out = number;
}

// ---------------------------------------------------------------------------------------
// Digit forms

VyResult CVyDiallingRules::DigitsOnly(std::string& out, const std::string& in) {
    out = in;
    return VyFilterChars(out, K_DIGITS);
}

VyResult CVyDiallingRules::KeepCharacters(std::string& out, const std::string& in, const std::string& extra) {
    out = in;
    return VyFilterChars(out, K_DIGITS + extra);
}

VyResult CVyDiallingRules::RemoveBlanks(std::string& out, const std::string& in) {
    // The copy is taken before out is written, so in and out may be the same string.
    const std::string trimmed = VyTrimCopy(in);
    if (trimmed.find_first_of(" \t") == std::string::npos) {
        out = in;
    } else {
        out.clear();
        for (char c : trimmed) {
            if (c != ' ' && c != '\t') out += c;
        }
    }
    return out.empty() ? K_VYRES_FAIL : K_VYRES_OK;
}

// ---------------------------------------------------------------------------------------
// Kinds of numbers

int CVyDiallingRules::IsShortNumber(const std::string& number) const {
    std::string digits;
    DigitsOnly(digits, number);
    // Both sides are compared as signed 64-bit values. Against the unsigned size a negative count
    // would turn into a huge number and make every number short; this way it makes none short.
    return static_cast<std::int64_t>(m_internDigitsCount) >= static_cast<std::int64_t>(digits.size()) ? 1 : 0;
}

VyResult CVyDiallingRules::IsNationalNumber(int& flag, const std::string& number,
                                            const std::string& longDistanceRule,
                                            const std::string& internationalRule) {
    flag = 0;
    std::string digits;
    if (DigitsOnly(digits, number) != K_VYRES_OK) return K_VYRES_OK;
    const std::string longDistance = Digits(longDistanceRule);
    const std::string international = Digits(internationalRule);
    const bool longDistanceStart = !longDistance.empty() && BeginsWith(digits, longDistance);
    const bool internationalStart = !international.empty() && BeginsWith(digits, international);
    // The international rule has to be excluded because it often begins with the long-distance
    // one. With "0" and "00", "0301234" is national, while "0049301234" begins with both and is
    // not.
    flag = longDistanceStart && !internationalStart ? 1 : 0;
    return K_VYRES_OK;
}

VyResult CVyDiallingRules::IsInternationalNumber(int& flag, const std::string& number,
                                                 const std::string& internationalRule) {
    std::string digits;
    // A leading "+" is lost with the other non-digits, so "+4930" is compared as "4930" and does
    // not count as international under the rule "00".
    DigitsOnly(digits, number);
    const std::string international = Digits(internationalRule);
    flag = !international.empty() && BeginsWith(digits, international) ? 1 : 0;
    return K_VYRES_OK;
}

// ---------------------------------------------------------------------------------------
// TAPI

VyResult CVyDiallingRules::TranslateAddress(std::string& out, const std::string& in) const {
    std::uint32_t translateResults = 0;
    std::string destCountryText;
    return TranslateAddressEx(out, translateResults, destCountryText, in, 0);
}

VyResult CVyDiallingRules::TranslateAddressEx(std::string& out, std::uint32_t& translateResults,
                                              std::string& destCountryText, const std::string& in,
                                              std::uint32_t translateFlags) const {
    // The outputs are emptied before in is read, so in must not be the same string as out or
    // destCountryText. ToDialable uses a local string for this reason.
    out.clear();
    translateResults = 0;
    destCountryText.clear();
    if (VyTrimCopy(in).empty()) return K_VYRES_FAIL;
    VYTRANSLATEDADDRESS translated;
    const VyResult result = VyGetAddressTranslator().TranslateAddress(in, translateFlags, translated);
    // The translator succeeds only with a filled, checked output; anything else leaves the
    // number as it was rather than emptying it.
    if (result != K_VYRES_OK) {
        out = in;
        return result == K_VYRES_NOMEMORY ? K_VYRES_NOMEMORY : K_VYRES_OK;
    }
    out = translated.displayable;
    translateResults = translated.translateResults;
    // Decimal text lets ToCallable compare the country directly with the stored country code, for
    // example "49" with "49".
    VyUIntToString(translated.destCountry, destCountryText);
    return K_VYRES_OK;
}

int CVyDiallingRules::NeedsTranslation(const std::string& number) const {
    std::string plain;
    RemoveBlanks(plain, number);
    std::string translated;
    TranslateAddress(translated, plain);
    // A number the translator cannot handle comes back unchanged and gives 0. Any difference
    // counts, even one of formatting. The translation itself is discarded, so the composite forms
    // ask the translator again.
    return translated != plain ? 1 : 0;
}

VyResult CVyDiallingRules::GetLocation(std::string& country, std::string& city) const {
    std::string countryCode;
    std::string cityCode;
    if (VyGetLocationSource().GetLocationInfo(countryCode, cityCode) != K_VYRES_OK) return K_VYRES_FAIL;
    country = countryCode;
    city = cityCode;
    return K_VYRES_OK;
}

// The fields can be passed directly because GetLocation fills local strings first and assigns them
// only after success. A city code set earlier is replaced.
VyResult CVyDiallingRules::LoadLocation() { return GetLocation(m_countryCode, m_cityCode); }

VyResult CVyDiallingRules::LoadCountryRules(const std::string& countryIdText) {
    std::uint32_t countryId = 0;
    // A text without leading digits gives id 0, which is passed on like any other id.
    VyStringToUnsigned(countryId, countryIdText, 10);
    VYCOUNTRYRULES rules;
    const VyResult result = VyGetCountryRules().GetCountryRules(countryId, rules);
    if (result != K_VYRES_OK) return result == K_VYRES_NOMEMORY ? K_VYRES_NOMEMORY : K_VYRES_FAIL;
    // A rule that is not given keeps its present value, which may come from an earlier load for
    // another country.
    if (rules.sameAreaRule) m_sameAreaRule = *rules.sameAreaRule;
    if (rules.longDistanceRule) m_longDistanceRule = *rules.longDistanceRule;
    if (rules.internationalRule) m_internationalRule = *rules.internationalRule;
    return K_VYRES_OK;
}

// ---------------------------------------------------------------------------------------
// Composite forms

std::string CVyDiallingRules::PairCharacters() const {
    // The result serves as a set of characters, so order and repetition do not matter.
    return m_internPrefix + m_internSuffix + m_externPrefix + m_externSuffix;
}

VyResult CVyDiallingRules::ToCanonical(std::string& out, const std::string& in) const {
    std::string number;
    // A translated number is only reduced to digits; pairs and city code are not looked at.
    if (NeedsTranslation(in)) {
        std::uint32_t translateResults = 0;
        std::string destCountryText;
        TranslateAddressEx(number, translateResults, destCountryText, in, 0);
        return DigitsOnly(out, number);
    }
    // The pair characters must survive this filter or a suffix such as "#" could no longer match.
    // "00 30-1234 #" becomes "00301234#", from which "00"/"#" can be stripped. The final
    // DigitsOnly removes what remains of them.
    KeepCharacters(number, in, PairCharacters());
    // An empty extern pair matches too, so the classification below runs only when an extern pair
    // is set and the number does not carry it.
    if (MatchesExtern(number)) {
        StripExtern(number);
    } else if (!IsShortNumber(number)) {
        int international = 0;
        IsInternationalNumber(international, number, m_internationalRule);
        if (international) {
            // An intern prefix in front of an international number goes only when what is
            // left still reads as international.
            std::string withoutIntern = number;
            int stillInternational = 0;
            if (StripIntern(withoutIntern)) {
                IsInternationalNumber(stillInternational, withoutIntern, m_internationalRule);
            }
            // With intern prefix "0" and international rule "00", "00049301234" becomes
            // "0049301234". "0049301234" itself would shrink to "049301234", no longer
            // international, and therefore stays whole.
            if (stillInternational) number = withoutIntern;
        } else {
            int national = 0;
            IsNationalNumber(national, number, m_longDistanceRule, m_internationalRule);
            if (national) RemoveLeadingCity(number, m_cityCode);
        }
    }
    return DigitsOnly(out, number);
}

VyResult CVyDiallingRules::ToDialable(std::string& out, std::string& in) const {
    // Unlike in ToCanonical, the translated number replaces in and still goes through the pair
    // handling below.
    if (NeedsTranslation(in)) {
        std::string translated;
        TranslateAddress(translated, in);
        in = translated;
    }
    std::string number;
    KeepCharacters(number, in, PairCharacters());
    if (MatchesExtern(number)) {
        StripExtern(number);
    } else if (!IsShortNumber(number) && MatchesIntern(number)) {
        // The city code is tried on the unstripped number, and the intern pair is removed only if
        // that fails. With an empty intern pair and city code "30", "301234" becomes "1234".
        if (!RemoveLeadingCity(number, m_cityCode)) {
            StripIntern(number);
            // Intern prefix, trunk "0" and our own city code: the city code is not dialled.
            if (!m_cityCode.empty() && number.size() > 1 + m_cityCode.size() && number[0] == '0' &&
                number.compare(1, m_cityCode.size(), m_cityCode) == 0) {
                // The "0" at the front stays. With intern prefix "9" and city code "30",
                // "90301234" is first stripped to "0301234" and then becomes "01234".
                number.erase(1, m_cityCode.size());
            }
        }
    }
    return DigitsOnly(out, number);
}

VyResult CVyDiallingRules::ToCallable(std::string& out, const std::string& in, bool prefixCity) const {
    // This test must come before the digit filters, which would destroy a SIP address.
    if (in.find('@') != std::string::npos) {
        out = in;
        return K_VYRES_OK;
    }
    if (NeedsTranslation(in)) {
        std::string translated;
        std::uint32_t translateResults = 0;
        std::string destCountryText;
        // The first translation, without flags, is needed to learn the destination country; the
        // second one replaces its text. If nothing was translated, the result bits are 0, so two
        // empty country texts cannot pass for a match.
        TranslateAddressEx(translated, translateResults, destCountryText, in, 0);
        // A canonical number of our own country is dialled as a long-distance call.
        if ((translateResults & K_VYTAPI_TRANSLATERESULT_CANONICAL) != 0 && destCountryText == m_countryCode &&
            prefixCity) {
            TranslateAddressEx(translated, translateResults, destCountryText, in, K_VYTAPI_TRANSLATE_FORCELD);
        }
        return DigitsOnly(out, translated);
    }
    std::string plain;
    RemoveBlanks(plain, in);
    std::string digits;
    DigitsOnly(digits, plain);
    // "(030) 1234": the bracketed group joins what follows it.
    if (plain != digits && !plain.empty() && plain[0] == '(') {
        const std::size_t close = plain.find(')');
        // After blank removal "(030)1234" has its closing bracket at index 4; "030" and "1234"
        // join to "0301234". That equals digits, so the number qualifies for the city code step
        // below.
        if (close != std::string::npos) plain = plain.substr(1, close - 1) + plain.substr(close + 1);
    }
    // Only a number that was plain digits apart from blanks and a leading bracket group is
    // classified. "1234-56" skips this and goes out as "123456" without a city code.
    if (plain == digits && !digits.empty()) {
        int international = 0;
        int national = 0;
        IsInternationalNumber(international, digits, m_internationalRule);
        IsNationalNumber(national, digits, m_longDistanceRule, m_internationalRule);
        // With city code "30" and long-distance rule "0", "1234" becomes "301234" and "0301234"
        // stays. This relies on loaded country rules: while they are empty both flags are 0, and
        // "0301234" would get the city code as well.
        if (!international && !national && prefixCity && !IsShortNumber(digits)) digits = m_cityCode + digits;
    }
    out = digits;
    return out.empty() ? K_VYRES_FAIL : K_VYRES_OK;
}
