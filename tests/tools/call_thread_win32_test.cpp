// The call thread against the stand-ins of the server, the TSP manager and the line: its
// requests, commands, completions, reports and its end.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "call_fixture_win32.h"
#include "tests/tsp/caller_buffer.h"
#include "foundation/small_records.h"
#include "threads/record_types.h"
#include "tsp/call_info_writer.h"

namespace {

constexpr std::uint32_t kIdle = K_VYLINECALLSTATE_IDLE;
constexpr std::uint32_t kOffering = K_VYLINECALLSTATE_OFFERING;
constexpr std::uint32_t kDialTone = K_VYLINECALLSTATE_DIALTONE;
constexpr std::uint32_t kConnected = K_VYLINECALLSTATE_CONNECTED;
constexpr std::uint32_t kHeld = K_VYLINECALLSTATE_ONHOLD;
constexpr std::uint32_t kDisconnected = K_VYLINECALLSTATE_DISCONNECTED;
// TAPI's error codes have the top bit set, so as LONG they are negative and cannot be mistaken for
// the positive request id of an accepted request.
constexpr LONG kWrongState = static_cast<LONG>(K_VYLINEERR_INVALCALLSTATE);
constexpr LONG kFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
constexpr LONG kNotServed = static_cast<LONG>(K_VYLINEERR_OPERATIONUNAVAIL);

using States = std::vector<DWORD>;

class CallThreadTest : public CallFixture {
protected:
    // A destination as TAPI passes it; the text lives as long as the test.
    static FillRequest Destination(const wchar_t* text) {
        return [text](CVyTSPFuncData& record) { record.lpszDestAddress = text; };
    }
};

TEST_F(CallThreadTest, DialOnADialToneCallSendsTheKeyTextAndCompletesOnTheConfirmation) {
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetMessageId(), kFirstCallId);
    EXPECT_EQ(call->GetName(), VyCallThreadName(call->GetHandle()));

    // Inside the quotes each group of digits counts the presses of one key: 222 is the third
    // letter on key 2, C, and 33 the second on key 3, E. The server therefore gets "CE", without
    // the leading T. The answer 11 says no more than that the request was accepted.
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEDIAL, 11, Destination(L"T'222, 33'")), 11);
    ASSERT_TRUE(manager.WaitCompletions(1));
    const CVyCompletionSeen completion = manager.Completions()[0];
    EXPECT_EQ(completion.requestId, 11u);
    EXPECT_EQ(completion.result, 0);
    EXPECT_EQ(completion.sender, call->GetMessageId());

    const std::vector<CVyServerCommand> commands = server.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].sender, call->GetMessageId());
    EXPECT_EQ(commands[0].record.function, 3u);
    EXPECT_EQ(commands[0].record.calledNumber, "CE");
    EXPECT_EQ(commands[0].record.hCall, call->GetHandle());
    EXPECT_EQ(commands[0].record.lineName, "line 1");
    EXPECT_EQ(commands[0].record.state, kDialTone);
    LetTicksPass();
    // The count is checked again after some ticks, because a second completion for the same
    // request would arrive late.
    EXPECT_EQ(manager.CountFor(11), 1u);
}

TEST_F(CallThreadTest, DialWithoutConfirmationFailsAfter28SecondsAndReportsIdle) {
    // The server takes the dial command, number 3, but gives no confirmation, so the time limit
    // alone can end the operation.
    server.SetReply(3, CVyServerStandIn::K_SILENT);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEDIAL, 12, Destination(L"5")), 12);
    // The command must be out before the clock moves. A wait that began after the jump would have
    // its whole 28 seconds still to run.
    ASSERT_TRUE(server.WaitCommands(1));
    EXPECT_EQ(server.Commands()[0].record.calledNumber, "5");

    // Stops one second short of the limit: after 27 s there must be no completion, and the next
    // 1000 ms must bring it.
    clock.Advance(CVyTSPCallSNOM::K_SERVER_WAIT_MS - 1000);
    LetTicksPass();
    EXPECT_EQ(manager.Completions().size(), 0u);
    clock.Advance(1000);
    ASSERT_TRUE(manager.WaitCompletions(1));
    EXPECT_EQ(manager.Completions()[0].requestId, 12u);
    EXPECT_EQ(manager.Completions()[0].result, kFailed);
    ASSERT_TRUE(WaitStates(1));
    // The failed dial also finishes the call, with IDLE alone and no DISCONNECTED before it.
    EXPECT_EQ(line.States(), States{kIdle});
}

