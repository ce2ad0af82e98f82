// The provider server thread against its neighbours: the TSP manager, a phone worker and the
// phone-worker pool as recording peers, the real pipe manager and the client application on
// a pipe of the test's own. Time moves only on the test clock, so the 200 ms gap, the pipe's
// 2 s retry and 10 s announcement and the 5 s quit wait are stepped, never waited for.
#include "server/server_thread_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/app_defaults.h"
#include "data/preferences.h"
#include "data/voip_profile.h"
#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "net/local_address.h"
#include "notify_app_win32.h"
#include "phone/phone_worker_win32.h"
#include "pipes/pipe_manager.h"
#include "pipes/pipe_records.h"
#include "server_peers_win32.h"
#include "tests/foundation/telephony_fakes.h"
#include "threads/distributor.h"
#include "tsp/call_thread_win32.h"
#include "tsp/tapi_calls_manager.h"

namespace {

const std::string S(1, '\xA7');
constexpr std::uint16_t kWorker = 0x4000;
constexpr std::uint32_t kToken = 0x55;

std::string UniquePipeName() {
    static int counter = 0;
    char name[128];
    std::snprintf(name, sizeof name, "\\\\.\\pipe\\VOSKARI_NOTIFY_test_%lu_%d", ::GetCurrentProcessId(), ++counter);
    return name;
}

bool WaitRegistered(CVyMsgDistributor& distributor, std::uint16_t id) {
    for (int waited = 0; waited < kPeerWaitMs; waited += 5) {
        if (distributor.IsRegistered(id)) return true;
        ::Sleep(5);
    }
    return false;
}

void AddIdentities(CVySnomPhoneProfile& profile, const std::vector<std::string>& names) {
    std::uint32_t number = 1;
    for (const std::string& name : names) {
        auto identity = std::make_unique<CVyDataVoIPprofile>(nullptr, number++);
        identity->SetDisplayName(name);
        identity->SetVoIPId(name + "@pbx");
        profile.VoIPProfiles().Add(std::move(identity));
    }
}

class ServerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterTspLayerTypes();
        VyRegisterPipeRecords();
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
        ASSERT_TRUE(pipeManager.CreateThread());
        ASSERT_TRUE(WaitRegistered(distributor, K_VYTHREAD_PIPE_MANAGER_ID));
        ASSERT_TRUE(tsp.Start());
        ASSERT_TRUE(worker.Start());
        ASSERT_TRUE(pool.Start());
        settings.appIdentifier = "app";
    }

    void TearDown() override {
        TearDownServer();
        app.Stop();
        pipeManager.StopThread(10000);
    }

    void TearDownServer() {
        if (server) {
            server->StopThread(0);
            for (int i = 0; i < 20 && !server->WaitExit(500); ++i) clock.Advance(K_VYSERVER_QUIT_WAIT_MS);
            EXPECT_TRUE(server->HasEnded());
            server.reset();
        }
    }

    void StartServer(bool withApp = true) {
        if (withApp) {
            ASSERT_TRUE(app.Start());
        }
        server = std::make_unique<CVyWThrdSNOMtspSERVER>(&distributor, FALSE);
        server->Configure(settings, profiles);
        server->SetNotifyPipeName(pipeName);
        ASSERT_TRUE(server->CreateThread());
        ASSERT_TRUE(WaitRegistered(distributor, K_VYTHREAD_TSP_SERVER_ID));
    }

    void Report(const std::string& identifier, const std::vector<std::string>& names, CServerPeer& from,
                std::uint32_t token = kToken, bool forceCity = false) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, static_cast<int>(K_VYDATATYPE_SNOM_PHONE_PROFILE)));
        CVySnomPhoneProfile* profile = VyRecordAs<CVySnomPhoneProfile>(message->GetData());
        profile->SetIdentifier(identifier);
        profile->SetForceCityPrefix(forceCity ? 1 : 0);
        AddIdentities(*profile, names);
        message->Init(K_VYMSG_KIND_INFO, message->GetData(), static_cast<int>(K_VYDATATYPE_SNOM_PHONE_PROFILE), 1, 5,
                      0);
        message->SetReferences(0, token, 0);
        ASSERT_EQ(from.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    }

    // A call record from the worker: a new call (newCall) or a state of a known one.
    void CallRecord(const std::string& callId, std::uint32_t phoneState, bool newCall, const std::string& number,
                    bool outgoing = false, const std::string& numberInt = "Office@pbx",
                    const std::string& cstaHandle = "") {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL));
        CVyDataCall* record = VyRecordAs<CVyDataCall>(message->GetData());
        record->SetComment(callId);
        record->SetNewCallMark(newCall ? 1 : 0);
        record->SetCallOut(outgoing ? 1 : 0);
        record->SetNumberInt(numberInt);
        record->SetCompanyName(cstaHandle);
        record->RemoteNumber().SetNumber(number);
        record->RemoteNumber().SetState(phoneState);
        message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, 1, 5, 0);
        ASSERT_EQ(worker.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    }

    // A call request of the TSP core: its own handle in hcall, the server's in foreignhandle.
    void Request(std::uint32_t function, std::uint32_t tspHandle, std::uint32_t serverHandle,
                 const std::string& number = "", const std::string& lineName = "", std::uint32_t related = 0,
                 std::uint32_t transferMode = 0) {
        CVyMessage* message = NewTapiCallRequest(function, tspHandle, serverHandle, number, lineName, related,
                                                 transferMode);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(tsp.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    }

    void LineRequest(std::int32_t command) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessage(message));
        message->Init(K_VYMSG_KIND_REQUEST, nullptr, K_VYDT_TAPI_LINEDATA_MANAGER, command, 5, 0);
        ASSERT_EQ(tsp.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    }

    std::vector<CSeen> CallReports() { return tsp.SeenOf(K_VYDT_TAPI_CALL, K_VYMSG_KIND_INFO); }
    std::vector<CSeen> LineSets() { return tsp.SeenOf(K_VYDT_TAPI_LINEDATA_MANAGER, K_VYMSG_KIND_INFO); }

    // Steps the clock past the gap until count call reports have come.
    bool StepUntilReports(std::size_t count) {
        for (int i = 0; i < 30; ++i) {
            clock.Advance(K_VYSERVER_GAP_MS);
            if (tsp.WaitFor(K_VYDT_TAPI_CALL, count, K_VYMSG_KIND_INFO, 500)) return true;
        }
        return false;
    }

    // The reports of the call with the server's handle, after its announcement.
    static std::vector<CSeen> ReportsIn(const std::vector<CSeen>& seen, std::uint32_t serverHandle) {
        std::vector<CSeen> of;
        for (const CSeen& one : seen) {
            if (one.kind == K_VYMSG_KIND_INFO && one.type == K_VYDT_TAPI_CALL &&
                one.call.foreignHandle == serverHandle && one.call.function != 14) {
                of.push_back(one);
            }
        }
        return of;
    }
    std::vector<CSeen> ReportsOf(std::uint32_t serverHandle) { return ReportsIn(tsp.Seen(), serverHandle); }
    // Steps the clock until the call has count reports of its own.
    bool StepUntilReportsOf(std::uint32_t serverHandle, std::size_t count) {
        for (int i = 0; i < 30; ++i) {
            clock.Advance(K_VYSERVER_GAP_MS);
            const auto enough = [&](const std::vector<CSeen>& seen) {
                return ReportsIn(seen, serverHandle).size() >= count;
            };
            if (tsp.WaitSeen(enough, 500)) return true;
        }
        return false;
    }
    bool WaitPipeConnected() {
        for (int waited = 0; waited < kPeerWaitMs; waited += 5) {
            if (server->IsPipeConnected()) return true;
            ::Sleep(5);
        }
        return false;
    }

    // The new incoming call c1 from 0301234 on P1: Office, reported: its server handle.
    std::uint32_t IncomingCall(const std::string& callId, std::size_t reportsBefore) {
        CallRecord(callId, 3, true, "0301234");
        EXPECT_TRUE(StepUntilReports(reportsBefore + 1));
        const std::vector<CSeen> reports = CallReports();
        return reports.empty() ? 0 : reports.back().call.foreignHandle;
    }

    // A ringing call from callId on P1: Office (with a CSTA handle when given), announced to
    // the TSP core by the new-call job: its server handle, 0 when it was not announced.
    std::uint32_t AnnouncedCall(const std::string& callId, const std::string& csta,
                                const std::string& numberInt = "Office@pbx", CServerPeer* from = nullptr) {
        CServerPeer& phone = from != nullptr ? *from : worker;
        // The announcement (function 14) of the new call; other calls' reports may come between.
        const auto announced = [&](const std::vector<CSeen>& seen) {
            std::size_t count = 0;
            for (const CSeen& one : seen) {
                count += one.kind == K_VYMSG_KIND_INFO && one.type == K_VYDT_TAPI_CALL && one.call.function == 14;
            }
            return count;
        };
        const std::size_t announcedBefore = announced(tsp.Seen());
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL));
        CVyDataCall* record = VyRecordAs<CVyDataCall>(message->GetData());
        record->SetComment(callId);
        record->SetNewCallMark(1);
        record->SetNumberInt(numberInt);
        record->SetCompanyName(csta);
        record->RemoteNumber().SetNumber("0301234");
        message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, 1, 5, 0);
        EXPECT_EQ(phone.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
        for (int i = 0; i < 30 && announced(tsp.Seen()) == announcedBefore; ++i) {
            clock.Advance(K_VYSERVER_GAP_MS);
            tsp.WaitSeen([&](const std::vector<CSeen>& seen) { return announced(seen) > announcedBefore; }, 500);
        }
        if (announced(tsp.Seen()) == announcedBefore) return 0;
        std::uint32_t handle = 0;
        for (const CSeen& one : CallReports()) {
            if (one.call.function == 14) handle = one.call.foreignHandle;
        }
        return handle;
    }
    // AnnouncedCall, then the TSP core links its handle (function 14). connect: the phone
    // reports the call connected too.
    std::uint32_t LinkedCall(const std::string& callId, std::uint32_t tspHandle, const std::string& csta,
                             bool connect, const std::string& numberInt = "Office@pbx", CServerPeer* from = nullptr) {
        const std::uint32_t handle = AnnouncedCall(callId, csta, numberInt, from);
        const std::size_t confirmed = tsp.SeenOf(K_VYDT_TAPI_CALL, K_VYMSG_KIND_CONFIRMATION).size();
        Request(14, tspHandle, handle);
        EXPECT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, confirmed + 1, K_VYMSG_KIND_CONFIRMATION));
        if (connect) {
            CallRecord(callId, 6, false, "0301234");
            EXPECT_TRUE(StepUntilReportsOf(handle, 1));
        }
        return handle;
    }
    // The server with the line P1: Office, and a make call (TSP handle 0x7001) on it that the
    // worker holds unanswered.
    void StartHeldDial() {
        StartServer();
        Report("P1", {"Office"}, worker);
        ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
        worker.HoldDials();
        Request(3, 0x7001, 0, "0301234", "P1: Office");
        ASSERT_TRUE(worker.WaitFor(K_VYDT_TP_DTHDLR_DATACALL, 1, K_VYMSG_KIND_REQUEST));
    }
    std::vector<CSeen> Confirmations() { return tsp.SeenOf(K_VYDT_TAPI_CALL, K_VYMSG_KIND_CONFIRMATION); }
    // Steps the clock until the TSP core has count confirmations.
    bool StepUntilConfirmations(std::size_t count, std::uint64_t step = K_VYSERVER_GAP_MS) {
        for (int i = 0; i < 80; ++i) {
            if (tsp.WaitFor(K_VYDT_TAPI_CALL, count, K_VYMSG_KIND_CONFIRMATION, 200)) return true;
            clock.Advance(step);
        }
        return false;
    }
    // The string commands the worker has got, once count have come.
    std::vector<std::string> WaitCommands(std::size_t count) {
        EXPECT_TRUE(worker.WaitFor(K_VYDT_VYCSTRING, count)) << ::testing::PrintToString(worker.Commands());
        return worker.Commands();
    }
    static std::string Csta(const std::string& text) { return std::string(K_VYSERVER_COMMAND_CSTA) + ":" + text; }
    static std::string Key(const std::string& key) { return std::string(K_VYSERVER_COMMAND_KEY) + ":" + key; }

    CVyManualClock clock{1000000};
    // No telephony location: numbers the dialling rules form stay as they are given.
    CVyFakeLocationSource location;
    CVyFakeAddressTranslator translator;
    CVyFakeCountryRules countries;
    CVyScopedTelephony telephony{&location, &translator, &countries};
    CVyScopedClock scopedClock{clock};
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    CVyWThrdPIPEManager pipeManager{&distributor};
    CServerPeer tsp{&distributor, K_VYTHREAD_TSP_MANAGER_ID};
    CServerPeer worker{&distributor, kWorker};
    CServerPeer pool{&distributor, K_VYTHREAD_PHONE_POOL_ID};
    std::string pipeName = UniquePipeName();
    CNotifyAppStandIn app{pipeName};
    CVyServerSettings settings;
    CVySnomPhoneProfileHandler profiles;
    std::unique_ptr<CVyWThrdSNOMtspSERVER> server;
};

