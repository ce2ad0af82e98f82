// The application object of the framework: it owns the process's message distributor and
// takes part in message routing like a framework thread, under a message id of its own.
//
// The application runs on the thread that calls InitInstance: the provider calls it at its
// first entry, with no message loop of its own; a program (or a test) starts it on a thread
// of its own with CreateThread and its message loop. StopThread asks that thread to quit.
//
// The distributor takes its locks from the process-wide lock table (VyProcessLockTable).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/event_win32.h"
#include "foundation/lock_table.h"
#include "result/result_codes.h"
#include "platform/handle.h"
#include "platform/ui_thread.h"
#include "threads/distributor.h"
#include "threads/win_thread.h"

// The process-wide lock table; lives until the process ends.
CVyLockTable& VyProcessLockTable();

class CVyWinApp : public CVyUIThread {
public:
    // Id 0, empty names; the distributor is made with the application.
    CVyWinApp();
    ~CVyWinApp() override = default;

    // Posts an INFO kill message to the application's own id, raises the application
    // thread's priority and waits for the exit event. 0 when the exit event is set already;
    // K_VYRES_NOMEMORY; the post's failure; K_VYRES_STOPTIMEOUT when the exit event does not
    // come in time (also after a wait of 0, so StopThread(0) on a running application answers
    // K_VYRES_STOPTIMEOUT once it has asked).
    virtual VyResult StopThread(DWORD milliseconds);
    virtual BOOL VyInitInstance();
    virtual void VyExitInstance();
    // Routes a framework message by kind; SIGNAL and unknown kinds are released with
    // K_VYRES_UNKNOWNKIND. The pointer is checked against the live messages before it is read.
    virtual VyResult OnThreadMessage(std::int32_t kind, CVyMessage* message);
    virtual void OnThreadMessageEntry(WPARAM wParam, LPARAM lParam);
    virtual VyResult OnVyMsgRequest(CVyMessage* message);
    virtual VyResult OnVyMsgConf(CVyMessage* message);
    virtual VyResult OnVyMsgInfo(CVyMessage* message);
    // Releases the message, ends the application thread's loop (run state 3): 0.
    virtual VyResult OnVyMsgInfoKillThread(CVyMessage* message);
    virtual VyResult OnVyMsgLog(CVyMessage* message);
    virtual BOOL VyCanStart();
    virtual void VyStep();
    virtual BOOL RunDoSomething();
    virtual void SetMessageId(std::uint16_t messageId);

    // Initialises the distributor, registers the calling thread under the message id (when
    // not 0) with the first name, then VyInitInstance; TRUE gives run state 2.
    BOOL InitInstance() override;
    // VyExitInstance, unregisters the id, releases framework messages still queued, run
    // state 4, sets the exit event.
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnIdle(LONG count) override;

    CVyMsgDistributor& GetDistributor() { return m_distributor; }
    std::uint16_t GetMessageId() const { return m_messageId; }
    VyResult GetLastResult() const { return m_lastResult.load(); }
    std::uint32_t GetRunState() const { return m_runState.load(); }
    // The name under which the application registers, and a second text.
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetSecondName() const { return m_secondName; }
    void SetSecondName(const std::string& name) { m_secondName = name; }
    std::int32_t GetSequenceCounter() const { return m_sequenceCounter.load(); }
    BOOL IsIdRouting() const { return m_idRouting; }
    void SetIdRouting(BOOL idRouting) { m_idRouting = idRouting; }
    // The folder paths that the derived application fills (eight texts).
    std::string& FolderPath(std::size_t index) { return m_folderPaths.at(index); }
    // The thread that ran InitInstance (0 before).
    DWORD GetAppThreadId() const { return m_appThreadId.load(); }
    HANDLE GetExitEvent() const { return m_exitEvent.GetHandle(); }
    HANDLE GetSignalEvent() const { return m_signalEvent.GetHandle(); }

protected:
    VyResult SetLastResult(VyResult result) {
        m_lastResult.store(result);
        return result;
    }
    void SetRunState(std::uint32_t state) { m_runState.store(state); }
    // Thread messages whose number is the application's id reach OnThreadMessageEntry.
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    VyResult ReleaseNotHandled(CVyMessage* message);

    CVyMsgDistributor m_distributor;
    std::atomic<std::int32_t> m_sequenceCounter{0};
    std::atomic<VyResult> m_lastResult{K_VYRES_OK};
    CVyEvent m_signalEvent;
    CVyEvent m_exitEvent;
    std::uint16_t m_messageId = 0;
    std::string m_name;
    std::string m_secondName;
    std::atomic<std::uint32_t> m_runState{K_VYRUNSTATE_CREATED};
    BOOL m_idRouting = FALSE;
    UINT_PTR m_timerId = 0;
    std::uint32_t m_further1 = 0;
    std::uint32_t m_further2 = 0;
    std::array<std::string, 8> m_folderPaths;
    std::atomic<DWORD> m_appThreadId{0};
    CVyHandle m_appThread;  // a handle of the application thread, for its priority
};
