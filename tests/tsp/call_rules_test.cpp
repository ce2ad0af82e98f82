/*
 * Checks the rules that decide what happens to a call: how a request is treated given the running
 * work and the call's state, which command number a work sends, which features a state offers, and
 * which states a server's report leads to. The functions take plain values and the tests share
 * nothing, so they can run in any order. A request passes two checks: VyDecideCallRequest when it
 * arrives and VyCallCommandAllowed for the work's command, and the two can differ for the same
 * state.
 */
#include <gtest/gtest.h>

#include "tsp/call_constants.h"
#include "tsp/call_rules.h"
#include "tsp/tsp_func_data.h"

namespace {

// One request and the decision expected for it. A refusal carries an error in result and the other
// actions carry 0; startedWork is other than NONE just when the action is TAKE.
struct RequestCase {
    const char* name;
    TSPFunctionId function;
    // The work already running on the call when the request arrives, NONE when there is none.
    teVyCallWork work;
    std::uint32_t tapiState;
    // Matters in these cases for completing a transfer; the other requests pass 0.
    std::uint32_t transferMode;
    teVyCallRequestAction action;
    std::uint32_t result;
    teVyCallWork startedWork;
};

TEST(CallRequestRules, RefusalsWaitsAndTakes) {
    constexpr std::uint32_t kConnected = K_VYLINECALLSTATE_CONNECTED;
    constexpr std::uint32_t kHeld = K_VYLINECALLSTATE_ONHOLD;
    // Running work does not hold up each request alike. A drop waits behind dialling but is
    // refused during another drop, and information and status are answered at once. Forwarding is
    // refused as unavailable even while DIAL runs, so a function that is not a call's is never
    // kept waiting. On a held call, completing a transfer is refused with mode 1 and taken with
    // mode 2.
    const RequestCase cases[] = {
        {"drop during hold", K_VYTSPFN_LINEDROP, K_VYCALLWORK_NONE, kHeld, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"drop pending conference", K_VYTSPFN_LINEDROP, K_VYCALLWORK_NONE, K_VYLINECALLSTATE_ONHOLDPENDCONF, 0,
         K_VYCALLREQ_REFUSE, K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"drop during a drop", K_VYTSPFN_LINEDROP, K_VYCALLWORK_DROP, kConnected, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"drop while dialling waits", K_VYTSPFN_LINEDROP, K_VYCALLWORK_DIAL, kConnected, 0, K_VYCALLREQ_KEEP, 0,
         K_VYCALLWORK_NONE},
        {"drop", K_VYTSPFN_LINEDROP, K_VYCALLWORK_NONE, kConnected, 0, K_VYCALLREQ_TAKE, 0, K_VYCALLWORK_DROP},
        {"redirect on connected", K_VYTSPFN_LINEREDIRECT, K_VYCALLWORK_NONE, kConnected, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"redirect on offering", K_VYTSPFN_LINEREDIRECT, K_VYCALLWORK_NONE, K_VYLINECALLSTATE_OFFERING, 0,
         K_VYCALLREQ_TAKE, 0, K_VYCALLWORK_REDIRECT},
        {"blind transfer on offering", K_VYTSPFN_LINEBLINDTRANSFER, K_VYCALLWORK_NONE, K_VYLINECALLSTATE_OFFERING, 0,
         K_VYCALLREQ_REFUSE, K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"swap hold on connected", K_VYTSPFN_LINESWAPHOLD, K_VYCALLWORK_NONE, kConnected, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"complete transfer on held", K_VYTSPFN_LINECOMPLETETRANSFER, K_VYCALLWORK_NONE, kHeld, 1, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"conference from held", K_VYTSPFN_LINECOMPLETETRANSFER, K_VYCALLWORK_NONE, kHeld, 2, K_VYCALLREQ_TAKE, 0,
         K_VYCALLWORK_COMPLETETRANSFER},
        {"dial on connected", K_VYTSPFN_LINEDIAL, K_VYCALLWORK_NONE, kConnected, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"dial on dial tone", K_VYTSPFN_LINEDIAL, K_VYCALLWORK_NONE, K_VYLINECALLSTATE_DIALTONE, 0, K_VYCALLREQ_TAKE, 0,
         K_VYCALLWORK_DIAL},
        {"make call is not a call's", K_VYTSPFN_LINEMAKECALL, K_VYCALLWORK_NONE, kConnected, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_OPERATIONUNAVAIL, K_VYCALLWORK_NONE},
        {"forward is not a call's", K_VYTSPFN_LINEFORWARD, K_VYCALLWORK_DIAL, kConnected, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_OPERATIONUNAVAIL, K_VYCALLWORK_NONE},
        {"close call waits for work", K_VYTSPFN_LINECLOSECALL, K_VYCALLWORK_HOLD, kConnected, 0, K_VYCALLREQ_KEEP, 0,
         K_VYCALLWORK_NONE},
        {"information during work", K_VYTSPFN_LINEGETCALLINFO, K_VYCALLWORK_DIAL, kConnected, 0,
         K_VYCALLREQ_ANSWER_INFO, 0, K_VYCALLWORK_NONE},
        {"status during work", K_VYTSPFN_LINEGETCALLSTATUS, K_VYCALLWORK_DROP, kConnected, 0,
         K_VYCALLREQ_ANSWER_STATUS, 0, K_VYCALLWORK_NONE},
        {"answer on an offered call", K_VYTSPFN_LINEANSWER, K_VYCALLWORK_NONE, K_VYLINECALLSTATE_OFFERING, 0,
         K_VYCALLREQ_TAKE, 0, K_VYCALLWORK_ANSWER},
        {"answer on a connected call", K_VYTSPFN_LINEANSWER, K_VYCALLWORK_NONE, kConnected, 0, K_VYCALLREQ_REFUSE,
         K_VYLINEERR_INVALCALLSTATE, K_VYCALLWORK_NONE},
        {"unhold is checked in its work", K_VYTSPFN_LINEUNHOLD, K_VYCALLWORK_NONE, kConnected, 0, K_VYCALLREQ_TAKE, 0,
         K_VYCALLWORK_UNHOLD},
    };
    for (const RequestCase& c : cases) {
        const CVyCallRequestDecision decision = VyDecideCallRequest(c.function, c.work, c.tapiState, c.transferMode);
        // Action, result and work are compared separately, so a refusal that also named a work to
        // start would fail here.
        EXPECT_EQ(decision.action, c.action) << c.name;
        EXPECT_EQ(decision.result, c.result) << c.name;
        EXPECT_EQ(decision.work, c.startedWork) << c.name;
    }
}

TEST(CallRequestRules, CommandsOfTheWorks) {
    // Three dialling works share command 3, so a command number alone does not tell which work
    // sent it.
    const std::pair<teVyCallWork, std::uint32_t> commands[] = {
        {K_VYCALLWORK_DIAL, 3},   {K_VYCALLWORK_DROP, 5},          {K_VYCALLWORK_CLOSE, 13},
        {K_VYCALLWORK_NEWCALL, 0}, {K_VYCALLWORK_ANSWER, 10},      {K_VYCALLWORK_REDIRECT, 7},
        {K_VYCALLWORK_BLINDTRANSFER, 8}, {K_VYCALLWORK_HOLD, 1},    {K_VYCALLWORK_UNHOLD, 2},
        {K_VYCALLWORK_SWAPHOLD, 11}, {K_VYCALLWORK_COMPLETETRANSFER, 6}, {K_VYCALLWORK_DIAL_CONSULTATION, 3},
        {K_VYCALLWORK_DIAL_CONFERENCE, 3},
    };
    for (const auto& entry : commands) {
        EXPECT_EQ(VyCallWorkCommand(entry.first), entry.second) << entry.first;
    }
    EXPECT_TRUE(VyCallCommandAllowed(K_VYCALLWORK_ANSWER, K_VYLINECALLSTATE_ACCEPTED));
    EXPECT_FALSE(VyCallCommandAllowed(K_VYCALLWORK_ANSWER, K_VYLINECALLSTATE_CONNECTED));
    EXPECT_TRUE(VyCallCommandAllowed(K_VYCALLWORK_BLINDTRANSFER, K_VYLINECALLSTATE_CONNECTED));
    // The request rule takes an unhold on a connected call, as the last case above shows; this
    // second check is what turns it down.
    EXPECT_FALSE(VyCallCommandAllowed(K_VYCALLWORK_UNHOLD, K_VYLINECALLSTATE_CONNECTED));
    EXPECT_TRUE(VyCallCommandAllowed(K_VYCALLWORK_UNHOLD, K_VYLINECALLSTATE_ONHOLDPENDTRANSFER));
    // This check is given no transfer mode, so it answers for ONHOLD alone, whereas the request
    // rule takes the same state when the mode is 2.
    EXPECT_FALSE(VyCallCommandAllowed(K_VYCALLWORK_COMPLETETRANSFER, K_VYLINECALLSTATE_ONHOLD));
    EXPECT_TRUE(VyCallCommandAllowed(K_VYCALLWORK_HOLD, K_VYLINECALLSTATE_DIALTONE));
}

// The features expected for one state, with the function's named argument true and then false.
struct FeatureCase {
    std::uint32_t state;
    std::uint32_t named;
    std::uint32_t unnamed;
};

TEST(CallFallbackFeatures, FollowTheStateTable) {
    // The named set holds every bit of the unnamed one and adds more in four states: offering,
    // ringback, connected and on hold. For CONNECTED, 0x880 is 0x80 with 0x800 added. IDLE offers
    // nothing either way.
    const FeatureCase cases[] = {
        {K_VYLINECALLSTATE_IDLE, 0, 0},
        {K_VYLINECALLSTATE_OFFERING, 0x20084, 0x84},
        {K_VYLINECALLSTATE_RINGBACK, 0x20080, 0x80},
        {K_VYLINECALLSTATE_CONNECTED, 0x880, 0x80},
        {K_VYLINECALLSTATE_ONHOLD, 0xC000020, 0x20},
        {K_VYLINECALLSTATE_ACCEPTED, 0x80, 0x80},
        {K_VYLINECALLSTATE_DIALTONE, 0x80, 0x80},
        {K_VYLINECALLSTATE_CONFERENCED, 0x80, 0x80},
        {K_VYLINECALLSTATE_ONHOLDPENDTRANSFER, 0x80, 0x80},
        {K_VYLINECALLSTATE_DISCONNECTED, 0x80, 0x80},
        {K_VYLINECALLSTATE_UNKNOWN, 0x80, 0x80},
    };
    for (const FeatureCase& c : cases) {
        for (bool named : {true, false}) {
            // The start values are junk on purpose: a function that added bits to them, or left
            // them alone for IDLE, would not give the expected sets.
            std::uint32_t features = 0xDEAD;
            std::uint32_t features2 = 0xBEEF;
            VyFallbackCallFeatures(c.state, K_VYCALLKIND_OUTGOING, named, features, features2);
            EXPECT_EQ(features, named ? c.named : c.unnamed) << std::hex << c.state << " named " << named;
            // The second set is replaced by the same value for each state in the table, IDLE
            // included, and does not depend on named.
            EXPECT_EQ(features2, K_VYLINECALLFEATURE2_TRANSFERNORM) << std::hex << c.state;
        }
    }
    // A value outside the table changes neither set.
    std::uint32_t features = 0x1234;
    std::uint32_t features2 = 0x5678;
    VyFallbackCallFeatures(0x10000, K_VYCALLKIND_INCOMING, true, features, features2);
    EXPECT_EQ(features, 0x1234u);
    EXPECT_EQ(features2, 0x5678u);
}

// For a conference call the kind outweighs the state table: CONNECTED gives just DROP, without the
// 0x800 an outgoing call gets with named true, and the second set keeps what the caller passed in.
TEST(CallFallbackFeatures, ConferenceCallDropsInEveryStateButIdleAndKeepsFeatures2) {
    for (std::uint32_t state : {K_VYLINECALLSTATE_CONNECTED, K_VYLINECALLSTATE_ONHOLD, K_VYLINECALLSTATE_DIALTONE,
                                K_VYLINECALLSTATE_IDLE}) {
        std::uint32_t features = 0xDEAD;
        std::uint32_t features2 = 0xBEEF;
        VyFallbackCallFeatures(state, K_VYCALLKIND_CONFERENCE, true, features, features2);
        EXPECT_EQ(features, state == K_VYLINECALLSTATE_IDLE ? 0u : K_VYLINECALLFEATURE_DROP) << std::hex << state;
        EXPECT_EQ(features2, 0xBEEFu);
    }
}

// The first argument is the state reported by the server, the second the state the call has now;
// the result lists the states to go through, in order.
TEST(CallStatesFromServer, ClearedGoesThroughDisconnected) {
    using States = std::vector<std::uint32_t>;
    EXPECT_EQ(VyCallStatesFromServer(K_VYLINECALLSTATE_CONNECTED, K_VYLINECALLSTATE_RINGBACK),
              States{K_VYLINECALLSTATE_CONNECTED});
    // A connected call that is cleared passes through DISCONNECTED before IDLE; one that is
    // already disconnected, as in the next check, gets IDLE alone.
    EXPECT_EQ(VyCallStatesFromServer(K_VYLINECALLSTATE_IDLE, K_VYLINECALLSTATE_CONNECTED),
              (States{K_VYLINECALLSTATE_DISCONNECTED, K_VYLINECALLSTATE_IDLE}));
    EXPECT_EQ(VyCallStatesFromServer(K_VYLINECALLSTATE_IDLE, K_VYLINECALLSTATE_DISCONNECTED),
              States{K_VYLINECALLSTATE_IDLE});
    // A repeated state yields an empty list, so nothing is reported twice.
    EXPECT_EQ(VyCallStatesFromServer(K_VYLINECALLSTATE_ONHOLD, K_VYLINECALLSTATE_ONHOLD), States{});
    EXPECT_EQ(VyCallStatesFromServer(0, K_VYLINECALLSTATE_CONNECTED), States{});
    // 0x300 has the CONNECTED bit 0x100 and one more, so it is not a single state and is ignored,
    // as 0 is.
    EXPECT_EQ(VyCallStatesFromServer(0x300, K_VYLINECALLSTATE_CONNECTED), States{});
}

}  // namespace
