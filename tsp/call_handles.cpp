#include "tsp/call_handles.h"

#include <atomic>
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
