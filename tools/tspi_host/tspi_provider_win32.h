// What the TSPI host and the road tests share of the telephony service's side: the provider
// DLL loaded by full path with its exports resolved by name, structure buffers that end at a
// no-access page, the process's thread count, and the checks over the record of the
// provider's callbacks (tools/callback_recorder_win32.h).
//
// Win32 and the standard library only: nothing of the provider's own code, so the provider
// is never checked against itself.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <tapi.h>
#include <tspi.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/callback_recorder_win32.h"

// A structure of total bytes whose end abuts a no-access page; the first word is dwTotalSize,
// the next two 0, the rest 0xA5 until the provider writes.
class CTspiGuarded {
public:
    explicit CTspiGuarded(DWORD total);
    CTspiGuarded(const CTspiGuarded&) = delete;
    CTspiGuarded& operator=(const CTspiGuarded&) = delete;
    // The buffer stays allocated, no-access, until the process ends: a late write crashes.
    void Seal();
    template <typename T>
    T* As() {
        return reinterpret_cast<T*>(m_data);
    }
    DWORD Word(DWORD offset) const;
    // The wide text at the offset and size words of the structure (empty when out of bounds).
    std::wstring Text(DWORD offsetWord, DWORD sizeWord) const;
    // Nothing written from the offset on.
    bool UntouchedFrom(DWORD offset) const;
    // The whole buffer as the provider left it.
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(m_data), m_total); }

private:
    DWORD m_total;
    DWORD m_span = 0;
    unsigned char* m_base = nullptr;
    unsigned char* m_data = nullptr;
};

// The exports a host drives, resolved by name.
struct CTspiProvider {
    HMODULE module = nullptr;
    decltype(&TSPI_lineNegotiateTSPIVersion) negotiate = nullptr;
    decltype(&TSPI_lineNegotiateExtVersion) negotiateExt = nullptr;
    decltype(&TSPI_providerEnumDevices) enumDevices = nullptr;
    decltype(&TSPI_providerInit) init = nullptr;
    decltype(&TSPI_providerShutdown) shutdown = nullptr;
    decltype(&TSPI_providerCreateLineDevice) createLineDevice = nullptr;
    decltype(&TSPI_lineGetDevCaps) getDevCaps = nullptr;
    decltype(&TSPI_lineGetAddressCaps) getAddressCaps = nullptr;
    decltype(&TSPI_lineOpen) open = nullptr;
    decltype(&TSPI_lineClose) close = nullptr;
    decltype(&TSPI_lineGetID) getId = nullptr;
    decltype(&TSPI_lineMakeCall) makeCall = nullptr;
    decltype(&TSPI_lineDrop) drop = nullptr;
    decltype(&TSPI_lineCloseCall) closeCall = nullptr;
    decltype(&TSPI_lineAnswer) answer = nullptr;
    decltype(&TSPI_lineHold) hold = nullptr;
    decltype(&TSPI_lineUnhold) unhold = nullptr;
    decltype(&TSPI_lineBlindTransfer) blindTransfer = nullptr;
    decltype(&TSPI_lineGetCallInfo) getCallInfo = nullptr;
    decltype(&TSPI_lineGetCallStatus) getCallStatus = nullptr;
    decltype(&TSPI_providerUIIdentify) uiIdentify = nullptr;
    decltype(&TSPI_lineMSPIdentify) mspIdentify = nullptr;
    LONG(WINAPI* test)() = nullptr;

    // Loads the DLL by full path and resolves every export of the provider: the names that
    // are missing (all of them when the DLL does not load).
    std::vector<std::string> Load(const std::string& path);
    void Unload();
};

// The 50 names every provider file exports.
const std::vector<std::string>& VyTspiExportNames();

// The process's threads that did not start in the program's own image (the host's main
// thread and a test framework's helpers do).
std::size_t VyTspiThreadCount();
// Each thread of the process: its id, start address and the module that holds it.
std::vector<std::string> VyTspiThreadStarts();
// Waits (bounded) for the thread count to come down to count: threads end a moment after
// they said so.
bool VyTspiThreadsBackTo(std::size_t count, DWORD milliseconds = 10000);

// What the telephony service expects of the callbacks, checked over a record: each positive
// answer of an asynchronous request completes exactly once, an error answer never; a call's
// first event is LINE_NEWCALL unless TAPI made the call; nothing names a line after its close
// or a call after its lineCloseCall, and nothing comes after the shutdown.
class CTspiRecordCheck {
public:
    // Checks the records from the count on (a session's part of a longer record).
    explicit CTspiRecordCheck(std::size_t from = 0) : m_from(from) {}
    // The answer of an asynchronous request.
    void NoteAsync(DRV_REQUESTID requestId, LONG answer);
    // TAPI's handle of a call it made (lineMakeCall).
    void NoteMadeCall(HTAPICALL htCall) { m_madeCalls.insert(htCall); }
    // The close of a line or call, and the shutdown, at the record's count then.
    void NoteLineClosed(HTAPILINE htLine, std::size_t recordCount) { m_closedLines[htLine] = recordCount; }
    void NoteCallClosed(HTAPICALL htCall, std::size_t recordCount) { m_closedCalls[htCall] = recordCount; }
    void NoteShutdown(std::size_t recordCount) { m_shutdownAt = recordCount; }

    // One line for each fault found in the record.
    std::vector<std::string> Faults(const std::vector<CVyCallbackSeen>& seen) const;

private:
    std::size_t m_from;
    std::map<DRV_REQUESTID, LONG> m_async;
    std::set<HTAPICALL> m_madeCalls;
    std::map<HTAPILINE, std::size_t> m_closedLines;
    std::map<HTAPICALL, std::size_t> m_closedCalls;
    std::size_t m_shutdownAt = static_cast<std::size_t>(-1);
};