TEST_F(ServerThreadTest, LineSetsFollowTheReportsAndAnswerRequests) {
    StartServer();
    Report("P1", {"Office", "Front Desk"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    Report("P1", {"Office", "Front Desk"}, worker);
    Report("P1", {"Office"}, worker);
    CServerPeer second(&distributor, kWorker + 8);
    ASSERT_TRUE(second.Start());
    Report("P2", {"Office"}, second);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 4, K_VYMSG_KIND_INFO));
    const std::vector<CSeen> sets = LineSets();
    EXPECT_EQ(sets[0].lineNames, (std::vector<std::string>{"P1: Front_Desk", "P1: Office"}));
    EXPECT_EQ(sets[1].lineNames, sets[0].lineNames);
    EXPECT_EQ(sets[1].lineHandles, sets[0].lineHandles);
    EXPECT_EQ(sets[2].lineNames, (std::vector<std::string>{"P1: Office"}));
    // The dropped line does not come back with another phone's report.
    EXPECT_EQ(sets[3].lineNames, (std::vector<std::string>{"P1: Office", "P2: Office"}));

    // Command 1 is not answered; command 2 is, with the whole set.
    LineRequest(1);
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    const auto answers = tsp.SeenOf(K_VYDT_TAPI_LINEDATA_MANAGER, K_VYMSG_KIND_CONFIRMATION);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].command, 2);
    EXPECT_EQ(answers[0].lineNames, (std::vector<std::string>{"P1: Office", "P2: Office"}));
    second.StopThread(5000);
}

