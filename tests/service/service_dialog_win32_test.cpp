// The service dialog on a test thread (wine's null graphics driver): log box, information and
// requests, the shutdown with and without a confirming job receiver, heartbeats, the test
// buttons. Timer ticks are sent as WM_TIMER and time moves on the test clock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/clock.h"
#include "foundation/small_records.h"
#include "foundation/static_globals.h"
#include "service/dialog_text.h"
#include "service/service_dialog_win32.h"
#include "service/service_resources.h"
#include "service_doubles_win32.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kDialogId = K_VYTHREAD_SERVICE_DIALOG_ID;

bool FakeAddresses(std::vector<std::uint32_t>& addresses) {
    addresses = {0, 0x0500007F, 0x0600007F};  // 0.0.0.0, 127.0.0.5, 127.0.0.6
    return true;
}

class ServiceDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterThreadLayerTypes();
        CFakeTestJobFactory::Register();
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
    }
    void TearDown() override {
        if (runner.joinable()) {
            if (window != nullptr) ::PostMessageA(window, WM_CLOSE, 0, 0);
            EndDialog();
        }
    }

    void StartDialog() {
        runner = std::thread([this] {
            dialog.SetMessageManager(&distributor, kDialogId);
            dialog.SetTestJobFactory(&factory);
            dialog.SetAddressTableReader(&FakeAddresses);
            modalResult = dialog.DoModal(0);
            ended = true;
        });
        ASSERT_TRUE(WaitFor([this] { return (window = dialog.GetSafeHwnd()) != nullptr && distributor.IsRegistered(kDialogId); }));
        // Answered only once the dialog's loop runs: its initialisation has ended.
        ::SendMessageA(window, WM_NULL, 0, 0);
    }
    // Runs the shutdown to its end: confirmation 1 s behind us, then a tick.
    void EndDialog() {
        if (!dialog.IsShutdownSent()) ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (!dialog.IsShutdownConfirmed()) {
            clock.Advance(K_VYDLG_CONFIRM_TIMEOUT_MS);
            Tick();
        }
        clock.Advance(K_VYDLG_CONFIRM_DELAY_MS);
        Tick();
        runner.join();
    }
    void Tick() {
        if (::IsWindow(window)) ::SendMessageA(window, WM_TIMER, K_VYDLG_TIMER_ID, 0);
    }
    VyResult Deliver(std::int32_t kind, CVyMessage* message) {
        ::SendMessageA(window, kDialogId, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(message));
        return dialog.GetLastError();
    }
    VyResult DeliverInfo(const char* name, const std::string& value, std::uint32_t number = 0) {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_INFODATA));
        auto* info = reinterpret_cast<INFODATA*>(message->GetData());
        if (value.empty()) info->Set(name, number); else info->Set(name, value);
        message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
        return Deliver(K_VYMSG_KIND_INFO, message);
    }
    void Click(int id) {
        ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
    }
    std::string ControlText(int id) {
        char text[256] = {};
        ::GetDlgItemTextA(window, id, text, sizeof text);
        return text;
    }

    CVyManualClock clock{1000000};
    CVyScopedClock clockScope{clock};
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    CFakeTestJobFactory factory;
    CVyCIDserviceDlg dialog;
    std::thread runner;
    HWND window = nullptr;
    std::atomic<bool> ended{false};
    INT_PTR modalResult = 0;
};

TEST_F(ServiceDialogTest, StartsWithTheLogLinesAndCountsAndRegistersUnderItsId) {
    StartDialog();
    EXPECT_EQ(dialog.GetLogText().find("> CAPI: not used\r\n> LOG:Started"), 0u) << dialog.GetLogText();
    EXPECT_EQ(ControlText(IDC_VY_TARGETNMB), "*12");
    for (int id : {IDC_VY_LISTEN_COUNT, IDC_VY_DIAL_COUNT, IDC_VY_ROOT_COUNT, IDC_VY_CLIENT_COUNT}) {
        EXPECT_EQ(ControlText(id), "0");
    }
    char caption[64] = {};
    ::GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "VyCTIsrvr");
}

