/*
 * Carries the provider through its life in the telephony service's process: one guarded
 * initialisation that resolves folders and loads settings, then the start, replacement and stop of
 * the worker threads. The thread slots are shared state under m_threadsLock, which is recursive
 * because EnsureManagersStarted holds it while calling starters that take it again. A unique_ptr
 * slot is refilled only after DropEnded finds it empty or clears it, so a live thread is not
 * replaced. StopAll works through the slots in a fixed order and closes the callback gate that
 * StartTSPManager opens. The trace buffer has its own lock, so tracing need not wait for a long
 * start or stop.
 */
#include "tsp/provider_app_win32.h"

#include <vector>

#include "foundation/cstring.h"
#include "foundation/time_stamp.h"
#include "net/conmgr_thread_win32.h"
#include "pipes/pipe_manager.h"
#include "platform/common_controls_win32.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"
#include "threads/thread_stop.h"
#include "tsp/line_caps_writer.h"
#include "tsp/provider_answers.h"
#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_manager_win32.h"
#include "tsp/user_rights_win32.h"

namespace {

// The one command that OnVyMsgInfo accepts, and only together with string data; everything else is
// answered with K_VYRES_NOTHANDLED.
constexpr std::int32_t kCommand = 1;
constexpr DWORD kStartPollMs = 2;

std::mutex g_creatorsLock;
CVyProviderThreadCreators g_creators;

}  // namespace

void VySetProviderThreadCreators(const CVyProviderThreadCreators& creators) {
    std::lock_guard<std::mutex> lock(g_creatorsLock);
    g_creators = creators;
}

const CVyProviderThreadCreators& VyProviderThreadCreatorsInUse() {
    std::lock_guard<std::mutex> lock(g_creatorsLock);
    return g_creators;
}

CVyCTItspSNOM_00App* VyProviderApp() {
    return dynamic_cast<CVyCTItspSNOM_00App*>(VyGetStaticGlobals().GetApplication());
}

CVyCTItspSNOM_00App::CVyCTItspSNOM_00App(IVyProviderSystem* system) : m_system(system) {
    SetName("CVyCTItspSNOM_00App");
}

CVyCTItspSNOM_00App::~CVyCTItspSNOM_00App() {
    // Unload waits for nothing: threads still running were stopped by the shutdown, and one
    // that did not end is let go rather than deleted under itself.
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    DropEnded(m_pipeManager);
    if (m_conMgr != nullptr && m_conMgr->HasEnded()) {
        delete m_conMgr;
    }
    m_conMgr = nullptr;
    DropEnded(m_tspManager);
    DropEnded(m_server);
    DropEnded(m_phonePool);
    // A slot that is still filled here holds a thread that has not ended. release() gives up the
    // pointer without deleting the object; otherwise the unique_ptr members would delete it when
    // they are destroyed after this body.
    m_pipeManager.release();
    m_tspManager.release();
    m_server.release();
    m_phonePool.release();
}

BOOL CVyCTItspSNOM_00App::EnsureInitialised() {
    std::lock_guard<std::mutex> lock(m_initLock);
    if (!m_initialised) {
        // Set before the call, so the initialisation is tried once only, whatever its outcome. A
        // second caller blocks on m_initLock until the first has finished, and so does not see
        // half-built paths.
        m_initialised = true;
        InitInstance();
    }
    return TRUE;
}

BOOL CVyCTItspSNOM_00App::VyInitInstance() {
    VyInitCommonControls();
    if (m_system == nullptr) {
        m_ownSystem.reset(VyNewProviderSystem());
        m_system = m_ownSystem.get();
    }
    m_base.AttachLock(&VyProcessLockTable());
    m_base.SetDistributor(&GetDistributor(), 0);
    VyResolveDataFolder(*m_system, m_folders);
    VyBuildProviderPaths(m_folders, VyGetStaticGlobals().ProductInfo().Get(CVyProductInfo::K_PRODUCT_NAME));
    // The order matters: the settings file's path exists only after the data folder is resolved
    // and the paths are built. A failed load is kept as the last result and does not stop the
    // initialisation.
    SetLastResult(LoadDefaultSettings(m_settings, m_folders.settingsFile));
    return TRUE;
}

void CVyCTItspSNOM_00App::OnGlobalsEnding() {
    m_base.Shutdown();
    CVyWinApp::OnGlobalsEnding();
}