TEST_F(ServerThreadTest, IncomingCallIsPacedLinkedAndAskedFor) {
    app.SetContact("0301234", "Berg" + S + "Anna" + S + "ACME");
    StartServer();
    ASSERT_TRUE(app.WaitTexts("APP_LOAD", 1));
    EXPECT_EQ(app.TextsOf("APP_LOAD")[0], "APP_LOAD" + S + "app");
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));

    // Within 200 ms of the line set the new call waits: a request answered after it shows it
    // has arrived, and no call has been reported.
    CallRecord("c1", 3, true, "0301234");
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_TRUE(CallReports().empty());

    ASSERT_TRUE(StepUntilReports(1));
    const CSeen offered = CallReports()[0];
    EXPECT_EQ(offered.call.function, 14u);
    EXPECT_EQ(offered.call.state, K_VYLINECALLSTATE_OFFERING);
    EXPECT_EQ(offered.call.lineName, "P1: Office");
    EXPECT_EQ(offered.call.calledNumber, "0301234");
    EXPECT_EQ(offered.call.hCall, 0u);
    const std::uint32_t serverHandle = offered.call.foreignHandle;
    EXPECT_NE(serverHandle, 0u);

    ASSERT_TRUE(app.WaitTexts("APP_CONTACT_GET", 1));
    EXPECT_EQ(app.TextsOf("APP_CONTACT_GET")[0], "APP_CONTACT_GET" + S + "app" + S + "FALSE" + S + "0301234");
    ASSERT_TRUE(app.WaitTexts("APP_CONTACT_ADD", 1));
    const auto added = VyServerSplitFields(app.TextsOf("APP_CONTACT_ADD")[0]);
    ASSERT_GE(added.size(), 8u);
    EXPECT_EQ(added[1], "app");
    EXPECT_EQ(added[2], "FALSE");
    EXPECT_EQ(added[4], "0301234");
    EXPECT_EQ(added[5], "Berg");
    EXPECT_EQ(added[6], "Anna");
    EXPECT_EQ(added[7], "ACME");

    // The TSP core links its handle to the announced call; later reports carry it.
    Request(14, 0x9001, serverHandle);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, 1, K_VYMSG_KIND_CONFIRMATION));
    CallRecord("c1", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReports(2));
    CallRecord("c1", 1, false, "0301234");
    ASSERT_TRUE(StepUntilReports(3));
    const std::vector<CSeen> reports = CallReports();
    EXPECT_EQ(reports[1].call.state, K_VYLINECALLSTATE_CONNECTED);
    EXPECT_EQ(reports[1].call.hCall, 0x9001u);
    EXPECT_EQ(reports[2].call.state, K_VYSERVER_STATE_IDLE);
    // No incoming NOTIFY: the application identifier is set.
    EXPECT_TRUE(app.TextsOf("NOTIFY").empty());
}

// An answer for a number that was not the last one asked lands on no call.
TEST_F(ServerThreadTest, LateContactAnswerForAnotherNumberIsDropped) {
    app.SetContact("0301234", "Berg" + S + "Anna" + S + "ACME");
    app.SetContact("0309999", "Ost" + S + "Olga" + S + "");
    app.HoldAnswers(true);
    StartServer();
    ASSERT_TRUE(app.WaitTexts("APP_LOAD", 1));
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    CallRecord("c1", 3, true, "0301234");
    ASSERT_TRUE(StepUntilReports(1));
    CallRecord("c2", 3, true, "0309999");
    ASSERT_TRUE(StepUntilReports(2));
    ASSERT_TRUE(app.WaitTexts("APP_CONTACT_GET", 2)) << ::testing::PrintToString(app.Texts());
    app.ReleaseAnswers();
    ASSERT_TRUE(app.WaitTexts("APP_CONTACT_ADD", 1));
    // A third round trip makes sure the other answer has been worked too.
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 2, K_VYMSG_KIND_INFO));
    const auto adds = app.TextsOf("APP_CONTACT_ADD");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(VyServerSplitFields(adds[0])[5], "Ost");
}

TEST_F(ServerThreadTest, AbsentApplicationIsRetriedEveryTwoSeconds) {
    StartServer(false);
    ASSERT_TRUE(app.Start());
    bool announced = false;
    for (int i = 0; i < 20 && !announced; ++i) {
        clock.Advance(K_VYSERVER_PIPE_RETRY_MS);
        announced = app.WaitTexts("APP_LOAD", 1, 1000);
    }
    ASSERT_TRUE(announced);
    bool again = false;
    for (int i = 0; i < 20 && !again; ++i) {
        clock.Advance(K_VYSERVER_PIPE_ANNOUNCE_MS);
        again = app.WaitTexts("APP_LOAD", 2, 1000);
    }
    EXPECT_TRUE(again);
}

TEST_F(ServerThreadTest, QuitHangsEachCallUpOnceAndEnds) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    const std::uint32_t first = IncomingCall("c1", 0);
    const std::uint32_t second = IncomingCall("c2", 1);
    CallRecord("c1", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReports(3));
    CallRecord("c2", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReports(4));

    ASSERT_EQ(server->StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(worker.WaitFor(K_VYDT_TP_DTHDLR_DATACALL, 2, K_VYMSG_KIND_INFO));
    // The quit wait starts on the server's own thread, maybe after a first advance of the
    // clock: the clock goes on until the thread has ended.
    bool ended = false;
    for (int i = 0; i < 40 && !ended; ++i) {
        clock.Advance(K_VYSERVER_QUIT_WAIT_MS);
        ended = server->WaitExit(kPeerWaitMs / 40);
    }
    EXPECT_TRUE(ended);
    const auto hangUps = worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_INFO);
    ASSERT_EQ(hangUps.size(), 2u);
    std::vector<std::uint32_t> handles{hangUps[0].linkNumber, hangUps[1].linkNumber};
    std::sort(handles.begin(), handles.end());
    std::vector<std::uint32_t> expected{first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(handles, expected);
    for (const CSeen& hangUp : hangUps) {
        EXPECT_EQ(hangUp.phoneState, 7u);
        EXPECT_EQ(hangUp.destinationRef, kToken);
        EXPECT_EQ(hangUp.number, "0301234");
    }
    server.reset();
}

TEST_F(ServerThreadTest, AtItsStartEachConfiguredPhoneIsSentToThePool) {
    for (const char* name : {"P1", "P2"}) {
        std::unique_ptr<CVySnomPhoneProfile> profile;
        ASSERT_EQ(profiles.CreateProfile(profile), K_VYRES_OK);
        profile->SetIdentifier(name);
        ASSERT_EQ(profiles.AddProfile(std::move(profile)), K_VYRES_OK);
    }
    StartServer();
    ASSERT_TRUE(pool.WaitFor(static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE), 2, K_VYMSG_KIND_REQUEST));
    std::vector<std::string> started;
    for (const CSeen& seen : pool.SeenOf(static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE))) {
        started.push_back(seen.text);
    }
    EXPECT_EQ(started, (std::vector<std::string>{"P1", "P2"}));
    EXPECT_TRUE(pool.SeenOf(K_VYDT_VYCSTRING).empty()) << "no worker is stopped at the start";
}

