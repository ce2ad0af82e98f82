#include "threads/running_number.h"

#include <atomic>

namespace {

std::atomic<std::uint32_t> g_runningNumber{1};

}  // namespace

std::uint32_t VyTakeRunningNumber() {
    std::uint32_t current = g_runningNumber.load();
    std::uint32_t next = 0;
    do {
        next = current == 0xFFFFFFFFu ? 2 : current + 1;
    } while (!g_runningNumber.compare_exchange_weak(current, next));
    return next;
}

void VySetRunningNumber(std::uint32_t value) { g_runningNumber.store(value); }
