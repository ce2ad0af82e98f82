// CVyIMSGJobDataHandler: the table of the live jobs of one job-owning thread.
//
// It maps each job id to its job, keeps one sub-table per job type and a count per type,
// hands out job ids (the distributor's process-wide counter), announces the counts to the
// status receiver (2050), lets its owner walk all jobs or the jobs of one type, marks every
// job for shutdown in one call, and removes jobs again. Every filed job points back to the
// table (CVyIMSGJobData::GetJobTable).
//
// Ownership: adding does not take a job over; the table holds references. The removal
// operations RemoveAndKill and RemoveAndKillAll delete jobs, so the table's owner that uses
// them owns the jobs it files (the owner of a job-owning thread removes every job once it
// has ENDED).
//
// Order: every walk (enumeration, announcements, shutdown marking) goes in ascending key
// order, job ids and job types alike.
//
// Count announcements: an INFO message (first header word 1, second 0, code 0) with an
// INFODATA record (data type 26) named "CVyIMSGJobDataHandler" whose value is the text
// "CJobDataType|<type>#Count|<count>", from the owner's id to 2050 with the next value of
// the sequence counter. Receivers read such texts back with ParseCount.
//
// Concurrency: no lock; everything but the signals runs on the owner thread. Other threads may
// wait on the signal event (WaitForSignal) and test the numbered signals.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "jobs/job_signals.h"
#include "jobs/job_types.h"

class CVyIMSGJobData;
class IVyJobOwner;

// Jobs by id: the table's main map and each type's sub-table.
using CVyJobMap = std::map<std::uint32_t, CVyIMSGJobData*>;

constexpr const char* K_VYJOBTABLE_ANNOUNCE_NAME = "CVyIMSGJobDataHandler";
constexpr const char* K_VYJOBTABLE_REMOVE_TRACE = "CVyIMSGJobDataHandler::RemoveAndKill()";

class CVyIMSGJobDataHandler {
public:
    CVyIMSGJobDataHandler();
    // Deletes nothing: the owner removes its jobs first (RemoveAndKillAll).
    ~CVyIMSGJobDataHandler();
    CVyIMSGJobDataHandler(const CVyIMSGJobDataHandler&) = delete;
    CVyIMSGJobDataHandler& operator=(const CVyIMSGJobDataHandler&) = delete;

    // ---- set up by the owner.

    // The thread whose distributor gives the job ids and posts the announcements, and its id.
    void SetOwnerThread(IVyJobOwner* owner, std::uint16_t messageId) {
        m_owner = owner;
        m_ownerId = messageId;
    }
    IVyJobOwner* GetOwnerThread() const { return m_owner; }
    std::uint16_t GetOwnerId() const { return m_ownerId; }
    // Copied into every job added (K_VYJOBMODE_*).
    void SetConnectionMode(std::int32_t mode) { m_connectionMode = mode; }
    std::int32_t GetConnectionMode() const { return m_connectionMode; }
    // Non-zero: count changes are announced.
    void SetAnnounce(std::uint32_t announce) { m_announce = announce; }
    std::uint32_t GetAnnounce() const { return m_announce; }
    // The counter whose next value each announcement carries; null: the table's own.
    void SetSequenceCounter(std::uint32_t* counter) { m_sequenceCounter = counter != nullptr ? counter : &m_ownCounter; }
    std::uint32_t* GetSequenceCounter() const { return m_sequenceCounter; }
    // The job id of the root that drives the table (0: none).
    void SetActiveRootId(std::uint32_t id) { m_activeRootId = id; }
    std::uint32_t GetActiveRootId() const { return m_activeRootId; }

    // ---- filing and finding.

    // Takes the next job id from the owner's distributor (0 without one) as the job's id,
    // passing over ids that filed jobs still have (the counter wraps), sets its idtarget to
    // that id when it was 0, links it to this table and gives it the table's owner, owner id
    // and connection mode; files it by id and in its type's sub-table, counts the add and
    // announces all counts. Null is ignored.
    void Add(CVyIMSGJobData* job);
    // The job of the id; null when none.
    CVyIMSGJobData* Find(std::uint32_t jobId) const;
    // The sub-table of the type; null when no job of it was ever filed, or all were removed.
    const CVyJobMap* GetJobsOfType(std::int32_t type) const;
    // 0: the number of jobs; else the number in the type's sub-table (0 without one).
    std::uint32_t GetJobCount(std::int32_t type) const;
    // The count of the type (adds less removals); 0 when the type has none.
    std::uint32_t GetCount(std::int32_t type) const;