TEST_F(ServerThreadTest, SettingsChangeRestartsTheWorkersWithTheReloadedProfiles) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "server_settings_" + std::to_string(::GetCurrentProcessId()) + ".xml";
    CVyAPPsnomDefault written;
    for (const char* name : {"P1", "P2"}) {
        std::unique_ptr<CVySnomPhoneProfile> profile;
        ASSERT_EQ(written.PhoneProfiles().CreateProfile(profile), K_VYRES_OK);
        profile->SetIdentifier(name);
        ASSERT_EQ(written.PhoneProfiles().AddProfile(std::move(profile)), K_VYRES_OK);
    }
    ASSERT_EQ(WriteDefaultSettings(path, written), K_VYRES_OK);
    settings.settingsPath = path;
    pool.RefuseProfiles(1);
    StartServer();

    CVyMessage* notice = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(notice));
    notice->Init(K_VYMSG_KIND_INFO, nullptr, 0, 8, 5, 0);
    ASSERT_EQ(tsp.Send(notice, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);

    ASSERT_TRUE(pool.WaitFor(K_VYDT_VYCSTRING, 2, K_VYMSG_KIND_INFO));
    ASSERT_TRUE(pool.WaitFor(static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE), 2, K_VYMSG_KIND_REQUEST));
    // The refused one is sent again once the retry time has passed.
    bool retried = false;
    for (int i = 0; i < 20 && !retried; ++i) {
        clock.Advance(K_VYSERVER_PROFILE_RETRY_MS);
        retried = pool.WaitFor(static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE), 3, K_VYMSG_KIND_REQUEST, 500);
    }
    EXPECT_TRUE(retried);
    std::vector<std::string> stopped;
    for (const CSeen& seen : pool.SeenOf(K_VYDT_VYCSTRING)) stopped.push_back(seen.text);
    EXPECT_EQ(stopped, (std::vector<std::string>{"P1", "P2"}));
    std::vector<std::string> started;
    for (const CSeen& seen : pool.SeenOf(static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE))) {
        started.push_back(seen.text);
    }
    EXPECT_EQ(started, (std::vector<std::string>{"P1", "P2", "P1"}));
    ::DeleteFileA(path.c_str());
}


// Each case: the phone's states after the call rang, and the TAPI states reported for them;
// a final IDLE, always reported, closes each case.
TEST_F(ServerThreadTest, PhoneStatesBecomeTapiStatesOnlyWhenTheyChangeSomething) {
    const std::uint32_t kConnected = K_VYLINECALLSTATE_CONNECTED;
    const std::uint32_t kIdle = K_VYSERVER_STATE_IDLE;
    struct Case {
        const char* why;
        std::vector<std::uint32_t> phone;
        std::vector<std::uint32_t> reported;
    };
    const Case cases[] = {
        {"two CONNECTED in a row are reported once", {6, 6}, {kConnected, kIdle}},
        {"HOLD of a ringing call is not reported", {8}, {kIdle}},
        {"HOLD of a connected call", {6, 8}, {kConnected, K_VYSERVER_STATE_ONHOLD, kIdle}},
        {"DISCONNECTED of an idle call is not reported", {1, 7}, {kIdle, kIdle}},
        {"DISCONNECTED twice", {6, 7, 7}, {kConnected, K_VYLINECALLSTATE_DISCONNECTED, kIdle}},
        {"states the table does not know", {3, 5, 9}, {kIdle}},
    };
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    int n = 0;
    for (const Case& c : cases) {
        const std::string callId = "call" + std::to_string(++n);
        const std::uint32_t handle = IncomingCall(callId, CallReports().size());
        ASSERT_NE(handle, 0u) << c.why;
        for (std::uint32_t state : c.phone) CallRecord(callId, state, false, "0301234");
        CallRecord(callId, 1, false, "0301234");
        ASSERT_TRUE(StepUntilReportsOf(handle, c.reported.size())) << c.why;
        std::vector<std::uint32_t> reported;
        for (const CSeen& seen : ReportsOf(handle)) reported.push_back(seen.call.state);
        EXPECT_EQ(reported, c.reported) << c.why;
        const std::vector<CSeen> reports = ReportsOf(handle);
        for (const CSeen& seen : reports) {
            if (seen.call.state == K_VYSERVER_STATE_ONHOLD) {
                EXPECT_EQ(seen.call.connectedTime.TotalMilliseconds(), seen.call.stateTime.TotalMilliseconds())
                    << "hold resets the connected time";
            }
        }
    }
}

TEST_F(ServerThreadTest, CstaHandleIsKeptWithoutAStateChangeAndKnownCallIdsAreNotNew) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    const std::uint32_t handle = IncomingCall("c1", 0);
    CallRecord("c1", 3, false, "0301234", false, "Office@pbx", "12");
    // A second announcement of the same call id makes no second call.
    CallRecord("c1", 3, true, "0301234");
    CallRecord("c1", 1, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(handle, 1));
    EXPECT_EQ(ReportsOf(handle)[0].call.cstaHandle, "12");
    std::size_t announced = 0;
    for (const CSeen& seen : CallReports()) announced += seen.call.function == 14 ? 1 : 0;
    EXPECT_EQ(announced, 1u);
}

// The line of a new call is the phone's line whose identity user is the called identity.
TEST_F(ServerThreadTest, NewCallTakesTheLineOfItsIdentity) {
    StartServer();
    Report("P1", {"Office", "Desk"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    CallRecord("c1", 3, true, "0301234", false, "Office@pbx");
    ASSERT_TRUE(StepUntilReports(1));
    CallRecord("c2", 3, true, "0301234", false, "sip:Desk@pbx");
    ASSERT_TRUE(StepUntilReports(2));
    // The SIP-trace manager (the worker's id + 1) speaks for the worker; an unknown user
    // gives the phone's first line; an outgoing call starts with a dial tone.
    CServerPeer traceManager(&distributor, kWorker + 1);
    ASSERT_TRUE(traceManager.Start());
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL));
    CVyDataCall* record = VyRecordAs<CVyDataCall>(message->GetData());
    record->SetComment("c3");
    record->SetNewCallMark(1);
    record->SetCallOut(1);
    record->SetNumberInt("nobody@pbx");
    record->RemoteNumber().SetNumber("0309999");
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, 1, 5, 0);
    ASSERT_EQ(traceManager.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    ASSERT_TRUE(StepUntilReports(3));
    const std::vector<CSeen> reports = CallReports();
    EXPECT_EQ(reports[0].call.lineName, "P1: Office");
    EXPECT_EQ(reports[1].call.lineName, "P1: Desk");
    EXPECT_EQ(reports[2].call.lineName, "P1: Desk");  // the first line in name order
    EXPECT_EQ(reports[2].call.state, K_VYSERVER_STATE_DIALTONE);
    traceManager.StopThread(5000);
}

TEST_F(ServerThreadTest, BalloonTextsComeFromTheLanguagesFileOrStayDefault) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    const std::string dataFolder = std::string(folder) + "server_gui_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dataFolder.c_str(), nullptr);
    const std::string file = dataFolder + "\\QuellTAPIvox_GUI_de.xml";
    {
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\"?><gui><catalog_UIOBJECTSTRING>"
               "<UIOBJECTSTRING identifier=\"UIObjString_QuellTAPIvox_GUI_NOTIFY_BALLON_Call_In\"><text>ruft an</text>"
               "</UIOBJECTSTRING></catalog_UIOBJECTSTRING></gui>";
    }
    struct Case {
        const char* tag;
        const char* balloon;
    };
    for (const Case& c : {Case{"de", "ruft an"}, Case{"fr", "is calling"}}) {
        settings.appIdentifier.clear();
        settings.dataFolder = dataFolder;
        settings.languageTag = c.tag;
        pipeName = UniquePipeName();
        CNotifyAppStandIn local(pipeName);
        ASSERT_TRUE(local.Start());
        StartServer(false);
        ASSERT_TRUE(WaitPipeConnected());
        Report("P1", {"Office"}, worker);
        ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
        CallRecord("c1", 3, true, "0301234");
        bool notified = false;
        for (int i = 0; i < 30 && !notified; ++i) {
            clock.Advance(K_VYSERVER_GAP_MS);
            notified = local.WaitTexts("NOTIFY", 1, 500);
        }
        ASSERT_TRUE(notified) << c.tag;
        EXPECT_EQ(local.TextsOf("NOTIFY")[0],
                  "NOTIFY" + S + "10000" + S + "0301234" + S + ">>> " + c.balloon + "\r\n\t[P1: Office]")
            << c.tag;
        // No application identifier: no announcement and no contact query.
        EXPECT_TRUE(local.TextsOf("APP_").empty()) << c.tag;
        TearDownServer();
    }
    ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(dataFolder.c_str());
}