TEST_F(CallThreadTest, DialRefusedByTheServerFailsAtOnce) {
    server.SetReply(3, K_VYMSG_CODE_REFUSED);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEDIAL, 13, Destination(L"5")), 13);
    // The clock has not been advanced, so this completion comes from the refusal and not from the
    // time limit.
    ASSERT_TRUE(manager.WaitCompletions(1));
    EXPECT_EQ(manager.Completions()[0].result, kFailed);
}

// An operation, a call state that allows it and the number of the server command it must lead to;
// destination is null where the operation takes none.
struct OperationCase {
    const char* name;
    TSPFunctionId function;
    std::uint32_t state;
    std::uint32_t command;
    const wchar_t* destination;
};

TEST_F(CallThreadTest, EachOperationReturnsItsRequestIdSendsItsCommandAndCompletesOnce) {
    const OperationCase cases[] = {
        {"answer", K_VYTSPFN_LINEANSWER, kOffering, 10, nullptr},
        {"hold", K_VYTSPFN_LINEHOLD, kConnected, 1, nullptr},
        {"unhold", K_VYTSPFN_LINEUNHOLD, kHeld, 2, nullptr},
        {"redirect", K_VYTSPFN_LINEREDIRECT, kOffering, 7, L"'44'"},
        {"blind transfer", K_VYTSPFN_LINEBLINDTRANSFER, kConnected, 8, L"T301"},
        {"swap hold", K_VYTSPFN_LINESWAPHOLD, kHeld, 11, nullptr},
        {"complete transfer", K_VYTSPFN_LINECOMPLETETRANSFER, kConnected, 6, nullptr},
        {"drop", K_VYTSPFN_LINEDROP, kConnected, 5, nullptr},
    };
    DRV_REQUESTID requestId = 100;
    // The server's list is not cleared between the cases, so the expected length goes up by one
    // with each.
    std::size_t commands = 0;
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a call of its own because the states differ. Eight calls just fill the
        // fixture's pool of 8, so a further case needs more room there.
        CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, c.state);
        ASSERT_NE(call, nullptr);
        const DRV_REQUESTID id = ++requestId;
        EXPECT_EQ(Ask(call, c.function, id, c.destination != nullptr ? Destination(c.destination) : nullptr),
                  static_cast<LONG>(id));
        ASSERT_TRUE(server.WaitCommands(++commands));
        const CVyServerCommand command = server.Commands().back();
        EXPECT_EQ(command.record.function, c.command);
        EXPECT_EQ(command.record.hCall, call->GetHandle());
        if (c.destination != nullptr) {
            // The redirect text '44' stands for two presses of key 4 and becomes H, while the
            // digits of T301, which are not in quotes, go through as 301.
            EXPECT_EQ(command.record.calledNumber, c.command == 7 ? "H" : "301");
        }
        // Waits for the first completion, lets some ticks pass and counts again, so that a
        // repeated completion is noticed.
        ASSERT_TRUE(Eventually([&] { return manager.CountFor(id) == 1; }));
        LetTicksPass();
        EXPECT_EQ(manager.CountFor(id), 1u);
        // The last entry belongs to this case, since each earlier one had its completion before
        // the next began.
        EXPECT_EQ(manager.Completions().back().result, 0);
    }
}

TEST_F(CallThreadTest, StatesFollowTheServersReports) {
    // Must be set before the call starts: the handle is given when the line answers LINE_NEWCALL,
    // right at the start of an incoming call.
    line.SetNewCallHandle(TapiCall(0x7777));
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_INCOMING, kOffering);
    ASSERT_NE(call, nullptr);
    ASSERT_TRUE(WaitStates(1));
    // The accepted request does not move the state by itself; CONNECTED is reported when the
    // server says so. The same goes for the hold further down.
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEANSWER, 21), 21);
    ServerSays(call, kConnected);
    ASSERT_TRUE(WaitStates(2));
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEHOLD, 22), 22);
    ServerSays(call, kHeld);
    ASSERT_TRUE(WaitStates(3));
    ServerSays(call, kHeld);  // no change: no report
    ServerSays(call, kIdle);  // cleared
    // The repeated ONHOLD adds nothing and the IDLE from the server gives two reports,
    // DISCONNECTED and then IDLE, so three become five.
    ASSERT_TRUE(WaitStates(5));
    LetTicksPass();
    EXPECT_EQ(line.States(), (States{kOffering, kConnected, kHeld, kDisconnected, kIdle}));
    for (const CLineEventSeen& event : line.Events()) {
        // LINE_NEWCALL is skipped because it was recorded before TAPI's handle was written into
        // it.
        if (event.lineMessage != K_VYLINE_CALLSTATE) continue;
        EXPECT_EQ(event.htCall, TapiCall(0x7777));
        EXPECT_EQ(event.handle, call->GetHandle());
        EXPECT_EQ(event.callStateMode, 0u);
        EXPECT_EQ(event.mediaMode, 4u);
    }
    // An idle call no longer counts among the line's calls.
    EXPECT_TRUE(line.WaitLeft(call->GetHandle()));
}

