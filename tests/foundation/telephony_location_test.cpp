/*
 * Checks the decoding of the buffers TAPI fills for a translated address and for a country list,
 * then the process-wide telephony forms and their fakes. The buffers are built byte by byte: a
 * helper makes one good buffer, and each failure case overwrites a single DWORD of it, so the
 * refusal can come from that value alone. A refused buffer has to leave the caller's output as it
 * was. The last tests compare addresses of the installed forms, which are process-wide state, and
 * put the system forms back before they end.
 */
#include "foundation/telephony_location.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "telephony_fakes.h"

namespace {

// A buffer as TAPI fills it: little-endian DWORDs and UTF-16LE texts at byte offsets.
class CVyTapiBufferBuilder {
public:
    // The bytes start as zero, so a field no test writes reads as 0, which for a size means that
    // there is no text.
    explicit CVyTapiBufferBuilder(std::size_t size) : m_bytes(size, 0) {}

    CVyTapiBufferBuilder& Dword(std::size_t at, std::uint32_t value) {
        // Lowest byte first, whatever the byte order of the host. at() throws when a wrong offset
        // leaves the buffer, so a mistake in a test layout fails the test instead of writing
        // elsewhere.
        for (int i = 0; i < 4; ++i) m_bytes.at(at + i) = static_cast<unsigned char>(value >> (8 * i));
        return *this;
    }
    // Writes the text with its NUL at offset and its size/offset pair at sizeAt.
    CVyTapiBufferBuilder& Text(std::size_t sizeAt, std::size_t at, const std::u16string& text) {
        // Runs one step past the last character to write the NUL.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            const char16_t unit = i < text.size() ? text[i] : u'\0';
            m_bytes.at(at + 2 * i) = static_cast<unsigned char>(unit & 0xFF);
            m_bytes.at(at + 2 * i + 1) = static_cast<unsigned char>(unit >> 8);
        }
        // Sizes are in bytes and include the NUL: "Germany" is 2 * (7 + 1) = 16.
        Dword(sizeAt, static_cast<std::uint32_t>(2 * (text.size() + 1)));
        return Dword(sizeAt + 4, static_cast<std::uint32_t>(at));
    }
    // Total and used size as TAPI sets them after filling.
    CVyTapiBufferBuilder& Sizes(std::uint32_t total, std::uint32_t used) {
        // The DWORD at 4 is TAPI's needed size; it gets the same value as the used size at 8.
        Dword(0, total);
        Dword(4, used);
        return Dword(8, used);
    }
    const unsigned char* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// ---------------------------------------------------------------------------------------
// LINETRANSLATEOUTPUT

CVyTapiBufferBuilder FilledTranslateOutput() {
    // The fixed part takes the first 40 bytes, and each text gets 32 bytes behind it, which makes
    // a used size of 104. The dialable text fills 40 to 56 and the displayable one, 18 bytes with
    // its NUL, 72 to 90.
    CVyTapiBufferBuilder buffer(256);
    buffer.Sizes(256, 40 + 32 + 32)
        .Text(12, 40, u"0301234")      // dialable
        .Text(20, 72, u"030 1234")     // displayable
        .Dword(28, 49)
        .Dword(32, 49)
        .Dword(36, K_VYTAPI_TRANSLATERESULT_CANONICAL);
    return buffer;
}

TEST(TapiTranslateOutput, FilledOutputIsDecoded) {
    const CVyTapiBufferBuilder buffer = FilledTranslateOutput();
    VYTRANSLATEOUTPUT_W output;
    ASSERT_EQ(VyParseTranslateOutput(buffer.Data(), buffer.Size(), output), K_VYRES_OK);
    EXPECT_EQ(output.dialable, u"0301234");
    EXPECT_EQ(output.displayable, u"030 1234");
    EXPECT_EQ(output.currentCountry, 49u);
    EXPECT_EQ(output.destCountry, 49u);
    EXPECT_EQ(output.translateResults, K_VYTAPI_TRANSLATERESULT_CANONICAL);
}

TEST(TapiTranslateOutput, UnfilledOrBrokenOutputIsRefused) {
    struct Case {
        const char* why;
        std::size_t at;
        std::uint32_t value;
    };
    // Offsets count from the start of the buffer, and a text has to lie between the fixed part and
    // the used size. The displayable text moved to 100 would end at 118, past 104; the dialable
    // one at 250 would end at 266, past all 256 bytes. Size 0xFFFFFFF0 at offset 72 would wrap to
    // 56 in 32-bit arithmetic and look valid, so the sum needs a wider type.
    const Case cases[] = {
        // A stub that returns success with nothing filled: used size 0.
        {"used size 0", 8, 0},
        {"used size inside the fixed part", 8, 39},
        {"no displayable string", 20, 0},
        {"displayable string past the used size", 24, 100},
        {"displayable string inside the fixed part", 24, 20},
        {"displayable size beyond 32 bits of offset", 20, 0xFFFFFFF0u},
        {"dialable string past the end", 16, 250},
        {"total size below the fixed part", 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CVyTapiBufferBuilder buffer = FilledTranslateOutput();
        buffer.Dword(c.at, c.value);
        VYTRANSLATEOUTPUT_W output;
        output.displayable = u"untouched";
        EXPECT_EQ(VyParseTranslateOutput(buffer.Data(), buffer.Size(), output), K_VYRES_FAIL);
        EXPECT_EQ(output.displayable, u"untouched");
    }
}

TEST(TapiTranslateOutput, SizesClaimingMoreThanTheBufferAreCutToIt) {
    // Total and used size say 1024, but only 100 bytes were handed over: the displayable
    // string at 90 with 16 bytes would run past the real end.
    CVyTapiBufferBuilder buffer(100);
    buffer.Sizes(1024, 1024).Dword(20, 16).Dword(24, 90);
    VYTRANSLATEOUTPUT_W output;
    // The text would end at 90 + 16 = 106, within the claimed 1024 but past the 100 bytes handed
    // over.
    EXPECT_EQ(VyParseTranslateOutput(buffer.Data(), buffer.Size(), output), K_VYRES_FAIL);
    EXPECT_EQ(VyParseTranslateOutput(nullptr, 100, output), K_VYRES_FAIL);
    // One byte short of the 40-byte fixed part, so the header fields cannot all be read.
    EXPECT_EQ(VyParseTranslateOutput(buffer.Data(), 39, output), K_VYRES_FAIL);
}

TEST(TapiTranslateOutput, TextWithoutNulEndsAtItsSize) {
    CVyTapiBufferBuilder buffer = FilledTranslateOutput();
    buffer.Dword(20, 6);  // three of the eight characters, no NUL among them
    VYTRANSLATEOUTPUT_W output;
    ASSERT_EQ(VyParseTranslateOutput(buffer.Data(), buffer.Size(), output), K_VYRES_OK);
    EXPECT_EQ(output.displayable, u"030");
}

// ---------------------------------------------------------------------------------------
// LINECOUNTRYLIST

// One entry (Germany) at 24; texts behind it from 68.
CVyTapiBufferBuilder GermanCountryList() {
    // The header takes 24 bytes and the entry 44, from 24 to 68. The DWORDs at 12, 16 and 20 are
    // the number of entries, the size of the entry list and its offset. The size and offset pairs
    // of the texts lie in the entry, but the offsets count from the start of the whole list. The
    // last text ends at 108, below the used size of 160.
    CVyTapiBufferBuilder buffer(256);
    buffer.Sizes(256, 160)
        .Dword(12, 1)
        .Dword(16, 44)
        .Dword(20, 24)
        .Dword(24 + 0, 49)
        .Dword(24 + 4, 49)
        .Dword(24 + 8, 0)
        .Text(24 + 12, 68, u"Germany")        // 16 bytes
        .Text(24 + 20, 84, u"G")              // 4
        .Text(24 + 28, 88, u"0FG")            // 8
        .Text(24 + 36, 96, u"00EFG");         // 12
    return buffer;
}

TEST(TapiCountryList, EntryWithItsRulesIsDecoded) {
    const CVyTapiBufferBuilder buffer = GermanCountryList();
    std::vector<VYCOUNTRYENTRY_W> entries;
    ASSERT_EQ(VyParseCountryList(buffer.Data(), buffer.Size(), entries), K_VYRES_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].countryId, 49u);
    EXPECT_EQ(entries[0].countryCode, 49u);
    EXPECT_EQ(entries[0].countryName, std::u16string(u"Germany"));
    EXPECT_EQ(entries[0].sameAreaRule, std::u16string(u"G"));
    EXPECT_EQ(entries[0].longDistanceRule, std::u16string(u"0FG"));
    EXPECT_EQ(entries[0].internationalRule, std::u16string(u"00EFG"));
}

TEST(TapiCountryList, RuleOfSizeZeroIsAbsent) {
    CVyTapiBufferBuilder buffer = GermanCountryList();
    buffer.Dword(24 + 20, 0).Dword(24 + 24, 0xFFFFFFFFu);  // its offset is then never looked at
    std::vector<VYCOUNTRYENTRY_W> entries;
    ASSERT_EQ(VyParseCountryList(buffer.Data(), buffer.Size(), entries), K_VYRES_OK);
    ASSERT_EQ(entries.size(), 1u);
    // An absent rule is an optional without a value, which differs from an empty text, and it does
    // not spoil the other rules of the entry.
    EXPECT_FALSE(entries[0].sameAreaRule.has_value());
    EXPECT_EQ(entries[0].longDistanceRule, std::u16string(u"0FG"));
}

TEST(TapiCountryList, EmptyListIsAcceptedWithoutEntries) {
    CVyTapiBufferBuilder buffer(64);
    buffer.Sizes(64, 24);
    // Starts with one entry, so an empty result shows that success replaces the old content.
    std::vector<VYCOUNTRYENTRY_W> entries(1);
    EXPECT_EQ(VyParseCountryList(buffer.Data(), buffer.Size(), entries), K_VYRES_OK);
    EXPECT_TRUE(entries.empty());
}

TEST(TapiCountryList, OffsetsOutsideTheBufferAreRefused) {
    struct Case {
        const char* why;
        std::size_t at;
        std::uint32_t value;
    };
    // With a used size of 160, the 12-byte international rule at 150 would end at 162, an entry
    // list at 140 would end at 184, and four entries from 24 would end at 200. The same-area rule
    // at 60 lies inside the buffer but also inside the entry's 24 to 68, so a check against the
    // ends of the buffer alone would let it through.
    const Case cases[] = {
        {"long-distance rule past the end (garbage as seen from a narrow call)", 24 + 32, 808452167u},
        {"long-distance rule size past the end", 24 + 28, 1177550852u},
        {"international rule just past the used size", 24 + 40, 150},
        {"country name inside the fixed part", 24 + 16, 8},
        // Offsets counted from the entry instead of the list put the texts over the entry.
        {"same-area rule over the entry itself", 24 + 24, 60},
        {"international rule reaching into the entry", 24 + 40, 20},
        {"entry list past the used size", 20, 140},
        {"entry list inside the fixed part", 20, 0},
        {"more entries than the buffer holds", 12, 4},
        {"entry count near 32 bits", 12, 0xFFFFFFFFu},
        {"used size inside the fixed part", 8, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CVyTapiBufferBuilder buffer = GermanCountryList();
        buffer.Dword(c.at, c.value);
        std::vector<VYCOUNTRYENTRY_W> entries(1);
        EXPECT_EQ(VyParseCountryList(buffer.Data(), buffer.Size(), entries), K_VYRES_FAIL);
        EXPECT_EQ(entries.size(), 1u);  // untouched
    }
}

// ---------------------------------------------------------------------------------------
// Process-wide forms and fakes

TEST(TelephonySeams, ScopedFormsReplaceAndRestoreTheSystemForms) {
    EXPECT_EQ(&VyGetLocationSource(), &VySystemLocationSource());
    EXPECT_EQ(&VyGetAddressTranslator(), &VySystemAddressTranslator());
    EXPECT_EQ(&VyGetCountryRules(), &VySystemCountryRules());
    CVyFakeLocationSource outer("49", "30");
    CVyFakeCountryRules countries;
    {
        // A null pointer leaves the form in place at that moment as it is; here the system
        // translator stays.
        CVyScopedTelephony useOuter(&outer, nullptr, &countries);
        EXPECT_EQ(&VyGetLocationSource(), &outer);
        EXPECT_EQ(&VyGetAddressTranslator(), &VySystemAddressTranslator());
        EXPECT_EQ(&VyGetCountryRules(), &countries);
        CVyFakeLocationSource inner("43", "1");
        {
            CVyScopedTelephony useInner(&inner);
            EXPECT_EQ(&VyGetLocationSource(), &inner);
            // The inner scope names no country rules, so those of the outer scope stay in force.
            EXPECT_EQ(&VyGetCountryRules(), &countries);
        }
        // Leaving the inner scope brings back the form found on entry, not the system form.
        EXPECT_EQ(&VyGetLocationSource(), &outer);
    }
    EXPECT_EQ(&VyGetLocationSource(), &VySystemLocationSource());
    EXPECT_EQ(&VyGetCountryRules(), &VySystemCountryRules());

    VySetLocationSource(&outer);
    EXPECT_EQ(&VyGetLocationSource(), &outer);
    // Null selects the system form again. Without this call the process-wide pointer would outlive
    // the local fake it refers to.
    VySetLocationSource(nullptr);
    EXPECT_EQ(&VyGetLocationSource(), &VySystemLocationSource());
}

TEST(TelephonySeams, FakeLocationFailsWithoutTouchingTheOutputs) {
    CVyFakeLocationSource location("49", "30");
    std::string country;
    std::string city;
    EXPECT_EQ(location.GetLocationInfo(country, city), K_VYRES_OK);
    EXPECT_EQ(country, "49");
    EXPECT_EQ(city, "30");
    location.result = K_VYRES_FAIL;
    country = "x";
    city = "y";
    EXPECT_EQ(location.GetLocationInfo(country, city), K_VYRES_FAIL);
    EXPECT_EQ(country, "x");
    EXPECT_EQ(city, "y");
    // The refused request counts as well.
    EXPECT_EQ(location.calls, 2);
}

}  // namespace
