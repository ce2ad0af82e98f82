/*
 * Keeps a set of worker threads in two maps, by name and by message id, guarded by one re-entrant
 * lock. Slots must exist before AddWorker can hand out an id; the owner then starts the worker. On
 * the pool's own thread a timer brings regular passes that delete ended workers. A kill request
 * asks the running workers to stop and starts a deadline; later passes quit the pool when no
 * worker is left or the deadline is over. Waiting for workers and deleting them happen after the
 * methods have let go of the lock, so other threads can go on using the pool.
 */
#include "threads/win_thread_pool.h"

#include "threads/message.h"
#include "threads/thread_stop.h"
#include "threads/trace.h"

namespace {

constexpr const char* kInitateKillAll = "CVyWinThreadPool::InitateKillAll()";
constexpr const char* kKillAll = "CVyWinThreadPool::KillAll()";
constexpr const char* kKillAllEnded = "CVyWinThreadPool::KillAllEnded()";
constexpr const char* kInfoKillThread = "CVyWinThreadPool::OnVyMsgInfoKillThread()";

// Pause between taking an ended worker out of the pool and deleting it.
constexpr DWORD kReapPauseMs = 100;

// Highest id a slot may carry: ids are 16-bit message numbers.
constexpr std::uint32_t kHighestMessageId = 0xFFFF;

std::uint32_t KillTimeoutOrDefault(std::uint32_t killTimeoutMs) {
    return killTimeoutMs == 0 ? CVyWinThreadPool::K_DEFAULT_KILL_TIMEOUT_MS : killTimeoutMs;
}

}  // namespace

CVyWinThreadPool::CVyWinThreadPool(BOOL autoDelete) : CVyWinThread(autoDelete) {}

CVyWinThreadPool::CVyWinThreadPool(CVyMsgDistributor* distributor, std::uint16_t messageId, std::uint32_t maximum,
                                   const char* name, std::uint32_t baseId, std::int32_t step,
                                   std::uint32_t killTimeoutMs, BOOL autoDelete)
    : CVyWinThread(distributor, messageId, name, autoDelete),
      m_baseId(baseId),
      m_lastId(static_cast<std::int32_t>(baseId)),
      m_step(step),
      m_maximum(maximum),
      m_killTimeoutMs(KillTimeoutOrDefault(killTimeoutMs)) {}

