// CVyCIDserviceDlg: the service program's message-loop dialog (resource 102), registered in
// the message framework under 2050, the receiver of status and information messages.
//
// It shows LOGDATA lines (newest first, at most 65536 characters), CSTRING information as the
// offering number and the job table's count announcements (DIAL 13, LISTEN 14 and 40, ROOT 15,
// CLIENT 17); it broadcasts a heartbeat (INFO subtype 11) every second; its buttons post test
// jobs (DIAL, LISTEN), show the computer's first address (TEST) and write the log box to
// MarloGATE_Server.dlg in the profile folder (LOG >>> FILE).
//
// Shutdown: OK, Cancel and the stop notification of the service (INFODATA
// "SERVICE_NOTIFICATION", value 1) post one kill request (REQUEST subtype 6) to the job
// receiver 2063, never parked. Its confirmation, a failed post, or no confirmation within
// 10 s counts as confirmed; 1 s later (on the process clock) the next timer tick ends the
// dialog. Heartbeats stop once the request is sent.
//
// Everything runs on the thread that calls DoModal; other threads reach the dialog only
// through its window's queue.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_win32.h"
#include "result/result_codes.h"
#include "service/test_jobs.h"

class CVyMessage;
class CVyMsgDistributor;

constexpr std::uint32_t K_VYDLG_TIMER_ID = 1;
constexpr UINT K_VYDLG_HEARTBEAT_MS = 1000;
constexpr UINT K_VYDLG_ENDING_TICK_MS = 50;
constexpr std::uint64_t K_VYDLG_CONFIRM_DELAY_MS = 1000;
constexpr std::uint64_t K_VYDLG_CONFIRM_TIMEOUT_MS = 10000;
constexpr std::int32_t K_VYMSG_CMD_HEARTBEAT = 11;
constexpr std::uint32_t K_SERVICE_NOTIF_STOP = 1;

// Reads the IPv4 addresses of the computer's address table, in the table's order (network
// byte order); FALSE when the table cannot be read.
using VyAddressTableReader = bool (*)(std::vector<std::uint32_t>& addresses);
// The system's table (GetIpAddrTable, its size asked first).
bool VyReadSystemAddressTable(std::vector<std::uint32_t>& addresses);

class CVyCIDserviceDlg : public CVyDialog {
public:
    CVyCIDserviceDlg();
    ~CVyCIDserviceDlg() override;

    // Before DoModal.
    void SetMessageManager(CVyMsgDistributor* manager, std::uint16_t ownId);
    void SetTestJobFactory(IVyTestJobFactory* factory) { m_jobFactory = factory; }
    void SetAddressTableReader(VyAddressTableReader reader) { m_readAddresses = reader; }
    // Asked at each timer tick before the shutdown is sent: true means the service is
    // stopping, and the tick acts as the stop notification. It catches a stop whose
    // notification was posted before the dialog had registered its id (the post failed).
    void SetStopQuery(std::function<bool()> stopping) { m_stopping = std::move(stopping); }

    // Shows the dialog and runs its message loop until the shutdown has ended it: IDOK; -1
    // when the window cannot be made. Framework messages queued for threadMessageId (the
    // calling thread's own id, 0 none), such as the heartbeats, are released by the loop.
    INT_PTR DoModal(std::uint16_t threadMessageId);

    // Handlers, public for the worker and the tests.
    VyResult OnVyMessage(std::int32_t kind, CVyMessage* message);
    void OnTimer();
    void SendTestDialJob();
    void SendTestListenJob();
    void ShowLocalAddress();
    void WriteLogFile();
    void AppendLogText(const std::string& text, bool replace);

    VyResult GetLastError() const { return m_lastError; }
    bool IsShutdownSent() const { return m_shutdownSent; }
    bool IsShutdownConfirmed() const { return m_shutdownConfirmed; }
    bool HasEnded() const { return m_ended; }
    std::int32_t GetSequenceCounter() const { return m_sequenceCounter; }
    const std::string& GetLogText() const { return m_logText; }
    const std::string& GetOfferingNumber() const { return m_offeringNumber; }
    const std::string& GetServerAddress() const { return m_serverAddress; }
    const std::string& GetCount(int jobType) const;
    const CVyTestJobIdentity& GetTestIdentity() const { return m_identity; }
    // The log file of LOG >>> FILE: "%USERPROFILE%\MarloGATE_Server.dlg", empty when the
    // profile folder cannot be expanded.
    static std::string LogFilePath();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // Control texts into the members, or the members into the controls.
    void UpdateData(bool fromControls);
    void ShutdownIMSGMgr();
    void OnVyMsgConf(CVyMessage* message);
    void ShowLogRecord(CVyMessage* message);
    void OnInformation(CVyMessage* message);
    void ConfirmShutdown();
    void PostTimerTick();
    void PostTestJob(CVyData* job, int dataType);
    void SendTraceLine(const char* method, const std::string& text);
    void EndDialog();
    void SetTimerPeriod(UINT milliseconds);
    // Minimised: the icon centred in the client area.
    void PaintIcon();

    CVyMsgDistributor* m_manager = nullptr;
    std::uint16_t m_ownId = 0;
    std::int32_t m_sequenceCounter = 0;
    VyResult m_lastError = K_VYRES_OK;
    bool m_timerSet = false;
    bool m_updating = false;
    bool m_shutdownSent = false;
    bool m_shutdownConfirmed = false;
    bool m_ended = false;
    std::uint64_t m_shutdownSentMs = 0;
    std::uint64_t m_confirmedMs = 0;
    HICON m_icon = nullptr;
    IVyTestJobFactory* m_jobFactory = nullptr;
    VyAddressTableReader m_readAddresses = &VyReadSystemAddressTable;
    CVyTestJobIdentity m_identity;
    std::function<bool()> m_stopping;

    std::string m_logText;
    std::string m_targetNumber = "*12";
    std::string m_offeringNumber;
    std::string m_listenCount = "0";
    std::string m_dialCount = "0";
    std::string m_rootCount = "0";
    std::string m_clientCount = "0";
    std::string m_serverAddress;
};
