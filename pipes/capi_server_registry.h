// CVyCAPIServerRegistry: the CAPI server jobs by 32-bit key, which the chat jobs keep beside
// their message list.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "data/data.h"
#include "result/result_codes.h"

// The CAPI server jobs by 32-bit key, process-wide. The registry does not own the jobs; it
// only finds them again. It locks, since jobs of several threads use it.
class CVyCAPIServerRegistry {
public:
    static CVyCAPIServerRegistry& Instance();

    // K_VYRES_FAIL when the key is taken (the first job stays); K_VYRES_POINTER for null.
    VyResult Register(std::uint32_t key, CVyData* job);
    // Takes the job of the key out: 0 and the job; K_VYRES_NOTFOUND and null when unknown.
    VyResult Take(std::uint32_t key, CVyData*& job);
    std::size_t GetCount() const;

private:
    mutable std::mutex m_lock;
    std::map<std::uint32_t, CVyData*> m_jobs;
};
