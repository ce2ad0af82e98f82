/*
 * Checks a table of calls kept by number, in which a conference call also lists its members. A
 * call must be added before its values or members can be set. ComputeFeatures works out both
 * feature sets from the state passed to it, the kind and the membership found in the table, and
 * may change that state on the way. Each test builds its own table, so nothing carries over
 * between them.
 */
#include <gtest/gtest.h>

#include "tsp/call_constants.h"
#include "tsp/line_call_table.h"

namespace {

constexpr std::uint32_t kCall = 11;
constexpr std::uint32_t kOther = 12;
constexpr std::uint32_t kConference = 13;

// state goes into ComputeFeatures and stateAfter is what the same variable must hold afterwards.
struct FeatureCase {
    std::uint32_t state;
    bool member;
    std::uint32_t features;
    std::uint32_t features2;
    std::uint32_t stateAfter;
};

TEST(LineCallTable, FeaturesFollowTheStateAndConferenceMembership) {
    constexpr std::uint32_t kTransfers2 = 0xC0;
    // Membership clears both sets in each member row, whatever the state. When a former member's
    // CONFERENCED turns back to CONNECTED, that call still yields 0; a call that starts from
    // CONNECTED yields 0xA8.
    const FeatureCase cases[] = {
        {K_VYLINECALLSTATE_OFFERING, false, 0x84, 0, K_VYLINECALLSTATE_OFFERING},
        {K_VYLINECALLSTATE_OFFERING, true, 0, 0, K_VYLINECALLSTATE_OFFERING},
        {K_VYLINECALLSTATE_IDLE, false, 0, 0, K_VYLINECALLSTATE_IDLE},
        {K_VYLINECALLSTATE_DIALTONE, false, 0xC0, 0, K_VYLINECALLSTATE_DIALTONE},
        {K_VYLINECALLSTATE_DIALTONE, true, 0, 0, K_VYLINECALLSTATE_DIALTONE},
        {K_VYLINECALLSTATE_RINGBACK, false, 0x80, 0, K_VYLINECALLSTATE_RINGBACK},
        {K_VYLINECALLSTATE_PROCEEDING, true, 0, 0, K_VYLINECALLSTATE_PROCEEDING},
        {K_VYLINECALLSTATE_DISCONNECTED, false, 0x80, 0, K_VYLINECALLSTATE_DISCONNECTED},
        {K_VYLINECALLSTATE_UNKNOWN, false, 0x80, 0, K_VYLINECALLSTATE_UNKNOWN},
        {K_VYLINECALLSTATE_CONNECTED, false, 0xA8, kTransfers2, K_VYLINECALLSTATE_CONNECTED},
        // A member's CONNECTED becomes CONFERENCED, and back once it is no member.
        {K_VYLINECALLSTATE_CONNECTED, true, 0, 0, K_VYLINECALLSTATE_CONFERENCED},
        {K_VYLINECALLSTATE_CONFERENCED, true, 0, 0, K_VYLINECALLSTATE_CONFERENCED},
        {K_VYLINECALLSTATE_CONFERENCED, false, 0, 0, K_VYLINECALLSTATE_CONNECTED},
        {K_VYLINECALLSTATE_ONHOLD, false, 0x08000020, kTransfers2, K_VYLINECALLSTATE_ONHOLD},
        {K_VYLINECALLSTATE_ONHOLDPENDTRANSFER, false, 0x08000020, kTransfers2, K_VYLINECALLSTATE_ONHOLDPENDTRANSFER},
        {K_VYLINECALLSTATE_ONHOLD, true, 0, 0, K_VYLINECALLSTATE_ONHOLD},
        {0x10000, false, 0, 0, 0x10000},  // no call state
    };
    for (const FeatureCase& c : cases) {
        CVyLineCallTable table;
        ASSERT_EQ(table.Add(kCall, K_VYCALLKIND_OUTGOING), K_VYRES_OK);
        ASSERT_EQ(table.Add(kOther, K_VYCALLKIND_INCOMING), K_VYRES_OK);
        ASSERT_EQ(table.Add(kConference, K_VYCALLKIND_CONFERENCE), K_VYRES_OK);
        // kOther is a member in both variants and comes first in the list, so the answer for kCall
        // must come from a search through all members, not from the conference merely having some.
        ASSERT_EQ(table.SetMembers(kConference, c.member ? std::vector<std::uint32_t>{kOther, kCall}
                                                         : std::vector<std::uint32_t>{kOther}),
                  K_VYRES_OK);
        EXPECT_EQ(table.IsConferenceMember(kCall), c.member);
        // Junk start values show that both sets are written each time, even for 0x10000, where
        // VyFallbackCallFeatures leaves its arguments alone.
        std::uint32_t features = 0xDEAD;
        std::uint32_t features2 = 0xBEEF;
        std::uint32_t state = c.state;
        // The state comes from the argument: Set was never called, so the table holds none for
        // this call to fall back on.
        table.ComputeFeatures(features, features2, state, K_VYCALLKIND_OUTGOING, kCall);
        EXPECT_EQ(features, c.features) << std::hex << c.state << " member " << c.member;
        EXPECT_EQ(features2, c.features2) << std::hex << c.state << " member " << c.member;
        EXPECT_EQ(state, c.stateAfter) << std::hex << c.state << " member " << c.member;
    }
}

TEST(LineCallTable, AConferenceCallDropsInEveryStateButIdleAndIsNoMemberOfItself) {
    CVyLineCallTable table;
    ASSERT_EQ(table.Add(kConference, K_VYCALLKIND_CONFERENCE), K_VYRES_OK);
    // The table accepts a conference that lists itself, but the membership test must pass over it;
    // otherwise the conference would lose its DROP feature and its CONNECTED would become
    // CONFERENCED.
    ASSERT_EQ(table.SetMembers(kConference, {kConference}), K_VYRES_OK);
    EXPECT_FALSE(table.IsConferenceMember(kConference));
    for (std::uint32_t state : {K_VYLINECALLSTATE_CONNECTED, K_VYLINECALLSTATE_ONHOLD, K_VYLINECALLSTATE_IDLE}) {
        std::uint32_t features = 0;
        // Starts at 0x40 so that the clearing shows. VyFallbackCallFeatures, by contrast, keeps
        // the second set for a conference call.
        std::uint32_t features2 = 0x40;
        std::uint32_t after = state;
        table.ComputeFeatures(features, features2, after, K_VYCALLKIND_CONFERENCE, kConference);
        EXPECT_EQ(features, state == K_VYLINECALLSTATE_IDLE ? 0u : K_VYLINECALLFEATURE_DROP) << std::hex << state;
        EXPECT_EQ(features2, 0u);
        EXPECT_EQ(after, state);
    }
}

TEST(LineCallTable, EntriesAndTheirCodes) {
    CVyLineCallTable table;
    // Setting values or members for an unknown number fails and does not create an entry; adding
    // the same number twice fails as well.
    EXPECT_EQ(table.Set(kCall, 1, 2, 3, 4), K_VYRES_FAIL);
    EXPECT_EQ(table.SetMembers(kCall, {kOther}), K_VYRES_FAIL);
    ASSERT_EQ(table.Add(kCall, K_VYCALLKIND_OUTGOING), K_VYRES_OK);
    EXPECT_EQ(table.Add(kCall, K_VYCALLKIND_INCOMING), K_VYRES_FAIL);
    ASSERT_EQ(table.Set(kCall, K_VYCALLKIND_OUTGOING, K_VYLINECALLSTATE_CONNECTED, 0xA8, 0xC0), K_VYRES_OK);
    CVyTSPCallBaseInfo info;
    ASSERT_TRUE(table.Find(kCall, info));
    EXPECT_EQ(info.callState, K_VYLINECALLSTATE_CONNECTED);
    EXPECT_EQ(info.features, 0xA8u);
    // No call here passes this value in, so an entry reads -1 for it even after Set.
    EXPECT_EQ(info.value, -1);
    // At most 8 members are kept.
    ASSERT_EQ(table.SetMembers(kCall, std::vector<std::uint32_t>(12, kOther)), K_VYRES_OK);
    ASSERT_TRUE(table.Find(kCall, info));
    EXPECT_EQ(info.members.size(), CVyLineCallTable::K_MAX_MEMBERS);
    table.Remove(kCall);
    EXPECT_FALSE(table.Find(kCall, info));
    EXPECT_EQ(table.GetCount(), 0u);
}

}  // namespace
