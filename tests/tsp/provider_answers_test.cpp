// What the provider's entry points answer by themselves: version negotiation, address caps
// and line status by size, TAPI's provider list walked within its bounds, the test string,
// the trace buffer and the administrator test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tsp/call_constants.h"
#include "tsp/provider_answers.h"
#include "tsp/tapi_buffer.h"

namespace {

constexpr std::uint32_t kFailed = K_VYLINEERR_OPERATIONFAILED;

TEST(ProviderAnswers, NegotiationSpeaksTwoPointTwoAtMost) {
    struct Case {
        std::uint32_t low, high;
        bool nullOut;
        std::uint32_t result, version;
    };
    const Case cases[] = {{0x10004, 0x30000, false, 0, 0x20002},
                          {0x20000, 0x20001, false, 0, 0x20001},
                          {0x20002, 0x20002, false, 0, 0x20002},
                          {0x20003, 0x30000, false, K_VYLINEERR_INCOMPATIBLEAPIVERSION, 0},
                          {0x10004, 0x30000, true, kFailed, 0}};
    for (const Case& c : cases) {
        std::uint32_t version = 0;
        EXPECT_EQ(VyNegotiateVersion(c.low, c.high, c.nullOut ? nullptr : &version), c.result) << c.low;
        EXPECT_EQ(version, c.version) << c.low;
    }
}

std::vector<unsigned char> Buffer(std::uint32_t total) {
    std::vector<unsigned char> buffer(total + 64, 0xA5);
    VyTapiWriteWord(buffer.data(), 0, total);
    return buffer;
}

bool UntouchedFrom(const std::vector<unsigned char>& buffer, std::size_t offset) {
    for (std::size_t i = offset; i < buffer.size(); ++i) {
        if (buffer[i] != 0xA5) return false;
    }
    return true;
}

TEST(ProviderAnswers, AddressCapsBySizeAndAddress) {
    std::vector<unsigned char> other = Buffer(228);
    EXPECT_EQ(VyWriteLineAddressCaps(other.data(), 3, 1), K_VYLINEERR_INVALADDRESSID);
    EXPECT_TRUE(UntouchedFrom(other, 4));
    std::vector<unsigned char> small = Buffer(100);
    EXPECT_EQ(VyWriteLineAddressCaps(small.data(), 3, 0), K_VYLINEERR_STRUCTURETOOSMALL);
    EXPECT_TRUE(UntouchedFrom(small, 4));
    EXPECT_EQ(VyWriteLineAddressCaps(nullptr, 3, 0), 0u);

    std::vector<unsigned char> caps = Buffer(228);
    ASSERT_EQ(VyWriteLineAddressCaps(caps.data(), 3, 0), 0u);
    EXPECT_EQ(VyTapiReadWord(caps.data(), 4), 228u);
    EXPECT_EQ(VyTapiReadWord(caps.data(), 8), 228u);
    EXPECT_EQ(VyTapiReadWord(caps.data(), K_VYADDRCAPS_LINEDEVICEID), 3u);
    EXPECT_EQ(VyTapiReadWord(caps.data(), K_VYADDRCAPS_CALLFEATURES), 0x0C2200A4u);
    EXPECT_EQ(VyTapiReadWord(caps.data(), K_VYADDRCAPS_CALLSTATES), 0xE50Bu);
    EXPECT_EQ(VyTapiReadWord(caps.data(), K_VYADDRCAPS_ADDRESSFEATURES), 3u);
    EXPECT_TRUE(UntouchedFrom(caps, 228));
}

TEST(ProviderAnswers, LineStatusBelowItsFixedPartIsNotWritten) {
    std::vector<unsigned char> small = Buffer(87);
    EXPECT_EQ(VyWriteLineDevStatus(small.data(), true), K_VYLINEERR_STRUCTURETOOSMALL);
    EXPECT_TRUE(UntouchedFrom(small, 4));
    std::vector<unsigned char> status = Buffer(88);
    ASSERT_EQ(VyWriteLineDevStatus(status.data(), true), 0u);
    EXPECT_EQ(VyTapiReadWord(status.data(), 8), 88u);
    EXPECT_EQ(VyTapiReadWord(status.data(), K_VYDEVSTATUS_NUMACTIVECALLS), 1u);
    EXPECT_EQ(VyTapiReadWord(status.data(), K_VYDEVSTATUS_DEVSTATUSFLAGS), 5u);
    EXPECT_TRUE(UntouchedFrom(status, 88));
}

// A LINEPROVIDERLIST of the names, as TAPI lays it out: entries after the fixed part, names
// after the entries.
std::vector<unsigned char> ProviderList(const std::vector<std::string>& names) {
    const std::uint32_t entries = 24;
    std::uint32_t at = entries + 12 * static_cast<std::uint32_t>(names.size());
    std::vector<unsigned char> list(at, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        list.resize(at + names[i].size() + 1, 0);
        std::memcpy(list.data() + at, names[i].c_str(), names[i].size() + 1);
        VyTapiWriteWord(list.data(), entries + 12 * static_cast<std::uint32_t>(i) + 4,
                        static_cast<std::uint32_t>(names[i].size() + 1));
        VyTapiWriteWord(list.data(), entries + 12 * static_cast<std::uint32_t>(i) + 8, at);
        at += static_cast<std::uint32_t>(names[i].size() + 1);
    }
    VyTapiWriteWord(list.data(), 0, at);
    VyTapiWriteWord(list.data(), 4, at);
    VyTapiWriteWord(list.data(), 8, at);
    VyTapiWriteWord(list.data(), 12, static_cast<std::uint32_t>(names.size()));
    VyTapiWriteWord(list.data(), 16, at - entries);
    VyTapiWriteWord(list.data(), 20, entries);
    return list;
}

TEST(ProviderAnswers, TheProviderListMatchesAfterTheLastBackslashInAnyCase) {
    struct Case {
        std::vector<std::string> names;
        bool found;
    };
    const Case cases[] = {{{"unimdm.tsp", "C:\\Windows\\System32\\quelltapivox.TSP"}, true},
                          {{"QuellTAPIvox.tsp"}, true},
                          {{"unimdm.tsp", "kmddsp.tsp"}, false},
                          {{"C:\\QuellTAPIvox.tsp\\other.tsp"}, false},
                          {{}, false}};
    for (const Case& c : cases) {
        std::vector<unsigned char> list = ProviderList(c.names);
        bool found = !c.found;
        EXPECT_EQ(VyProviderListHasFile(list.data(), list.size(), "QuellTAPIvox.tsp", found), 0u);
        EXPECT_EQ(found, c.found) << c.names.size();
    }
}

TEST(ProviderAnswers, AProviderListReachingOutsideItselfIsRefused) {
    const std::vector<unsigned char> good = ProviderList({"a.tsp", "QuellTAPIvox.tsp"});
    struct Case {
        const char* name;
        std::uint32_t offset;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"more entries than the list holds", 12, 1000},
        {"the entries beyond dwUsedSize", 20, 0xFFFFFFF0u},
        {"a name offset beyond the list", 24 + 12 + 8, 0x7FFFFFFF},
        {"a name size beyond the list", 24 + 12 + 4, 0x10000},
        {"dwUsedSize beyond the buffer", 8, 100000},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> list = good;
        VyTapiWriteWord(list.data(), c.offset, c.value);
        bool found = true;
        EXPECT_EQ(VyProviderListHasFile(list.data(), list.size(), "QuellTAPIvox.tsp", found), kFailed) << c.name;
        EXPECT_FALSE(found) << c.name;
    }
    // A name without its terminator is read up to its size only.
    std::vector<unsigned char> unterminated = ProviderList({"QuellTAPIvox.tspX"});
    VyTapiWriteWord(unterminated.data(), 24 + 4, 16);
    bool found = false;
    EXPECT_EQ(VyProviderListHasFile(unterminated.data(), unterminated.size(), "QuellTAPIvox.tsp", found), 0u);
    EXPECT_TRUE(found);
}

