/*
 * Keeps waiting chat-send jobs in one list per destination, plus an active list that names the
 * head job of each. Enqueue files a job under its destination number, a caller walks the active
 * list with wrap, and Dequeue takes a job out and moves its destination's next one up. Both kinds
 * of list are one class, but only destination lists own jobs; active entries merely point at them.
 * A job's active entry must therefore go before the job is deleted, and since a walk position is a
 * plain index, removals have to correct it.
 */
#include "capi/chat_send_queue.h"

#include <algorithm>
#include <new>

#include "capi/capi_chat_send_job.h"

// ---- CVyCAPIChatSendList

CVyCAPIChatSendList::CVyCAPIChatSendList(const std::string& destination, bool owning)
    : m_destination(destination), m_owning(owning) {}

CVyCAPIChatSendList::~CVyCAPIChatSendList() {
    if (m_owning) {
        for (CVyCAPIJobDataChatSend* job : m_jobs) delete job;
    }
    m_jobs.clear();
}

bool CVyCAPIChatSendList::Contains(const CVyCAPIJobDataChatSend* job) const {
    return std::find(m_jobs.begin(), m_jobs.end(), job) != m_jobs.end();
}

// The count is tested before anything changes, so a refused job is neither stored nor timed and
// stays with the caller. Duplicates are not looked for: an owning list deletes each entry, so a
// job may be added only once.
VyResult CVyCAPIChatSendList::Add(CVyCAPIJobDataChatSend* job, bool startTimer) {
    SetResult(K_VYRES_OK);
    if (job == nullptr) return SetResult(K_VYRES_POINTER);
    if (m_jobs.size() > K_CHATSEND_LIST_LIMIT) return SetResult(K_VYRES_FAIL);
    m_jobs.push_back(job);
    if (startTimer) job->Timers().Start(K_CAPICHATSEND_TIMER_LIFETIME);
    return m_result;
}

VyResult CVyCAPIChatSendList::Remove(CVyCAPIJobDataChatSend* job) {
    SetResult(K_VYRES_OK);
    if (job == nullptr) return SetResult(K_VYRES_POINTER);
    bool found = false;
    for (std::size_t i = 0; i < m_jobs.size();) {
        if (m_jobs[i] != job) {
            ++i;
            continue;
        }
        found = true;
        m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(i));
        // The walk stays on the job that followed the one taken out.
        if (m_position != K_NO_POSITION && m_position > i) --m_position;
    }
    // K_NO_POSITION is the largest size_t and must be ruled out before the compare. Position and
    // count may end up equal: with three jobs, position 2 and the third taken out, both are 2.
    // GetNext reads that as the end, GetNextWithWrap as the head.
    if (m_position != K_NO_POSITION && m_position > m_jobs.size()) m_position = m_jobs.size();
    return SetResult(found ? K_VYRES_OK : K_VYRES_NOTFOUND);
}

VyResult CVyCAPIChatSendList::GetHead(CVyCAPIJobDataChatSend*& job) {
    SetResult(K_VYRES_OK);
    job = m_jobs.empty() ? nullptr : m_jobs.front();
    return SetResult(job != nullptr ? K_VYRES_OK : K_VYRES_FAIL);
}

void CVyCAPIChatSendList::RemoveAll() {
    m_jobs.clear();
    m_position = K_NO_POSITION;
}

void CVyCAPIChatSendList::GetHeadPosition(Position& position) const {
    position = m_jobs.empty() ? K_NO_POSITION : 0;
}

bool CVyCAPIChatSendList::GetNext(Position& position, CVyCAPIJobDataChatSend*& job) const {
    job = nullptr;
    if (position == K_NO_POSITION || position >= m_jobs.size()) {
        position = K_NO_POSITION;
        return false;
    }
    job = m_jobs[position++];
    // Handing out the last job already ends the walk, so a job appended afterwards is reached only
    // after a new GetHeadPosition.
    if (position >= m_jobs.size()) position = K_NO_POSITION;
    return true;
}

bool CVyCAPIChatSendList::GetNextWithWrap(Position& position, CVyCAPIJobDataChatSend*& job) const {
    job = nullptr;
    if (m_jobs.empty()) {
        position = K_NO_POSITION;
        return false;
    }
    if (position == K_NO_POSITION || position >= m_jobs.size()) position = 0;
    job = m_jobs[position];
    // With a single job the position stays 0 and the same job comes every time. A non-empty list
    // never gives false, so a caller's loop needs its own end.
    position = position + 1 < m_jobs.size() ? position + 1 : 0;
    return true;
}

// ---- CVyCAPIChatSendQueue

CVyCAPIChatSendQueue::CVyCAPIChatSendQueue() = default;

CVyCAPIChatSendQueue::~CVyCAPIChatSendQueue() {
    // Emptied first, because deleting the lists deletes the jobs these entries point at.
    m_active.RemoveAll();
    m_lists.clear();
}