// A request the call must turn away in the given state, with the exact answer expected.
struct RefusalCase {
    const char* name;
    TSPFunctionId function;
    std::uint32_t state;
    DWORD transferMode;
    LONG result;
};

TEST_F(CallThreadTest, RefusalsAnswerAtOnceAndNeverComplete) {
    const RefusalCase cases[] = {
        {"drop during hold", K_VYTSPFN_LINEDROP, kHeld, 0, kWrongState},
        {"redirect on a connected call", K_VYTSPFN_LINEREDIRECT, kConnected, 0, kWrongState},
        {"answer on a connected call", K_VYTSPFN_LINEANSWER, kConnected, 0, kWrongState},
        {"blind transfer on a held call", K_VYTSPFN_LINEBLINDTRANSFER, kHeld, 0, kWrongState},
        {"swap hold on a connected call", K_VYTSPFN_LINESWAPHOLD, kConnected, 0, kWrongState},
        {"dial without dial tone", K_VYTSPFN_LINEDIAL, kConnected, 0, kWrongState},
        {"unhold on a connected call", K_VYTSPFN_LINEUNHOLD, kConnected, 0, kWrongState},
        {"complete transfer on a held call", K_VYTSPFN_LINECOMPLETETRANSFER, kHeld, 1, kWrongState},
        {"make call is the line's", K_VYTSPFN_LINEMAKECALL, kConnected, 0, kNotServed},
        {"forward is the line's", K_VYTSPFN_LINEFORWARD, kConnected, 0, kNotServed},
    };
    DRV_REQUESTID requestId = 200;
    // One call serves all cases with the same state, which works because a refusal leaves the
    // state as it was. The ten cases need two calls.
    std::map<std::uint32_t, CVyTSPCallSNOM*> callInState;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is to the map's own slot, which starts as null for a new state, so a call
        // started below is kept for later cases.
        CVyTSPCallSNOM*& call = callInState[c.state];
        if (call == nullptr) call = StartCall(K_VYCALLKIND_OUTGOING, c.state);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(Ask(call, c.function, ++requestId, [&](CVyTSPFuncData& record) {
                      record.dwTransferMode = c.transferMode;
                      // Each request gets a destination, needed or not, so that the refusal cannot
                      // come from an absent number.
                      record.lpszDestAddress = L"5";
                  }),
                  c.result);
    }
    // Completions and commands are sent by the call threads, so the two empty lists mean something
    // only after the threads have had time to act.
    LetTicksPass();
    EXPECT_EQ(manager.Completions().size(), 0u);
    EXPECT_EQ(server.Commands().size(), 0u);
}

TEST_F(CallThreadTest, ADropWaitsForTheOperationInHand) {
    server.SetReply(3, CVyServerStandIn::K_SILENT);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEDIAL, 31, Destination(L"5")), 31);
    CVyTSPFuncDataRef drop = NewRequest(call, K_VYTSPFN_LINEDROP, 32);
    // Handed over without waiting, since the answer will not come while the dial is open; Ask
    // would sit out its whole time limit here.
    ASSERT_EQ(HandOver(drop), K_VYRES_OK);
    ASSERT_TRUE(server.WaitCommands(1));
    LetTicksPass();
    // The queued drop has neither an answer nor a command of its own; the server has seen the dial
    // and nothing else.
    EXPECT_FALSE(drop->IsAnswered());
    EXPECT_EQ(server.CommandNumbers(), std::vector<std::uint32_t>{3});

    // The dial runs into its limit, which frees the call for the next request in its queue. The
    // drop is then answered with 32 and sends command 5.
    clock.Advance(CVyTSPCallSNOM::K_SERVER_WAIT_MS);
    ASSERT_TRUE(drop->WaitDone(kWaitMs));
    EXPECT_EQ(drop->GetResult(), 32);
    ASSERT_TRUE(manager.WaitCompletions(2));
    EXPECT_EQ(server.CommandNumbers(), (std::vector<std::uint32_t>{3, 5}));
    // The completions keep the order of the requests: the failed dial first, then the drop.
    EXPECT_EQ(manager.Completions()[0].requestId, 31u);
    EXPECT_EQ(manager.Completions()[1].requestId, 32u);
    EXPECT_EQ(manager.Completions()[1].result, 0);
}

