// The SIP-trace manager against the simulated phone in trace mode: the clear, the poll
// pacing on the test clock, the warnings of a silent phone, and calls reported from the
// trace as the callbacks would report them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "phone/sip/sip_trace_requests.h"
#include "sip_trace_fixture_win32.h"

namespace {

// Time stands still in these tests except inside Drive, which also gives every manager its idle
// steps. What a manager does by the clock therefore happens only while a test drives it.
class SipTraceMgrTest : public CSipTraceFixture {};

TEST_F(SipTraceMgrTest, TheTraceIsClearedOnceWithTheHiddenTagThenPolledEverySecond) {
    CProbeTraceMgr& manager = StartManager(phone, "Clear");
    ASSERT_TRUE(Drive([&] { return View(manager).pollState == K_VYSIPTRACE_STATE_POLL; }));
    const std::vector<CSimRequest> log = phone.Log();
    // With hidden tags in use the clear takes two requests: a GET that fetches a tag, then the
    // POST that sends it back.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].head, VyBuildTraceGetText(phone.GetAddress(), ""));
    // The phone hands out a new tag with every page (HT-1001 first): the clear carries the
    // one of the read before it, and the manager keeps the one of the clear's answer.
    EXPECT_EQ(log[1].body, "hidden_tag=HT-1001&cleartrace=Clear");
    EXPECT_EQ(View(manager).hiddenTag, "HT-1002");
    ASSERT_EQ(log[1].form.size(), 2u);

    // The clear took its time on the test clock: the first poll catches up with the grid.
    ASSERT_TRUE(PollOnce(manager));
    // Then five polls, one a second on the grid, and no second clear.
    const std::uint64_t first = View(manager).nextPoll;
    // Each poll must be due exactly 1000 ms after the one before. Were the next one counted from
    // the moment of the answer, the 10 ms steps of the clock would add up to a drift.
    for (std::uint64_t poll = 1; poll <= 5; ++poll) {
        ASSERT_TRUE(PollOnce(manager));
        EXPECT_EQ(View(manager).nextPoll, first + poll * 1000);
    }
    // Seven reads: the one that fetched the tag, the one that caught up with the grid, and the
    // five of the loop.
    EXPECT_EQ(Requests(phone, "GET /trace.htm").size(), 7u);
    EXPECT_EQ(Requests(phone, "POST /trace.htm").size(), 1u);
}

TEST_F(SipTraceMgrTest, WithoutHiddenTagsTheClearCarriesTheButtonAlone) {
    CProbeTraceMgr& manager = StartManager(phone, "Clear", 0);
    ASSERT_TRUE(Drive([&] { return View(manager).pollState == K_VYSIPTRACE_STATE_POLL; }));
    const std::vector<CSimRequest> posts = Requests(phone, "POST /trace.htm");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "cleartrace=Clear");
    // Without tags there is nothing to fetch first, so the clear is the very first request.
    EXPECT_EQ(phone.Log().front().head.compare(0, 4, "POST"), 0);
}

TEST_F(SipTraceMgrTest, AnEmptyClearValueIsNeverClearedAndPollingStartsAtOnce) {
    CProbeTraceMgr& manager = StartManager(phone, "");
    ASSERT_TRUE(PollOnce(manager));
    ASSERT_TRUE(PollOnce(manager));
    EXPECT_EQ(Requests(phone, "POST").size(), 0u);
    // Exactly the two polls driven above: with nothing to clear, no read for a tag goes out before
    // them.
    EXPECT_EQ(Requests(phone, "GET /trace.htm").size(), 2u);
}

