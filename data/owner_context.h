// CVyDataOwnerContext: the owner that records and data-type handlers carry, when it keeps
// handlers of records by data type.
//
// Every record has an owner pointer (CVyData::GetOwner), which a data-type handler sets to
// its own owner when it takes the record. A record that needs records of another type asks
// its owner for the handler of that type: the user group resolves its member identifiers
// into the user records of the owner's handler of type 1.
//
// An owner pointer is untyped and may point to anything; FromOwner turns it into a context
// only when a live context sits at that address (contexts enter a process-wide registry
// when built and leave it when destroyed), so a stale or foreign owner is never read.
// Give records AsOwner() as their owner.
//
// The context does not own the handlers it names; their owners keep them alive while they
// are entered. The table of handlers is guarded by a lock of the context.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "result/result_codes.h"

class CVyDataTypeHandler;

class CVyDataOwnerContext {
public:
    CVyDataOwnerContext();
    virtual ~CVyDataOwnerContext();
    CVyDataOwnerContext(const CVyDataOwnerContext&) = delete;
    CVyDataOwnerContext& operator=(const CVyDataOwnerContext&) = delete;

    // The pointer to hand to records and handlers as their owner.
    void* AsOwner() { return this; }
    // The live context at owner's address; null for null, a foreign or a destroyed object.
    static CVyDataOwnerContext* FromOwner(void* owner);

    // Enters (or replaces) the handler of the type; null takes the type out. Type 0:
    // 0x80000017.
    VyResult SetDataTypeHandler(std::int32_t dataType, CVyDataTypeHandler* handler);
    // 0 and the handler of the type; 0x80000017 and null for a type the context does not hold.
    VyResult GetDataTypeHandler(std::int32_t dataType, CVyDataTypeHandler*& handler) const;

private:
    mutable std::mutex m_lock;
    std::map<std::int32_t, CVyDataTypeHandler*> m_handlers;
};