TEST_F(CallThreadTest, ADropTheServerLeavesUnansweredFailsAfter28Seconds) {
    server.SetReply(5, CVyServerStandIn::K_SILENT);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kConnected);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEDROP, 33), 33);
    // The 28 seconds begin with the command, so it must have reached the server before the clock
    // moves.
    ASSERT_TRUE(server.WaitCommands(1));
    clock.Advance(CVyTSPCallSNOM::K_SERVER_WAIT_MS);
    ASSERT_TRUE(manager.WaitCompletions(1));
    EXPECT_EQ(manager.Completions()[0].result, kFailed);
}

TEST_F(CallThreadTest, ACompletionTheManagerNeverConfirmsEndsItsOperationAfter30Seconds) {
    // The manager still records completions but no longer confirms them.
    manager.SetConfirming(false);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kConnected);
    ASSERT_NE(call, nullptr);
    CVyTSPFuncDataRef hold = NewRequest(call, K_VYTSPFN_LINEHOLD, 34);
    ASSERT_EQ(HandOver(hold), K_VYRES_OK);
    // A hold sends its completion first and waits for the manager's confirmation. Until then it
    // has no answer and the server has no command.
    ASSERT_TRUE(manager.WaitCompletions(1));
    LetTicksPass();
    EXPECT_FALSE(hold->IsAnswered());
    // After 30 seconds without a confirmation the operation is given up and the request gets an
    // error instead of its id.
    clock.Advance(CVyTSPCallSNOM::K_REPLY_WAIT_MS);
    ASSERT_TRUE(hold->WaitDone(kWaitMs));
    EXPECT_EQ(hold->GetResult(), kWrongState);
    // The hold went no further, and the call takes its next request.
    EXPECT_EQ(server.Commands().size(), 0u);
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEDROP, 35), 35);
    ASSERT_TRUE(server.WaitCommands(1));
    EXPECT_EQ(server.Commands()[0].record.function, 5u);
}

// ---- call information and status


TEST_F(CallThreadTest, CallInformationBySize) {
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kConnected);
    ASSERT_NE(call, nullptr);
    // Caller id "0301234" (16 bytes, room 20), called id "22" (6 bytes, room 8).
    const std::uint32_t full = K_VYLINECALLINFO_FIXED_SIZE + 20 + 8;
    struct SizeCase {
        std::uint32_t total;
        LONG result;
        std::uint32_t used;  // 0: nothing written
    };
    // The full size is 324 + 20 + 8 = 352. The sizes tried are below the fixed part, exactly the
    // fixed part, 2 bytes short of everything and everything. At 350 the caller id alone would
    // fit, ending at 344, yet neither text is expected: they are written together or not at all.
    const SizeCase cases[] = {
        {100, static_cast<LONG>(K_VYLINEERR_STRUCTURETOOSMALL), 0},
        {324, 0, 324},
        {full - 2, 0, 324},
        {full, 0, full},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.total);
        // The memory is longer than the size the record states, so a write beyond the stated size
        // shows up in the check below instead of damaging the test.
        CallerBuffer buffer(c.total, full + 32);
        EXPECT_EQ(Ask(call, K_VYTSPFN_LINEGETCALLINFO, 0,
                      [&](CVyTSPFuncData& record) {
                          record.lpCallInfo = reinterpret_cast<LPLINECALLINFO>(buffer.bytes.data());
                      }),
                  c.result);
        // When the structure is too small, all after its first word must stay as it was, the
        // needed size included. Otherwise nothing may change from the stated size on.
        EXPECT_TRUE(buffer.UnchangedFrom(c.used == 0 ? 4 : c.total));
        if (c.used == 0) continue;
        // The needed size is the full one even when the texts were left out, which tells the
        // caller how much to provide next time.
        EXPECT_EQ(buffer.Word(4), full);
        EXPECT_EQ(buffer.Word(8), c.used);
        // An offset of 0 marks a text that was left out. The called id begins behind the caller
        // id's room, at 324 + 20 = 344.
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLERIDOFFSET), c.used == full ? 324u : 0u);
        EXPECT_EQ(buffer.Word(K_VYCALLINFO_CALLEDIDOFFSET), c.used == full ? 344u : 0u);
        if (c.used == full) {
            // 16 bytes are seven wide characters and their terminating null at 2 bytes each; the 6
            // bytes of "22" are counted likewise.
            EXPECT_EQ(std::memcmp(buffer.bytes.data() + 324, L"0301234", 16), 0);
            EXPECT_EQ(std::memcmp(buffer.bytes.data() + 344, L"22", 6), 0);
        }
    }
    // Queries are finished with their answer, which is 0 on success and not a request id, so no
    // completion may follow.
    EXPECT_EQ(manager.Completions().size(), 0u);
}

