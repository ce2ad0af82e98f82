// The forwarding TAPI passes (LINEFORWARDLIST) and its entries in LINEADDRESSSTATUS.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "caller_buffer.h"
#include "tsp/address_status_writer.h"
#include "tsp/call_constants.h"
#include "tsp/forward_list.h"

namespace {

// A LINEFORWARDLIST built the way an application builds one.
class CListBuilder {
public:
    void Add(std::uint32_t mode, const std::u16string& caller, const std::u16string& dest) {
        m_entries.push_back({mode, caller, 0, dest});
    }
    // Lays out an 8-byte header (total size, entry count), then 24 bytes for each entry, then the
    // texts in the order they are met. Within an entry the mode is at 0, the caller's size and
    // offset at 4 and 8, the destination's at 16 and 20; the DWORD at 12 stays zero.
    std::vector<unsigned char> Build() const {
        const std::uint32_t fixed = 8 + 24 * static_cast<std::uint32_t>(m_entries.size());
        std::vector<unsigned char> bytes(fixed, 0);
        // Both lambdas index the vector afresh on each use, because text() resizes it and may move
        // its storage; a pointer kept across a call would dangle.
        auto put = [&bytes](std::uint32_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
        // Appends a text with its terminator and returns offset first, size second, while the
        // entry stores the size first. An empty text adds no bytes and gives 0 for both.
        auto text = [&bytes](const std::u16string& t) -> std::pair<std::uint32_t, std::uint32_t> {
            if (t.empty()) return {0, 0};
            const auto offset = static_cast<std::uint32_t>(bytes.size());
            const auto size = static_cast<std::uint32_t>((t.size() + 1) * 2);
            bytes.resize(bytes.size() + size, 0);
            std::memcpy(&bytes[offset], t.c_str(), size);
            return {offset, size};
        };
        put(4, static_cast<std::uint32_t>(m_entries.size()));
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const std::uint32_t at = 8 + 24 * static_cast<std::uint32_t>(i);
            put(at, m_entries[i].mode);
            const auto caller = text(m_entries[i].callerAddress);
            put(at + 4, caller.second);
            put(at + 8, caller.first);
            const auto dest = text(m_entries[i].destAddress);
            put(at + 16, dest.second);
            put(at + 20, dest.first);
        }
        // Written last, since the total is known only once the texts are appended. One entry for
        // 0301234 gives 8 + 24 + 16 = 48.
        put(0, static_cast<std::uint32_t>(bytes.size()));
        return bytes;
    }

private:
    std::vector<CVyForwardEntry> m_entries;
};

TEST(ForwardList, ReadsEntriesAndTheirTexts) {
    CListBuilder builder;
    builder.Add(0x1, u"", u"0301234");
    builder.Add(0x10, u"22", u"555");
    std::vector<unsigned char> list = builder.Build();
    std::vector<CVyForwardEntry> entries;
    ASSERT_EQ(VyReadForwardList(list.data(), entries), K_VYRES_OK);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mode, 0x1u);
    EXPECT_EQ(entries[0].destAddress, u"0301234");
    EXPECT_EQ(entries[1].callerAddress, u"22");
    EXPECT_EQ(entries[1].destAddress, u"555");

    // entries still holds the two from the first list, so this also shows that a null list empties
    // the result.
    EXPECT_EQ(VyReadForwardList(nullptr, entries), K_VYRES_OK);  // cancels forwarding
    EXPECT_TRUE(entries.empty());
}