TEST(ProviderAnswers, TheTestStringReadsItsFourFields) {
    CVyTestString fields;
    EXPECT_EQ(VyParseTestString(K_VYTSP_TEST_TEXT, fields), 0);
    EXPECT_EQ(fields.address, 0xC0A8010Au);
    EXPECT_EQ(fields.port, 21021u);
    EXPECT_EQ(fields.name, "aha");
    EXPECT_EQ(VyJoinTestString(fields), K_VYTSP_TEST_TEXT);
    struct Case {
        const char* text;
        int result;
    };
    const Case cases[] = {{"aha,,192.168.1.10,70000", 1}, {"aha,,10.1.1,21021", 1}, {"aha,,1.2.3.4.5,1", 1},
                          {"x,y,127.0.0.1,65535", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VyParseTestString(c.text, fields), c.result) << c.text;
    }
}

TEST(ProviderAnswers, TraceLinesGoInFrontAndTheOldestAreCut) {
    std::string buffer;
    VyAppendTraceLine(buffer, "12:00:00.000", "S", "x");
    EXPECT_EQ(buffer, "<12:00:00.000>[S] x\r\n");
    VyAppendTraceLine(buffer, "12:00:00.001", "", "y");
    EXPECT_EQ(buffer, "<12:00:00.001> y\r\n<12:00:00.000>[S] x\r\n");

    // 31990 characters of older lines and a new line of 20: the oldest go.
    std::string full;
    for (int i = 0; i < 3199; ++i) full += "old line\r\n";
    ASSERT_EQ(full.size(), 31990u);
    const std::string newest = "<12:00:00.002> 12345";
    VyAppendTraceLine(full, "12:00:00.002", "", "12345");
    EXPECT_LE(full.size(), K_VYTRACE_BUFFER_MAX);
    EXPECT_EQ(full.compare(0, newest.size(), newest), 0);
    EXPECT_EQ(full.compare(full.size() - 10, 10, "old line\r\n"), 0);
    EXPECT_GE(full.size(), K_VYTRACE_BUFFER_MAX - 10);

    std::string huge;
    VyAppendTraceLine(huge, "t", "", std::string(40000, 'z'));
    EXPECT_EQ(huge.size(), K_VYTRACE_BUFFER_MAX);
}

TEST(ProviderAnswers, OnlyAnEnabledAdministratorsGroupThatIsNotDenyOnlyCounts) {
    struct Case {
        const char* name;
        std::vector<CVyTokenGroup> groups;
        bool admin;
    };
    const Case cases[] = {
        {"enabled", {{false, 0x7}, {true, 0x7}}, true},
        {"deny-only (a filtered token)", {{true, 0x10}}, false},
        {"deny-only though marked enabled", {{true, 0x14}}, false},
        {"not enabled", {{true, 0x0}}, false},
        {"other groups only", {{false, 0x7}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VyIsAdminAmong(c.groups), c.admin) << c.name;
    }
}

}  // namespace