std::size_t CVyCAPIChatSendQueue::GetTotalCount() {
    SetResult(K_VYRES_OK);
    std::size_t total = 0;
    for (const auto& entry : m_lists) {
        if (entry.second == nullptr) {
            SetResult(K_VYRES_POINTER);
            continue;
        }
        total += entry.second->GetCount();
    }
    return total;
}

// The list stays the queue's, and the pointer dies when Dequeue takes that destination's last job.
CVyCAPIChatSendList* CVyCAPIChatSendQueue::FindList(const std::string& destination) const {
    const auto found = m_lists.find(destination);
    return found == m_lists.end() ? nullptr : found->second.get();
}

VyResult CVyCAPIChatSendQueue::Enqueue(CVyCAPIJobDataChatSend* job, bool startTimer) {
    SetResult(K_VYRES_OK);
    if (job == nullptr) return SetResult(K_VYRES_POINTER);
    const std::string& destination = job->GetDestinationNumber();
    if (CVyCAPIChatSendList* list = FindList(destination)) return SetResult(list->Add(job, startTimer));
    if (m_lists.size() > K_CHATSEND_QUEUE_LIMIT) return SetResult(K_VYRES_FAIL);
    std::unique_ptr<CVyCAPIChatSendList> list(new (std::nothrow) CVyCAPIChatSendList(destination, true));
    if (list == nullptr) return SetResult(K_VYRES_NOMEMORY);
    if (list->Add(job, startTimer) != K_VYRES_OK) return SetResult(list->GetResult());
    // This Add cannot be refused: the active list holds one job per destination list, and at most
    // 50 lists exist at this point.
    m_active.Add(job, false);
    m_active.GetHeadPosition();
    m_lists.emplace(destination, std::move(list));
    return m_result;
}

void CVyCAPIChatSendQueue::DeleteList(const std::string& destination) {
    const auto found = m_lists.find(destination);
    if (found == m_lists.end()) return;
    // Keeps the list alive until the method ends, so the active entries go before its jobs are
    // deleted.
    std::unique_ptr<CVyCAPIChatSendList> list = std::move(found->second);
    m_lists.erase(found);
    if (list != nullptr) {
        for (CVyCAPIJobDataChatSend* job : list->Jobs()) m_active.Remove(job);
    }
    m_active.ClearPosition();
}

// The list is looked up by the job's current destination number, so that number must not change
// while the job is queued.
VyResult CVyCAPIChatSendQueue::Dequeue(CVyCAPIJobDataChatSend* job) {
    SetResult(K_VYRES_OK);
    if (job == nullptr) return SetResult(K_VYRES_POINTER);
    const auto found = m_lists.find(job->GetDestinationNumber());
    if (found == m_lists.end()) return SetResult(K_VYRES_FAIL);
    CVyCAPIChatSendList* list = found->second.get();
    if (list == nullptr) return SetResult(K_VYRES_POINTER);
    if (list->Remove(job) != K_VYRES_OK) return SetResult(list->GetResult());
    if (list->GetCount() == 0) {
        // The job has already left its list, so DeleteList would not find it there; its active
        // entry has to go here. The job outlives the emptied list.
        m_active.Remove(job);
        DeleteList(job->GetDestinationNumber());
        return m_result;
    }
    if (m_active.Contains(job)) {
        m_active.Remove(job);
        CVyCAPIJobDataChatSend* head = nullptr;
        // The new head joins at the back. With A1, B1, C1 active and A1 just handed out, the
        // position is 1; removing A1 makes it 0, still B1, and A2 lines up behind C1.
        if (list->GetHead(head) == K_VYRES_OK) m_active.Add(head, false);
    }
    return m_result;
}

VyResult CVyCAPIChatSendQueue::DequeueAndDelete(CVyCAPIJobDataChatSend*& job) {
    if (Dequeue(job) != K_VYRES_OK) return m_result;
    delete job;
    job = nullptr;
    return m_result;
}

void CVyCAPIChatSendQueue::SweepExpired() {
    std::vector<CVyCAPIJobDataChatSend*> expired;
    for (const auto& entry : m_lists) {
        if (entry.second == nullptr) continue;
        for (CVyCAPIJobDataChatSend* job : entry.second->Jobs()) {
            CVyTimerHandler& timers = job->Timers();
            const CVyTimer* lifetime = timers.Find(K_CAPICHATSEND_TIMER_LIFETIME);
            if (timers.HasExpired(K_CAPICHATSEND_TIMER_LIFETIME) != 0 || (lifetime != nullptr && lifetime->IsExpired())) {
                expired.push_back(job);
            }
        }
    }
    // Each call deletes just its own job, so the remaining pointers stay good. If both jobs of a
    // destination have expired, the first call makes the second job active and the second call
    // removes the list.
    for (CVyCAPIJobDataChatSend* job : expired) DequeueAndDelete(job);
    SetResult(K_VYRES_OK);
}
