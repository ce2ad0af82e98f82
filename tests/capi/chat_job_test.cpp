#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chat_bench.h"
#include "capi/capi_job_records.h"
#include "threads/data_types.h"
#include "threads/record_types.h"

namespace {

using namespace VyChatContact;

constexpr std::uint16_t kOwnerA = 3001;
constexpr std::uint16_t kOwnerB = 3002;

bool At0905(int& hour, int& minute) {
    hour = 9;
    minute = 5;
    return true;
}

std::vector<std::uint8_t> Register(std::int32_t type, std::int32_t targetId, std::int32_t sourceId,
                                   const std::string& text, std::int32_t sub) {
    CVyIMSGMessage frame;
    frame.BuildRegister(type, targetId, sourceId, text, sub);
    return PackedFrame(frame);
}

// Chat users that know each other: anna (201) has her start group "team" (bert, 202, by
// default); the others start ONLINE without a group and take anna as a known caller.
class ChatJobs : public ChatBench {
protected:
    void SetUp() override {
        for (const auto& user : {std::make_pair("anna", "201"), std::make_pair("bert", "202"),
                                 std::make_pair("carl", "203"), std::make_pair("dora", "204"),
                                 std::make_pair("emil", "205")}) {
            dataServer.AddUser(*ChatUser(user.first, user.second));
        }
        dataServer.SetGroup("team", {"bert"});
    }
    void Start(const std::string& annaState = "ONLINE", const std::string& annaGroup = "team") {
        anna = AddChatJob(ownerA, *ChatPreferences("anna", "201", annaState, annaGroup));
        bert = AddChatJob(ownerB, *ChatPreferences("bert", "202"));
        annaId = anna->GetJobId();
        bertId = bert->GetJobId();
    }
    bool Alive(std::uint32_t id) {
        return ownerA.Table().Find(id) != nullptr || ownerB.Table().Find(id) != nullptr;
    }
    // Both sides hold the other ONLINE and idle.
    static bool Connected(CVyIMSGJobDataChat& job, const std::string& name) {
        CVyDataUser* contact = job.FindActive(name);
        return contact != nullptr && Status(*contact) == K_VYCHAT_ONLINE && State(*contact) == 0;
    }
    bool BothOnline() {
        if (!Alive(annaId) || !Alive(bertId)) return true;
        return Connected(*anna, "bert") && Connected(*bert, "anna");
    }
    void StartOnline() {
        Start();
        ASSERT_TRUE(RunUntil([&] { return BothOnline(); }));
        ASSERT_TRUE(Alive(annaId) && Alive(bertId));
        ASSERT_TRUE(Connected(*anna, "bert") && Connected(*bert, "anna"));
        // The status notices that follow the registration settle.
        for (int i = 0; i < 40; ++i) {
            Run(1);
            Advance(50);
        }
        ASSERT_TRUE(Connected(*anna, "bert") && Connected(*bert, "anna"));
    }
    std::vector<VyResult> ResultsOf(CJobOwnerStandIn& owner, std::uint32_t id) {
        std::vector<VyResult> results;
        for (const CStepRecord& step : owner.Steps()) {
            if (step.jobId == id) results.push_back(step.result);
        }
        return results;
    }
    // Runs in steps of ms until the job is in the state.
    bool RunToState(CVyIMSGJobDataChat& job, std::uint32_t id, std::int32_t state) {
        return RunUntil([&] { return !Alive(id) || job.GetState() == state; }) && Alive(id);
    }

    // Posts a message of kind and code with a user record to the job.
    void PostUser(CJobOwnerStandIn& owner, CVyIMSGJobDataChat& job, std::int32_t kind, std::int32_t code,
                  std::unique_ptr<CVyDataUser> user) {
        CVyMessagePtr message = VyNewMessage();
        message->Init(kind, user.release(), K_VYDT_TP_DTHDLR_DATAUSER, 1, 5, 0);
        message->SetCode(code);
        message->SetReferences(job.GetJobId(), 0, 0);
        VyPostOwned(std::move(message), owner.GetId(), K_VYTHREAD_SERVICE_DIALOG_ID, bench.Distributor(), 0);
    }
    // A lone chat job "bert" (202) in RUN.
    void StartBert(const char* denyUnknown = "FALSE") {
        auto preferences = ChatPreferences("bert", "202");
        preferences->SetFlagUnknownDenyAll(denyUnknown);
        bert = AddChatJob(ownerB, *preferences);
        bertId = bert->GetJobId();
        ASSERT_TRUE(RunToState(*bert, bertId, K_VYJOBSTATE_RUN));
    }
    void InjectToBert(const std::vector<std::uint8_t>& bytes, const std::string& caller) {
        relay.Inject(bertId, bytes.data(), bytes.size(), caller);
        bench.Pump();
        ownerB.StepAll();
    }