TEST_F(SipTraceMgrTest, TwoPhonesPollHalfASecondApart) {
    CSimPhone second("127.0.0.3");
    ASSERT_TRUE(second.IsReady());
    const std::uint64_t start = clock.NowMs();
    CProbeTraceMgr& first = StartManager(phone, "", 1, 0.5f, kTraceWorkerId);
    // The manager's id is the worker id plus a fixed offset, so the second manager needs another
    // worker id to have an id of its own on the distributor.
    CProbeTraceMgr& other = StartManager(second, "", 1, 1.0f, kTraceWorkerId + K_VYPHONE_WORKER_ID_STEP);
    // The phase shifts the poll within its second: 0.5 gives a first poll 1500 ms after the start,
    // 1.0 gives 2000 ms.
    EXPECT_EQ(View(first).nextPoll, start + 1500);
    EXPECT_EQ(View(other).nextPoll, start + 2000);
    // Each poll is answered before the next one is due.
    for (const std::uint64_t at : {1500, 2000, 2500}) {
        ASSERT_TRUE(Drive([&] { return clock.NowMs() >= start + at; }));
        ASSERT_TRUE(Answered(first));
        ASSERT_TRUE(Answered(other));
    }
    ASSERT_TRUE(Drive([&] { return clock.NowMs() >= start + 2600; }));
    // By 2600 ms the first manager has polled at 1500 and 2500 and the other at 2000 only, hence
    // 3500 and 3000 as the next times.
    EXPECT_EQ(View(first).nextPoll, start + 3500);
    EXPECT_EQ(View(other).nextPoll, start + 3000);
    // The clock stands still now: the reads that went out arrive, and no others.
    EXPECT_EQ(phone.WaitForRequests(2).size(), 2u);
    EXPECT_EQ(second.WaitForRequests(1).size(), 1u);
}

TEST_F(SipTraceMgrTest, ASilentPhoneWarnsItsWorkerAtTheEleventhReadAndEveryTenAfter) {
    ASSERT_EQ(phone.Command("framing none"), "OK");
    // Lets Drive move the clock on although a request is outstanding; otherwise it would hold the
    // clock for ten real seconds at each poll.
    answersExpected = false;
    CProbeTraceMgr& manager = StartManager(phone, "");
    for (int poll = 1; poll <= 21; ++poll) {
        // PollOnce is of no use here, since it also waits for the answer, which does not come.
        const std::uint64_t due = View(manager).nextPoll;
        ASSERT_TRUE(Drive([&] { return View(manager).nextPoll > due; })) << poll;
        // The first read has nothing unanswered before it, so the eleventh is the first to find
        // ten and the twenty-first the first to find twenty.
        const std::size_t warnings = poll >= 21 ? 2u : poll >= 11 ? 1u : 0u;
        // Where no warning is due this only looks, without waiting. WaitFor returns everything
        // seen so far, so a warning too many fails as well.
        EXPECT_EQ(owner->WaitFor(warnings, warnings == 0 ? 0 : kTraceWaitMs).size(), warnings) << poll;
    }
    const std::vector<CSeenRecord> seen = owner->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, K_VYMSG_KIND_INFO);
    EXPECT_EQ(seen[0].identifier, "SIP_TRACE_MANAGER");
    EXPECT_EQ(seen[0].data, "ALLERT:NO RESPONSE");
}

TEST_F(SipTraceMgrTest, ARefusedReadLeavesTheRequestOutstanding) {
    ASSERT_EQ(phone.Command("user admin secret"), "OK");
    answersExpected = false;
    CProbeTraceMgr& manager = StartManager(phone, "");
    for (int poll = 1; poll <= 3; ++poll) {
        const std::uint64_t due = View(manager).nextPoll;
        ASSERT_TRUE(Drive([&] { return View(manager).nextPoll > due; }));
        // Waits in real time until the request has reached the phone, so that each round of the
        // loop stands for one refused read.
        ASSERT_EQ(phone.WaitForRequests(static_cast<std::size_t>(poll)).size(), static_cast<std::size_t>(poll));
    }
    // The third poll found the second unanswered, which found the first unanswered.
    EXPECT_EQ(View(manager).unanswered, 2u);
    // A refusal does not count as an answer: the request stays open as with a silent phone.
    EXPECT_EQ(View(manager).outstanding, 1);
}

// The call records of the server recorder as text: "new-in <number>/<local>", "new-out
// <number>", or the state's name.
std::vector<std::string> Course(const std::vector<CSeenRecord>& records) {
    std::vector<std::string> course;
    for (const CSeenRecord& r : records) {
        // The new-call mark goes before the state: such a record is shown as a new call whatever
        // state it carries.
        if (r.newCall != 0) {
            course.push_back((r.callOut != 0 ? "new-out " : "new-in ") + r.number + "/" + r.numberInt);
            continue;
        }
        switch (r.state) {
            case K_VYPHONESTATE_IDLE: course.push_back("IDLE"); break;
            case K_VYPHONESTATE_ALERTING_OUT: course.push_back("ALERTING_OUT"); break;
            case K_VYPHONESTATE_CONNECTED: course.push_back("CONNECTED"); break;
            case K_VYPHONESTATE_DISCONNECTED: course.push_back("DISCONNECTED"); break;
            case K_VYPHONESTATE_HOLD: course.push_back("HOLD"); break;
            default: course.push_back("state " + std::to_string(r.state)); break;
        }
    }
    return course;
}