TEST(ForwardList, ListsThatLieAboutTheirSizesAreRefused) {
    CListBuilder builder;
    builder.Add(0x1, u"", u"0301234");
    const std::vector<unsigned char> good = builder.Build();
    // Changes one DWORD in a copy of a valid 48-byte list, so each case carries a single lie and
    // is refused for that alone.
    auto with = [&good](std::uint32_t at, std::uint32_t value) {
        std::vector<unsigned char> bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    struct BadCase {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Sizes 4, 20 and 40 cut the list inside the header, inside the entry (which ends at 32) and
    // inside the text. 0x0AAAAAAB entries of 24 bytes come to 8 in 32 bits, and offset 0xFFFFFFF0
    // plus 16 comes to 0, so sums left to wrap would look as if they fitted.
    const BadCase cases[] = {
        {"shorter than its fixed part", with(0, 4)},
        {"entries beyond dwTotalSize", with(0, 20)},
        {"text beyond dwTotalSize", with(0, 40)},
        {"more than 20 entries", with(4, 21)},
        {"entry count that overflows", with(4, 0x0AAAAAAB)},
        {"text offset outside", with(8 + 20, 0xFFFFFFF0)},
        {"text size outside", with(8 + 16, 0x7FFFFFFF)},
    };
    for (const BadCase& c : cases) {
        // Starts with one entry so that a refused list is seen to clear the result, leaving no
        // forwarding from an earlier read.
        std::vector<CVyForwardEntry> entries(1);
        EXPECT_EQ(VyReadForwardList(c.bytes.data(), entries), K_VYRES_FAIL) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
}


TEST(AddressStatusWriter, SizesCountsAndForwardEntries) {
    CVyAddressStatusValues values;
    values.numInUse = 3;
    values.numActiveCalls = 1;
    values.numOnHoldCalls = 1;
    values.numOnHoldPendCalls = 1;
    values.forwards.push_back({0x1, u"", 0, u"0301234"});  // 16 bytes of text
    values.forwards.push_back({0x100, u"", 0, u"55"});     // 6 bytes
    // Fixed part, two entries and their texts: 134 bytes. Unlike the call information's texts,
    // these are not padded to a multiple of 4.
    const std::uint32_t full = 64 + 2 * 24 + 16 + 6;
    ASSERT_EQ(VyAddressStatusFullSize(values), full);

    CallerBuffer tooShort(40, full);
    EXPECT_EQ(VyWriteAddressStatus(tooShort.bytes.data(), values), K_VYLINEERR_STRUCTURETOOSMALL);
    EXPECT_TRUE(tooShort.UnchangedFrom(4));

    // With 64 and 133 bytes the fixed part is written and the whole forward list left out; one
    // byte short counts the same as no room at all.
    for (std::uint32_t total : {64u, full - 1, full}) {
        SCOPED_TRACE(total);
        CallerBuffer buffer(total, full + 16);
        ASSERT_EQ(VyWriteAddressStatus(buffer.bytes.data(), values), K_VYRES_OK);
        EXPECT_TRUE(buffer.UnchangedFrom(total));
        EXPECT_EQ(buffer.Word(4), full);
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_NUMINUSE), 3u);
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_NUMACTIVECALLS), 1u);
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_NUMONHOLDCALLS), 1u);
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_NUMONHOLDPENDCALLS), 1u);
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_ADDRESSFEATURES), 2u);
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_NUMRINGSNOANSWER), 10u);
        const bool entries = total == full;
        // The used size and the entry count drop together when the list is left out, while the
        // needed size stays 134 for a second try.
        EXPECT_EQ(buffer.Word(8), entries ? full : 64u);
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_FORWARDNUMENTRIES), entries ? 2u : 0u);
        if (!entries) {
            EXPECT_TRUE(buffer.UnchangedFrom(64));
            continue;
        }
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_FORWARDOFFSET), 64u);
        // Covers just the two 24-byte entries; their texts lie beyond it and are found through
        // each entry's own offset.
        EXPECT_EQ(buffer.Word(K_VYADDRSTATUS_FORWARDSIZE), 48u);
        EXPECT_EQ(buffer.Word(64), 0x1u);               // first entry's mode
        EXPECT_EQ(buffer.Word(64 + 4), 0u);             // no caller address
        EXPECT_EQ(buffer.Word(64 + 16), 16u);           // destination size
        EXPECT_EQ(buffer.Word(64 + 20), 112u);          // right after both entries
        EXPECT_EQ(std::memcmp(buffer.bytes.data() + 112, u"0301234", 16), 0);
        EXPECT_EQ(buffer.Word(88), 0x100u);
        // The second text follows the first directly: 112 + 16 = 128. Offsets count from the start
        // of the structure, not from the entry.
        EXPECT_EQ(buffer.Word(88 + 20), 128u);
        EXPECT_EQ(std::memcmp(buffer.bytes.data() + 128, u"55", 6), 0);
    }
}

}  // namespace