TEST_F(ServerThreadTest, OnlyTheManagersStopNoticeEndsPipeTraffic) {
    StartServer();
    ASSERT_TRUE(app.WaitTexts("APP_LOAD", 1));
    for (const char* text : {"GO", "STOP"}) {
        CVyMessage* notice = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(notice, K_VYDT_VYCSTRING));
        VyRecordAs<CVyCString>(notice->GetData())->Set(K_VYSERVER_STOP_NOTICE_NAME, text);
        notice->Init(K_VYMSG_KIND_INFO, notice->GetData(), K_VYDT_VYCSTRING, 1, 5, 0);
        ASSERT_EQ(tsp.Send(notice, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
        // A request answered after the notice shows it has been worked.
        LineRequest(2);
    }
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 2, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_TRUE(server->IsNotifyOff());
}

}  // namespace

// ---- call control

TEST_F(ServerThreadTest, MakeCallGoesToTheLinesWorkerAndIsConfirmedWithThePhonesCallId) {
    location.cityCode = "30";
    StartServer();
    // The contact query needs the pipe: connected once the application has heard APP_LOAD.
    ASSERT_TRUE(app.WaitTexts("APP_LOAD", 1));
    Report("P1", {"Office", "Front Desk"}, worker, kToken, true);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    worker.AnswerDials(K_VYMSG_CODE_ACCEPTED, "k1", "7");

    Request(3, 0x7001, 0, "1234567", "P1: Office");
    ASSERT_TRUE(StepUntilConfirmations(1));
    const auto sent = worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_REQUEST);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].phoneState, 2u);
    EXPECT_EQ(sent[0].number, "301234567") << "the profile forces the city code in front";
    EXPECT_EQ(sent[0].callOut, 1);
    EXPECT_EQ(sent[0].destinationRef, kToken);
    // The phone's line: Office is the phone's first identity, its default line.
    EXPECT_EQ(sent[0].idNumber, 0u);
    const CSeen confirmed = Confirmations()[0];
    EXPECT_EQ(confirmed.code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(confirmed.call.hCall, 0x7001u);
    const std::uint32_t serverHandle = confirmed.call.foreignHandle;
    EXPECT_EQ(serverHandle, sent[0].linkNumber);
    EXPECT_NE(serverHandle, 0u);
    EXPECT_EQ(confirmed.call.cstaHandle, "7");
    ASSERT_TRUE(app.WaitTexts("APP_CONTACT_GET", 1));
    EXPECT_EQ(app.TextsOf("APP_CONTACT_GET")[0], "APP_CONTACT_GET" + S + "app" + S + "TRUE" + S + "1234567");

    // The phone's call id now leads its states to the call.
    CallRecord("k1", 6, false, "1234567");
    ASSERT_TRUE(StepUntilReportsOf(serverHandle, 1));
    EXPECT_EQ(ReportsOf(serverHandle)[0].call.state, K_VYLINECALLSTATE_CONNECTED);
    EXPECT_EQ(ReportsOf(serverHandle)[0].call.hCall, 0x7001u);

    // The second identity dials on the phone's second line. The worker's answer names a call
    // id the server knows already: no call is made of it.
    Request(3, 0x7002, 0, "0301234", "P1: Front_Desk");
    ASSERT_TRUE(StepUntilConfirmations(2));
    EXPECT_EQ(worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_REQUEST)[1].idNumber, 2u);
    EXPECT_EQ(Confirmations()[1].code, K_VYMSG_CODE_FAILED);
}

TEST_F(ServerThreadTest, MakeCallFailsWhenTheWorkerRefusesOrStaysSilent) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));

    // Refused (the worker still probes its phone): failed at once, nothing hung up.
    worker.AnswerDials(K_VYMSG_CODE_REFUSED, "", "");
    Request(3, 0x7001, 0, "0301234", "P1: Office");
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, 1, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(Confirmations()[0].code, K_VYMSG_CODE_FAILED);
    EXPECT_TRUE(worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_INFO).empty());

    // No answer: the dial job waits its time, hangs the call up, then fails it.
    worker.AnswerDials(0, "", "");
    Request(3, 0x7002, 0, "0301234", "P1: Office");
    ASSERT_TRUE(worker.WaitFor(K_VYDT_TP_DTHDLR_DATACALL, 2, K_VYMSG_KIND_REQUEST));
    clock.Advance(K_VYSERVER_DIAL_WAIT_MS - 1000);
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(Confirmations().size(), 1u) << "still waiting before its time is over";
    ASSERT_TRUE(StepUntilConfirmations(2, 1000));
    EXPECT_EQ(Confirmations()[1].code, K_VYMSG_CODE_FAILED);
    // The hang-up is sent before the failure, but the worker's thread may record it after the
    // TSP manager's has the failure.
    ASSERT_TRUE(worker.WaitFor(K_VYDT_TP_DTHDLR_DATACALL, 1, K_VYMSG_KIND_INFO)) << "hung up";
    const auto hangUps = worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_INFO);
    ASSERT_EQ(hangUps.size(), 1u);
    EXPECT_EQ(hangUps[0].phoneState, 7u);
    EXPECT_EQ(hangUps[0].linkNumber, worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_REQUEST)[1].linkNumber);

    // A make call for a line nobody serves fails at once.
    Request(3, 0x7003, 0, "0301234", "P9: Office");
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, 3, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(Confirmations()[2].code, K_VYMSG_CODE_FAILED);
}

// A worker may hold a make call behind a page read of its phone and then wait for the phone's
// outgoing-call callback; the dial job outwaits both, and answers TAPI before the TSP core
// stops waiting for it.
TEST_F(ServerThreadTest, MakeCallWaitsForTheWorkerThatHoldsItBehindAPageReadAndTheCallback) {
    const std::uint64_t workerMs = (K_VYPHONE_PAGE_WAIT_S + K_VYPHONE_MAKECALL_WAIT_S) * 1000ull;
    EXPECT_GT(K_VYSERVER_DIAL_WAIT_MS, workerMs);
    EXPECT_LT(K_VYSERVER_DIAL_WAIT_MS, static_cast<std::uint64_t>(CVyTSPCallSNOM::K_SERVER_WAIT_MS));
    ASSERT_NO_FATAL_FAILURE(StartHeldDial());
    clock.Advance(workerMs);
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    ASSERT_EQ(worker.AnswerHeldDials(K_VYMSG_CODE_ACCEPTED, "k1", "7"), 1u);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, 1, K_VYMSG_KIND_CONFIRMATION));
    const CSeen made = Confirmations()[0];
    EXPECT_EQ(made.code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(made.call.cstaHandle, "7");
    EXPECT_TRUE(worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_INFO).empty()) << "nothing hung up";
    // The call is the server's: the phone's states reach TAPI.
    CallRecord("k1", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(made.call.foreignHandle, 1));
    EXPECT_EQ(ReportsOf(made.call.foreignHandle)[0].call.state, K_VYLINECALLSTATE_CONNECTED);
}

