// What the Windows benchmarks measure of their own process: CPU time and working set.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <psapi.h>

// Kernel and user time of the process so far, in seconds.
inline double VyBenchCpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The process's working set, in MB.
inline double VyBenchWorkingSetMb() {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    return static_cast<double>(memory.WorkingSetSize) / 1048576.0;
}

// The performance counter in microseconds. Under wine it is the machine's monotonic clock
// (CLOCK_MONOTONIC), the same in every process; GetTickCount64 shares its origin but steps
// by 16 ms there.
inline double VyBenchNowUs() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(frequency);
}