TEST_F(ServiceDialogTest, LogMessagesFillTheBoxAndWrongRecordsSetTheirCodes) {
    StartDialog();
    CVyMessage* line = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(line, K_VYDT_LOGDATA));
    auto* record = VyRecordAs<LOGDATA>(line->GetData());
    record->text = "hello";
    record->sourceName = "SRC";
    record->replace = 1;
    const std::string expected = VyFormatLogRecordText(*record);
    EXPECT_EQ(Deliver(K_VYMSG_KIND_LOG, line), K_VYRES_OK);
    EXPECT_EQ(dialog.GetLogText(), expected);

    CVyMessage* wrong = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(wrong, K_VYDT_INFODATA));
    EXPECT_EQ(Deliver(K_VYMSG_KIND_LOG, wrong), K_VYRES_WRONGTYPE);
    CVyMessage* empty = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(empty));
    empty->SetDataType(K_VYDT_LOGDATA);
    EXPECT_EQ(Deliver(K_VYMSG_KIND_LOG, empty), K_VYRES_POINTER);
}

TEST_F(ServiceDialogTest, TheLogBoxKeepsItsLimitAndAHugeEntryDoesNotHang) {
    StartDialog();
    dialog.AppendLogText(std::string(K_VYLOGBOX_MAX, 'a'), true);
    EXPECT_EQ(dialog.GetLogText().size(), K_VYLOGBOX_MAX);
    EXPECT_EQ(static_cast<std::size_t>(::GetWindowTextLengthA(::GetDlgItem(window, IDC_VY_LOGBOX))), K_VYLOGBOX_MAX);
    dialog.AppendLogText(std::string(70000, 'x'), false);
    EXPECT_EQ(dialog.GetLogText(), std::string(K_VYLOGBOX_MAX, 'x'));
}

TEST_F(ServiceDialogTest, CountAnnouncementsFillTheirFieldsMalformedOnesNothing) {
    StartDialog();
    const struct {
        int type;
        int field;
    } cases[] = {{13, IDC_VY_DIAL_COUNT}, {14, IDC_VY_LISTEN_COUNT}, {40, IDC_VY_LISTEN_COUNT},
                 {15, IDC_VY_ROOT_COUNT}, {17, IDC_VY_CLIENT_COUNT}};
    int value = 3;
    for (const auto& c : cases) {
        const std::string count = std::to_string(value++);
        DeliverInfo("CVyIMSGJobDataHandler", "CJobDataType|" + std::to_string(c.type) + "#Count|" + count);
        EXPECT_EQ(ControlText(c.field), count) << c.type;
        EXPECT_EQ(dialog.GetCount(c.type), count) << c.type;
    }
    DeliverInfo("CVyIMSGJobDataHandler", "CJobDataType|13Count|9");
    DeliverInfo("CVyIMSGJobDataHandler", "CJobDataType|13#Count|");
    DeliverInfo("CVyIMSGJobDataHandler", "CJobDataType|16#Count|9");
    EXPECT_EQ(ControlText(IDC_VY_DIAL_COUNT), "3");
    EXPECT_EQ(ControlText(IDC_VY_ROOT_COUNT), "6");
}

TEST_F(ServiceDialogTest, CStringInformationBecomesTheOfferingNumber) {
    StartDialog();
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CSTRING));
    *VyRecordAs<std::string>(message->GetData()) = "0301234";
    message->SetKind(K_VYMSG_KIND_INFO);
    EXPECT_EQ(Deliver(K_VYMSG_KIND_INFO, message), K_VYRES_OK);
    EXPECT_EQ(ControlText(IDC_VY_OFFERINGNMB), "0301234");
}