    CJobOwnerStandIn& ownerA = bench.Owner(kOwnerA, K_VYJOBMODE_SERVER);
    CJobOwnerStandIn& ownerB = bench.Owner(kOwnerB, K_VYJOBMODE_SERVER);
    CVyIMSGJobDataChat* anna = nullptr;
    CVyIMSGJobDataChat* bert = nullptr;
    std::uint32_t annaId = 0;
    std::uint32_t bertId = 0;
};

TEST_F(ChatJobs, TwoJobsRegisterEachOtherAndGoOnline) {
    StartOnline();
    EXPECT_EQ(anna->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(bert->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(anna->GetCandidateCount(), 0u);
    // Names went both ways (anonymous flag 0); every frame dialled the other's number with
    // the job's disconnect time.
    std::vector<std::string> toBert, toAnna;
    for (const CRelayedFrame& f : relay.FramesTo(bertId)) toBert.push_back(f.text);
    for (const CRelayedFrame& f : relay.FramesTo(annaId)) toAnna.push_back(f.text);
    for (const char* name : {"annaL", "annaF", "anna", "201"}) {
        EXPECT_NE(std::find(toBert.begin(), toBert.end(), name), toBert.end()) << name;
    }
    for (const char* name : {"bertL", "bertF", "bert"}) {
        EXPECT_NE(std::find(toAnna.begin(), toAnna.end(), name), toAnna.end()) << name;
    }
    for (const CRelayedFrame& f : relay.Frames()) {
        EXPECT_EQ(f.number, f.fromJob == annaId ? "202" : "201");
        EXPECT_EQ(f.holdMs, 1000u);
    }
    // The ids of the two sides agree: what anna calls bert's peer id is bert's local id.
    CVyDataUser* bertAtAnna = anna->FindActive("bert");
    CVyDataUser* annaAtBert = bert->FindActive("anna");
    EXPECT_EQ(PeerId(*bertAtAnna), LocalId(*annaAtBert));
    EXPECT_EQ(PeerId(*annaAtBert), LocalId(*bertAtAnna));
    EXPECT_EQ(annaAtBert->GetPhoneNumberIn(), "201");
    EXPECT_EQ(annaAtBert->GetPhoneNumberOut(), "201");
    // Both contacts were reported ONLINE with 2055 as sender, each followed by a list notice
    // from 2050.
    std::vector<std::string> online;
    for (const auto& report : dataServer.Reports()) {
        EXPECT_EQ(report.sender, K_VYTHREAD_RECORD_NOTICE_ID);
        if (report.status == K_VYCHAT_ONLINE) online.push_back(report.screenName);
    }
    EXPECT_NE(std::find(online.begin(), online.end(), "anna"), online.end());
    EXPECT_NE(std::find(online.begin(), online.end(), "bert"), online.end());
    const auto lists = dataServer.UserListSenders();
    EXPECT_GE(lists.size(), 2u);
    for (std::uint16_t sender : lists) EXPECT_EQ(sender, K_VYTHREAD_SERVICE_DIALOG_ID);
    for (const CReceived& seen : dataServer.Received()) {
        if (seen.dataType == K_VYDT_DTHDLR_DATAUSER_LIST) {
            EXPECT_EQ(seen.code, K_VYMSG_CODE_ONLINE_OR_PAUSED);
            EXPECT_EQ(seen.command, 2);
            EXPECT_EQ(seen.subcommand, 8);
        }
    }
    // The sub-jobs were started with the own incoming number: a chat send, then a handler.
    std::vector<std::int32_t> started;
    for (const CReceived& seen : relay.Received()) {
        if (seen.kind == K_VYMSG_KIND_REQUEST && seen.sourceRef == annaId) started.push_back(seen.dataType);
    }
    EXPECT_EQ(started, (std::vector<std::int32_t>{K_VYDT_CAPI_JOBDATA_CHAT_SEND, K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER}));
    EXPECT_EQ(anna->GetChatSendJobId(), relay.SubJobsOf(annaId).at(0));
    EXPECT_EQ(anna->GetListenerJobId(), relay.SubJobsOf(annaId).at(1));
}

// With the anonymous flag set the names are not sent; the other side still sends his.
TEST_F(ChatJobs, AnonymousUserSendsNoNames) {
    auto preferences = ChatPreferences("anna", "201", "ONLINE", "team");
    preferences->SetFlagAnonymous("TRUE");
    anna = AddChatJob(ownerA, *preferences);
    bert = AddChatJob(ownerB, *ChatPreferences("bert", "202"));
    annaId = anna->GetJobId();
    bertId = bert->GetJobId();
    ASSERT_TRUE(RunUntil([&] { return Connected(*anna, "bert") && Connected(*bert, "anna"); }));
    std::vector<std::string> toBert, toAnna;
    for (const CRelayedFrame& f : relay.FramesTo(bertId)) toBert.push_back(f.text);
    for (const CRelayedFrame& f : relay.FramesTo(annaId)) toAnna.push_back(f.text);
    EXPECT_EQ(std::count(toBert.begin(), toBert.end(), "annaL") + std::count(toBert.begin(), toBert.end(), "annaF"), 0);
    EXPECT_EQ(std::count(toAnna.begin(), toAnna.end(), "bertL"), 1);
    EXPECT_EQ(std::count(toAnna.begin(), toAnna.end(), "bertF"), 1);
}

// Each frame to a contact carries his send counter (modulo 4) and the flag bit of the own
// status (0 OFFLINE or PAUSED, 1 ONLINE); a status change is announced to connected
// contacts, who take it from the flag bit.
TEST_F(ChatJobs, FramesCarryCounterAndStatusFlag) {
    StartOnline();
    std::vector<std::int32_t> numbers;
    for (const CRelayedFrame& f : relay.FramesTo(bertId)) {
        numbers.push_back(f.messageNumber);
        EXPECT_EQ(f.flag, 1);
    }
    ASSERT_GE(numbers.size(), 5u);
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<std::int32_t>((i + 1) & 3)) << i;
    const std::size_t before = relay.FramesTo(bertId).size();
    PostStatus(ownerA, *anna, K_VYCHAT_PAUSED);
    bench.Pump();
    ASSERT_TRUE(RunUntil([&] { return Status(*bert->FindActive("anna")) == K_VYCHAT_PAUSED; }, 20));
    const CRelayedFrame notice = relay.FramesTo(bertId).at(before);
    EXPECT_EQ(notice.command, K_VYIMSG_CMD_NOTIFICATION_STATUS);
    EXPECT_EQ(notice.type, K_VYIMSG_TYPE_INFO);
    EXPECT_EQ(notice.sub, K_VYIMSG_SUB_IDPICTURE);
    EXPECT_EQ(notice.text, " 0");
    EXPECT_EQ(notice.flag, 0);
    EXPECT_EQ(anna->GetStatusText(), "PAUSED");
    PostStatus(ownerA, *anna, K_VYCHAT_ONLINE);
    bench.Pump();
    ASSERT_TRUE(RunUntil([&] { return Status(*bert->FindActive("anna")) == K_VYCHAT_ONLINE; }, 20));
}

// The number dialled: the job's prefix and suffix around the contact's number, or the
// contact's own when his record says so.
TEST_F(ChatJobs, DialledNumberTakesPrefixAndSuffix) {
    auto own = ChatUser("carl", "203");
    own->SetUseBuddyPrefixSuffix(1);
    own->SetPhoneNumberOutPrefix("*");
    own->SetPhoneNumberOutSuffix("9");
    dataServer.AddUser(*own);
    dataServer.SetGroup("own", {"carl"});
    auto preferences = ChatPreferences("anna", "201", "ONLINE", "team");
    preferences->SetPhoneNumberOutPrefix(" 0 ");
    preferences->SetPhoneNumberOutSuffix("#");
    anna = AddChatJob(ownerA, *preferences);
    preferences->SetStartGroup("own");
    CVyIMSGJobDataChat* other = AddChatJob(ownerB, *preferences);
    const auto dialled = [&](std::uint32_t job) {
        for (const CRelayedFrame& f : relay.Frames()) {
            if (f.fromJob == job && f.command == K_VYIMSG_CMD_REGISTER && f.type == K_VYIMSG_TYPE_REQUEST) return f.number;
        }
        return std::string();
    };
    ASSERT_TRUE(RunUntil([&] { return !dialled(anna->GetJobId()).empty() && !dialled(other->GetJobId()).empty(); }));
    EXPECT_EQ(dialled(anna->GetJobId()), "0202#");
    EXPECT_EQ(dialled(other->GetJobId()), "*2039");
}

// A text of 400 characters in chunks of 14: the first display line goes when the next chunk
// would pass 340 characters; END applies the backspaces and stamps the local time.
TEST_F(ChatJobs, LongTextReachesTheDisplayAsLines) {
    VySetChatLocalTime(&At0905);
    StartOnline();
    std::string text;
    while (text.size() < 400) text += "abcdefghijklmnopqrstuvwxyz";
    text.resize(396);
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < text.size(); at += 14) chunks.push_back(text.substr(at, 14));
    chunks.push_back("xy\bz");  // the last, with END
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        PostText(ownerA, *anna, "bert", i + 1 < chunks.size() ? K_VYIMSG_SUB_CONTINUE : K_VYIMSG_SUB_END, chunks[i]);
        Run(3);
    }
    ASSERT_TRUE(RunUntil([&] { return DisplayLines().size() >= 2; }));
    const std::vector<std::string> lines = DisplayLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string head = ">>> anna [201] (09:05) >>>\r\n";
    EXPECT_EQ(lines[0], head + text.substr(0, 336) + "\r\n");
    EXPECT_EQ(lines[1], head + text.substr(336) + "xz\r\n");
    for (const CReceived& seen : display.Received()) {
        EXPECT_EQ(seen.kind, K_VYMSG_KIND_INFO);
        EXPECT_EQ(seen.dataType, K_VYDT_CSTRING);
        EXPECT_EQ(seen.sourceRef, bertId);
        EXPECT_EQ(seen.destinationRef, 0u);
    }
}

