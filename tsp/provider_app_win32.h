// CVyCTItspSNOM_00App: the provider's one application object, a global from the load of the
// DLL to its unload (made by VyCreateProviderApplication for the static globals).
//
// It owns the TSP base to which every entry point forwards, the data folder and the paths of
// the provider's files, the settings read from the settings file, the trace buffer, and the
// worker threads it starts lazily and stops: connection manager (2062), phone-worker pool
// (2164), provider server thread (2165), TSP manager (2136) and pipe manager (2135). The pool,
// the server thread and the configuration dialog thread belong to layers above this one: the
// deliverable registers their creators (VySetProviderThreadCreators) before the first export
// runs; a missing creator leaves that thread missing, and the threads after it still start.
//
// Loading only constructs (the load runs under the loader lock): the initialisation runs once,
// guarded, at the first export (EnsureInitialised). The application registers no message id:
// the threads that call the exports are the telephony service's and run no message loop.
//
// Starting and stopping are serialised by one lock: two first calls at once start each thread
// once. A start replaces an object whose thread has ended, so the provider starts again after
// a shutdown in the same process. StopAll waits (bounded) until every thread it started has
// ended, so that no provider code runs once the shutdown has returned.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "data/app_defaults.h"
#include "threads/win_app.h"
#include "tsp/provider_dialog_win32.h"
#include "tsp/provider_folders.h"
#include "tsp/tsp_base_win32.h"

class CVyConMgrThrd;
class CVyWThrdPIPEManager;
class CVyTSPManagerSNOM;
class CVyCTItspSNOM_00App;

// Makers of the threads of the layers above: null when the thread cannot be made.
using VyProviderThreadCreator = std::unique_ptr<CVyWinThread> (*)(CVyCTItspSNOM_00App& app);
// The configuration dialog's maker also gets what the entry point's caller gave.
using VyProviderDialogCreator = std::unique_ptr<CVyWinThread> (*)(CVyCTItspSNOM_00App& app,
                                                                  const CVyProviderDialogRequest& request);
struct CVyProviderThreadCreators {
    VyProviderThreadCreator phonePool = nullptr;   // 2164, started by the application
    VyProviderThreadCreator server = nullptr;      // 2165, given its settings by its creator
    VyProviderDialogCreator configDialog = nullptr;  // 2093, for TUISPI_providerConfig
};
// The deliverable's creators; set before the first export.
void VySetProviderThreadCreators(const CVyProviderThreadCreators& creators);
const CVyProviderThreadCreators& VyProviderThreadCreatorsInUse();

class CVyCTItspSNOM_00App : public CVyWinApp {
public:
    static constexpr DWORD K_MANAGER_START_WAIT_MS = 1000;
    // How long a start waits for a thread of a creator to register and run.
    static constexpr DWORD K_CREATED_START_WAIT_MS = 10000;
    static constexpr DWORD K_PIPE_STOP_WAIT_MS = 10000;
    // How long the stop waits for the TSP manager: above the calls' 40 s stop timer.
    static constexpr DWORD K_MANAGER_STOP_WAIT_MS = 45000;
    static constexpr DWORD K_POOL_STOP_WAIT_MS = 10000;

    // Constructs only: the paths are empty, no thread exists. system null: the real system.
    explicit CVyCTItspSNOM_00App(IVyProviderSystem* system = nullptr);
    ~CVyCTItspSNOM_00App() override;

    // Runs the initialisation once (the first export calls it): TRUE once it has run.
    BOOL EnsureInitialised();

    // The lazy start: connection manager, phone-worker pool, server thread, TSP manager, pipe
    // manager, each only when missing (or ended). The last failed step's result, else 0.
    VyResult EnsureManagersStarted();
    VyResult StartConMgr();
    VyResult StartPhoneThreadPool();
    VyResult StartTspServer();
    // K_VYRES_FAIL when a running manager exists already (nothing is made); K_VYRES_NOMEMORY;
    // K_VYRES_FAIL when it did not run within 1000 ms (the object is kept).
    VyResult StartTSPManager();
    VyResult StartPipeManager();
    // The stop after the TSP manager was asked to shut down: the pipe manager, the TSP
    // manager's end (up to 45 s), the connection manager, the server thread and the pool.
    // Every thread that ended is deleted. 0 once all have ended, else K_VYRES_STOPTIMEOUT.
    VyResult StopAll();

    CVyTSPBase& GetBase() { return m_base; }
    // The TSP manager while its thread runs, else null.
    CVyTSPManagerSNOM* GetRunningTSPManager();
    bool HasTSPManager();

    const CVyProviderFolders& GetFolders() const { return m_folders; }
    CVyAPPsnomDefault& GetSettings() { return m_settings; }

    // The trace buffer: newest line first, at most 32000 characters.
    void AppendTraceLine(const std::string& source, const std::string& text);
    std::string GetTraceBuffer();

    // TRUE when the caller's token has the built-in Administrators group enabled and not
    // deny-only.
    static BOOL IsUserAdmin();

    // The globals begin to go: the TSP base gives its lock back to the lock table first.
    void OnGlobalsEnding() override;

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;

private:
    template <typename Thread>
    static bool IsRunning(const std::unique_ptr<Thread>& thread);
    // Deletes the thread when it has ended: TRUE when the slot is empty afterwards.
    template <typename Thread>
    static bool DropEnded(std::unique_ptr<Thread>& thread);
    VyResult StartCreated(std::unique_ptr<CVyWinThread>& slot, VyProviderThreadCreator creator);

    std::unique_ptr<IVyProviderSystem> m_ownSystem;
    IVyProviderSystem* m_system;
    std::mutex m_initLock;
    bool m_initialised = false;
    std::recursive_mutex m_threadsLock;
    CVyProviderFolders m_folders;
    CVyAPPsnomDefault m_settings;
    CVyTSPBase m_base;
    std::unique_ptr<CVyTSPManagerSNOM> m_tspManager;
    std::unique_ptr<CVyWThrdPIPEManager> m_pipeManager;
    std::unique_ptr<CVyWinThread> m_phonePool;
    std::unique_ptr<CVyWinThread> m_server;
    CVyConMgrThrd* m_conMgr = nullptr;
    std::mutex m_traceLock;
    std::string m_trace;
};

// The provider's application object (the static globals' one), or null in a process whose
// globals hold another.
CVyCTItspSNOM_00App* VyProviderApp();
