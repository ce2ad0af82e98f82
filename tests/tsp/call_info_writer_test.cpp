/*
 * Fills call information and call status blocks in poisoned caller buffers and reads the DWORDs
 * back at the writers' own offsets. The writers get just a pointer and the values, so they learn
 * the room from dwTotalSize, which CallerBuffer must store in the first word beforehand. The word
 * at 4 is the size needed and the word at 8 the size used. Bytes that still hold the poison show
 * what a writer left alone, both after a refusal and beyond the caller's size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "caller_buffer.h"
#include "tsp/call_constants.h"
#include "tsp/call_info_writer.h"

namespace {


// Sets just the origin and the two texts; the other words the size test expects do not come from
// here. In both texts the room is the next multiple of 4 above the size, so 16 bytes take 20
// although 16 is a multiple already.
CVyCallInfoValues SampleCall() {
    CVyCallInfoValues values;
    values.origin = 0x2;  // LINECALLORIGIN_INTERNAL
    values.callerId = u"0301234";  // 16 bytes with terminator: room 20
    values.calledId = u"22";       // 6 bytes: room 8
    return values;
}

TEST(CallInfoWriter, SizesFromShortToFull) {
    const CVyCallInfoValues values = SampleCall();
    const std::uint32_t full = VyCallInfoFullSize(values);
    ASSERT_EQ(full, 324u + 20u + 8u);

    struct SizeCase {
        std::uint32_t total;
        VyResult result;
        bool filled;
        bool texts;
    };
    // 323 and 324 sit on either side of the fixed part. full - 2 is 350, exactly where the second
    // text's bytes end (344 + 6), yet its padded room ends at 352, so neither text is written:
    // they go in together or not at all.
    const SizeCase cases[] = {
        {100, K_VYLINEERR_STRUCTURETOOSMALL, false, false},
        {323, K_VYLINEERR_STRUCTURETOOSMALL, false, false},
        {324, K_VYRES_OK, true, false},
        {full - 2, K_VYRES_OK, true, false},
        {full, K_VYRES_OK, true, true},
    };
    for (const SizeCase& c : cases) {
        // Bytes beyond dwTotalSize belong to someone else: they must stay as they were.
        CallerBuffer buffer(c.total, full + 16);
        EXPECT_EQ(VyWriteCallInfo(buffer.bytes.data(), values), c.result) << c.total;
        EXPECT_TRUE(buffer.UnchangedFrom(c.total)) << c.total;
        if (!c.filled) {
            // A refusal writes nothing, not even the needed size. The check starts at 4 because
            // the first word holds dwTotalSize, not poison.
            EXPECT_TRUE(buffer.UnchangedFrom(4)) << c.total;
            continue;
        }
        // The needed size is the full 352 even when the texts are left out, so a caller can come
        // back with a larger buffer; the used size then says 324.
        EXPECT_EQ(buffer.Word(4), full) << c.total;
        EXPECT_EQ(buffer.Word(8), c.texts ? full : 324u) << c.total;
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_BEARERMODE), 1u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_MEDIAMODE), 4u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLSTATES), 0xCD29u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_ORIGIN), 0x2u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_REASON), 1u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CONNECTEDIDFLAGS), 0x40u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_REDIRECTINGIDFLAGS), 0x40u);
        if (!c.texts) {
            // A text that was left out must not leave a size or offset pointing at bytes that were
            // never written.
            EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDSIZE), 0u) << c.total;
            EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDOFFSET), 0u) << c.total;
            EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDFLAGS), 0x40u);
            EXPECT_TRUE(buffer.UnchangedFrom(324)) << c.total;
            continue;
        }
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDFLAGS), K_VYLINECALLPARTYID_ADDRESS);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDOFFSET), 324u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDSIZE), 16u);
        EXPECT_EQ(buffer.Text(324, 16), std::u16string(u"0301234") + u'\0');
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLEDIDFLAGS), K_VYLINECALLPARTYID_ADDRESS);
        // The second text starts after the first one's padded room, 324 + 20, not after its 16
        // bytes. The size that is reported leaves the padding out.
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLEDIDOFFSET), 344u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLEDIDSIZE), 6u);
        EXPECT_EQ(buffer.Text(344, 6), std::u16string(u"22") + u'\0');
    }
}

TEST(CallInfoWriter, EmptyTextsStayUnavailableAndAnExactBufferIsNotOverrun) {
    CVyCallInfoValues values;
    const std::uint32_t full = VyCallInfoFullSize(values);
    // An empty text still has its 2-byte terminator and takes 4 bytes of room, which gives 332 in
    // all, a caller size of 2 and a called offset of 328.
    EXPECT_EQ(full, 324u + 4u + 4u);
    // No spare bytes are allocated here, so a write past the full size leaves the allocation.
    CallerBuffer buffer(full);
    EXPECT_EQ(VyWriteCallInfo(buffer.bytes.data(), values), K_VYRES_OK);
    EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDFLAGS), K_VYLINECALLPARTYID_UNAVAILABLE);
    EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDSIZE), 2u);
    EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLEDIDOFFSET), 328u);
}

TEST(CallStatusWriter, SizesAndMembers) {
    CVyCallStatusValues values;
    values.callState = K_VYLINECALLSTATE_CONNECTED;
    values.features = 0x880;
    values.features2 = 0x40;
    // 2024-02-29 13:14:15.678 UTC.
    values.stateSeconds = 1709212455u + 2208988800u;
    values.stateMilliseconds = 678;

    // 40 bytes end before the state entry time; the 64 allocated let a write past them show up as
    // changed poison.
    CallerBuffer tooShort(40, 64);
    EXPECT_EQ(VyWriteCallStatus(tooShort.bytes.data(), values), K_VYLINEERR_STRUCTURETOOSMALL);
    EXPECT_TRUE(tooShort.UnchangedFrom(4));

    CallerBuffer exact(56);
    EXPECT_EQ(VyWriteCallStatus(exact.bytes.data(), values), K_VYRES_OK);
    EXPECT_EQ(exact.Word(4), 56u);
    EXPECT_EQ(exact.Word(8), 56u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLSTATE), 0x100u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLSTATEMODE), 0u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLPRIVILEGE), 4u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLFEATURES), 0x880u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_DEVSPECIFICSIZE), 0u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLFEATURES2), 0x40u);
    std::uint16_t time[8] = {};
    std::memcpy(time, exact.bytes.data() + K_VYCALLSTATUS_STATEENTRYTIME, sizeof(time));
    // SYSTEMTIME order: year, month, day of week, day, hour, minute, second, milliseconds. The day
    // of week comes before the day and counts from Sunday as 0, hence 4 and then 29.
    const std::uint16_t expected[8] = {2024, 2, 4, 29, 13, 14, 15, 678};  // a Thursday
    for (int word = 0; word < 8; ++word) {
        EXPECT_EQ(time[word], expected[word]) << word;
    }
}

}  // namespace