// The Call-ID of an answer "OK <Call-ID>".
std::string CallIdOf(const std::string& answer) { return answer.size() > 3 ? answer.substr(3) : std::string(); }

TEST_F(SipTraceMgrTest, AnIncomingCallAnsweredAndHungUpIsReported) {
    CProbeTraceMgr& manager = StartManager(phone, "Clear");
    ASSERT_TRUE(ClearedAndPolling(manager, phone));
    const std::string callId = CallIdOf(phone.Command("trace incoming 200"));
    ASSERT_FALSE(callId.empty());
    ASSERT_TRUE(PollOnce(manager));
    // One command puts both the ringing and the answer on the page, so a single poll yields two
    // records.
    EXPECT_EQ(Course(Calls(2)), (std::vector<std::string>{"new-in 200/100", "CONNECTED"}));
    ASSERT_EQ(phone.Command("trace far-hangup " + callId), "OK");
    ASSERT_TRUE(PollOnce(manager));
    // The recorder keeps all it has seen, so four means the two from before and two for the
    // hang-up.
    const std::vector<CSeenRecord> records = Calls(4);
    EXPECT_EQ(Course(records), (std::vector<std::string>{"new-in 200/100", "CONNECTED", "DISCONNECTED", "IDLE"}));
    for (const CSeenRecord& r : records) {
        EXPECT_EQ(r.kind, K_VYMSG_KIND_INFO);
        EXPECT_EQ(r.comment, callId);
        EXPECT_EQ(r.sender, kTraceWorkerId + K_VYPHONE_SIP_TRACE_ID_OFFSET);
    }
    ASSERT_TRUE(Drive([&] {
        // Starts at 1 so that the check cannot succeed when the code did not run on the manager's
        // thread.
        std::size_t machines = 1;
        manager.Run([&](CProbeTraceMgr& m) { machines = m.GetDialogMachineCount(); });
        return machines == 0;
    }));
}

TEST_F(SipTraceMgrTest, AMakeCallIsConfirmedWithItsInvitesCallId) {
    CProbeTraceMgr& manager = StartManager(phone, "");
    // The worker passes the make-call request on.
    CVyMessage* request = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(request, K_VYDT_TP_DTHDLR_DATACALL));
    request->Init(K_VYMSG_KIND_REQUEST, request->GetData(), K_VYDT_TP_DTHDLR_DATACALL, 1, 0, 0);
    // Posted under the worker's id, because the confirmation goes back to the sender and has to
    // reach the owner recorder.
    ASSERT_EQ(request->Post(manager.GetMessageId(), kTraceWorkerId, &distributor, 1, true, false), K_VYRES_OK);
    // The request must be pending before the phone dials. Otherwise the manager would find an
    // INVITE that nobody asked for and report a new outgoing call.
    ASSERT_TRUE(Drive([&] { return View(manager).pending; }));
    const std::string callId = CallIdOf(phone.Command("trace outgoing 300"));
    ASSERT_TRUE(PollOnce(manager));
    const std::vector<CSeenRecord> answers = owner->WaitFor(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answers[0].code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(answers[0].comment, callId);
    // Confirmed, the call is no new one for the server.
    EXPECT_EQ(Course(Calls(2)), (std::vector<std::string>{"ALERTING_OUT", "CONNECTED"}));
}

TEST_F(SipTraceMgrTest, AnOlderOrStaleMakeCallIsAnsweredFailed) {
    CProbeTraceMgr& manager = StartManager(phone, "");
    for (int i = 0; i < 2; ++i) {
        CVyMessage* request = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(request, K_VYDT_TP_DTHDLR_DATACALL));
        request->Init(K_VYMSG_KIND_REQUEST, request->GetData(), K_VYDT_TP_DTHDLR_DATACALL, 1, 0, 0);
        ASSERT_EQ(request->Post(manager.GetMessageId(), kTraceWorkerId, &distributor, 1, true, false), K_VYRES_OK);
        ASSERT_TRUE(Drive([&] { return View(manager).pending; }));
    }
    // Only one request can be pending: the second takes the place of the first, which is answered
    // at once.
    ASSERT_EQ(owner->WaitFor(1).size(), 1u);
    const std::uint64_t from = clock.NowMs();
    // Steps of 100 ms get through the long wait in fewer rounds. Drive gives the idle step after
    // moving the clock and before it checks again, so the manager has seen the end of the wait
    // when this returns.
    ASSERT_TRUE(Drive([&] { return clock.NowMs() >= from + K_VYSIPTRACE_MAKECALL_WAIT_MS; }, 100));
    const std::vector<CSeenRecord> answers = owner->WaitFor(2);
    ASSERT_EQ(answers.size(), 2u);
    for (const CSeenRecord& answer : answers) {
        EXPECT_EQ(answer.kind, K_VYMSG_KIND_CONFIRMATION);
        EXPECT_EQ(answer.code, K_VYMSG_CODE_FAILED);
    }
    EXPECT_FALSE(View(manager).pending);
}

