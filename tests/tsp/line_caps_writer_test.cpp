// The writers of LINEDEVCAPS and of lineGetID's VARSTRING: the room of the line's name and
// the bytes past what TAPI allows, which never change.
#include <gtest/gtest.h>

#include <string>

#include "caller_buffer.h"
#include "tsp/call_constants.h"
#include "tsp/line_caps_writer.h"

namespace {

TEST(LineCapsWriter, TheNameIsWrittenOnlyWhenItFitsWhole) {
    struct NameCase {
        const char* name;
        std::size_t length;
        std::uint32_t needed;
    };
    // 63 characters and the terminator fill the 128 bytes kept for the name exactly.
    const NameCase cases[] = {{"empty", 0, 396}, {"63 characters", 63, 396}, {"64 characters", 64, 398},
                              {"200 characters", 200, 268 + 402}};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name(c.length, u'n');
        EXPECT_EQ(VyLineDevCapsNeededSize(name), c.needed);
        for (std::uint32_t total : {c.needed - 1, c.needed}) {
            CallerBuffer caps(total, c.needed + 32);
            EXPECT_EQ(VyWriteLineDevCaps(caps.bytes.data(), CVyLineCapsValues(), name), K_VYRES_OK);
            EXPECT_TRUE(caps.UnchangedFrom(total));
            EXPECT_EQ(caps.Word(4), c.needed);
            const bool fits = total >= c.needed;
            EXPECT_EQ(caps.Word(8), fits ? c.needed : K_VYLINEDEVCAPS_FIXED_SIZE);
            EXPECT_EQ(caps.Word(K_VYDEVCAPS_LINENAMESIZE), fits ? 2 * (c.length + 1) : 0u);
            if (fits) {
                EXPECT_EQ(caps.Text(268, caps.Word(K_VYDEVCAPS_LINENAMESIZE)), name + u'\0');
            }
        }
    }
}

TEST(LineCapsWriter, BelowTheFixedPartNothingIsWritten) {
    CallerBuffer caps(267, 400);
    EXPECT_EQ(VyWriteLineDevCaps(caps.bytes.data(), CVyLineCapsValues(), u"P1: Office"),
              K_VYLINEERR_STRUCTURETOOSMALL);
    EXPECT_TRUE(caps.UnchangedFrom(4));
    CallerBuffer id(23, 40);
    EXPECT_EQ(VyWriteDeviceIdString(id.bytes.data(), 5), K_VYLINEERR_STRUCTURETOOSMALL);
    EXPECT_TRUE(id.UnchangedFrom(4));
}

TEST(LineCapsWriter, TheDeviceIdFollowsTheFixedPartOnlyWhenItFits) {
    for (std::uint32_t total : {24u, 27u, 28u, 40u}) {
        SCOPED_TRACE(total);
        CallerBuffer id(total, 48);
        EXPECT_EQ(VyWriteDeviceIdString(id.bytes.data(), 0x1234), K_VYRES_OK);
        EXPECT_TRUE(id.UnchangedFrom(total < 28 ? total : 28));
        EXPECT_EQ(id.Word(4), 28u);
        EXPECT_EQ(id.Word(8), total < 28 ? 24u : 28u);
        EXPECT_EQ(id.Word(K_VYVARSTRING_STRINGSIZE), total < 28 ? 0u : 4u);
        if (total >= 28) {
            EXPECT_EQ(id.Word(24), 0x1234u);
        }
    }
}

}  // namespace
