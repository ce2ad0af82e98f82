// The bed of the road tests: the product's provider DLL in a TSPI host of the test's own,
// against simulated phones. Each test is its own process: it starts its phones, writes the
// settings file that names them into a data folder of its own, loads QuellTAPIvox.tsp (it
// lies beside the test program) as the telephony service does and records every callback.
// Nothing inside the provider is a stand-in. Timers run on real time: every wait is an event
// with a generous bound.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <tapi.h>
#include <tspi.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/phone/sim_phone_win32.h"
#include "tools/callback_recorder_win32.h"
#include "tools/tspi_host/tspi_provider_win32.h"

// The folder of the test program: the provider's DLLs and the simulated phone lie there.
std::string RoadProgramFolder();

// One phone of the settings file: its profile name, the simulated phone, the worker's
// listening port.
struct CRoadPhone {
    std::string name;
    std::unique_ptr<CSimPhone> sim;
    UINT listenPort = 0;
    bool actionUrls = true;
    std::string login;
    std::string password;
    std::string adminPassword;
};

// A line the provider reported, by its device id.
struct CRoadLine {
    DWORD deviceId = 0;
    std::string name;
    HDRVLINE hdLine = nullptr;
    HTAPILINE htLine = nullptr;
};

// A call the provider announced with LINE_NEWCALL.
struct CRoadCall {
    HTAPICALL htCall = nullptr;
    HDRVCALL hdCall = nullptr;
};

class CRoadFixture : public ::testing::Test {
protected:
    static constexpr DWORD K_LINES_WAIT_MS = 90000;
    static constexpr DWORD K_EVENT_WAIT_MS = 30000;
    static constexpr DWORD K_PERMANENT_ID = 7;

    void SetUp() override;
    void TearDown() override;

    // A simulated phone on the address with the identities (user, display name) and the
    // profile name; its worker listens on a port of this test process.
    CRoadPhone& AddPhone(const std::string& name, const std::string& address,
                         const std::vector<std::pair<std::string, std::string>>& identities);
    // Writes the settings file of the phones and loads the provider (the file beside the test):
    // false when it does not.
    bool LoadProvider(const std::string& file = "QuellTAPIvox.tsp");
    // Negotiation, enumeration and init: the lines enumerated.
    DWORD Start();
    // Waits until the provider has reported count lines, at enumeration or with LINE_CREATE
    // (each made a device with the next id): the lines by name.
    bool WaitForLines(std::size_t count, DWORD milliseconds = K_LINES_WAIT_MS);
    // The name of a device from its device capabilities.
    std::string LineName(DWORD deviceId);
    // Opens the line of the name: its record (hdLine null when it did not open).
    CRoadLine& Open(const std::string& name);
    // Closes the line and notes it.
    void Close(CRoadLine& line);
    // Shuts the provider down (once): its answer.
    LONG Shutdown();

    // Waits for a LINE_NEWCALL on the line after the record's count: the call.
    bool WaitNewCall(const CRoadLine& line, std::size_t after, CRoadCall& call, DWORD milliseconds = K_EVENT_WAIT_MS);
    // Waits for the call to reach the state (LINE_CALLSTATE with that dwParam1).
    bool WaitCallState(const CRoadCall& call, DWORD state, DWORD milliseconds = K_EVENT_WAIT_MS);
    // Waits for the call to reach the state again: reported after its first `after` states.
    bool WaitCallStateAfter(const CRoadCall& call, std::size_t after, DWORD state, DWORD milliseconds = K_EVENT_WAIT_MS);
    // The call's states in the order reported.
    std::vector<DWORD> CallStates(const CRoadCall& call);
    // The caller id of the call's LINECALLINFO (empty when there is none).
    std::string CallerId(const CRoadCall& call);
    // Rings the line from the phone's incoming-call callback until the provider announces the
    // call (the worker takes callbacks once it has set the phone up): false when it never does.
    // The same call id again is the same call to the provider, so a ring the worker took before
    // it was ready is simply repeated.
    bool Ring(CRoadPhone& phone, const CRoadLine& line, const std::string& callId, const std::string& remote,
              CRoadCall& call);
    // Waits until the phone's worker has set the phone up: from the trace (no action URLs), once
    // its trace manager clears the trace; with callbacks, once a callback reaches TAPI (a call
    // rung and ended on the phone alone, then closed).
    bool WaitWorkerReady(CRoadPhone& phone, const CRoadLine& line);
    // The answer of an asynchronous request, noted for the record check; waits for its
    // completion when the answer was positive: its result then (0x7FFFFFFF when none came).
    LONG Async(DRV_REQUESTID requestId, LONG answer, DWORD milliseconds = K_EVENT_WAIT_MS);
    DRV_REQUESTID NextRequest() { return ++m_requestId; }
    // Asks the simulated phone to call the stored action URL of the event: waits (bounded)
    // until the phone has one, which its worker programs during the set-up.
    bool PhoneCallback(CRoadPhone& phone, const std::string& event, const std::string& callId,
                       const std::string& remote, DWORD milliseconds = K_LINES_WAIT_MS);

    // Waits (bounded) until the phone has received a request whose first line holds the text:
    // the index of the first such request in its log, or -1.
    int WaitPhoneRequest(CRoadPhone& phone, const std::string& text, std::size_t from = 0,
                         DWORD milliseconds = K_LINES_WAIT_MS);

    // Every fault of the record so far (callback rules of the telephony service).
    std::vector<std::string> RecordFaults();

    CVyCallbackRecorder recorder;
    CTspiRecordCheck check;
    CTspiProvider provider;
    std::vector<std::unique_ptr<CRoadPhone>> phones;
    std::map<std::string, CRoadLine> lines;
    std::string dataFolder;
    // The provider's own folder in the data folder (its settings file lies there).
    std::string ProductFolder() const { return dataFolder + "\\QuellTAPIvox"; }

private:
    std::string SettingsText() const;

    std::size_t m_threadsBefore = 0;
    bool m_loaded = false;
    bool m_shutDown = false;
    DWORD m_nextDeviceId = 0;
    std::size_t m_createsTaken = 0;
    DRV_REQUESTID m_requestId = 1000;
    std::uintptr_t m_nextHtLine = 0x5100;
};