TEST_F(ServiceDialogTest, RequestsOfUnknownSubtypesAndUnknownKindsAreRefusedAndReleased) {
    StartDialog();
    const std::size_t before = CVyMessage::LiveCount();
    const struct {
        std::int32_t kind, subtype;
        VyResult expected;
    } cases[] = {{K_VYMSG_KIND_REQUEST, 4, K_VYRES_BADCOMMAND}, {K_VYMSG_KIND_REQUEST, 5, K_VYRES_OK},
                 {K_VYMSG_KIND_REQUEST, 1, K_VYRES_OK},          {K_VYMSG_KIND_SIGNAL, 1, K_VYRES_UNKNOWNKIND}};
    for (const auto& c : cases) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessage(message));
        message->SetKindCommand(c.kind, c.subtype, 0);
        EXPECT_EQ(Deliver(c.kind, message), c.expected) << c.kind << "/" << c.subtype;
    }
    EXPECT_EQ(CVyMessage::LiveCount(), before);
}

TEST_F(ServiceDialogTest, OkCancelAndTheStopNotificationSendOneKillRequest) {
    // A receiver that keeps the request unanswered and runs on, so that a second would arrive.
    CRecordingThread receiver(&distributor, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    receiver.swallowKills = true;
    ASSERT_TRUE(receiver.Start());
    StartDialog();
    Click(IDOK);
    Click(IDCANCEL);
    DeliverInfo("SERVICE_NOTIFICATION", "", K_SERVICE_NOTIF_STOP);
    ASSERT_TRUE(receiver.Barrier());
    EXPECT_EQ(receiver.CountOf(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD), 1u);
    EXPECT_EQ(receiver.Received()[0].sender, kDialogId);
    EXPECT_TRUE(dialog.IsShutdownSent());
    EXPECT_FALSE(dialog.IsShutdownConfirmed());
}

TEST_F(ServiceDialogTest, AConfirmingJobReceiverEndsTheDialogASecondAfterItsConfirmation) {
    // The receiver takes the framework's way: it ends and confirms the request at its exit.
    CRecordingThread receiver(&distributor, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    ASSERT_TRUE(receiver.Start());
    StartDialog();
    Click(IDOK);
    ASSERT_TRUE(WaitFor([&] {
        Tick();
        return dialog.IsShutdownConfirmed();
    }));
    EXPECT_EQ(receiver.CountOf(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD), 1u);
    Tick();
    EXPECT_FALSE(ended.load());
    clock.Advance(K_VYDLG_CONFIRM_DELAY_MS);
    Tick();
    runner.join();
    EXPECT_EQ(modalResult, IDOK);
    EXPECT_FALSE(distributor.IsRegistered(kDialogId));
}

TEST_F(ServiceDialogTest, WithoutAJobReceiverTheFailedPostCountsAsConfirmation) {
    StartDialog();
    DeliverInfo("SERVICE_NOTIFICATION", "", K_SERVICE_NOTIF_STOP);
    EXPECT_TRUE(dialog.IsShutdownSent());
    EXPECT_TRUE(dialog.IsShutdownConfirmed());
    EXPECT_NE(dialog.GetLastError(), K_VYRES_OK);
    clock.Advance(K_VYDLG_CONFIRM_DELAY_MS - 1);
    Tick();
    EXPECT_FALSE(ended.load());
    clock.Advance(1);
    Tick();
    runner.join();
    EXPECT_EQ(modalResult, IDOK);
}

TEST_F(ServiceDialogTest, AStopWhoseNotificationWasLostIsTakenAtTheNextTick) {
    std::atomic<bool> stopping{false};
    dialog.SetStopQuery([&] { return stopping.load(); });
    StartDialog();
    Tick();
    EXPECT_FALSE(dialog.IsShutdownSent());
    stopping = true;
    Tick();
    EXPECT_TRUE(dialog.IsShutdownSent());
    clock.Advance(K_VYDLG_CONFIRM_DELAY_MS);
    Tick();
    runner.join();
    EXPECT_EQ(modalResult, IDOK);
}

TEST_F(ServiceDialogTest, ARequestNeverConfirmedEndsTheDialogAfterTenSeconds) {
    // A receiver that takes the request and never answers it.
    CRecordingThread receiver(&distributor, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    receiver.swallowKills = true;
    ASSERT_TRUE(receiver.Start());
    StartDialog();
    Click(IDOK);
    ASSERT_TRUE(WaitFor([&] { return receiver.CountOf(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD) == 1; }));
    EXPECT_FALSE(dialog.IsShutdownConfirmed());
    clock.Advance(K_VYDLG_CONFIRM_TIMEOUT_MS);
    Tick();
    EXPECT_TRUE(dialog.IsShutdownConfirmed());
    clock.Advance(K_VYDLG_CONFIRM_DELAY_MS);
    Tick();
    runner.join();
    EXPECT_EQ(modalResult, IDOK);
}

TEST_F(ServiceDialogTest, TimerTicksBroadcastHeartbeatsUntilTheShutdownIsSent) {
    CRecordingThread other(&distributor, 2300);
    ASSERT_TRUE(other.Start());
    StartDialog();
    Tick();
    Tick();
    ASSERT_TRUE(WaitFor([&] { return other.CountOf(K_VYMSG_KIND_INFO, K_VYMSG_CMD_HEARTBEAT) == 2; }));
    const std::vector<CReceived> seen = other.Received();
    EXPECT_EQ(seen[0].sender, kDialogId);
    EXPECT_LT(seen[0].sequence, seen[1].sequence);
    Click(IDOK);
    Tick();
    ASSERT_TRUE(other.Barrier());
    EXPECT_EQ(other.CountOf(K_VYMSG_KIND_INFO, K_VYMSG_CMD_HEARTBEAT), 2u);
}

TEST_F(ServiceDialogTest, DialAndListenPostTestJobsWithTheTestIdentity) {
    CRecordingThread receiver(&distributor, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    ASSERT_TRUE(receiver.Start());
    StartDialog();
    Click(IDC_VY_DIAL);
    ::SetDlgItemTextA(window, IDC_VY_TARGETNMB, "");
    Click(IDC_VY_DIAL);
    Click(IDC_VY_LISTEN);
    ASSERT_TRUE(WaitFor([&] { return receiver.Received().size() == 3; }));
    const std::vector<CReceived> jobs = receiver.Received();
    EXPECT_EQ(jobs[0].dataType, K_VYDT_JOBDATA_DIAL);
    EXPECT_EQ(jobs[0].kind, K_VYMSG_KIND_REQUEST);
    EXPECT_EQ(jobs[0].command, 1);
    EXPECT_EQ(jobs[0].job.number, "*12");
    EXPECT_EQ(jobs[1].job.number, "");
    EXPECT_EQ(jobs[1].sequence, jobs[0].sequence + 1);
    EXPECT_EQ(jobs[2].dataType, K_VYDT_JOBDATA_LISTEN);
    for (const CReceived& job : jobs) {
        EXPECT_EQ(job.sender, kDialogId);
        EXPECT_EQ(job.job.jobNumber, 4711u);
        EXPECT_EQ(job.job.loginName, "SYSTEM");
        EXPECT_EQ(job.job.clientAddress, "192.168.1.10");
    }
    EXPECT_EQ(jobs[2].job.text1, "38");
    EXPECT_EQ(jobs[2].job.text2, "31");
}

TEST_F(ServiceDialogTest, TestShowsTheFirstNonZeroAddressOfTheTable) {
    StartDialog();
    Click(IDC_VY_TEST);
    EXPECT_EQ(ControlText(IDC_VY_IPADDRESS), "127.0.0.5");
}

TEST_F(ServiceDialogTest, LogToFileWritesTheLogBoxIntoTheProfileFolder) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    std::string profile = std::string(folder) + "vy_dialog_profile_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(profile.c_str(), nullptr);
    ::SetEnvironmentVariableA("USERPROFILE", profile.c_str());
    StartDialog();
    dialog.AppendLogText("line for the file", true);
    Click(IDC_VY_LOGTOFILE);
    EXPECT_EQ(dialog.GetLogText(), "line for the file");
    std::ifstream file(profile + "\\MarloGATE_Server.dlg", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), "line for the file");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDC_VY_LOGTOFILE)));
}

}  // namespace
