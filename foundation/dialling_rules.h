// Dialling rules: turns the phone numbers that pass between the telephony side and the
// phones into canonical, dialable or callable forms.
//
// A CVyDiallingRules holds two prefix/suffix pairs: the intern pair (what a number carries
// when it goes through the private branch exchange, e.g. prefix "0" for an outside line)
// and the extern pair (what marks a number as external, e.g. "00" ... "#"). It decides
// whether a number is short (intern), national or international, strips or adds the pairs
// and gives digit-only forms for comparison. The general settings fill the pairs and the
// intern digits count; the telephony location (IVyLocationSource) gives the country and city
// code, the country's rules (IVyCountryRules) the long-distance and international rule, and
// TAPI's translation (IVyAddressTranslator) turns numbers in canonical "+49 (30) 1234" form
// into local ones. The TAPI seams used are the process-wide ones (telephony_location.h).
//
// Pair comparisons are exact and case-sensitive. Each record belongs to one job or to the
// server thread: no locking.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

class CVyDiallingRules {
public:
    // All fields empty, then Reset.
    CVyDiallingRules();

    // Pairs, city code, further text and the three rules empty, rules mode 1, extern marked
    // 0, automatic line 0, intern digits count 2. The country code keeps its value.
    void Reset();
    // Copies every field of other except the country code. Result 0.
    VyResult Copy(const CVyDiallingRules& other);

    void SetInternPair(const std::string& prefix, const std::string& suffix);
    void SetExternPair(const std::string& prefix, const std::string& suffix, std::int32_t internDigitsCount);
    void SetRulesMode(std::int32_t value) { m_rulesMode = value; }
    void SetExternMarked(std::int32_t value) { m_externMarked = value; }
    void SetCityCode(const std::string& cityCode) { m_cityCode = cityCode; }
    // Whether numbers go out on an automatic outside line (the settings' automatic-line flag);
    // the rules keep it for their users.
    void SetAutomaticLine(std::int32_t value) { m_automaticLine = value; }
    std::int32_t GetAutomaticLine() const { return m_automaticLine; }
    // A further text that the settings give the rules (the ISDN side sets it); kept only.
    void SetFurtherText(const std::string& text) { m_furtherText = text; }
    const std::string& GetFurtherText() const { return m_furtherText; }

    const std::string& GetInternPrefix() const { return m_internPrefix; }
    const std::string& GetInternSuffix() const { return m_internSuffix; }
    const std::string& GetExternPrefix() const { return m_externPrefix; }
    const std::string& GetExternSuffix() const { return m_externSuffix; }
    std::int32_t GetRulesMode() const { return m_rulesMode; }
    std::int32_t GetExternMarked() const { return m_externMarked; }
    std::int32_t GetInternDigitsCount() const { return m_internDigitsCount; }
    const std::string& GetCityCode() const { return m_cityCode; }
    const std::string& GetCountryCode() const { return m_countryCode; }
    const std::string& GetInternationalRule() const { return m_internationalRule; }
    const std::string& GetLongDistanceRule() const { return m_longDistanceRule; }
    const std::string& GetSameAreaRule() const { return m_sameAreaRule; }

    // ---- Pairs -------------------------------------------------------------------------

    // 1 when the number (trimmed) begins with a non-empty prefix and ends with a non-empty
    // suffix, as far as they are given; an empty pair matches every number. Else 0.
    static int MatchesPair(const std::string& number, const std::string& prefix, const std::string& suffix);
    int MatchesExtern(const std::string& number) const;
    int MatchesIntern(const std::string& number) const;

    // Removes the pair (all three trimmed) from the number: 1 with number set to the trimmed,
    // stripped text; 0 with number untouched. A pair is stripped only when the number is
    // longer than prefix and suffix together and carries every given member; an empty pair
    // "strips" any non-empty number without changing it.
    static int StripPair(std::string& number, const std::string& prefix, const std::string& suffix);
    int StripExtern(std::string& number) const;
    int StripIntern(std::string& number) const;

    // number := prefix + number + suffix of the pair.
    void AddExtern(std::string& number) const;
    void AddIntern(std::string& number) const;

