/*
 * Feeds scripted SIP dialogs to the call state machine and checks which calls it reports and which
 * state it ends in. A CStep is turned into message text, parsed, and put by Append into a message
 * list; the machine is handed that same list on each AdvanceSipDialogState call and takes at most
 * one message from it. Its reports reach CRecordingOwner, which turns each into a line of text, so
 * a whole flow is compared as a list of strings. The table covers complete conversations; the
 * single tests after it cover the pace of consumption, a pending outgoing call, the answer timeout
 * and the cutting of numbers at the at sign.
 */
#include "phone/sip/sip_dialog_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "sip_trace_text.h"

namespace {

using siptext::Sdp;
using siptext::Sip;

// Records what a machine reports, one line per record.
class CRecordingOwner : public IVySIPDialogOwner {
public:
    // Owns the call only until it returns, and number refers into that call, so the text is built
    // here and nothing of the call is kept.
    VyResult ReportCall(std::unique_ptr<CVyDataCall> call) override {
        const CVyCTIPhoneNumber& number = call->RemoteNumber();
        std::string line;
        if (call->GetNewCallMark() != 0) {
            // The first report of a call names both ends: remote number 200 with identifier @200
            // and own number 100 give "outgoing 200 @200 to 100". Later reports carry no new-call
            // mark and shrink to the state and the number, such as "CONNECTED 200".
            line = std::string(call->GetCallOut() != 0 ? "outgoing " : "incoming ") + number.GetNumber() + " " +
                   number.GetIdentifier() + " to " + call->GetNumberInt();
        } else {
            line = StateName(number.GetState()) + " " + number.GetNumber();
        }
        lines.push_back(line);
        comments.push_back(call->GetComment());
        return K_VYRES_OK;
    }
    // Answers for one pending call at most: the flag is cleared before the result is given, so a
    // second call returns false. The id is recorded even when confirmWorks is false, which lets a
    // test tell "asked but failed" from "never asked".
    bool ConfirmPendingMakeCall(const std::string& callId) override {
        if (!pending) return false;
        pending = false;
        confirmedCallIds.push_back(callId);
        return confirmWorks;
    }
    static std::string StateName(std::uint32_t state) {
        switch (state) {
            case K_VYPHONESTATE_IDLE: return "IDLE";
            case K_VYPHONESTATE_ALERTING_OUT: return "ALERTING_OUT";
            case K_VYPHONESTATE_CONNECTED: return "CONNECTED";
            case K_VYPHONESTATE_DISCONNECTED: return "DISCONNECTED";
            case K_VYPHONESTATE_HOLD: return "HOLD";
            // A state without a name here still yields a readable line, so an unexpected report
            // shows up as a mismatch in the list instead of vanishing.
            default: return "state " + std::to_string(state);
        }
    }