TEST_F(CallThreadTest, CallStatusBySizeWithTheFeaturesOfTheState) {
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_INCOMING, kOffering);
    ASSERT_NE(call, nullptr);
    // The OFFERING report has to be in first, so that the second state counted below is the
    // CONNECTED one.
    ASSERT_TRUE(WaitStates(1));
    CVyTAPICall named;
    named.hCall = call->GetHandle();
    // The phone's handle arrives together with the state, so it is known when the features of
    // CONNECTED are worked out: HOLD, 0x800, and DROP, 0x80, give the 0x880 checked below.
    named.cstaHandle = "phone-call-1";
    named.SetState(kConnected);
    ASSERT_EQ(server.SendState(call->GetMessageId(), named), K_VYRES_OK);
    ASSERT_TRUE(WaitStates(2));

    // 40 bytes are less than the 56 of the fixed structure. The memory behind goes up to 64, so
    // that a write beyond the stated size would be seen.
    CallerBuffer tooShort(40, 64);
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEGETCALLSTATUS, 0,
                  [&](CVyTSPFuncData& r) { r.lpCallStatus = reinterpret_cast<LPLINECALLSTATUS>(tooShort.bytes.data()); }),
              static_cast<LONG>(K_VYLINEERR_STRUCTURETOOSMALL));
    EXPECT_TRUE(tooShort.UnchangedFrom(4));

    // Exactly the fixed size, the smallest that succeeds; the 8 bytes after it must not change.
    CallerBuffer exact(56, 64);
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEGETCALLSTATUS, 0,
                  [&](CVyTSPFuncData& r) { r.lpCallStatus = reinterpret_cast<LPLINECALLSTATUS>(exact.bytes.data()); }),
              0);
    EXPECT_TRUE(exact.UnchangedFrom(56));
    EXPECT_EQ(exact.Word(4), 56u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLSTATE), kConnected);
    // The line computes no features here: a connected call the phone named gets DROP and HOLD.
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLFEATURES), 0x880u);
    EXPECT_EQ(exact.Word(K_VYCALLSTATUS_CALLFEATURES2), 0x40u);
    CCallInfoSeen info;
    // The line is told the same kind, state and features as the caller of the status request, so
    // the two views must agree.
    ASSERT_TRUE(line.HasInfo(call->GetHandle(), info));
    EXPECT_EQ(info.kind, K_VYCALLKIND_INCOMING);
    EXPECT_EQ(info.callState, kConnected);
    EXPECT_EQ(info.features, 0x880u);
}

TEST_F(CallThreadTest, FeaturesTheLineComputesAndTheStateItChanges) {
    // A conference member: the line turns CONNECTED into CONFERENCED with no features.
    line.SetComputedFeatures(0, 0, K_VYLINECALLSTATE_CONFERENCED);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    ServerSays(call, kConnected);
    ASSERT_TRUE(WaitStates(1));
    EXPECT_EQ(line.States(), States{K_VYLINECALLSTATE_CONFERENCED});
    // The call keeps the state the line gave back, not the CONNECTED from the server, and reports
    // that one.
    EXPECT_EQ(call->GetTapiState(), K_VYLINECALLSTATE_CONFERENCED);
}

// ---- the calls a start request dials