TEST_F(ChatJobs, TextWithoutEndIsFlushedAfter300Seconds) {
    StartOnline();
    PostText(ownerA, *anna, "bert", K_VYIMSG_SUB_CONTINUE, "hello");
    Run(4);
    EXPECT_TRUE(DisplayLines().empty());
    Advance(299 * 1000);
    Run(2);
    EXPECT_TRUE(DisplayLines().empty());
    Advance(1000);
    Run(2);
    EXPECT_EQ(DisplayLines(), (std::vector<std::string>{">>> anna>>>\r\nhello\r\n...\r\n"}));
}

TEST_F(ChatJobs, CancelClearsTheText) {
    StartOnline();
    PostText(ownerA, *anna, "bert", K_VYIMSG_SUB_CONTINUE, "hello");
    Run(3);
    PostText(ownerA, *anna, "bert", K_VYIMSG_SUB_CANCEL, "");
    Run(3);
    PostText(ownerA, *anna, "bert", K_VYIMSG_SUB_END, "bye");
    Run(3);
    ASSERT_EQ(DisplayLines().size(), 1u);
    EXPECT_NE(DisplayLines()[0].find(">>>\r\nbye\r\n"), std::string::npos);
}

// Going OFFLINE with four connected contacts unregisters them 0, T, 2T and 3T ms after the
// step, and each is reported OFFLINE and dropped once his answer came.
TEST_F(ChatJobs, GoingOfflineUnregistersContactsTApart) {
    dataServer.SetGroup("four", {"bert", "carl", "dora", "emil"});
    anna = AddChatJob(ownerA, *ChatPreferences("anna", "201", "ONLINE", "four"));
    annaId = anna->GetJobId();
    std::vector<CVyIMSGJobDataChat*> peers;
    for (const auto& user : {std::make_pair("bert", "202"), std::make_pair("carl", "203"),
                             std::make_pair("dora", "204"), std::make_pair("emil", "205")}) {
        peers.push_back(AddChatJob(ownerB, *ChatPreferences(user.first, user.second)));
    }
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const char* name : {"bert", "carl", "dora", "emil"}) {
                if (!Connected(*anna, name)) return false;
            }
            return true;
        },
        1000));
    for (CVyIMSGJobDataChat* peer : peers) ASSERT_TRUE(Connected(*peer, "anna"));

    PostStatus(ownerA, *anna, K_VYCHAT_OFFLINE);
    bench.Pump();
    const std::uint64_t t0 = bench.Clock().NowMs();
    std::vector<std::uint64_t> sent;
    ASSERT_TRUE(RunUntil(
        [&] {
            sent.clear();
            for (const CRelayedFrame& f : relay.Frames()) {
                if (f.fromJob == annaId && f.command == K_VYIMSG_CMD_UNREGISTER && f.type == K_VYIMSG_TYPE_REQUEST) {
                    sent.push_back(f.atMs - t0);
                }
            }
            return sent.size() >= 4;
        },
        1000, 10));
    EXPECT_EQ(sent, (std::vector<std::uint64_t>{0, 1000, 2000, 3000}));
    EXPECT_EQ(anna->GetStatusText(), "OFFLINE");
    ASSERT_TRUE(RunUntil([&] { return anna->GetActiveCount() == 0; }, 400));
    for (CVyIMSGJobDataChat* peer : peers) EXPECT_EQ(peer->FindActive("anna"), nullptr);
    std::vector<std::string> offline;
    for (const auto& report : dataServer.Reports()) {
        if (report.status == K_VYCHAT_OFFLINE) offline.push_back(report.screenName);
    }
    for (const char* name : {"bert", "carl", "dora", "emil"}) {
        EXPECT_NE(std::find(offline.begin(), offline.end(), name), offline.end()) << name;
    }
    EXPECT_EQ(anna->GetState(), K_VYJOBSTATE_RUN);
}

