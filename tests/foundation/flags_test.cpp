/*
 * Drives the named-bit flag classes through setting, adding and removing bits, and compares result
 * code, stored flags and text after the calls. The first test keeps one object across a table of
 * steps, so a row starts from the state the row before it left. The other tests build a name table
 * by hand, or start without one to show what the table decides.
 */
#include "foundation/flags.h"

#include <gtest/gtest.h>

namespace {

TEST(CVyFlagsNotify, UnnamedBitsAreDroppedAndReported) {
    CVyFlagsNotify flags;
    struct Step {
        const char* what;
        VyResult (CVyFlags::*op)(std::uint32_t);
        std::uint32_t argument;
        VyResult result;
        std::uint32_t flagsAfter;
        const char* textAfter;
    };
    // Row order matters. SetFlags(3) asks for bits 1 and 2, but 2 has no name here, so 1 is stored
    // and the call fails.
    const Step steps[] = {
        {"SetFlags(1)", &CVyFlags::SetFlags, 1, K_VYRES_OK, 1, "NTF_FLAG_ALERTING"},
        {"SetFlags(3)", &CVyFlags::SetFlags, 3, K_VYRES_FAIL, 1, "NTF_FLAG_ALERTING"},
        {"RemoveFlags(1)", &CVyFlags::RemoveFlags, 1, K_VYRES_OK, 0, ""},
        {"AddFlags(1)", &CVyFlags::AddFlags, 1, K_VYRES_OK, 1, "NTF_FLAG_ALERTING"},
        {"AddFlags(0x100)", &CVyFlags::AddFlags, 0x100, K_VYRES_FAIL, 1, "NTF_FLAG_ALERTING"},
        {"SetFlags(0)", &CVyFlags::SetFlags, 0, K_VYRES_OK, 0, ""},
    };
    for (const Step& step : steps) {
        EXPECT_EQ((flags.*step.op)(step.argument), step.result) << step.what;
        EXPECT_EQ(flags.GetResult(), step.result) << step.what;
        EXPECT_EQ(flags.GetFlags(), step.flagsAfter) << step.what;
        EXPECT_EQ(flags.GetText(), step.textAfter) << step.what;
    }
}

TEST(CVyFlags, NamesJoinInNameOrderAndNeedAllTheirBits) {
    CVyFlags flags;
    flags.AddName("WRITE", 2);
    flags.AddName("READ", 1);
    flags.AddName("BOTH_HIGH", 0x30);
    EXPECT_EQ(flags.SetFlags(0x13), K_VYRES_FAIL);  // 0x10 is only half of BOTH_HIGH
    EXPECT_EQ(flags.GetFlags(), 3u);
    EXPECT_EQ(flags.GetText(), "READ,WRITE");
    // 0x32 is 0x30 plus 2, so both halves of BOTH_HIGH are present. READ disappears because
    // SetFlags replaces the old value.
    EXPECT_EQ(flags.SetFlags(0x32), K_VYRES_OK);
    EXPECT_EQ(flags.GetText(), "BOTH_HIGH,WRITE");
}

TEST(CVyFlags, EmptyNamesTableChangesNothingAndAssignmentKeepsTheTable) {
    CVyFlags plain;
    EXPECT_EQ(plain.SetFlags(7), K_VYRES_OK);
    EXPECT_EQ(plain.GetFlags(), 0u);

    CVyFlagsNotify notify;
    notify.SetFlags(3);
    plain = notify;  // result, flags and text; not the names
    EXPECT_EQ(plain.GetResult(), K_VYRES_FAIL);
    EXPECT_EQ(plain.GetFlags(), 1u);
    EXPECT_EQ(plain.GetText(), "NTF_FLAG_ALERTING");
    // Had the names come along with the assignment, this call would have cleared the flags to 0.
    EXPECT_EQ(plain.SetFlags(0), K_VYRES_OK);
    EXPECT_EQ(plain.GetFlags(), 1u);
}

}  // namespace