TEST_F(CallThreadTest, StartRequestsDialThroughTheCallsDialStates) {
    struct StartCase {
        const char* name;
        std::uint32_t kind;
        std::int32_t reply;
        LONG completion;
        States states;
    };
    // The kind of the call decides the states, as all cases use the same request. A made call
    // reports none on success; a consultation gives DIALTONE and a conference CONNECTED. A refused
    // dial leaves just IDLE, and a refused consultation has an error code of its own.
    const StartCase cases[] = {
        {"make call", K_VYCALLKIND_OUTGOING, K_VYMSG_CODE_SUCCEEDED, 0, {}},
        {"make call refused", K_VYCALLKIND_OUTGOING, K_VYMSG_CODE_REFUSED, kFailed, {kIdle}},
        {"consultation call", K_VYCALLKIND_CONSULTATION, K_VYMSG_CODE_SUCCEEDED, 0, {kDialTone}},
        {"consultation refused", K_VYCALLKIND_CONSULTATION, K_VYMSG_CODE_REFUSED,
         static_cast<LONG>(K_VYLINEERR_RESOURCEUNAVAIL), {kIdle}},
        {"conference call", K_VYCALLKIND_CONFERENCE, K_VYMSG_CODE_SUCCEEDED, 0, {kConnected}},
    };
    DRV_REQUESTID requestId = 300;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The call dials as soon as it starts, so the server's reply must be in place before that.
        server.SetReply(3, c.reply);
        const std::size_t before = line.States().size();
        const std::size_t commandsBefore = server.Commands().size();
        const DRV_REQUESTID id = ++requestId;
        // The call does not exist yet, so the request names none. It goes along as the call's
        // start request and not through HandOver.
        CVyTSPFuncDataRef start = NewRequest(nullptr, K_VYTSPFN_LINEMAKECALL, id);
        CVyTSPCallSNOM* call = StartCall(c.kind, K_VYLINECALLSTATE_UNKNOWN, start.Get());
        ASSERT_NE(call, nullptr);
        ASSERT_TRUE(start->WaitDone(kWaitMs));
        EXPECT_EQ(start->GetResult(), static_cast<LONG>(id));
        ASSERT_TRUE(Eventually([&] { return manager.CountFor(id) == 1; }));
        const CVyCompletionSeen completion = manager.Completions().back();
        EXPECT_EQ(completion.result, c.completion);
        // The old length of the list is the position of the first command this case has caused.
        const CVyServerCommand command = server.Commands().at(commandsBefore);
        EXPECT_EQ(command.record.function, 3u);
        EXPECT_EQ(command.record.calledNumber, "22");
        EXPECT_EQ(command.record.callingNumber, "201");
        EXPECT_EQ(command.record.origin.GetStyleValue(),
                  c.kind == K_VYCALLKIND_CONSULTATION ? 20u : K_VYLINECALLORIGIN_UNKNOWN);
        // The states the start reports (none for a made call), and nothing after them.
        ASSERT_TRUE(Eventually([&] { return line.States().size() >= before + c.states.size(); }));
        LetTicksPass();
        const States all = line.States();
        // The states since the mark are compared as a whole, so an extra one fails the test, which
        // a wait for a minimum count would let pass.
        EXPECT_EQ(States(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.states);
    }
}

TEST_F(CallThreadTest, AConferenceCallDropsInEveryStateButIdle) {
    CVyTSPFuncDataRef start = NewRequest(nullptr, K_VYTSPFN_LINECOMPLETETRANSFER, 400);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_CONFERENCE, K_VYLINECALLSTATE_UNKNOWN, start.Get());
    ASSERT_NE(call, nullptr);
    // The CONNECTED report comes from the start itself; the server has reported no state yet.
    ASSERT_TRUE(WaitStates(1));
    CCallInfoSeen info;
    ASSERT_TRUE(line.HasInfo(call->GetHandle(), info));
    EXPECT_EQ(info.kind, K_VYCALLKIND_CONFERENCE);
    EXPECT_EQ(info.callState, kConnected);
    EXPECT_EQ(info.features, K_VYLINECALLFEATURE_DROP);
    // An ordinary call refuses a drop while it is held, so ONHOLD is the state that shows the
    // difference for a conference call.
    ServerSays(call, kHeld);
    ASSERT_TRUE(WaitStates(2));
    ASSERT_TRUE(line.HasInfo(call->GetHandle(), info));
    EXPECT_EQ(info.features, K_VYLINECALLFEATURE_DROP);
}