// An empty start group and an OFFLINE start both skip GETGROUP.
TEST_F(ChatJobs, EmptyGroupOrOfflineStartSkipsGetGroup) {
    struct Case {
        const char* state;
        const char* group;
        bool getsGroup;
    };
    for (const Case& c : {Case{"ONLINE", "", false}, Case{"OFFLINE", "team", false}, Case{"PAUSED", "team", true}}) {
        CJobOwnerStandIn& owner = bench.Owner(static_cast<std::uint16_t>(3100 + owners.size()), K_VYJOBMODE_SERVER);
        CVyIMSGJobDataChat* job = AddChatJob(owner, *ChatPreferences("anna", "201", c.state, c.group));
        const std::uint32_t id = job->GetJobId();
        ASSERT_TRUE(RunUntil([&] { return owner.Table().Find(id) == nullptr || job->GetState() == K_VYJOBSTATE_RUN; }))
            << c.state;
        const std::vector<std::int32_t> states = owner.StatesOf(id);
        EXPECT_EQ(std::count(states.begin(), states.end(), K_VYJOBSTATE_GETGROUP) > 0, c.getsGroup) << c.state;
        EXPECT_EQ(job->GetStatusText(), c.state);
    }
}

// ENDED from the chat-send job: the job forgets the sub-job and shuts down; a further ENDED
// in SHUTDOWN is dropped; CLEANUP then stops only the handler.
TEST_F(ChatJobs, EndedFromTheChatSendJobShutsDown) {
    StartOnline();
    const std::uint32_t handler = anna->GetListenerJobId();
    relay.EndChatSend(annaId);
    bench.Pump();
    Run(1);
    EXPECT_EQ(anna->GetState(), K_VYJOBSTATE_SHUTDOWN);
    EXPECT_EQ(anna->GetChatSendJobId(), 0u);
    relay.EndChatSend(annaId);
    bench.Pump();
    ownerA.StepAll();
    EXPECT_EQ(anna->GetState(), K_VYJOBSTATE_SHUTDOWN);
    EXPECT_EQ(anna->MessageQueue().GetCount(), 0u);
    ASSERT_TRUE(RunUntil([&] { return !Alive(annaId); }, 2000));
    std::vector<std::uint32_t> stopped;
    for (const CReceived& seen : relay.Received()) {
        if (seen.kind == K_VYMSG_KIND_INFO && seen.code == K_VYMSG_CODE_SHUTDOWN) {
            EXPECT_EQ(seen.dataType, K_VYDT_CSTRING);
            stopped.push_back(seen.destinationRef);
        }
    }
    EXPECT_EQ(stopped, (std::vector<std::uint32_t>{handler}));
}