TEST_F(SipTraceMgrTest, MessagesOfOtherKindsOrTypesAreReleasedUnread) {
    CProbeTraceMgr& manager = StartManager(phone, "");
    ASSERT_TRUE(manager.Run([](CProbeTraceMgr&) {}));
    // The clock is not driven in this test, so no poll adds messages of its own while the live
    // ones are counted.
    const std::size_t before = CVyMessage::LiveCount();
    const auto post = [&](std::int32_t kind, int type, std::int32_t command) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, type));
        message->Init(kind, message->GetData(), type, command, 0, 0);
        // A confirmation goes back to the sender it names.
        message->SetSenderId(manager.GetMessageId());
        ASSERT_EQ(message->Post(manager.GetMessageId(), kTraceWorkerId, &distributor, 1, true, false), K_VYRES_OK);
    };
    // Each message misses the make-call request in one way or more: another data type, another
    // command, or another kind.
    post(K_VYMSG_KIND_REQUEST, K_VYDT_VYCSTRING, 1);
    post(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATACALL, 2);
    post(K_VYMSG_KIND_INFO, K_VYDT_TP_DTHDLR_DATACALL, 1);
    post(K_VYMSG_KIND_CONFIRMATION, K_VYDT_COMPUTERIDENT, 1);
    // The messages are taken in order: once this runs, they have been handled.
    ASSERT_TRUE(manager.Run([](CProbeTraceMgr&) {}));
    // The same number as before shows that each message was released; one left over would raise
    // it.
    EXPECT_EQ(CVyMessage::LiveCount(), before);
    EXPECT_FALSE(View(manager).pending);
    EXPECT_EQ(owner->Seen().size(), 0u);
}

// One call course against a phone prepared by the control lines.
struct CCourseCase {
    const char* why;
    // Control lines sent before the call, each without the leading "trace ". Calls made here are
    // reported too, so their records belong in course.
    std::vector<std::string> setup;
    std::string call;
    std::vector<std::string> then;  // "<command>" with the Call-ID appended
    std::vector<std::string> course;
};

class SipTraceCourseTest : public CSipTraceFixture, public ::testing::WithParamInterface<CCourseCase> {};

TEST_P(SipTraceCourseTest, ReachesTheServer) {
    const CCourseCase& c = GetParam();
    CProbeTraceMgr& manager = StartManager(phone, "Clear");
    ASSERT_TRUE(ClearedAndPolling(manager, phone));
    for (const std::string& line : c.setup) {
        // Only the first two characters are compared, since a line that makes a call, such as
        // "incoming 201", is answered with its Call-ID after the OK.
        ASSERT_EQ(phone.Command("trace " + line).compare(0, 2, "OK"), 0) << line;
        // Every step of the phone's state is seen by a poll of its own.
        ASSERT_TRUE(PollOnce(manager));
    }
    const std::string callId = CallIdOf(phone.Command("trace " + c.call));
    ASSERT_FALSE(callId.empty());
    ASSERT_TRUE(PollOnce(manager));
    for (const std::string& line : c.then) {
        ASSERT_EQ(phone.Command("trace " + line + " " + callId), "OK") << line;
        // A poll after each step keeps the steps apart: hold and retrieve must come out as HOLD
        // and then CONNECTED.
        ASSERT_TRUE(PollOnce(manager));
    }
    ASSERT_TRUE(Drive([&] { return server->Seen().size() >= c.course.size(); }))
        << ::testing::PrintToString(Course(server->Seen()));
    // A little more time shows that nothing else follows.
    ASSERT_TRUE(PollOnce(manager));
    // Compares the whole course after one more poll, so a record too many fails just like a
    // missing or misplaced one.
    EXPECT_EQ(Course(server->Seen()), c.course);
}