// The phone's first states of a made call may come before the dial job has taken the worker's
// answer that names the phone's call id: they wait for it and reach TAPI, none is lost.
TEST_F(ServerThreadTest, MadeCallsStatesThatComeBeforeTheDialIsTakenWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(StartHeldDial());
    // Posted in this order to the server's queue: the state, then the answer.
    CallRecord("k1", 6, false, "0301234");
    ASSERT_EQ(worker.AnswerHeldDials(K_VYMSG_CODE_ACCEPTED, "k1", "7"), 1u);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, 1, K_VYMSG_KIND_CONFIRMATION));
    const CSeen made = Confirmations()[0];
    ASSERT_EQ(made.code, K_VYMSG_CODE_SUCCEEDED);
    ASSERT_TRUE(StepUntilReportsOf(made.call.foreignHandle, 1)) << "the connected state was lost";
    EXPECT_EQ(ReportsOf(made.call.foreignHandle)[0].call.state, K_VYLINECALLSTATE_CONNECTED);
    EXPECT_EQ(ReportsOf(made.call.foreignHandle)[0].call.hCall, 0x7001u);
    // A state of a call id nobody names is still let go once the dial is over.
    CallRecord("k9", 6, false, "0309999");
    CallRecord("k1", 8, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(made.call.foreignHandle, 2));
    EXPECT_EQ(ReportsOf(made.call.foreignHandle)[1].call.state, K_VYSERVER_STATE_ONHOLD);
    EXPECT_EQ(CallReports().size(), 2u);
}

TEST_F(ServerThreadTest, DropClearsByCstaOrHangsUpAndIsConfirmedOnceTheCallIsDown) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));

    // Connected with a CSTA handle: ClearConnection, confirmed when the phone reports it gone.
    const std::uint32_t talking = LinkedCall("c1", 0x9001, "17", true);
    std::size_t confirmed = Confirmations().size();
    Request(5, 0x9001, talking);
    ASSERT_EQ(WaitCommands(1), (std::vector<std::string>{Csta("ClearConnection" + S + "17")}));
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(Confirmations().size(), confirmed) << "not before the call is down";
    CallRecord("c1", 1, false, "0301234");
    ASSERT_TRUE(StepUntilConfirmations(confirmed + 1));
    EXPECT_EQ(Confirmations().back().code, K_VYMSG_CODE_SUCCEEDED);

    // Ringing with a CSTA handle: ClearCall; nothing is connected, so it is confirmed at once.
    const std::uint32_t ringing = LinkedCall("c2", 0x9002, "18", false);
    confirmed = Confirmations().size();
    Request(5, 0x9002, ringing);
    ASSERT_TRUE(StepUntilConfirmations(confirmed + 1));
    EXPECT_EQ(Confirmations().back().code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(WaitCommands(2)[1], Csta("ClearCall" + S + "18"));

    // Without a CSTA handle the phone hangs up by its index form.
    const std::uint32_t plain = LinkedCall("c3", 0x9003, "", true);
    confirmed = Confirmations().size();
    Request(5, 0x9003, plain);
    ASSERT_TRUE(worker.WaitFor(K_VYDT_TP_DTHDLR_DATACALL, 1, K_VYMSG_KIND_INFO));
    const CSeen hangUp = worker.SeenOf(K_VYDT_TP_DTHDLR_DATACALL, K_VYMSG_KIND_INFO)[0];
    EXPECT_EQ(hangUp.phoneState, 7u);
    EXPECT_EQ(hangUp.linkNumber, plain);
    CallRecord("c3", 1, false, "0301234");
    ASSERT_TRUE(StepUntilConfirmations(confirmed + 1));
    EXPECT_EQ(Confirmations().back().code, K_VYMSG_CODE_SUCCEEDED);

    // A phone that never reports the end: the drop fails after its five seconds.
    const std::uint32_t stuck = LinkedCall("c4", 0x9004, "19", true);
    confirmed = Confirmations().size();
    Request(5, 0x9004, stuck);
    ASSERT_TRUE(StepUntilConfirmations(confirmed + 1, 500));
    EXPECT_EQ(Confirmations().back().code, K_VYMSG_CODE_FAILED);
    EXPECT_EQ(worker.Commands().back(), Csta("ClearConnection" + S + "19"));
}

// Each case sends one request for a call of the phone and, as a marker that it has been
// worked, a hold for a call with a CSTA handle on the other phone; what reached the worker
// before the marker is what the case sent.
TEST_F(ServerThreadTest, CommandsGoAsCstaTextsWithAHandleAndAsKeysWithout) {
    StartServer();
    Report("P1", {"Office"}, worker);
    CServerPeer other(&distributor, kWorker + 8);
    ASSERT_TRUE(other.Start());
    Report("P2", {"Desk"}, other);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 2, K_VYMSG_KIND_INFO));
    const std::uint32_t marker = LinkedCall("m1", 0x8000, "99", true, "Desk@pbx", &other);

    std::size_t seen = 0;
    const auto sent = [&](std::uint32_t function, std::uint32_t tspHandle, std::uint32_t serverHandle,
                          const std::string& number = "") {
        Request(function, tspHandle, serverHandle, number);
        Request(1, 0x8000, marker);
        // A hold waits for the phone's hold, which never comes here: the clock ends each wait.
        ++seen;
        bool marked = false;
        for (int i = 0; i < 20 && !marked; ++i) {
            marked = other.WaitFor(K_VYDT_VYCSTRING, seen, 0, 200);
            clock.Advance(K_VYSERVER_HOLD_WAIT_MS);
        }
        EXPECT_TRUE(marked);
        return worker.Commands();
    };
    std::vector<std::string> before;
    const auto fresh = [&](const std::vector<std::string>& all) {
        std::vector<std::string> added(all.begin() + static_cast<std::ptrdiff_t>(before.size()), all.end());
        before = all;
        return added;
    };

    // With a CSTA handle.
    const std::uint32_t handled = LinkedCall("c1", 0x9001, "12", true);
    EXPECT_EQ(fresh(sent(1, 0x9001, handled)), (std::vector<std::string>{Csta("HoldCall" + S + "12")}));
    EXPECT_EQ(fresh(sent(2, 0x9001, handled)), (std::vector<std::string>{Csta("RetrieveCall" + S + "12")}));
    EXPECT_EQ(fresh(sent(8, 0x9001, handled, "0301234")),
              (std::vector<std::string>{Csta("singlesteptransfercall" + S + "12" + S + "0301234")}));
    CallRecord("c1", 1, false, "0301234");
    Request(13, 0x9001, handled);

    // Without: keys, while the call is the phone's only one.
    const std::uint32_t plain = LinkedCall("c2", 0x9002, "", true);
    EXPECT_EQ(fresh(sent(1, 0x9002, plain)), (std::vector<std::string>{Key("HOLD")}));
    EXPECT_EQ(fresh(sent(8, 0x9002, plain, "0301234")),
              (std::vector<std::string>{Key("TRANSFER"), Key("0"), Key("3"), Key("0"), Key("1"), Key("2"), Key("3"),
                                        Key("4"), Key("ENTER")}));
    // A second call on the phone: neither hold nor transfer by keys.
    const std::uint32_t second = LinkedCall("c3", 0x9003, "", false);
    EXPECT_TRUE(fresh(sent(1, 0x9002, plain)).empty());
    EXPECT_TRUE(fresh(sent(8, 0x9002, plain, "0301234")).empty());
    // The ringing one is redirected by keys: it came after the other, which is not ringing.
    EXPECT_EQ(fresh(sent(7, 0x9003, second, "030 1234")),
              (std::vector<std::string>{Key("TRANSFER"), Key("0"), Key("3"), Key("0"), Key("1"), Key("2"), Key("3"),
                                        Key("4"), Key("ENTER")}));
    EXPECT_TRUE(fresh(sent(7, 0x9003, second, "030a1234")).empty()) << "a letter is not pressed";
    other.StopThread(5000);
}