// A SHUTDOWN for the chat job unregisters the connected contacts before the job ends.
TEST_F(ChatJobs, ShutdownUnregistersThenEnds) {
    StartOnline();
    PostNotice(ownerA, *anna, K_VYMSG_KIND_INFO, K_VYMSG_CODE_SHUTDOWN, K_VYJBDT_TP_CHAT);
    bench.Pump();
    ASSERT_TRUE(RunUntil([&] { return !Alive(annaId); }, 1000));
    EXPECT_EQ(bert->FindActive("anna"), nullptr);
    std::size_t stops = 0;
    for (const CReceived& seen : relay.Received()) {
        if (seen.kind == K_VYMSG_KIND_INFO && seen.code == K_VYMSG_CODE_SHUTDOWN) ++stops;
    }
    EXPECT_EQ(stops, 2u);
}

// Seventeen callers at once: sixteen are filed, the seventeenth is refused and deleted.
TEST_F(ChatJobs, SeventeenthCallerIsRefused) {
    bert = AddChatJob(ownerB, *ChatPreferences("bert", "202"));
    bertId = bert->GetJobId();
    ASSERT_TRUE(RunToState(*bert, bertId, K_VYJOBSTATE_RUN));
    for (int i = 0; i < 17; ++i) {
        const auto bytes = Register(K_VYIMSG_TYPE_REQUEST, 3, 5, "u" + std::to_string(i), K_VYIMSG_SUB_SCREENNAME);
        relay.Inject(bertId, bytes.data(), bytes.size(), std::to_string(400 + i));
    }
    bench.Pump();
    ownerB.StepAll();
    EXPECT_EQ(bert->GetActiveCount(), 16u);
    EXPECT_EQ(bert->FindActive("u16"), nullptr);
    EXPECT_EQ(ResultsOf(ownerB, bertId).back(), K_VYRES_FULL);
    CVyDataUser* first = bert->FindActive("u0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(State(*first), 3);
    EXPECT_EQ(PeerId(*first), 5);
    EXPECT_EQ(LocalId(*first), 3);
    EXPECT_EQ(first->GetPhoneNumberIn(), "400");
}

// A caller whose screen name is taken is filed with "~" added, up to 16 tries.
TEST_F(ChatJobs, TakenScreenNameGetsTildes) {
    bert = AddChatJob(ownerB, *ChatPreferences("bert", "202"));
    bertId = bert->GetJobId();
    ASSERT_TRUE(RunToState(*bert, bertId, K_VYJOBSTATE_RUN));
    for (int i = 0; i < 16; ++i) {
        const auto bytes = Register(K_VYIMSG_TYPE_REQUEST, 3, 5, "anna", K_VYIMSG_SUB_SCREENNAME);
        relay.Inject(bertId, bytes.data(), bytes.size(), std::to_string(400 + i));
    }
    bench.Pump();
    ownerB.StepAll();
    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i) expected.push_back("anna" + std::string(i, '~'));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bert->ActiveNames(), expected);
    EXPECT_EQ(bert->FindActive("anna" + std::string(15, '~'))->GetPhoneNumberIn(), "415");
}