    // Brings a number into the form the rules mode and the extern-marked flag ask for:
    // 0, or 0x80000000 when a pair that had to be stripped could not be.
    VyResult Normalise(std::string& number) const;
    // Without toExtern: strips the extern pair, then the intern pair, where they match.
    // With toExtern: a number not carrying the extern pair loses the intern pair and gets
    // the extern pair.
    void ApplyPairs(std::string& out, const std::string& in, bool toExtern) const;

    // ---- Digit forms (results 0, or 0x80000000 when the output is empty) ----------------

    // The digits of the trimmed input, in order.
    static VyResult DigitsOnly(std::string& out, const std::string& in);
    // The digits and the characters of extra of the trimmed input, in order.
    static VyResult KeepCharacters(std::string& out, const std::string& in, const std::string& extra);
    // The input unchanged when its trimmed form holds no blank or tab; else the trimmed
    // input without any blank or tab.
    static VyResult RemoveBlanks(std::string& out, const std::string& in);

    // ---- Kinds of numbers ---------------------------------------------------------------

    // 1 when the number has at most intern-digits-count digits (an empty number is short).
    int IsShortNumber(const std::string& number) const;
    // flag := 1 when the digits of the number begin with the (non-empty) digits of the
    // long-distance rule but not with those of the international rule. Result 0.
    static VyResult IsNationalNumber(int& flag, const std::string& number, const std::string& longDistanceRule,
                                     const std::string& internationalRule);
    // flag := 1 when the digits of the number begin with the (non-empty) digits of the
    // international rule. Result 0.
    static VyResult IsInternationalNumber(int& flag, const std::string& number, const std::string& internationalRule);

    // ---- TAPI --------------------------------------------------------------------------

    // out := TAPI's displayable translation of in, or in itself when TAPI cannot translate
    // it (or fills nothing). 0; 0x80000000 for an empty (trimmed) input, out then empty;
    // 0x80000006 when the translation buffer cannot be allocated.
    VyResult TranslateAddress(std::string& out, const std::string& in) const;
    // As TranslateAddress with the given LINETRANSLATEOPTION_ flags; translateResults gets
    // TAPI's LINETRANSLATERESULT_ bits and destCountryText the destination country in
    // decimal, both 0 and empty when nothing was translated.
    VyResult TranslateAddressEx(std::string& out, std::uint32_t& translateResults, std::string& destCountryText,
                                const std::string& in, std::uint32_t translateFlags) const;
    // 1 when TAPI's translation of the number without blanks differs from it.
    int NeedsTranslation(const std::string& number) const;

    // The current telephony location's country and city code: 0, or 0x80000000 with both
    // outputs untouched.
    VyResult GetLocation(std::string& country, std::string& city) const;
    // Stores the location as country code and city code; on failure both keep their values.
    VyResult LoadLocation();
    // Stores the same-area, long-distance and international rules of the country (decimal
    // id text), each only when TAPI gives it. 0x80000000 when TAPI gives no country (fields
    // untouched).
    VyResult LoadCountryRules(const std::string& countryIdText);

    // ---- Composite forms (results 0, or 0x80000000 when the output is empty) -------------

    // Digit-only form for comparing numbers of the telephony side (jobs, server thread).
    VyResult ToCanonical(std::string& out, const std::string& in) const;
    // Digit-only form a phone can dial; in receives TAPI's translation when there is one.
    VyResult ToDialable(std::string& out, std::string& in) const;
    // Digit-only form the server thread calls; with prefixCity a local number gets the city
    // code in front. SIP addresses (holding "@") pass unchanged.
    VyResult ToCallable(std::string& out, const std::string& in, bool prefixCity) const;

private:
    // The characters the composite forms keep beside the digits: those of both pairs.
    std::string PairCharacters() const;

    std::string m_internPrefix;
    std::string m_externPrefix;
    std::string m_externSuffix;
    std::string m_internSuffix;
    std::int32_t m_rulesMode = 1;
    std::int32_t m_externMarked = 0;
    std::string m_cityCode;
    std::int32_t m_internDigitsCount = 2;
    std::string m_countryCode;
    std::string m_internationalRule;
    std::string m_longDistanceRule;
    std::string m_sameAreaRule;
    std::int32_t m_automaticLine = 0;
    std::string m_furtherText;
};
