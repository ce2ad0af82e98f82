#include "tsp/call_handles.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

std::uint32_t VyNextCallHandle() {
    static std::atomic<std::uint32_t> counter{0};
    for (;;) {
        const std::uint32_t handle = ++counter;
        if (handle != 0) {
            return handle;
        }
    }
}

std::string VyCallThreadName(std::uint32_t handle) {
    char name[16];
    std::snprintf(name, sizeof(name), "%X", handle);
    return name;
}

HDRVCALL VyHdCallOf(std::uint32_t handle) {
    return reinterpret_cast<HDRVCALL>(static_cast<std::uintptr_t>(handle));
}

std::uint32_t VyCallHandleOf(HDRVCALL hdCall) {
    const auto value = reinterpret_cast<std::uintptr_t>(hdCall);
    return value > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(value);
}

HDRVLINE VyHdLineOf(std::uint32_t handle) {
    return reinterpret_cast<HDRVLINE>(static_cast<std::uintptr_t>(handle));
}

std::uint32_t VyLineHandleOf(HDRVLINE hdLine) {
    const auto value = reinterpret_cast<std::uintptr_t>(hdLine);
    return value > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(value);
}
