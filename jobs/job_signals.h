// The events of a job table: the table's signal event, which other threads wait on, and its
// numbered signals, which jobs set, reset and test.
//
// A signal is a manual-reset event: once set it stays set until reset. The Windows form is a
// system event (foundation/event_win32.h, job_signals_win32.cpp); the native build has a
// stand-in on a condition variable (job_signals_native.cpp). Set, Reset and Wait may be
// called from any thread.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>

// The numbered signals of a table's signal set.
enum teSignalNameId : std::uint32_t {
    K_VYSIGNAL_LOGGEDON = 1,            // a client job is registered with its server
    K_VYSIGNAL_CONNECTREQUESTED = 2,    // a client job has asked for its connection
};

class CVyJobSignal {
public:
    // A new signal, not set when initiallySet is false; null when the system has no event
    // left.
    static std::unique_ptr<CVyJobSignal> Create(bool initiallySet);
    virtual ~CVyJobSignal() = default;

    // Sets or resets the signal: true when the system did it.
    virtual bool Set() = 0;
    virtual bool Reset() = 0;
    // 1 when the signal is set, or becomes set within milliseconds (0: looked at without
    // waiting); else 0.
    virtual int Wait(std::uint32_t milliseconds) = 0;
};