// A known contact registering again is filed as "anna~"; his number cuts the "~" off, and
// the idle contact of that name and number gives way.
TEST_F(ChatJobs, ReRegisteringCallerLosesTheTildeWithHisNumber) {
    StartOnline();
    auto bytes = Register(K_VYIMSG_TYPE_REQUEST, 9, 7, "anna", K_VYIMSG_SUB_SCREENNAME);
    relay.Inject(bertId, bytes.data(), bytes.size(), "201");
    bench.Pump();
    ownerB.StepAll();
    ASSERT_NE(bert->FindActive("anna~"), nullptr);
    EXPECT_EQ(State(*bert->FindActive("anna~")), 3);
    bytes = Register(K_VYIMSG_TYPE_INFO, 9, 7, "201", K_VYIMSG_SUB_PHONENUMBER);
    relay.Inject(bertId, bytes.data(), bytes.size(), "201");
    bench.Pump();
    ownerB.StepAll();
    EXPECT_EQ(bert->FindActive("anna~"), nullptr);
    CVyDataUser* again = bert->FindActive("anna");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(State(*again), 11);
    EXPECT_EQ(PeerId(*again), 7);
    EXPECT_EQ(again->GetPhoneNumberOut(), "201");
}

// With T = 1000 ms the candidates of a start group get 36, 51 and 67 s.
TEST_F(ChatJobs, CandidateTimeOutGrowsWithTheList) {
    dataServer.SetGroup("three", {"bert", "carl", "dora"});
    anna = AddChatJob(ownerA, *ChatPreferences("anna", "201", "ONLINE", "three"));
    annaId = anna->GetJobId();
    ASSERT_TRUE(RunUntil([&] { return anna->GetState() == K_VYJOBSTATE_CAPI_CHATSEND_START; }));
    ASSERT_EQ(anna->GetCandidateCount(), 3u);
    EXPECT_EQ(StepTimer(*anna->CandidateAt(0)).GetTimeout(), 36000u);
    EXPECT_EQ(StepTimer(*anna->CandidateAt(1)).GetTimeout(), 51000u);
    EXPECT_EQ(StepTimer(*anna->CandidateAt(2)).GetTimeout(), 67000u);
    // Nobody answers: the first enters, the others wait behind it and run out.
    Advance(67 * 1000);
    ASSERT_TRUE(RunUntil([&] { return anna->GetCandidateCount() == 0; }, 100));
}

// ACCEPTED and REFUSED notices set the deny-unknown flag from the record; an accepted record
// becomes a candidate, one whose name is active already is deleted (once), and one without
// a number is deleted too.
TEST_F(ChatJobs, AcceptedRecordsBecomeCandidatesAndAreFreedOnce) {
    StartOnline();
    auto known = ChatUser("bert", "202");
    known->SetChangeDataAutomatically(1);
    PostUser(ownerA, *anna, K_VYMSG_KIND_INFO, K_VYMSG_CODE_ACCEPTED, std::move(known));
    auto nobody = ChatUser("nobody", "");
    nobody->SetChangeDataAutomatically(1);
    PostUser(ownerA, *anna, K_VYMSG_KIND_INFO, K_VYMSG_CODE_ACCEPTED, std::move(nobody));
    bench.Pump();
    ownerA.StepAll();
    EXPECT_EQ(anna->DenyUnknownFlag(), 1u);
    EXPECT_EQ(anna->GetCandidateCount(), 0u);
    EXPECT_EQ(anna->ActiveNames(), (std::vector<std::string>{"bert"}));
    PostUser(ownerA, *anna, K_VYMSG_KIND_INFO, K_VYMSG_CODE_ACCEPTED, ChatUser("carl", "203"));
    bench.Pump();
    ownerA.StepAll();
    EXPECT_EQ(anna->DenyUnknownFlag(), 0u);
    CVyDataUser* carl = anna->FindActive("carl");
    ASSERT_NE(carl, nullptr);
    // Reported as it came, then a candidate again on its way to the data server's record.
    Run(2);
    carl = anna->FindActive("carl");
    ASSERT_NE(carl, nullptr);
    EXPECT_EQ(State(*carl), 10);
    EXPECT_TRUE(HasReconnectMark(*carl));
    PostUser(ownerA, *anna, K_VYMSG_KIND_INFO, K_VYMSG_CODE_REFUSED, ChatUser("dora", "204"));
    bench.Pump();
    ownerA.StepAll();
    EXPECT_EQ(anna->FindActive("dora"), nullptr);
    EXPECT_EQ(anna->GetCandidateCount(), 0u);
}