// ---- reports

TEST_F(CallThreadTest, ALostReportOfACallNotTalkingGivesDisconnected) {
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    // The line records a report before it sends it back, so the lost RINGBACK is still the first
    // of the two states awaited below.
    line.LoseNextReports(1);
    ServerSays(call, K_VYLINECALLSTATE_RINGBACK);
    ASSERT_TRUE(WaitStates(2));
    LetTicksPass();
    EXPECT_EQ(line.States(), (States{K_VYLINECALLSTATE_RINGBACK, kDisconnected}));

    // A lost CONNECTED changes nothing.
    CVyTSPCallSNOM* talking = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(talking, nullptr);
    // The earlier loss has been used up by RINGBACK, so this one applies to the CONNECTED of the
    // second call.
    line.LoseNextReports(1);
    ServerSays(talking, kConnected);
    ASSERT_TRUE(WaitStates(3));
    LetTicksPass();
    // Two states came from the first call and one is the lost CONNECTED. A DISCONNECTED following
    // it would make four.
    EXPECT_EQ(line.States().size(), 3u);
}

TEST_F(CallThreadTest, SendStateOnceAgainRepeatsTheState) {
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    ServerSays(call, kConnected);
    ASSERT_TRUE(WaitStates(1));
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_INFODATA));
    VyRecordAs<INFODATA>(message->GetData())->Set(K_VYCALL_SEND_STATE_AGAIN, K_VYCALL_SEND_STATE_AGAIN);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_INFODATA, 1, 5, 0);
    // The order goes straight to the call's own message id, past the call manager.
    ASSERT_EQ(message->Post(call->GetMessageId(), 0, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(WaitStates(2));
    // An unchanged state is otherwise not reported again; this message asks for the repetition.
    EXPECT_EQ(line.States(), (States{kConnected, kConnected}));
}

TEST_F(CallThreadTest, ANewCallReportsNothingBeforeTapiHasItsHandle) {
    // Must be on before the call starts, or LINE_NEWCALL would be answered at once.
    line.HoldNewCalls(true);
    line.SetNewCallHandle(TapiCall(0x4242));
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_INCOMING, kOffering);
    ASSERT_NE(call, nullptr);
    ASSERT_TRUE(line.WaitEvents(1));
    // The state changes while LINE_NEWCALL is still open. The call has no TAPI handle to report
    // with, so the line must see no second event.
    ServerSays(call, kConnected);
    LetTicksPass();
    ASSERT_EQ(line.Events().size(), 1u);
    EXPECT_EQ(line.Events()[0].lineMessage, K_VYLINE_NEWCALL);
    EXPECT_EQ(line.Events()[0].handle, call->GetHandle());

    line.ReleaseNewCalls();
    ASSERT_TRUE(WaitStates(1));
    LetTicksPass();
    // LINE_NEWCALL and one report make two events. OFFERING was overtaken by CONNECTED during the
    // wait and is not reported afterwards.
    ASSERT_EQ(line.Events().size(), 2u);
    EXPECT_EQ(line.Events()[1].callState, kConnected);
    EXPECT_EQ(line.Events()[1].htCall, TapiCall(0x4242));
}

TEST_F(CallThreadTest, ANewCallTapiTookNoHandleForEndsWithoutAWord) {
    line.SetNewCallHandle(nullptr);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_INCOMING, kOffering);
    ASSERT_NE(call, nullptr);
    // Nobody has asked this call to stop; the null handle alone makes it end and leave the line's
    // table.
    EXPECT_TRUE(WaitEnded(call));
    // The single event is LINE_NEWCALL itself, so no state was reported.
    EXPECT_EQ(line.Events().size(), 1u);
    EXPECT_FALSE(line.IsRegistered(call->GetHandle()));
}

// ---- the end of a call