    std::vector<std::string> lines;
    std::vector<std::string> comments;
    std::vector<std::string> confirmedCallIds;
    // Off by default, so in the flow tests the phone's first INVITE is reported as a new outgoing
    // call.
    bool pending = false;
    bool confirmWorks = true;
};

// One message of a dialog: who sent it (true: the phone), its start line, CSeq and SDP.
struct CStep {
    bool sentByPhone;
    std::string startLine;
    std::string cseq;
    std::string sdp;
};

// Runs the text through the parser, so the machine sees a parsed header and not one filled in by
// hand. The collector is new for each message, which keeps a rest of one message out of the next.
void Append(CVySIPMessageList& list, const CStep& step, const std::string& callId = "call-1") {
    // The far end's requests come from it; the phone's from the phone's user.
    const std::string from = step.sentByPhone ? "<sip:100@pbx>;tag=a" : "\"Caller\" <sip:200@pbx>;tag=b";
    CVySIPHeaderAndBody collector;
    collector.AddData(Sip(step.startLine, callId, step.cseq, from, step.sdp));
    auto message = std::make_unique<CVySIPHeader>();
    message->CopyFrom(collector.GetHeader());
    // After the empty line the collector's buffer holds the body, which is handed over separately
    // from the header. Here that is the SDP whose sendonly or sendrecv decides between hold and
    // connected.
    message->SetBody(collector.GetBuffer());
    // The text does not say who sent it, so the direction is set by hand. It makes the same INVITE
    // start an outgoing call when the phone sent it and an incoming one when it was received.
    message->SetDirection(step.sentByPhone ? K_VYSIP_SENT_BY_PHONE : K_VYSIP_RECEIVED_BY_PHONE);
    list.push_back(std::move(message));
}

// The reports must match in number and order, so a surplus report fails a case just as a missing
// one does. The text in why also becomes the test's name.
struct CFlowCase {
    const char* why;
    std::vector<CStep> steps;
    std::vector<std::string> reports;
    std::int32_t finalState;
};

// The constants from here on are initialised in the order they are defined, so a step must stand
// above the flows that copy it.
const CStep kIncomingInvite{false, "INVITE sip:100@pbx SIP/2.0", "1 INVITE", Sdp("sendrecv")};
const CStep kOutgoingInvite{true, "INVITE sip:200@pbx SIP/2.0", "1 INVITE", Sdp("sendrecv")};
// The INVITE repeated after a failed one carries the next CSeq number, so the responses numbered 2
// belong to it and not to the first.
const CStep kOutgoingInvite2{true, "INVITE sip:200@pbx SIP/2.0", "2 INVITE", Sdp("sendrecv")};

// The first flow is taken by value, so the shared constants stay unchanged when a case appends its
// own ending.
std::vector<CStep> Join(std::vector<CStep> a, const std::vector<CStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<CStep> kIncomingAnswered = {kIncomingInvite,
                                              {true, "SIP/2.0 180 Ringing", "1 INVITE", ""},
                                              {true, "SIP/2.0 200 OK", "1 INVITE", Sdp("sendrecv")},
                                              {false, "ACK sip:100@pbx SIP/2.0", "1 ACK", ""}};
// The call is challenged once: the 407 and its ACK still belong to CSeq 1, everything after them
// to CSeq 2.
const std::vector<CStep> kOutgoingConnected = {kOutgoingInvite,
                                               {false, "SIP/2.0 407 Proxy Authentication Required", "1 INVITE", ""},
                                               {true, "ACK sip:200@pbx SIP/2.0", "1 ACK", ""},
                                               kOutgoingInvite2,
                                               {false, "SIP/2.0 100 Trying", "2 INVITE", ""},
                                               {false, "SIP/2.0 180 Ringing", "2 INVITE", ""},
                                               {false, "SIP/2.0 200 OK", "2 INVITE", Sdp("sendrecv")},
                                               {true, "ACK sip:200@pbx SIP/2.0", "2 ACK", ""}};
// Eight messages give three lines. The 407, both ACKs, the second INVITE and the 100 add none; the
// 180 gives ALERTING_OUT and the 200 gives CONNECTED. On an incoming call the 180 sent by the
// phone adds no line.
const std::vector<std::string> kOutgoingReports = {"outgoing 200 @200 to 100", "ALERTING_OUT 200", "CONNECTED 200"};
const std::vector<CStep> kHoldByPhone = {{true, "INVITE sip:200@pbx SIP/2.0", "3 INVITE", Sdp("sendonly")},
                                         {false, "SIP/2.0 200 OK", "3 INVITE", Sdp("recvonly")}};
// Numbered 4 because it follows a re-INVITE with CSeq 3.
const std::vector<CStep> kByeFromPhone = {{true, "BYE sip:200@pbx SIP/2.0", "4 BYE", ""},
                                          {false, "SIP/2.0 200 OK", "4 BYE", ""}};

class SipDialogFlowTest : public ::testing::TestWithParam<CFlowCase> {};

TEST_P(SipDialogFlowTest, ReportsTheCallsCourse) {
    const CFlowCase& c = GetParam();
    CVySIPMessageList list;
    for (const CStep& step : c.steps) Append(list, step);
    CRecordingOwner owner;
    // The machine gets the owner's address, so the owner is declared first and outlives it.
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine machine("call-1", &owner, 1);
    // A call takes at most one message, and closing needs further calls that have no message left
    // to read, hence the four extra rounds. A flow of five messages gets up to nine calls. Flows
    // that stay connected or held never reach CLOSED and end by this bound.
    for (std::size_t i = 0; i < c.steps.size() + 4 && machine.GetState() != K_VYSIPDLG_CLOSED; ++i) {
        machine.AdvanceSipDialogState(list);
    }
    EXPECT_EQ(owner.lines, c.reports);
    EXPECT_EQ(machine.GetState(), c.finalState);
    // Whatever the state, a report carries the dialog's Call-ID as its comment.
    for (const std::string& comment : owner.comments) EXPECT_EQ(comment, "call-1");
}

// The pairs of similar flows mark the distinctions to keep. A 407 followed by a new INVITE goes on
// as the same call, while a 401 with nothing after it ends the call. Busy, refusal and the
// caller's CANCEL give IDLE alone, but a CANCEL sent by the phone gives DISCONNECTED first. A 491
// or 488 to a re-INVITE keeps the session, whereas a 408 ends it. The hang-up flows close on the
// BYE itself, without its 200.
INSTANTIATE_TEST_SUITE_P(
    Flows, SipDialogFlowTest,
    ::testing::Values(
        CFlowCase{"incoming answered, hung up by the far end",
                  Join(kIncomingAnswered, {{false, "BYE sip:100@pbx SIP/2.0", "2 BYE", ""}}),
                  {"incoming 200 @200 to 100", "CONNECTED 200", "DISCONNECTED 200", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        CFlowCase{"incoming answered, hung up by the phone",
                  Join(kIncomingAnswered, {{true, "BYE sip:200@pbx SIP/2.0", "1 BYE", ""}}),
                  {"incoming 200 @200 to 100", "CONNECTED 200", "DISCONNECTED 200", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        CFlowCase{"incoming not answered",
                  {kIncomingInvite,
                   {true, "SIP/2.0 180 Ringing", "1 INVITE", ""},
                   {false, "CANCEL sip:100@pbx SIP/2.0", "1 CANCEL", ""},
                   {true, "SIP/2.0 487 Request Terminated", "1 INVITE", ""}},
                  {"incoming 200 @200 to 100", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        CFlowCase{"outgoing after a challenge", kOutgoingConnected, kOutgoingReports, K_VYSIPDLG_CONNECTED},
        CFlowCase{"outgoing busy",
                  {kOutgoingInvite, {false, "SIP/2.0 486 Busy Here", "1 INVITE", ""}},
                  {"outgoing 200 @200 to 100", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        CFlowCase{"outgoing refused",
                  {kOutgoingInvite, {false, "SIP/2.0 401 Unauthorized", "1 INVITE", ""}},
                  {"outgoing 200 @200 to 100", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        CFlowCase{"outgoing cancelled by the phone",
                  {kOutgoingInvite, {true, "CANCEL sip:200@pbx SIP/2.0", "1 CANCEL", ""}},
                  {"outgoing 200 @200 to 100", "DISCONNECTED 200", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        // A code outside the known table is no answer: the phone tries again.
        CFlowCase{"outgoing after a 422",
                  {kOutgoingInvite,
                   {false, "SIP/2.0 422 Session Interval Too Small", "1 INVITE", ""},
                   kOutgoingInvite2,
                   {false, "SIP/2.0 200 OK", "2 INVITE", Sdp("sendrecv")}},
                  {"outgoing 200 @200 to 100", "CONNECTED 200"},
                  K_VYSIPDLG_CONNECTED},
        CFlowCase{"hold and retrieve by the phone",
                  Join(Join(kOutgoingConnected, kHoldByPhone),
                       {{true, "INVITE sip:200@pbx SIP/2.0", "4 INVITE", Sdp("sendrecv")},
                        {false, "SIP/2.0 200 OK", "4 INVITE", Sdp("sendrecv")}}),
                  {"outgoing 200 @200 to 100", "ALERTING_OUT 200", "CONNECTED 200", "HOLD 200", "CONNECTED 200"},
                  K_VYSIPDLG_CONNECTED},
        CFlowCase{"held by the far end",
                  Join(kIncomingAnswered, {{false, "INVITE sip:100@pbx SIP/2.0", "2 INVITE", Sdp("sendonly")},
                                           {true, "SIP/2.0 200 OK", "2 INVITE", Sdp("recvonly")}}),
                  {"incoming 200 @200 to 100", "CONNECTED 200", "HOLD 200"},
                  K_VYSIPDLG_HELD},
        // A refused re-INVITE leaves the session as it was.
        CFlowCase{"failed hold",
                  Join(Join(kOutgoingConnected, {{true, "INVITE sip:200@pbx SIP/2.0", "3 INVITE", Sdp("sendonly")},
                                                 {false, "SIP/2.0 491 Request Pending", "3 INVITE", ""}}),
                       kByeFromPhone),
                  {"outgoing 200 @200 to 100", "ALERTING_OUT 200", "CONNECTED 200", "DISCONNECTED 200", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        CFlowCase{"failed retrieve keeps the hold",
                  Join(Join(kOutgoingConnected, kHoldByPhone),
                       {{true, "INVITE sip:200@pbx SIP/2.0", "4 INVITE", Sdp("sendrecv")},
                        {false, "SIP/2.0 488 Not Acceptable Here", "4 INVITE", ""},
                        {false, "SIP/2.0 200 OK", "4 INVITE", Sdp("sendrecv")}}),
                  // The late 200 carries sendrecv: the call is back.
                  {"outgoing 200 @200 to 100", "ALERTING_OUT 200", "CONNECTED 200", "HOLD 200", "CONNECTED 200"},
                  K_VYSIPDLG_CONNECTED},
        CFlowCase{"re-INVITE timed out",
                  Join(kOutgoingConnected, {{true, "INVITE sip:200@pbx SIP/2.0", "3 INVITE", Sdp("sendonly")},
                                            {false, "SIP/2.0 408 Request Timeout", "3 INVITE", ""}}),
                  {"outgoing 200 @200 to 100", "ALERTING_OUT 200", "CONNECTED 200", "DISCONNECTED 200", "IDLE 200"},
                  K_VYSIPDLG_CLOSED},
        CFlowCase{"register noise",
                  {{true, "REGISTER sip:pbx SIP/2.0", "1 REGISTER", ""}, {false, "SIP/2.0 200 OK", "1 REGISTER", ""}},
                  {},
                  K_VYSIPDLG_CLOSED}),
    [](const ::testing::TestParamInfo<CFlowCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name and requires
        // names to be unique. "outgoing after a 422" becomes "outgoing_after_a_422", so two cases
        // must differ in more than punctuation.
        std::string name = info.param.why;
        for (char& ch : name) {
            // The cast is needed because std::isalnum is undefined for negative values, which a
            // plain char can hold.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Counts the marked messages after each call: 1 after the first, 8 after the last. The machine
// runs without an owner here, so a null owner has to be accepted even when there is a call to
// report.
TEST(SipDialogMachineTest, OneMessageIsConsumedPerStep) {
    CVySIPMessageList list;
    for (const CStep& step : kOutgoingConnected) Append(list, step);
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine machine("call-1", nullptr, 1);
    for (std::size_t step = 1; step <= list.size(); ++step) {
        machine.AdvanceSipDialogState(list);
        std::size_t consumed = 0;
        for (const auto& m : list) consumed += m->GetProcessed() != 0 ? 1 : 0;
        EXPECT_EQ(consumed, step);
    }
    // The last message is "2 ACK", yet the key is still that of the second INVITE: an ACK does not
    // replace it.
    EXPECT_EQ(machine.GetCSeqKey(), "2 INVITE");
}

// The message is marked as consumed although it starts no call, and one step leads to CLOSING, not
// yet to CLOSED.
TEST(SipDialogMachineTest, ADialogOfOneOtherMessageWaitsInClosing) {
    CVySIPMessageList list;
    Append(list, {true, "NOTIFY sip:pbx SIP/2.0", "1 NOTIFY", ""});
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine machine("call-1", nullptr, 1);
    machine.AdvanceSipDialogState(list);
    EXPECT_EQ(machine.GetState(), K_VYSIPDLG_CLOSING);
    EXPECT_EQ(list.front()->GetProcessed(), 1);
}

TEST(SipDialogMachineTest, TheFirstInviteSentAnswersThePendingMakeCall) {
    for (const bool confirmWorks : {true, false}) {
        CVySIPMessageList list;
        Append(list, kOutgoingInvite);
        CRecordingOwner owner;
        owner.pending = true;
        owner.confirmWorks = confirmWorks;
        CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine machine("call-1", &owner, 1);
        machine.AdvanceSipDialogState(list);
        // The owner is asked exactly once in both rounds, whatever it answers.
        EXPECT_EQ(owner.confirmedCallIds, std::vector<std::string>{"call-1"});
        // Without a confirmation the call is reported as new instead.
        EXPECT_EQ(owner.lines.size(), confirmWorks ? 0u : 1u);
    }
}

// The clock is set by hand, so the wait takes no real time. It runs on from the first round into
// the second, so the second dialog starts at a later time and its wait must count from its own
// start.
TEST(SipDialogMachineTest, AnUnansweredCallEndsAfterAMinute) {
    CVyManualClock clock(1000);
    CVyScopedClock scoped(clock);
    for (const CStep& first : {kIncomingInvite, kOutgoingInvite}) {
        CVySIPMessageList list;
        Append(list, first);
        CRecordingOwner owner;
        CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine machine("call-1", &owner, 1);
        machine.AdvanceSipDialogState(list);
        // The second call finds no new message; the clock has not moved, so it must neither report
        // nor end anything.
        machine.AdvanceSipDialogState(list);
        // One millisecond short of the limit the call still stands with its single report; the
        // next millisecond reaches the limit exactly, and that already counts as expired.
        clock.Advance(K_VYSIPDLG_ANSWER_WAIT_S * 1000 - 1);
        machine.AdvanceSipDialogState(list);
        EXPECT_EQ(owner.lines.size(), 1u);
        clock.Advance(1);
        machine.AdvanceSipDialogState(list);
        // An incoming call is finished (IDLE); an outgoing one is closed without a report.
        if (first.sentByPhone) {
            EXPECT_EQ(machine.GetState(), K_VYSIPDLG_CLOSING);
        } else {
            // The incoming call needs one more step before its IDLE report arrives, while the
            // outgoing one is in CLOSING after the step that found the time expired.
            machine.AdvanceSipDialogState(list);
            EXPECT_EQ(owner.lines.back(), "IDLE 200");
        }
    }
}

// Calls the report methods directly, without any message, so only the handling of the number is
// tested.
TEST(SipDialogMachineTest, ReportedNumbersFollowTheAtRules) {
    CRecordingOwner owner;
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine machine("k", &owner, 1);
    machine.ReportOutgoingCall("@pbx", "1", "k");
    machine.ReportOutgoingCall("200@pbx", "1", "k");
    machine.ReportIncomingCall("@pbx", "1", "k");
    machine.ReportIncomingCall("300@pbx", "1", "k");
    machine.ReportCallState("400@pbx", "k", K_VYPHONESTATE_CONNECTED);
    // The number is the part before the at sign: "200@pbx" gives 200. With nothing before it, an
    // outgoing call drops the sign and reports pbx, while an incoming call keeps "@pbx" whole. The
    // identifier is an at sign put before the complete text, hence "@@pbx" and "@200@pbx".
    EXPECT_EQ(owner.lines, (std::vector<std::string>{"outgoing pbx @@pbx to 1", "outgoing 200 @200@pbx to 1",
                                                     "incoming @pbx @@pbx to 1", "incoming 300 @300@pbx to 1",
                                                     "CONNECTED 400"}));
}

}  // namespace