// A caller the data server does not know: announced to 2050 unless unknown callers are
// denied, refused with the own screen name, dropped.
TEST_F(ChatJobs, UnknownCallerIsRefused) {
    struct Case {
        const char* deny;
        std::size_t notices;
    };
    for (const Case& c : {Case{"FALSE", 1}, Case{"TRUE", 0}}) {
        StartBert(c.deny);
        const std::size_t before = status.Count();
        InjectToBert(Register(K_VYIMSG_TYPE_REQUEST, 3, 5, "zoe", K_VYIMSG_SUB_SCREENNAME), "777");
        InjectToBert(Register(K_VYIMSG_TYPE_INFO, 3, 5, "777", K_VYIMSG_SUB_PHONENUMBER), "777");
        ASSERT_TRUE(RunUntil([&] { return bert->FindActive("zoe") == nullptr; }, 20)) << c.deny;
        std::size_t notices = 0;
        const std::vector<CReceived> seen = status.Received();
        for (std::size_t i = before; i < seen.size(); ++i) {
            if (seen[i].dataType == K_VYDT_TP_DTHDLR_DATAUSER && seen[i].kind == K_VYMSG_KIND_INFO) ++notices;
        }
        EXPECT_EQ(notices, c.notices) << c.deny;
        const std::vector<CRelayedFrame> frames = relay.Frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().number, "777");
        EXPECT_EQ(frames.back().command, K_VYIMSG_CMD_REGISTER);
        EXPECT_EQ(frames.back().type, K_VYIMSG_TYPE_INFO);
        EXPECT_EQ(frames.back().sub, K_VYIMSG_SUB_SCREENNAME);
        EXPECT_EQ(frames.back().text, "bert");
    }
}

// A DISCONNECT notice for a connected idle contact unregisters him.
TEST_F(ChatJobs, DisconnectNoticeUnregistersTheContact) {
    StartOnline();
    PostUser(ownerA, *anna, K_VYMSG_KIND_INFO, K_VYMSG_CODE_DISCONNECT, ChatUser("bert", "202"));
    bench.Pump();
    ASSERT_TRUE(RunUntil([&] { return anna->FindActive("bert") == nullptr && bert->FindActive("anna") == nullptr; }));
    std::size_t unregisters = 0;
    for (const CRelayedFrame& f : relay.FramesTo(bertId)) {
        if (f.command == K_VYIMSG_CMD_UNREGISTER && f.type == K_VYIMSG_TYPE_REQUEST) ++unregisters;
    }
    EXPECT_EQ(unregisters, 1u);
    EXPECT_EQ(anna->GetState(), K_VYJOBSTATE_RUN);
}

// A listener's notification carries no frame bytes: unreadable, nothing listed.
TEST_F(ChatJobs, ListenerNotificationHasNoFrame) {
    StartBert();
    PostNotice(ownerB, *bert, K_VYMSG_KIND_INFO, K_VYMSG_CODE_NOTIFICATION, K_VYDT_CAPI_JOBDATA_CTI_LISTEN);
    bench.Pump();
    ownerB.StepAll();
    EXPECT_EQ(ResultsOf(ownerB, bertId).back(), K_VYRES_FAIL);
    EXPECT_EQ(bert->GetReceivedFrameCount(), 0u);
    EXPECT_EQ(bert->MessageQueue().GetCount(), 0u);
}

// A refused sub-job start ends the job: the wrong code, CLEANUP stops the chat-send job.
TEST_F(ChatJobs, RefusedHandlerEndsTheJobWithTheWrongCode) {
    relay.Refuse(K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER);
    bert = AddChatJob(ownerB, *ChatPreferences("bert", "202"));
    bertId = bert->GetJobId();
    ASSERT_TRUE(RunUntil([&] { return !Alive(bertId); }));
    const std::vector<VyResult> results = ResultsOf(ownerB, bertId);
    EXPECT_NE(std::find(results.begin(), results.end(), K_VYRES_CHAT_WRONGCODE), results.end());
    const std::vector<std::int32_t> states = ownerB.StatesOf(bertId);
    EXPECT_EQ(std::count(states.begin(), states.end(), K_VYJOBSTATE_RUN), 0);
    std::vector<std::uint32_t> stopped;
    for (const CReceived& seen : relay.Received()) {
        if (seen.code == K_VYMSG_CODE_SHUTDOWN) stopped.push_back(seen.destinationRef);
    }
    EXPECT_EQ(stopped, (std::vector<std::uint32_t>{relay.SubJobsOf(bertId).at(0)}));
}

// No step enters CAPI_CHATLISTEN_START; set from outside, it starts a CTI client listener
// with the own number and goes to RUN.
TEST_F(ChatJobs, ListenStartSetFromOutsideStartsAListener) {
    StartBert();
    bert->SetState(K_VYJOBSTATE_CAPI_CHATLISTEN_START);
    ASSERT_TRUE(RunToState(*bert, bertId, K_VYJOBSTATE_RUN));
    std::vector<std::int32_t> started;
    for (const CReceived& seen : relay.Received()) {
        if (seen.kind == K_VYMSG_KIND_REQUEST && seen.sourceRef == bertId) started.push_back(seen.dataType);
    }
    EXPECT_EQ(started.back(), K_VYDT_CAPI_JOBDATA_CTI_LISTEN);
    EXPECT_EQ(bert->GetListenerJobId(), relay.SubJobsOf(bertId).back());
}