    // ---- enumeration; one at a time, a new one replaces the open one. The table must not
    // change while an enumeration is open.

    // Opens an enumeration over all jobs (0) or the type's sub-table: 1; 0 (cursor closed)
    // when the type has no sub-table.
    int BeginEnumeration(std::int32_t type);
    // The job at the cursor, which moves on; null when closed or at the end (the cursor then
    // closes).
    CVyIMSGJobData* GetNextJob();
    // BeginEnumeration then GetNextJob; null when the enumeration cannot be opened.
    CVyIMSGJobData* GetFirstJob(std::int32_t type);
    void ResetEnumeration();

    // ---- shutdown and counts.

    // Every job but roots and jobs in CLEANUP, ENDED, SHUTDOWN or REFUSED goes to SHUTDOWN,
    // keeping its state as the previous state.
    void MarkAllForShutdown();
    // AnnounceCount of every type that has a count, in type order.
    void AnnounceAllCounts();
    // 1 without sending when announcing is off; 0 when the message or its record cannot be
    // made; else posts the type's count text (empty when the type has none): 1, also when the
    // post fails (the message is released then).
    int AnnounceCount(std::int32_t type);
    // 1 and "CJobDataType|<type>#Count|<count>"; 0 and text unchanged when the type has no count.
    int FormatCount(std::string& text, std::int32_t type) const;
    // Reads a count text back into the counts: 1 when it had the form above with two numbers
    // ("%d") and a count of 0 or more; 0 and nothing changed otherwise.
    int ParseCount(const std::string& text);

    // ---- removal. Each lowers the type's count (a count stays, at 0, so that it can be
    // announced), deletes a sub-table that became empty and announces all counts.

    // Takes the job out of the table without deleting it: 1; 0 when it is not filed (under
    // its id). The job keeps no link to the table.
    int Remove(CVyIMSGJobData* job);
    // Remove, then deletes the job; with framework trace lines on, posts "[owner id] type(job
    // id) Removed and Killed" under K_VYJOBTABLE_REMOVE_TRACE. 1; 0 (nothing deleted) when the
    // job is not filed.
    int RemoveAndKill(CVyIMSGJobData* job);
    // RemoveAndKill of every job, in id order.
    void RemoveAndKillAll();

    // ---- signals.

    // The event other threads wait on (set up by the owner; none at first).
    void SetSignalEvent(std::unique_ptr<CVyJobSignal> event) { m_signalEvent = std::move(event); }
    // Sets the signal event if there is one.
    void Signal();
    // 1 when there is an event and it is set within milliseconds; 0 at once without one.
    int WaitForSignal(std::uint32_t milliseconds);
    // Enters a numbered signal, not set (set up by the owner): 1; 0 when the number is taken or
    // no signal can be made.
    int CreateSignal(teSignalNameId number);
    // 1 when the numbered signal exists and was set (reset); 0 otherwise.
    int SetSignal(teSignalNameId number);
    int ResetSignal(teSignalNameId number);
    // 1 when the numbered signal exists and is set, or becomes set within milliseconds (0:
    // without waiting); else 0.
    int TestSignal(teSignalNameId number, std::uint32_t milliseconds);

private:
    std::uint32_t NextJobId() const;
    void TraceRemoval(const CVyIMSGJobData& job);

    std::uint32_t m_ownCounter = 0;
    std::uint32_t* m_sequenceCounter = &m_ownCounter;
    std::uint32_t m_announce = 0;
    std::uint32_t m_activeRootId = 0;
    std::unique_ptr<CVyJobSignal> m_signalEvent;
    std::map<std::uint32_t, std::unique_ptr<CVyJobSignal>> m_signals;
    CVyJobMap m_jobs;
    std::map<std::int32_t, CVyJobMap> m_jobsByType;
    std::map<std::int32_t, std::uint32_t> m_counts;
    std::int32_t m_connectionMode = K_VYJOBMODE_UNSET;
    IVyJobOwner* m_owner = nullptr;
    std::uint16_t m_ownerId = 0;
    // The open enumeration: the map walked and the next position in it.
    const CVyJobMap* m_enumerated = nullptr;
    CVyJobMap::const_iterator m_cursor;
};
