// CVyTSPFuncDataHandler: the pending TSPI requests by key.
//
// Every entry holds one reference to its record (see tsp/tsp_func_data.h): a record leaves
// the handler by Remove (the reference goes to the caller), by Reap or by RemoveAll, and is
// deleted only when its last reference goes. Every access to the map is made under the
// handler's lock in the process lock table.
//
// Platform-free apart from the TSPI types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "foundation/lock_table.h"
#include "result/result_codes.h"
#include "tsp/tsp_func_data.h"

// The handler refuses a record when it holds more than this many already.
constexpr std::size_t K_VYTSPFUNCDATAHANDLER_CAPACITY = 256;

class CVyTSPFuncDataHandler {
public:
    using Position = std::uint32_t;  // the key to look at next; 0 at the end

    CVyTSPFuncDataHandler() = default;
    // RemoveAll; the lock goes back to its table.
    ~CVyTSPFuncDataHandler();
    CVyTSPFuncDataHandler(const CVyTSPFuncDataHandler&) = delete;
    CVyTSPFuncDataHandler& operator=(const CVyTSPFuncDataHandler&) = delete;

    // Creates the handler's lock in the table: CVyKeyedLock::Create's result
    // (K_VYRES_POINTER for null).
    VyResult AttachLock(CVyLockTable* table);
    bool HasLock() const { return m_lock.IsValid(); }

    // A new record, added: 0 and out the caller's reference to it. The add's failure, or
    // K_VYRES_NOMEMORY; out null on failure (the record is gone).
    VyResult CreateAndAdd(CVyTSPFuncDataRef& out);
    // Lists the record under the next free key (the last key plus 1, skipping keys in use
    // and 0), stores the key in the record, restarts its timer and takes a reference.
    // K_VYRES_FULL when more than 256 are held; K_VYRES_POINTER for null; K_VYRES_FAIL
    // without a lock. key (when given) receives the key.
    VyResult Add(CVyTSPFuncData* record, std::uint32_t* key = nullptr);
    // The same tests, then lists the record under the given key with a reference of its
    // own, timer untouched. K_VYRES_DUPLICATE when the key is in use.
    VyResult AddUnderKey(CVyTSPFuncData* record, std::uint32_t key);
    // Takes the entry out; out receives the handler's reference. K_VYRES_NOTFOUND for an
    // unknown key; K_VYRES_FAIL without a lock.
    VyResult Remove(CVyTSPFuncDataRef& out, std::uint32_t key);
    // Remove by the record's stored key; K_VYRES_POINTER for null. Only this very record is
    // taken out.
    VyResult RemoveRecord(CVyTSPFuncDataRef& out, CVyTSPFuncData* record);
    // Walks the map: GetNext hands out a reference of its own to the record at the position
    // and moves on; an empty reference at the end (or without a lock).
    Position GetStartPosition() const;
    CVyTSPFuncDataRef GetNext(Position& position) const;
    // Takes out every record that nobody but the handler holds any more, and every record
    // whose timer has run out; an expired record still open is failed with
    // LINEERR_OPERATIONFAILED first, so its waiter returns that. 0; K_VYRES_FAIL without a lock.
    VyResult Reap();
    // Fails (LINEERR_OPERATIONFAILED) and takes out every record older than the seconds:
    // the TSP manager's end of requests that nobody answered. Returns how many were failed.
    std::size_t FailOlderThan(std::uint32_t seconds);
    // Drops every entry's reference and empties the map: 0; K_VYRES_FAIL without a lock.
    VyResult RemoveAll();
    // RemoveAll, then the lock goes back to its table.
    VyResult Shutdown();

    std::size_t GetCount() const;
    std::uint32_t GetLastKey() const;
    // The further count field of the handler; it has no use here.
    std::uint32_t GetSpareCount() const { return m_spareCount; }

private:
    VyResult CheckAdd(const CVyTSPFuncData* record) const;
    std::uint32_t NextFreeKey();
    void ReleaseAll();

    std::map<std::uint32_t, CVyTSPFuncData*> m_records;  // each entry holds a reference
    CVyKeyedLock m_lock;
    std::uint32_t m_spareCount = 5;
    std::uint32_t m_lastKey = 0;
};
