/*
 * Checks three small record types by value: what a new record holds, what a setter keeps and what
 * a copy carries over. The tests first fill a record with other values, so that a field left
 * behind by a setter or an assignment shows up in the comparison. Each test builds its own records
 * and shares no state with the others.
 */
#include "foundation/small_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NAT_MAPPING, StartsWithThreeEmptyPairs) {
    NAT_MAPPING mapping;
    for (const auto& pair : mapping.pairs) {
        EXPECT_EQ(pair.address.GetText(), "0.0.0.0");
        EXPECT_EQ(pair.number, 0u);
    }
    // The address number has its first part in the highest byte: 0x0A000001 reads as 10.0.0.1.
    mapping.pairs[2].address.SetAddress(0x0A000001u);
    mapping.pairs[2].number = 5060;
    const NAT_MAPPING copy = mapping;
    EXPECT_EQ(copy.pairs[2].address.GetText(), "10.0.0.1");
    EXPECT_EQ(copy.pairs[2].number, 5060u);
}

TEST(BUFF_1024, StartsEmpty) {
    const BUFF_1024 buffer;
    EXPECT_EQ(buffer.GetNameLength(), 0u);
    EXPECT_EQ(buffer.GetTextLength(), 0u);
    EXPECT_EQ(buffer.GetName(), "");
    EXPECT_EQ(buffer.GetText(), "");
}

TEST(BUFF_1024, SetCutsAtTheBufferSizesLessTwoZeroBytes) {
    struct Case {
        std::size_t nameSize, textSize;
        std::size_t keptName, keptText;
    };
    // One character below, at and above the limits: a name of 63 is cut to 62, a text of 1023 to
    // 1022.
    const Case cases[] = {{5, 10, 5, 10}, {62, 1022, 62, 1022}, {63, 1023, 62, 1022}, {500, 5000, 62, 1022}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        BUFF_1024 buffer;
        buffer.Set(std::string(c.nameSize, 'n'), std::string(c.textSize, 't'), false);
        EXPECT_EQ(buffer.GetName(), std::string(c.keptName, 'n'));
        EXPECT_EQ(buffer.GetText(), std::string(c.keptText, 't'));
        // The lengths count two zero bytes behind the kept characters, so the longest name gives
        // 64 and the longest text 1024. Two empty strings still give 2, whereas a record that was
        // not set reports 0.
        EXPECT_EQ(buffer.GetNameLength(), c.keptName + 2);
        EXPECT_EQ(buffer.GetTextLength(), c.keptText + 2);
    }
}

TEST(BUFF_1024, CopyTakesTheUsedBytesAndTheTimeStamp) {
    BUFF_1024 source;
    source.Set("CVyWinThread::Run()", "line", false);
    BUFF_1024 target;
    // Both texts are longer than those of the source, so a copy that kept the old tail would be
    // noticed.
    target.Set("a much longer name than the source has", "a much longer text", false);
    target = source;
    EXPECT_EQ(target.GetName(), "CVyWinThread::Run()");
    EXPECT_EQ(target.GetText(), "line");
    EXPECT_EQ(target.GetTimeStamp().GetTime(), source.GetTimeStamp().GetTime());
    EXPECT_EQ(target.GetTimeStamp().GetMilliseconds(), source.GetTimeStamp().GetMilliseconds());

    // A copy of an empty record shows nothing of what the target held before.
    target = BUFF_1024();
    EXPECT_EQ(target.GetName(), "");
    EXPECT_EQ(target.GetText(), "");
    const BUFF_1024 constructed(source);
    EXPECT_EQ(constructed.GetText(), "line");
}

TEST(INFODATA, SettersKeepEitherTextOrNumber) {
    INFODATA info;
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.number, 0u);
    info.flag = 3;
    info.Set("SEND_CALLSTATE_ONCE_AGAIN", std::string("x"));
    EXPECT_EQ(info.name, "SEND_CALLSTATE_ONCE_AGAIN");
    EXPECT_EQ(info.value, "x");
    EXPECT_EQ(info.number, 0u);
    EXPECT_EQ(info.flag, 0u);

    info.flag = 3;
    // The unsigned argument picks the number form: it empties the value "x" of the call before,
    // and a null name becomes an empty one.
    info.Set(nullptr, 1u);
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.value, "");
    EXPECT_EQ(info.number, 1u);
    EXPECT_EQ(info.flag, 0u);
}

}  // namespace