TEST_F(ServerThreadTest, AnswerByKeyWeighsOnlyThePhonesOwnRingingCalls) {
    StartServer();
    Report("P1", {"Office"}, worker);
    CServerPeer other(&distributor, kWorker + 8);
    ASSERT_TRUE(other.Start());
    Report("P2", {"Desk"}, other);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 2, K_VYMSG_KIND_INFO));
    // An older ringing call on the other phone does not keep this one from being answered.
    // The calls' ring times differ by at least a few milliseconds of the wall clock.
    LinkedCall("o1", 0x8001, "", false, "Desk@pbx", &other);
    ::Sleep(5);
    const std::uint32_t older = LinkedCall("c1", 0x9001, "", false);
    ::Sleep(5);
    const std::uint32_t newer = LinkedCall("c2", 0x9002, "", false);
    Request(10, 0x9002, newer);
    Request(10, 0x9001, older);
    ASSERT_EQ(WaitCommands(1), (std::vector<std::string>{Key("ENTER")}));
    // The newer one, refused while the older rang, goes once that one is answered.
    CallRecord("c1", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(older, 1));
    Request(10, 0x9002, newer);
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(worker.Commands().size(), 1u) << "a connected call that came after it: the key would not reach it";
    other.StopThread(5000);
}

TEST_F(ServerThreadTest, ForwardingRequestsGoToThePhonesWorkerAndItsReportsToTheManager) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    const auto forwarding = [&](const std::string& phone, std::int32_t kind) {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CTI_PHONENUMBER_HANDLER));
        CVyCTIPhoneNumberHandler* list = VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData());
        list->SetIdentifier(phone);
        CVyCTIPhoneNumber* number = nullptr;
        EXPECT_EQ(list->CreateAndAdd(number, "1"), K_VYRES_OK);
        number->SetNumber("555");
        message->Init(kind, message->GetData(), K_VYDT_CTI_PHONENUMBER_HANDLER, 1, 5, 0);
        return message;
    };
    CVyMessage* request = forwarding("P1", K_VYMSG_KIND_REQUEST);
    ASSERT_EQ(tsp.Send(request, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    ASSERT_TRUE(worker.WaitFor(K_VYDT_CTI_PHONENUMBER_HANDLER, 1, K_VYMSG_KIND_REQUEST));
    const CSeen passed = worker.SeenOf(K_VYDT_CTI_PHONENUMBER_HANDLER)[0];
    EXPECT_EQ(passed.sender, K_VYTHREAD_TSP_MANAGER_ID) << "the worker answers the requester itself";
    EXPECT_EQ(passed.sequence, static_cast<std::uint32_t>(tsp.GetSequenceCounter()));
    EXPECT_EQ(passed.destinationRef, kToken);
    EXPECT_EQ(passed.numbers, (std::vector<std::string>{"555"}));

    // No worker of that phone: failed back to the requester.
    ASSERT_EQ(tsp.Send(forwarding("P9", K_VYMSG_KIND_REQUEST), K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_CTI_PHONENUMBER_HANDLER, 1, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(tsp.SeenOf(K_VYDT_CTI_PHONENUMBER_HANDLER, K_VYMSG_KIND_CONFIRMATION)[0].code, K_VYMSG_CODE_FAILED);

    // The worker's report of the phone's forwarding goes on to the manager as the worker's.
    ASSERT_EQ(worker.Send(forwarding("P1", K_VYMSG_KIND_INFO), K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_CTI_PHONENUMBER_HANDLER, 1, K_VYMSG_KIND_INFO));
    EXPECT_EQ(tsp.SeenOf(K_VYDT_CTI_PHONENUMBER_HANDLER, K_VYMSG_KIND_INFO)[0].sender, kWorker);
}

class FixedLocalAddress : public IVyLocalAddressSource {
public:
    bool GetHostName(std::string& name) override {
        name = "deskhost";
        return true;
    }
    VyResult GetAddressTable(std::vector<std::uint32_t>&) override { return K_VYRES_FAIL; }
    bool ResolveName(const std::string& name, std::vector<std::uint32_t>& addresses) override {
        if (name != "deskhost") return false;
        addresses = {0x7F000105, 0x7F000106};
        return true;
    }
};

TEST_F(ServerThreadTest, InitTakesTheHostNameAndItsFirstAddress) {
    FixedLocalAddress source;
    server = std::make_unique<CVyWThrdSNOMtspSERVER>(&distributor, FALSE);
    server->Configure(settings, profiles);
    server->SetNotifyPipeName(pipeName);
    server->SetLocalAddressSource(&source);
    ASSERT_TRUE(server->CreateThread());
    ASSERT_TRUE(WaitRegistered(distributor, K_VYTHREAD_TSP_SERVER_ID));
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    ASSERT_EQ(server->StopThread(0), K_VYRES_OK);
    for (int i = 0; i < 20 && !server->WaitExit(500); ++i) clock.Advance(K_VYSERVER_QUIT_WAIT_MS);
    ASSERT_TRUE(server->HasEnded());
    EXPECT_EQ(server->GetLocalEndpoint().GetName(), "deskhost");
    EXPECT_EQ(server->GetLocalEndpoint().GetAddressText(), "127.0.1.5");
}

TEST_F(ServerThreadTest, TransferConferenceAndSwapHoldWorkOnTheTwoCalls) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    const std::uint32_t first = LinkedCall("c1", 0x9001, "21", true);
    const std::uint32_t second = LinkedCall("c2", 0x9002, "22", true);
    // The first is held by the phone (a consultation call is talking).
    CallRecord("c1", 8, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(first, 2));

    // Swap hold: the connected call is held, then the held one retrieved once nothing talks.
    Request(11, 0x9001, first);
    ASSERT_EQ(WaitCommands(1).back(), Csta("HoldCall" + S + "22"));
    CallRecord("c2", 8, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(second, 2));
    ASSERT_EQ(WaitCommands(2).back(), Csta("RetrieveCall" + S + "21"));
    CallRecord("c1", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(first, 3));

    // Transfer of the held call to the talking one; a conference presses its key.
    Request(6, 0x9001, first, "", "", 0x9002, 1);
    ASSERT_EQ(WaitCommands(3).back(), Csta("TransferCall" + S + "22" + S + "21"));
    for (int i = 0; i < 20 && server->GetJobState() != K_VYSERVER_JOB_NONE; ++i) {
        clock.Advance(K_VYSERVER_TRANSFER_WAIT_MS);
        LineRequest(2);
        tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, static_cast<std::size_t>(i + 1), K_VYMSG_KIND_CONFIRMATION, 200);
    }
    Request(6, 0x9001, first, "", "", 0x9002, 2);
    ASSERT_EQ(WaitCommands(4).back(), Key("CONFERENCE"));
}

TEST_F(ServerThreadTest, CloseEndsTheJobServingTheCallAndOtherRequestsWaitForIt) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    const std::uint32_t call = LinkedCall("c1", 0x9001, "17", true);
    const std::size_t confirmed = Confirmations().size();
    Request(5, 0x9001, call);
    ASSERT_EQ(WaitCommands(1).back(), Csta("ClearConnection" + S + "17"));
    // While the drop waits, a hold waits in the queue; the close is worked at once and ends
    // the drop without its answer.
    Request(1, 0x9001, call);
    Request(13, 0x9001, call);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, confirmed + 1, K_VYMSG_KIND_CONFIRMATION));
    // The hold's answer may follow at once: the first answer after the link is the close's.
    const CSeen closed = Confirmations()[confirmed];
    EXPECT_EQ(closed.call.function, 13u);
    // The hold, worked after the drop's end, finds the call gone, sends nothing and is only
    // answered. A state sync after the drop's wait is over is answered after all of them.
    LineRequest(2);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_CONFIRMATION));
    clock.Advance(K_VYSERVER_DROP_WAIT_MS);
    Request(0, 0x9001, call);
    const auto syncAnswered = [](const std::vector<CSeen>& seen) {
        return std::any_of(seen.begin(), seen.end(), [](const CSeen& one) {
            return one.kind == K_VYMSG_KIND_CONFIRMATION && one.type == K_VYDT_TAPI_CALL && one.call.function == 0;
        });
    };
    ASSERT_TRUE(tsp.WaitSeen(syncAnswered, kPeerWaitMs));
    std::vector<std::uint32_t> answered;
    for (const CSeen& one : Confirmations()) answered.push_back(one.call.function);
    answered.erase(answered.begin(), answered.begin() + static_cast<std::ptrdiff_t>(confirmed));
    EXPECT_EQ(answered, (std::vector<std::uint32_t>{13, 1, 0})) << "the drop was not answered";
    EXPECT_EQ(worker.Commands().size(), 1u);
}

