// The chat messages waiting to be sent over ISDN, one FIFO per destination number.
//
// CVyCAPIChatSendList: the chat-send jobs (one message each) of one destination in arrival
// order, or, as the queue's active list, the head job of every destination. A destination
// list owns its jobs and deletes what it still holds; the active list owns none.
//
// CVyCAPIChatSendQueue: the destination lists by destination text and the active list. A job
// is in exactly one destination list, and in the active list exactly while it is the head of
// its destination list; so the sender, taking the next active job with wrap, serves the
// destinations turn by turn and the messages to one destination strictly in order. The
// queue owns the jobs it holds.
//
// Limits: a list refuses a job while it holds more than K_CHATSEND_LIST_LIMIT (so at most 51),
// the queue a new destination while it holds more than K_CHATSEND_QUEUE_LIMIT lists.
//
// No lock: the thread that steps the sending job uses it.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "result/result_codes.h"

class CVyCAPIJobDataChatSend;

constexpr std::size_t K_CHATSEND_LIST_LIMIT = 50;
constexpr std::size_t K_CHATSEND_QUEUE_LIMIT = 50;

class CVyCAPIChatSendList {
public:
    using Position = std::size_t;
    static constexpr Position K_NO_POSITION = static_cast<Position>(-1);

    // A destination list (owning its jobs), or with owning false the active list.
    explicit CVyCAPIChatSendList(const std::string& destination = std::string(), bool owning = true);
    // Deletes every job still held when the list owns its jobs.
    ~CVyCAPIChatSendList();
    CVyCAPIChatSendList(const CVyCAPIChatSendList&) = delete;
    CVyCAPIChatSendList& operator=(const CVyCAPIChatSendList&) = delete;

    VyResult GetResult() const { return m_result; }
    const std::string& GetDestination() const { return m_destination; }
    std::size_t GetCount() const { return m_jobs.size(); }
    bool Contains(const CVyCAPIJobDataChatSend* job) const;

    // Appends job, starting its lifetime (timer 1) when asked: K_VYRES_OK; K_VYRES_POINTER
    // for null; K_VYRES_FAIL while the list holds more than K_CHATSEND_LIST_LIMIT jobs.
    VyResult Add(CVyCAPIJobDataChatSend* job, bool startTimer);
    // Takes every entry of job out (job not deleted): K_VYRES_OK; K_VYRES_POINTER for null;
    // K_VYRES_NOTFOUND when the list does not hold it.
    VyResult Remove(CVyCAPIJobDataChatSend* job);
    // The first job: K_VYRES_OK; K_VYRES_FAIL and null on an empty list.
    VyResult GetHead(CVyCAPIJobDataChatSend*& job);
    // Takes every entry out (jobs not deleted).
    void RemoveAll();

    // Walk: the head position (K_NO_POSITION on an empty list) into position, or into the
    // list's own position; Next hands out the job at position and advances it (false at the
    // end); NextWithWrap starts again from the head at the end of a non-empty list.
    void GetHeadPosition(Position& position) const;
    void GetHeadPosition() { GetHeadPosition(m_position); }
    void ClearPosition() { m_position = K_NO_POSITION; }
    Position GetPosition() const { return m_position; }
    bool GetNext(Position& position, CVyCAPIJobDataChatSend*& job) const;
    bool GetNext(CVyCAPIJobDataChatSend*& job) { return GetNext(m_position, job); }
    bool GetNextWithWrap(Position& position, CVyCAPIJobDataChatSend*& job) const;
    bool GetNextWithWrap(CVyCAPIJobDataChatSend*& job) { return GetNextWithWrap(m_position, job); }

    // The jobs in order.
    const std::vector<CVyCAPIJobDataChatSend*>& Jobs() const { return m_jobs; }

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    VyResult m_result = K_VYRES_OK;
    Position m_position = K_NO_POSITION;
    std::string m_destination;
    bool m_owning;
    std::vector<CVyCAPIJobDataChatSend*> m_jobs;
};

class CVyCAPIChatSendQueue {
public:
    CVyCAPIChatSendQueue();
    // Deletes every destination list with its jobs.
    ~CVyCAPIChatSendQueue();
    CVyCAPIChatSendQueue(const CVyCAPIChatSendQueue&) = delete;
    CVyCAPIChatSendQueue& operator=(const CVyCAPIChatSendQueue&) = delete;

    VyResult GetResult() const { return m_result; }
    void SetOwner(CVyCAPIJobDataChatSend* owner) { m_owner = owner; }
    CVyCAPIJobDataChatSend* GetOwner() const { return m_owner; }

    std::size_t GetActiveCount() const { return m_active.GetCount(); }
    // Jobs of all destination lists.
    std::size_t GetTotalCount();
    std::size_t GetDestinationCount() const { return m_lists.size(); }
    // The list of destination, or null.
    CVyCAPIChatSendList* FindList(const std::string& destination) const;
    const CVyCAPIChatSendList& ActiveList() const { return m_active; }

    // Files job (the queue owns it from K_VYRES_OK on) under its destination number, starting
    // its lifetime when asked. A new destination gets a list, the job joins the active list
    // and the active position goes to its head. K_VYRES_POINTER for null; K_VYRES_FAIL when
    // the list is full or a new destination is refused; K_VYRES_NOMEMORY.
    VyResult Enqueue(CVyCAPIJobDataChatSend* job, bool startTimer);
    // Takes job out (not deleted): K_VYRES_OK; K_VYRES_POINTER for null; K_VYRES_FAIL when
    // its destination has no list; K_VYRES_NOTFOUND when the list does not hold it. An
    // emptied list is deleted (its active entries go, the active position is cleared); else
    // a job that was active leaves the active list and the new head of its list joins it.
    VyResult Dequeue(CVyCAPIJobDataChatSend* job);
    // Dequeue; on success the job is deleted and job cleared.
    VyResult DequeueAndDelete(CVyCAPIJobDataChatSend*& job);
    // Dequeues and deletes every job whose lifetime (timer 1) has run out. The expired jobs
    // are collected first, so no list is deleted while it is walked.
    void SweepExpired();

    // The active list's walk.
    void GetActiveHeadPosition() { m_active.GetHeadPosition(); }
    bool GetNextActiveWithWrap(CVyCAPIJobDataChatSend*& job) { return m_active.GetNextWithWrap(job); }

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    // Deletes the list of destination with its jobs; its active entries go.
    void DeleteList(const std::string& destination);

    VyResult m_result = K_VYRES_OK;
    std::map<std::string, std::unique_ptr<CVyCAPIChatSendList>> m_lists;
    CVyCAPIChatSendList m_active{std::string(), false};
    CVyCAPIJobDataChatSend* m_owner = nullptr;
    std::string m_spareText;
};