// How a call ends depends on how far it got. An answered one passes through DISCONNECTED before
// IDLE. An incoming one that was never answered goes straight to IDLE, whether the caller gives up
// or the phone rejects or redirects it. An outgoing one not yet answered passes through
// DISCONNECTED when the phone hangs up, but not when the far end declines.
INSTANTIATE_TEST_SUITE_P(
    Courses, SipTraceCourseTest,
    ::testing::Values(
        CCourseCase{"outgoing", {}, "outgoing 300", {"hangup"},
                    {"new-out 300/100", "ALERTING_OUT", "CONNECTED", "DISCONNECTED", "IDLE"}},
        CCourseCase{"unanswered", {}, "unanswered 200", {}, {"new-in 200/100", "IDLE"}},
        CCourseCase{"hold and retrieve", {}, "outgoing 300", {"hold", "retrieve"},
                    {"new-out 300/100", "ALERTING_OUT", "CONNECTED", "HOLD", "CONNECTED"}},
        CCourseCase{"held by the far end", {}, "incoming 200", {"held"}, {"new-in 200/100", "CONNECTED", "HOLD"}},
        CCourseCase{"failed hold", {}, "outgoing 300", {"hold-fail"},
                    {"new-out 300/100", "ALERTING_OUT", "CONNECTED"}},
        CCourseCase{"noise", {"noise"}, "incoming 200", {}, {"new-in 200/100", "CONNECTED"}},
        CCourseCase{"phone a minute behind", {"clock -60000"}, "incoming 200", {}, {"new-in 200/100", "CONNECTED"}},
        CCourseCase{"clock step back", {"incoming 201", "step-back 120000"}, "incoming 200", {},
                    {"new-in 201/100", "CONNECTED", "new-in 200/100", "CONNECTED"}},
        CCourseCase{"long trace", {"fill 650"}, "incoming 200", {}, {"new-in 200/100", "CONNECTED"}},
        CCourseCase{"at in the host name", {"host gw.atlas.example"}, "incoming 200", {},
                    {"new-in 200/100", "CONNECTED"}},
        CCourseCase{"code outside the table", {}, "outgoing-422 300", {},
                    {"new-out 300/100", "ALERTING_OUT", "CONNECTED"}},
        // The phone's calls step by step: each step is on the page before the next is made.
        CCourseCase{"ringing only", {}, "ring 200", {}, {"new-in 200/100"}},
        CCourseCase{"ringing on the second identity", {}, "ring 200 101", {}, {"new-in 200/101"}},
        CCourseCase{"ringing then answered", {}, "ring 200", {"answer"}, {"new-in 200/100", "CONNECTED"}},
        CCourseCase{"ringing, the caller gives up", {}, "ring 200", {"far-hangup"}, {"new-in 200/100", "IDLE"}},
        CCourseCase{"ringing, rejected", {}, "ring 200", {"hangup"}, {"new-in 200/100", "IDLE"}},
        CCourseCase{"ringing, redirected", {}, "ring 200", {"pass 0309"}, {"new-in 200/100", "IDLE"}},
        CCourseCase{"answered, held, retrieved, transferred", {}, "ring 200",
                    {"answer", "hold", "retrieve", "pass 0309"},
                    {"new-in 200/100", "CONNECTED", "HOLD", "CONNECTED", "DISCONNECTED", "IDLE"}},
        CCourseCase{"dialled, answered, hung up", {}, "dial 300", {"answer", "hangup"},
                    {"new-out 300/100", "ALERTING_OUT", "CONNECTED", "DISCONNECTED", "IDLE"}},
        CCourseCase{"dialled, given up", {}, "dial 300", {"hangup"},
                    {"new-out 300/100", "ALERTING_OUT", "DISCONNECTED", "IDLE"}},
        CCourseCase{"dialled, declined", {}, "dial 300", {"far-hangup"}, {"new-out 300/100", "ALERTING_OUT", "IDLE"}}),
    [](const ::testing::TestParamInfo<CCourseCase>& info) {
        // Test names may hold only letters, digits and underscores, so "hold and retrieve" becomes
        // "hold_and_retrieve". Names must also be unique, so two cases may not differ in blanks or
        // punctuation alone.
        std::string name = info.param.why;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can have.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