// No preferences answer within 20 s: the job ends without starting anything.
TEST_F(ChatJobs, PreferencesTimeOutEndsTheJob) {
    CVyIMSGJobDataChat* job = ownerA.File(std::make_unique<CVyIMSGJobDataChat>());
    owners.push_back(&ownerA);
    const std::uint32_t id = job->GetJobId();
    Run(1);
    Advance(19999);
    Run(1);
    EXPECT_TRUE(Alive(id));
    Advance(1);
    Run(3);
    EXPECT_FALSE(Alive(id));
    const std::vector<VyResult> results = ResultsOf(ownerA, id);
    EXPECT_NE(std::find(results.begin(), results.end(), K_VYRES_REPLYTIMEOUT), results.end());
    EXPECT_TRUE(relay.Received().empty());
}

TEST(ChatJobSettings, DisconnectTimeIsClamped) {
    VyRegisterCapiJobRecords();
    struct Case {
        std::uint32_t given;
        std::uint32_t kept;
    };
    CVyIMSGJobDataChat job;
    EXPECT_EQ(job.GetDisconnectTime(), 1000u);
    for (const Case& c : {Case{0xFFFFFFFFu, 60000}, Case{60001, 60000}, Case{99, 100}, Case{0, 100}, Case{2500, 2500}}) {
        job.SetDisconnectTime(c.given);
        EXPECT_EQ(job.GetDisconnectTime(), c.kept) << c.given;
    }
    job.SetDisconnectTime(0xFFFFFFFFu);
    EXPECT_EQ(job.ContactTimeoutSeconds(3), (310500u * 3 + 500) / 1000 + 20);
}

TEST(ChatJobSettings, StatusTextAndNumber) {
    CVyIMSGJobDataChat job;
    struct Case {
        const char* text;
        std::uint32_t status;
        const char* kept;
    };
    for (const Case& c : {Case{"ONLINE", 2, "ONLINE"}, Case{"PAUSED", 1, "PAUSED"}, Case{"online", 0, "OFFLINE"},
                          Case{"", 0, "OFFLINE"}}) {
        job.SetStatusText(c.text);
        EXPECT_EQ(job.GetStatus(), c.status) << c.text;
        EXPECT_EQ(job.GetStatusText(), c.kept) << c.text;
    }
    job.SetStatus(7);
    EXPECT_EQ(job.GetStatusText(), "OFFLINE");
}

TEST(ChatJobSettings, NoXmlFormAndOnlyTheServerMachine) {
    CVyIMSGJobDataChat job;
    EXPECT_EQ(job.WriteToXML(nullptr), K_VYRES_FAIL);
    EXPECT_EQ(job.ReadFromXML(CVyXMLDataList()), K_VYRES_FAIL);
    EXPECT_EQ(job.StateMachineClient(), K_VYRES_FAIL);
    job.SetState(K_VYJOBSTATE_ENDED);
    EXPECT_EQ(job.StateMachineServer(), K_VYRES_BADSTATE);
    EXPECT_EQ(job.GetLastResult(), K_VYRES_BADSTATE);
    EXPECT_EQ(job.StateMachineClientStandAlone(), K_VYRES_FAIL);
    EXPECT_EQ(job.GetLastResult(), K_VYRES_BADSTATE);
}

TEST(ChatJobSettings, CopyTakesTheNumbersButNotTheNames) {
    VyRegisterCapiJobRecords();
    CVyIMSGJobDataChat source;
    source.SetOwnNumberIn("201");
    source.SetOwnNumberOut("0201");
    source.SetScreenName("anna");
    source.SetStartGroup(" team ");
    source.SetStatus(K_VYCHAT_PAUSED);
    source.SetDisconnectTime(1500);
    source.SetChatSendJobId(9);
    source.SetListenerJobId(10);
    source.PictureId() = "4";
    source.SetPreferences(ChatPreferences("anna", "201"));
    CVyData* copy = nullptr;
    ASSERT_TRUE(CreateDataByType(copy, K_VYJBDT_TP_CHAT));
    ASSERT_TRUE(CopyDataByType(VyJobAsData(&source), copy, K_VYJBDT_TP_CHAT));
    auto* job = static_cast<CVyIMSGJobDataChat*>(VyJobOf(copy));
    EXPECT_EQ(job->GetOwnNumberIn(), "201");
    EXPECT_EQ(job->GetOwnNumberOut(), "0201");
    EXPECT_EQ(job->GetStatusText(), "PAUSED");
    EXPECT_EQ(job->GetDisconnectTime(), 1500u);
    EXPECT_EQ(job->GetChatSendJobId(), 9u);
    EXPECT_EQ(job->GetListenerJobId(), 0u);
    EXPECT_EQ(job->PictureId(), "4");
    EXPECT_EQ(job->GetScreenName(), "");
    EXPECT_EQ(job->GetStartGroup(), "");
    ASSERT_NE(job->GetPreferences(), nullptr);
    EXPECT_NE(job->GetPreferences(), source.GetPreferences());
    EXPECT_EQ(job->GetPreferences()->GetScreenName(), "anna");
    delete job;
}

}  // namespace