// The TSP core sends no link for a call the phone announced: its first request of the call
// names the server's handle beside its own, and the server links the two there.
TEST_F(ServerThreadTest, AnAnnouncedCallIsLinkedByTheFirstRequestThatNamesItsServerHandle) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    const std::uint32_t call = AnnouncedCall("c1", "17");
    ASSERT_NE(call, 0u);
    // The answer is carried out on the phone, not only answered.
    Request(10, 0x9001, call);
    ASSERT_EQ(WaitCommands(1), (std::vector<std::string>{Csta("AnswerCall" + S + "17")}));
    // The phone's states reach the TSP core under its own handle.
    CallRecord("c1", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(call, 1));
    EXPECT_EQ(ReportsOf(call)[0].call.hCall, 0x9001u);
    // Another TSP handle naming the linked call does not take it over and is only answered;
    // the TSP core's own handle alone finds the call.
    Request(1, 0x9002, call);
    Request(1, 0x9001, 0);
    ASSERT_EQ(WaitCommands(2).back(), Csta("HoldCall" + S + "17"));
    EXPECT_EQ(worker.Commands().size(), 2u) << ::testing::PrintToString(worker.Commands());
    const std::vector<CSeen> answered = Confirmations();
    EXPECT_TRUE(std::any_of(answered.begin(), answered.end(), [](const CSeen& c) { return c.call.hCall == 0x9002; }));
    CallRecord("c1", 8, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(call, 2));
    EXPECT_EQ(ReportsOf(call)[1].call.state, K_VYSERVER_STATE_ONHOLD);
    EXPECT_EQ(ReportsOf(call)[1].call.hCall, 0x9001u);
}

// A close without a link finds the announced call and takes it off its line: more calls than
// a line holds at once come and go, each announced.
TEST_F(ServerThreadTest, AnnouncedCallsClosedWithoutALinkLeaveTheirLine) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    for (std::uint32_t i = 0; i <= K_VYTAPICALLSMANAGER_MAX_CALLS; ++i) {
        const std::string id = "c" + std::to_string(i);
        const std::uint32_t call = AnnouncedCall(id, "");
        ASSERT_NE(call, 0u) << id << " announced";
        const std::size_t confirmed = Confirmations().size();
        Request(13, 0x9000 + i, call);
        ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, confirmed + 1, K_VYMSG_KIND_CONFIRMATION)) << id;
    }
}

// While a job runs, the close of an announced call is linked and served at once; its other
// requests wait for the job's end and are carried out then.
TEST_F(ServerThreadTest, WhileAJobRunsAnAnnouncedCallsCloseIsServedAndItsHoldWaits) {
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    const std::uint32_t closing = AnnouncedCall("c1", "17");
    const std::uint32_t holding = AnnouncedCall("c2", "18");
    ASSERT_NE(closing, 0u);
    ASSERT_NE(holding, 0u);
    CallRecord("c2", 6, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(holding, 1));
    worker.HoldDials();
    Request(3, 0x7001, 0, "0301234", "P1: Office");
    ASSERT_TRUE(worker.WaitFor(K_VYDT_TP_DTHDLR_DATACALL, 1, K_VYMSG_KIND_REQUEST));

    const std::size_t confirmed = Confirmations().size();
    Request(1, 0x9002, holding);
    Request(13, 0x9001, closing);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_CALL, confirmed + 1, K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(Confirmations().back().call.function, 13u);
    EXPECT_EQ(Confirmations().back().call.hCall, 0x9001u);
    EXPECT_TRUE(worker.Commands().empty()) << "the hold waits for the dial";

    ASSERT_EQ(worker.AnswerHeldDials(K_VYMSG_CODE_ACCEPTED, "k1", "7"), 1u);
    ASSERT_EQ(WaitCommands(1), (std::vector<std::string>{Csta("HoldCall" + S + "18")}));
    // The closed call is gone: its phone's states are reported no more (c2's come after).
    clock.Advance(K_VYSERVER_GAP_MS);
    CallRecord("c1", 6, false, "0301234");
    CallRecord("c2", 8, false, "0301234");
    ASSERT_TRUE(StepUntilReportsOf(holding, 2));
    EXPECT_EQ(ReportsOf(holding)[1].call.hCall, 0x9002u);
    EXPECT_TRUE(ReportsOf(closing).empty());
}

TEST_F(ServerThreadTest, CallerNumbersLoseTheLocationsCityCode) {
    location.cityCode = "30";
    StartServer();
    Report("P1", {"Office"}, worker);
    ASSERT_TRUE(tsp.WaitFor(K_VYDT_TAPI_LINEDATA_MANAGER, 1, K_VYMSG_KIND_INFO));
    // The preferences come as the answer to the server's request for them.
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATAPREFERENCES));
    VyRecordAs<CVyDataPreferences>(message->GetData())->SetPhoneNumberExternPrefix("0");
    message->Init(K_VYMSG_KIND_CONFIRMATION, message->GetData(), K_VYDT_TP_DTHDLR_DATAPREFERENCES, 1, 5, 0);
    message->SetSenderId(K_VYTHREAD_TSP_SERVER_ID);
    ASSERT_EQ(tsp.Send(message, 0), K_VYRES_OK);
    // Long distance from the own city: the city code goes with the prefix before it.
    const std::uint32_t handle = IncomingCall("c1", 0);
    (void)handle;
    EXPECT_EQ(CallReports()[0].call.calledNumber, "1234");
}
