// The application object of the framework: it owns the process's message distributor and
// takes part in message routing like a framework thread, under a message id of its own. The
// routing, the default handlers and the registration are those of threads/msg_thread_base.h;
// the application has no SIGNAL handler (a SIGNAL is released with K_VYRES_UNKNOWNKIND), routes
// live messages without the validity test, and ends at once on a kill request.
//
// It is the process's one application object: the static globals (foundation/static_globals.h)
// own it as their first step, built first and destroyed last. The provider's application
// object derives from it and is what the provider's VyCreateProviderApplication returns; the
// service program's is a plain CVyApplicationObject.
//
// The application runs on the thread that calls InitInstance: the provider calls it at its
// first entry, with no message loop of its own; a program (or a test) starts it on a thread
// of its own with CreateThread and its message loop. StopThread asks that thread to quit.
//
// The distributor takes its locks from the process-wide lock table, the static globals' one
// (VyProcessLockTable), and gives them back when the globals begin to go.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/lock_table.h"
#include "foundation/static_globals.h"
#include "result/result_codes.h"
#include "platform/handle.h"
#include "threads/distributor.h"
#include "threads/msg_thread_base.h"

// The process-wide lock table: the static globals' lock table (the deliverable's globals unit
// defines them).
CVyLockTable& VyProcessLockTable();

class CVyWinApp : public CVyMsgThreadBase, public CVyApplicationObject {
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
    virtual void SetMessageId(std::uint16_t messageId);

    // Initialises the distributor with the process-wide lock table, registers the calling
    // thread under the message id (when not 0) with the name, then VyInitInstance; TRUE gives
    // run state 2.
    BOOL InitInstance() override;
    // VyExitInstance, unregisters the id, releases framework messages still queued, run
    // state 4, sets the exit event.
    int ExitInstance() override;
    // The distributor gives its locks back to the lock table, which goes before the
    // application; from then on it takes no lock.
    void OnGlobalsEnding() override;

    CVyMsgDistributor& GetDistributor() { return m_distributor; }
    // The name under which the application registers (also its application-object name).
    const std::string& GetName() const override { return CVyMsgThreadBase::GetName(); }
    void SetName(const std::string& name) { CVyMsgThreadBase::SetName(name.c_str()); }
    const std::string& GetSecondName() const { return m_secondName; }
    void SetSecondName(const std::string& name) { m_secondName = name; }
    // The folder paths that the derived application fills (eight texts).
    std::string& FolderPath(std::size_t index) { return m_folderPaths.at(index); }
    // The thread that ran InitInstance (0 before).
    DWORD GetAppThreadId() const { return m_appThreadId.load(); }

protected:
    // Releases the message and posts WM_QUIT to the application thread.
    VyResult OnKillRequest(CVyMessage* message) override;
    // Thread messages whose number is the application's id reach OnThreadMessageEntry.
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CVyMsgDistributor m_distributor;
    std::string m_secondName;
    std::uint32_t m_further1 = 0;
    std::uint32_t m_further2 = 0;
    std::array<std::string, 8> m_folderPaths;
    std::atomic<DWORD> m_appThreadId{0};
    CVyHandle m_appThread;  // a handle of the application thread, for its priority
};