void CVyCTItspSNOM_00App::VyExitInstance() {
    m_base.Shutdown();
}

VyResult CVyCTItspSNOM_00App::OnVyMsgInfo(CVyMessage* message) {
    if (message->GetCommand() == kCommand && message->GetDataType() == K_VYDT_VYCSTRING &&
        message->GetData() != nullptr) {
        // The text belongs to the message's data, so the trace line is written before the message
        // is released. Both ways out of this handler release the message.
        const CVyCString* text = VyRecordAs<CVyCString>(message->GetData());
        AppendTraceLine(text->GetIdentifier(), text->GetData());
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_NOTHANDLED);
}

// ---- threads

template <typename Thread>
bool CVyCTItspSNOM_00App::IsRunning(const std::unique_ptr<Thread>& thread) {
    return thread && !thread->HasEnded();
}

template <typename Thread>
bool CVyCTItspSNOM_00App::DropEnded(std::unique_ptr<Thread>& thread) {
    // An empty slot also gives true. False therefore means exactly one thing to the starters: a
    // thread that has not ended still occupies the slot.
    if (thread && thread->HasEnded()) {
        thread.reset();
    }
    return !thread;
}

VyResult CVyCTItspSNOM_00App::EnsureManagersStarted() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    VyResult result = K_VYRES_OK;
    // Each step only where its thread is missing; a failure leaves it missing.
    if (m_conMgr == nullptr || m_conMgr->HasEnded()) {
        result = StartConMgr();
    }
    // The results of the pool and the server are left out of the returned one, so a creator that
    // was not registered (K_VYRES_NOTFOUND) does not make the whole start fail. The TSP manager
    // and the pipe manager do count, and a later failure replaces an earlier one.
    if (!IsRunning(m_phonePool)) {
        StartPhoneThreadPool();
    }
    if (!IsRunning(m_server)) {
        StartTspServer();
    }
    if (!IsRunning(m_tspManager)) {
        const VyResult started = StartTSPManager();
        result = VyFailed(started) ? started : result;
    }
    if (!IsRunning(m_pipeManager)) {
        const VyResult started = StartPipeManager();
        result = VyFailed(started) ? started : result;
    }
    return SetLastResult(result);
}

VyResult CVyCTItspSNOM_00App::StartConMgr() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    return SetLastResult(VyStartConMgr(m_conMgr, &GetDistributor(), &VyProcessLockTable()));
}

VyResult CVyCTItspSNOM_00App::StartCreated(std::unique_ptr<CVyWinThread>& slot, VyProviderThreadCreator creator) {
    if (!DropEnded(slot)) {
        return K_VYRES_FAIL;
    }
    if (creator == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    slot = creator(*this);
    if (!slot) {
        return K_VYRES_NOMEMORY;
    }
    if (!slot->CreateThread()) {
        slot.reset();
        return K_VYRES_FAIL;
    }
    // The threads started after it may post to it at once (the server sends the pool its
    // phones): it counts as started once it has registered its id and runs.
    const ULONGLONG deadline = ::GetTickCount64() + K_CREATED_START_WAIT_MS;
    while (slot->GetRunState() < K_VYRUNSTATE_RUNNING && !slot->HasEnded() && ::GetTickCount64() < deadline) {
        ::Sleep(kStartPollMs);
    }
    // HasEnded is asked again because a thread may have run and finished between two polls, which
    // counts as a failure. After a timeout the object stays in its slot: the thread may still come
    // up, and while it has not ended EnsureManagersStarted makes no second one.
    return slot->GetRunState() >= K_VYRUNSTATE_RUNNING && !slot->HasEnded() ? K_VYRES_OK : K_VYRES_FAIL;
}

VyResult CVyCTItspSNOM_00App::StartPhoneThreadPool() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    return SetLastResult(StartCreated(m_phonePool, VyProviderThreadCreatorsInUse().phonePool));
}

VyResult CVyCTItspSNOM_00App::StartTspServer() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    return SetLastResult(StartCreated(m_server, VyProviderThreadCreatorsInUse().server));
}