CVyWinThreadPool::~CVyWinThreadPool() {
    if (!StopAndWaitForEnd()) {
        // Freeing the maps and workers under the running pool thread would crash the process:
        // a stuck pool holds its owner here instead.
        TraceLine(kKillAll, VyTraceFormat("<%s> still running: waiting for its end", GetName().c_str()));
        ::WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
    // The pool's thread has ended by now or is the caller itself, so nothing reaps workers beside
    // this call.
    KillAll();
}

std::uint64_t CVyWinThreadPool::GetKillDeadlineMs(std::size_t workers) const {
    // Works in tenths to stay with whole numbers: 10000 ms and 3 workers give 10000 x 17 / 10 =
    // 17000 ms.
    return static_cast<std::uint64_t>(m_killTimeoutMs) * (11 + 2 * static_cast<std::uint64_t>(workers)) / 10;
}

DWORD CVyWinThreadPool::GetStopWaitMs() const {
    // With the defaults, 20 workers at 10000 ms: 51000 for the deadline, 2000 for the reaping
    // pauses and 1000 to spare make 54000 ms.
    const std::uint64_t wait = GetKillDeadlineMs(m_maximum) + static_cast<std::uint64_t>(m_maximum) * kReapPauseMs + 1000;
    return wait < INFINITE ? static_cast<DWORD>(wait) : INFINITE - 1;
}

BOOL CVyWinThreadPool::StopAndWaitForEnd() {
    // On the pool's own thread VyStopThreadAndWaitEnd answers FALSE, and the destructor would then
    // wait for ever on the thread it runs on.
    if (GetThreadHandle() != nullptr && ::GetCurrentThreadId() == GetThreadId()) return TRUE;
    return VyStopThreadAndWaitEnd(*this, GetStopWaitMs()) ? TRUE : FALSE;
}

// The id slots are left alone: since MakeIdSlots refuses to run twice, a new range counts only
// when no slots have been made yet. The name is kept too.
VyResult CVyWinThreadPool::Configure(CVyMsgDistributor* distributor, std::uint16_t messageId, std::uint32_t maximum,
                                     std::uint32_t baseId, std::int32_t step, std::uint32_t killTimeoutMs,
                                     BOOL autoDelete) {
    Lock lock(m_lock);
    SetDistributor(distributor, messageId);
    SetAutoDelete(autoDelete);
    m_maximum = maximum;
    m_baseId = baseId;
    m_lastId = static_cast<std::int32_t>(baseId);
    m_step = step;
    m_killTimeoutMs = KillTimeoutOrDefault(killTimeoutMs);
    m_killing = 0;
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWinThreadPool::MakeIdSlots() {
    Lock lock(m_lock);
    if (!m_idSlots.empty() || m_baseId < K_LOWEST_BASE_ID) {
        return SetLastResult(K_VYRES_FAIL);
    }
    for (std::uint32_t index = 0; index < m_maximum; ++index) {
        // Computed in 64 bits, so neither a negative step nor a large one wraps into the valid
        // range. Base 65530, step 1 and maximum 20 give slots 65530 to 65535; the other 14 are
        // skipped.
        const std::int64_t id = static_cast<std::int64_t>(m_baseId) + static_cast<std::int64_t>(m_step) * index;
        if (id < static_cast<std::int64_t>(K_LOWEST_BASE_ID) || id > kHighestMessageId) {
            continue;
        }
        m_idSlots[static_cast<std::uint32_t>(id)] = nullptr;
    }
    // The end of the range, not the highest slot: base 2000, step 10 and maximum 20 give a highest
    // slot of 2190 and a last id of 2199.
    m_lastId = static_cast<std::int32_t>(m_baseId + static_cast<std::uint32_t>(m_step) * m_maximum - 1);
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWinThreadPool::FindFreeSlot(std::uint32_t& id) {
    Lock lock(m_lock);
    for (const auto& slot : m_idSlots) {
        if (slot.second == nullptr) {
            id = slot.first;
            return TRUE;
        }
    }
    return FALSE;
}

VyResult CVyWinThreadPool::AssignSlot(CVyWinThread* worker, std::uint32_t& id) {
    if (worker == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    Lock lock(m_lock);
    // The lock is held from here until the slot is marked, so two callers cannot get the same id;
    // FindFreeSlot takes it again, which the re-entrant lock allows.
    if (!FindFreeSlot(id)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    m_idSlots[id] = worker;
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWinThreadPool::FreeSlot(std::uint32_t id) {
    Lock lock(m_lock);
    return SetLastResult(FreeSlotLocked(id));
}

// The caller holds m_lock. The entry stays in the map with a null worker, which is what marks the
// id as free.
VyResult CVyWinThreadPool::FreeSlotLocked(std::uint32_t id) {
    auto slot = m_idSlots.find(id);
    if (slot == m_idSlots.end()) {
        return K_VYRES_FAIL;
    }
    slot->second = nullptr;
    return K_VYRES_OK;
}

VyResult CVyWinThreadPool::AddWorker(CVyWinThread* worker) {
    Lock lock(m_lock);
    if (m_workers.size() >= m_maximum) {
        return SetLastResult(K_VYRES_FAIL);
    }
    if (worker == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    if (m_workers.count(worker->GetName()) != 0) {
        return SetLastResult(K_VYRES_DUPLICATE);
    }
    std::uint32_t id = 0;
    // Without slots this fails. VyInitInstance makes them when the pool's thread starts, so an
    // owner that adds workers earlier calls MakeIdSlots first.
    if (VyFailed(AssignSlot(worker, id))) {
        return SetLastResult(K_VYRES_FAIL);
    }
    // The name is the key from now on: ForgetWorker looks the worker up by its current name, so
    // the name must not change while the pool holds it.
    m_workers[worker->GetName()] = worker;
    worker->SetDistributor(GetDistributor(), static_cast<std::uint16_t>(id));
    worker->SetIdRouting(TRUE);
    // Counts this worker too: the first one gets 1. After workers have left, an index can occur
    // again, so it does not identify a worker.
    worker->SetPoolIndex(static_cast<std::uint32_t>(m_workers.size()));
    worker->SetOwningPool(this);
    // The pool deletes its workers; a worker deleting itself as well would be freed twice.
    worker->SetAutoDelete(FALSE);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWinThreadPool::ForgetWorker(CVyWinThread* worker) {
    if (worker == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    Lock lock(m_lock);
    auto entry = m_workers.find(worker->GetName());
    // The pointer is compared as well, so another object that merely has the same name does not
    // push out the pool's worker.
    if (entry == m_workers.end() || entry->second != worker) {
        return SetLastResult(K_VYRES_FAIL);
    }
    m_workers.erase(entry);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWinThreadPool::DeleteWorker(const std::string& name) {
    CVyWinThread* worker = nullptr;
    {
        Lock lock(m_lock);
        auto entry = m_workers.find(name);
        if (entry == m_workers.end()) {
            return SetLastResult(K_VYRES_NOTINLIST);
        }
        if (entry->second == nullptr) {
            return SetLastResult(K_VYRES_POINTER);
        }
        worker = entry->second;
        // Out of both maps under the lock, so no other thread can find the worker any more; the
        // wait in DisposeWorker, up to a second, then runs without this lock.
        m_workers.erase(entry);
        FreeSlotLocked(worker->GetMessageId());
    }
    DisposeWorker(worker, K_LAST_QUIT_WAIT_MS);
    // Also OK when the worker still ran and its object was left alive.
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWinThreadPool::StopWorker(const std::string& name) {
    Lock lock(m_lock);
    auto entry = m_workers.find(name);
    if (entry == m_workers.end()) {
        return SetLastResult(K_VYRES_NOTINLIST);
    }
    if (entry->second == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    if (entry->second->GetRunState() != K_VYRUNSTATE_RUNNING) {
        return SetLastResult(K_VYRES_FAIL);
    }
    entry->second->StopThread(0);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWinThreadPool::FindWorker(const std::string& name, CVyWinThread*& worker) {
    Lock lock(m_lock);
    auto entry = m_workers.find(name);
    worker = entry != m_workers.end() ? entry->second : nullptr;
    return SetLastResult(entry != m_workers.end() ? K_VYRES_OK : K_VYRES_NOTINLIST);
}

std::size_t CVyWinThreadPool::GetWorkerCount() {
    Lock lock(m_lock);
    return m_workers.size();
}

CVyPoolPosition CVyWinThreadPool::GetStartPosition() {
    Lock lock(m_lock);
    CVyPoolPosition position;
    if (!m_workers.empty()) {
        position.nextName = m_workers.begin()->first;
        position.atEnd = false;
    }
    return position;
}

BOOL CVyWinThreadPool::GetNextWorker(CVyPoolPosition& position, std::string& name, CVyWinThread*& worker) {
    worker = nullptr;
    if (position.atEnd) {
        return FALSE;
    }
    Lock lock(m_lock);
    // The next name still held, or the one after it when that worker left meanwhile.
    auto entry = m_workers.lower_bound(position.nextName);
    if (entry == m_workers.end()) {
        position.atEnd = true;
        return FALSE;
    }
    name = entry->first;
    worker = entry->second;
    ++entry;
    position.atEnd = entry == m_workers.end();
    position.nextName = position.atEnd ? std::string() : entry->first;
    // FALSE here stands for an entry without a worker, not for the end; a loop tests the position
    // with IsEnd.
    return worker != nullptr ? TRUE : FALSE;
}

void CVyWinThreadPool::InitateKillAll() {
    Lock lock(m_lock);
    for (const auto& entry : m_workers) {
        CVyWinThread* worker = entry.second;
        // A worker whose thread has not started gets no request; if it stays that way, it remains
        // in the map and holds up the pool's end until the deadline.
        if (worker == nullptr || worker->GetRunState() != K_VYRUNSTATE_RUNNING) {
            continue;
        }
        if (VySucceeded(worker->StopThread(0))) {
            TraceLine(kInitateKillAll, VyTraceFormat("<%s> Kill >%s< initiated !", GetName().c_str(), entry.first.c_str()));
            continue;
        }
        // The kill message could not reach it: end its loop directly.
        worker->PostQuit(0);
        TraceLine(kInitateKillAll,
                  VyTraceFormat("<%s> Kill directly >%s< POSSIBLE initiated !", GetName().c_str(), entry.first.c_str()));
    }
}

BOOL CVyWinThreadPool::DisposeWorker(CVyWinThread* worker, DWORD waitMs) {
    if (worker == nullptr) {
        return TRUE;
    }
    // A worker that never started has no thread; one that runs must end before its object goes.
    if (worker->GetThreadHandle() != nullptr && !worker->HasEnded()) {
        worker->PostQuit(0);
        // The thread handle signals only when the thread has ended, unlike the exit event, which
        // can come while the thread still runs its last code.
        if (worker->GetThreadHandle() == nullptr ||
            ::WaitForSingleObject(worker->GetThreadHandle(), waitMs) != WAIT_OBJECT_0 || !worker->HasEnded()) {
            // Deleting it under its running thread would crash the process; the object stays.
            worker->SetOwningPool(nullptr);
            TraceLine(kKillAll, VyTraceFormat("<%s> Left running >%s< [%p]", GetName().c_str(),
                                              worker->GetName().c_str(), static_cast<void*>(worker)));
            return FALSE;
        }
    }
    delete worker;
    return TRUE;
}

// Each worker gets its own wait, one after the other, so 20 workers that do not end can take about
// 20 seconds.
void CVyWinThreadPool::KillAll() {
    std::vector<CVyWinThread*> leaving;
    {
        Lock lock(m_lock);
        for (const auto& entry : m_workers) {
            if (entry.second != nullptr) {
                FreeSlotLocked(entry.second->GetMessageId());
                leaving.push_back(entry.second);
            }
        }
        m_workers.clear();
    }
    for (CVyWinThread* worker : leaving) {
        TraceLine(kKillAll, VyTraceFormat("Kill [%p]", static_cast<void*>(worker)));
        DisposeWorker(worker, K_LAST_QUIT_WAIT_MS);
    }
}

void CVyWinThreadPool::KillAllEnded() {
    std::vector<CVyWinThread*> ended;
    {
        Lock lock(m_lock);
        for (auto entry = m_workers.begin(); entry != m_workers.end();) {
            CVyWinThread* worker = entry->second;
            // Run state 4 can be seen while the thread is still finishing, so the exit code is
            // needed too before the object may go.
            if (worker != nullptr && worker->GetRunState() == K_VYRUNSTATE_EXITED && worker->HasEnded()) {
                FreeSlotLocked(worker->GetMessageId());
                ended.push_back(worker);
                entry = m_workers.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    for (CVyWinThread* worker : ended) {
        TraceLine(kKillAllEnded, VyTraceFormat("<%s> :\tKilled >%s< [%p]", GetName().c_str(), worker->GetName().c_str(),
                                               static_cast<void*>(worker)));
        ::Sleep(kReapPauseMs);
        delete worker;
    }
}

void CVyWinThreadPool::QuitRemainingWorkers() {
    Lock lock(m_lock);
    for (const auto& entry : m_workers) {
        if (entry.second != nullptr && entry.second->GetThreadHandle() != nullptr && !entry.second->HasEnded()) {
            entry.second->PostQuit(0);
        }
    }
}

BOOL CVyWinThreadPool::OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteOwnId(message, wParam, lParam);
}

BOOL CVyWinThreadPool::VyInitInstance() {
    // Slots that the owner made before the start are kept: MakeIdSlots then refuses, and that
    // refusal does not stop the start.
    MakeIdSlots();
    // A timer without a window sends WM_TIMER to the queue of the calling thread, so it must be
    // set and ended on the pool's own thread.
    SetTimerId(::SetTimer(nullptr, 0, m_timerPeriodMs, nullptr));
    return TRUE;
}

void CVyWinThreadPool::VyExitInstance() {
    if (GetTimerId() != 0) {
        ::KillTimer(nullptr, GetTimerId());
        SetTimerId(0);
    }
}

VyResult CVyWinThreadPool::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
    TraceLine(kInfoKillThread, VyTraceFormat("<%s> InfoKillThread reached", GetName().c_str()));
    // A repeated request is only released and traced; it does not restart the deadline.
    if (m_killing != 0) {
        return SetLastResult(K_VYRES_OK);
    }
    InitateKillAll();
    const std::uint64_t deadlineMs = GetKillDeadlineMs(GetWorkerCount());
    m_killDeadline.SetTimeout(static_cast<std::uint32_t>(deadlineMs / 1000), static_cast<std::uint32_t>(deadlineMs % 1000));
    m_killDeadline.Start();
    // Set last: another thread that sees the flag sees the deadline running from its start.
    m_killing = 1;
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWinThreadPool::RunDoSomething() {
    KillAllEnded();
    if (m_killing == 0) {
        return FALSE;
    }
    const bool noWorkerLeft = GetWorkerCount() == 0;
    const bool deadlinePassed = m_killDeadline.HasExpired() != 0 || m_killDeadline.IsExpired();
    if (!m_killDeadline.IsRunning() || noWorkerLeft || deadlinePassed) {
        if (!noWorkerLeft) {
            // The deadline passed with workers still running: end their loops directly, so
            // that the owner can delete them once they have ended.
            QuitRemainingWorkers();
        }
        if (GetRunState() != K_VYRUNSTATE_QUITTING) {
            // Named with its class because the pool's own override would return at once, since
            // m_killing is set. The run state test keeps later passes from asking for a second
            // quit.
            CVyWinThread::OnVyMsgInfoKillThread(nullptr);
        }
        m_killDeadline.Stop();
    }
    // No pass of its own: the pool's timer brings the next one, so the pool waits for its
    // workers in its message loop instead of spinning until they end or the deadline passes.
    return FALSE;
}