TEST_F(CallThreadTest, CloseCallAnswersAfterTheLastReportAndNoEventFollows) {
    // The line takes reports without confirming them, so CONNECTED stays open when the close
    // arrives.
    line.SetAnswering(false);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    ServerSays(call, kConnected);
    ASSERT_TRUE(WaitStates(1));
    CVyTSPFuncDataRef close = NewRequest(call, K_VYTSPFN_LINECLOSECALL, 0);
    // Handed over without waiting for the answer, which must hold off while the report is open.
    ASSERT_EQ(HandOver(close), K_VYRES_OK);
    LetTicksPass();
    EXPECT_FALSE(close->IsAnswered());  // the line has not confirmed CONNECTED yet

    // The wait for the line's confirmation ends after 30 seconds, and then the close gets its
    // answer.
    clock.Advance(CVyTSPCallSNOM::K_REPLY_WAIT_MS);
    ASSERT_TRUE(close->WaitDone(kWaitMs));
    EXPECT_EQ(close->GetResult(), 0);
    // The result is not checked, because the call may have ended by now and the report may find
    // nobody.
    server.SendState(call->GetMessageId(), call->GetHandle(), kIdle);  // too late: nothing may follow
    EXPECT_TRUE(WaitEnded(call));
    EXPECT_EQ(line.States(), States{kConnected});
    // Closing sends command 13 alone; the drop command, number 5, is not part of it.
    EXPECT_EQ(server.CommandNumbers(), std::vector<std::uint32_t>{13});
}

TEST_F(CallThreadTest, AStoppingCallReportsItsLastStateOnceAndEndsWithoutWaiting40Seconds) {
    struct StopCase {
        std::uint32_t state;
        DWORD last;
    };
    // The last report depends on the state at the stop: a connected call says DISCONNECTED, while
    // an offered or held one goes straight to IDLE.
    const StopCase cases[] = {{kConnected, kDisconnected}, {kOffering, kIdle}, {kHeld, kIdle}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.state);
        CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
        ASSERT_NE(call, nullptr);
        const std::size_t before = line.States().size();
        // The calls start with a dial tone and are brought into their state by the server's
        // report, so each case has exactly two reports: that state and the last one.
        ServerSays(call, c.state);
        ASSERT_TRUE(WaitStates(before + 1));
        ASSERT_EQ(call->StopThread(0), K_VYRES_OK);
        EXPECT_TRUE(WaitEnded(call));  // the clock stands still: no 40 s
        const States all = line.States();
        EXPECT_EQ(States(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), (States{c.state, c.last}));
    }
}

TEST_F(CallThreadTest, AStoppingCallFailsItsOpenAndQueuedRequests) {
    server.SetReply(3, CVyServerStandIn::K_SILENT);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kDialTone);
    ASSERT_NE(call, nullptr);
    // Accepted and answered with its id, but still open, as the server will not confirm the dial.
    EXPECT_EQ(Ask(call, K_VYTSPFN_LINEDIAL, 51, Destination(L"5")), 51);
    CVyTSPFuncDataRef queued = NewRequest(call, K_VYTSPFN_LINEDROP, 52);
    ASSERT_EQ(HandOver(queued), K_VYRES_OK);
    // Gives the call time to take the drop into its queue before the stop reaches it.
    LetTicksPass();
    ASSERT_EQ(call->StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(queued->WaitDone(kWaitMs));
    // The queued drop was not yet answered, so its failure is the answer itself. The dial already
    // has its answer, so its failure can be told only by a completion.
    EXPECT_EQ(queued->GetResult(), kFailed);
    ASSERT_TRUE(manager.WaitCompletions(1));
    EXPECT_EQ(manager.Completions()[0].requestId, 51u);
    EXPECT_EQ(manager.Completions()[0].result, kFailed);
    EXPECT_TRUE(WaitEnded(call));
    // Counted after the call has ended, when no completion for the drop can follow any more.
    EXPECT_EQ(manager.Completions().size(), 1u);
    EXPECT_EQ(line.States(), States{kIdle});
}

TEST_F(CallThreadTest, AStoppingCallWhoseReportIsNeverConfirmedEndsAfter40Seconds) {
    line.SetAnswering(false);
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, kConnected);
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->StopThread(0), K_VYRES_OK);
    // The last report has to be out before the clock moves, so that the wait for its confirmation
    // is what keeps the call alive.
    ASSERT_TRUE(WaitStates(1));
    LetTicksPass();
    // The call must still be there: its report is unconfirmed and the clock has not moved.
    EXPECT_NE(call->GetRunState(), K_VYRUNSTATE_EXITED);
    // The stop time of 40 seconds bounds this wait. TearDown relies on the same limit when it
    // advances the clock until all calls are gone.
    clock.Advance(CVyTSPCallSNOM::K_STOP_WAIT_MS);
    EXPECT_TRUE(WaitEnded(call));
}

}  // namespace