VyResult CVyCTItspSNOM_00App::StartTSPManager() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    if (!DropEnded(m_tspManager)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    m_tspManager.reset(new (std::nothrow) CVyTSPManagerSNOM(&GetDistributor()));
    if (!m_tspManager) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    m_tspManager->SetLockTable(&VyProcessLockTable());
    m_tspManager->SetLineCaps(CVyLineCapsValues());
    m_tspManager->SetPeerThreadId(K_VYTHREAD_TSP_SERVER_ID);
    // A new manager may pass completions to TAPI again.
    CVyTSPCallbackGate::Process().Open();
    // The gate is opened before the thread starts, so that its first completions can pass. If
    // Start fails, the slot stays filled: a later call gives K_VYRES_FAIL while that thread lives,
    // and replaces the object once it has ended.
    if (!m_tspManager->Start(K_MANAGER_START_WAIT_MS)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyCTItspSNOM_00App::StartPipeManager() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    if (!DropEnded(m_pipeManager)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    m_pipeManager.reset(new (std::nothrow) CVyWThrdPIPEManager(&GetDistributor()));
    if (!m_pipeManager) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    // Unlike StartCreated, this does not wait until the thread runs: success means only that it
    // was created. A failed creation empties the slot for the next try.
    if (!m_pipeManager->CreateThread()) {
        m_pipeManager.reset();
        return SetLastResult(K_VYRES_FAIL);
    }
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyCTItspSNOM_00App::StopAll() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    // Each stop call stands to the left of "&& allEnded", so it is made even when an earlier
    // thread did not end; the other way round, the first timeout would skip the remaining stops.
    // The waits passed below add up to 85 s at most (10 + 45 + 10 + 10 + 10), without the
    // connection manager's. The lock is held throughout, so a start called meanwhile waits.
    bool allEnded = true;
    // Each wait is bounded; a thread that runs on is let go (traced), never deleted under itself.
    allEnded = VyStopAndDeleteThread(m_pipeManager, K_PIPE_STOP_WAIT_MS) && allEnded;
    if (m_tspManager) {
        // The shutdown request has asked it to stop; its lines' calls may take their 40 s.
        if (m_tspManager->WaitExit(K_MANAGER_STOP_WAIT_MS) || m_tspManager->HasEnded()) {
            m_tspManager.reset();
        } else {
            allEnded = VyStopAndDeleteThread(m_tspManager, K_POOL_STOP_WAIT_MS) && allEnded;
        }
    }
    allEnded = VyDeleteConMgr(m_conMgr) == K_VYRES_OK && allEnded;
    // Pool and server are both told to stop before either is waited for, so they can wind down
    // side by side.
    if (m_phonePool) {
        m_phonePool->StopThread(0);
    }
    if (m_server) {
        m_server->StopThread(0);
    }
    allEnded = VyStopAndDeleteThread(m_phonePool, K_POOL_STOP_WAIT_MS) && allEnded;
    allEnded = VyStopAndDeleteThread(m_server, K_POOL_STOP_WAIT_MS) && allEnded;
    // The TSP manager completed what was owed before it ended; from here on nothing reaches
    // TAPI until a new start opens the gate again.
    CVyTSPCallbackGate::Process().Close();
    return SetLastResult(allEnded ? K_VYRES_OK : K_VYRES_STOPTIMEOUT);
}

CVyTSPManagerSNOM* CVyCTItspSNOM_00App::GetRunningTSPManager() {
    std::lock_guard<std::recursive_mutex> lock(m_threadsLock);
    // The application keeps ownership. The lock is free again once this returns, so the pointer is
    // good only until StopAll or a new start deletes the manager.
    return IsRunning(m_tspManager) ? m_tspManager.get() : nullptr;
}

bool CVyCTItspSNOM_00App::HasTSPManager() {
    return GetRunningTSPManager() != nullptr;
}

// ---- trace buffer

void CVyCTItspSNOM_00App::AppendTraceLine(const std::string& source, const std::string& text) {
    // The time stamp is made before the lock is taken, which keeps the locked part down to the
    // buffer change.
    CVyTimeStamp now;
    std::string stamp;
    now.GetText(stamp);
    std::lock_guard<std::mutex> lock(m_traceLock);
    VyAppendTraceLine(m_trace, stamp, source, text);
}

std::string CVyCTItspSNOM_00App::GetTraceBuffer() {
    std::lock_guard<std::mutex> lock(m_traceLock);
    return m_trace;
}

// ---- administrator check

BOOL CVyCTItspSNOM_00App::IsUserAdmin() {
    return VyIsUserAdmin() ? TRUE : FALSE;
}
