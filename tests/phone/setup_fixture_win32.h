// The bed of the tests that bring a phone worker from nothing to idle against the simulated
// phone, through the real connection manager, with a recorder in the provider server
// thread's place: the set-up options, the phone's log read by start line and form field,
// and the waits for a state, a request and the recorder's call records.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/call.h"
#include "data/phone_profile.h"
#include "tests/net/recording_thread_win32.h"
#include "threads/record_types.h"
#include "worker_fixture_win32.h"

inline constexpr DWORD kSetupWaitMs = 40000;

struct CSetupOptions {
    int suppressAutoConfig = 0;
    int useActionUrlData = 1;
    std::string adminPassword;
    std::uint32_t hostPort = 0;  // 0: a free port of the test
    std::string userLogin;
    std::string userPassword;
};

inline std::string Field(const CSimRequest& request, const std::string& name) {
    for (const auto& field : request.form) {
        if (field.first == name) return field.second;
    }
    return "<none>";
}

inline bool HasField(const CSimRequest& request, const std::string& name) { return Field(request, name) != "<none>"; }

// "GET /info.htm", "POST /action.htm", ... of a logged request.
inline std::string StartLine(const CSimRequest& request) {
    const std::size_t first = request.head.find(' ');
    const std::size_t second = request.head.find(' ', first + 1);
    return request.head.substr(0, second);
}

inline std::vector<std::string> StartLines(const std::vector<CSimRequest>& log) {
    std::vector<std::string> lines;
    for (const CSimRequest& request : log) lines.push_back(StartLine(request));
    return lines;
}

// The start lines of the requests but the settings page's reads: an idle worker reads it
// again every ten seconds, so such a read may come before, between or after a test's own.
inline std::vector<std::string> StartLinesBesideRereads(const std::vector<CSimRequest>& log) {
    std::vector<std::string> lines;
    for (const CSimRequest& request : log) {
        if (StartLine(request) != "GET /settings.htm") lines.push_back(StartLine(request));
    }
    return lines;
}

inline const CSimRequest* FindRequest(const std::vector<CSimRequest>& log, const std::string& startLine, std::size_t nth = 0) {
    for (const CSimRequest& request : log) {
        if (StartLine(request) == startLine && nth-- == 0) return &request;
    }
    return nullptr;
}

// The admin logins and the reads of the advanced page the phone has seen.
inline std::size_t CountLogins(CSimPhone& phone) {
    std::size_t count = 0;
    for (const CSimRequest& request : phone.Log()) count += HasField(request, "admin_mode_login") ? 1 : 0;
    return count;
}
inline std::size_t CountAdvancedReads(CSimPhone& phone) {
    std::size_t count = 0;
    for (const CSimRequest& request : phone.Log()) count += StartLine(request) == "GET /advanced.htm" ? 1 : 0;
    return count;
}
// Whether the worker holds its next admin login back for the minute.
inline bool IsHoldingLogin(CProbeWorker& worker) {
    bool held = false;
    worker.Run([&](CProbeWorker& w) { held = w.IsWaitingAfterRefusedLogins(); });
    return held;
}

inline bool IsCall(CVyMessage* m) { return m->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL; }
inline const CVyDataCall* CallOf(CVyMessage* m) { return VyRecordAs<CVyDataCall>(m->GetData()); }

class PhoneSetupTest : public CPhoneWorkerFixture {
protected:
    void SetUp() override {
        CPhoneWorkerFixture::SetUp();
        ASSERT_TRUE(server.Start());
    }

    void StartSetup(const CSetupOptions& options = CSetupOptions()) {
        hostPort = options.hostPort != 0 ? options.hostPort : TakeTestPort();
        CVySnomPhoneProfile profile;
        profile.SetIdentifier("P1");
        profile.PhoneEndpoint().SetAddressText(phone.GetAddress());
        profile.PhoneEndpoint().SetPort(phone.GetHttpPort());
        profile.SetHostPort(hostPort);
        profile.SetSuppressAutoConfig(options.suppressAutoConfig);
        profile.SetUseActionUrlData(options.useActionUrlData);
        profile.SetAdminPassword(options.adminPassword);
        profile.SetUserLogin(options.userLogin);
        profile.SetUserPassword(options.userPassword);
        worker.reset(new CProbeWorker());
        worker->SetName("P1");
        worker->SetProfile(profile);
        worker->runMachine = true;
        ASSERT_TRUE(worker->Start(&distributor, kWorkerId));
    }

    // Waits until the worker is in the state: TRUE, or FALSE after the wait.
    bool WaitForState(std::int32_t state, DWORD milliseconds = kSetupWaitMs) {
        const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
        for (;;) {
            std::int32_t now = -1;
            worker->Run([&](CProbeWorker& w) { now = w.GetState(); });
            if (now == state) return true;
            if (::GetTickCount64() >= deadline) return false;
            ::Sleep(20);
        }
    }

    // The phone's log once it holds the request (the posts at the end of the set-up may
    // still be on their way when the worker is idle).
    std::vector<CSimRequest> LogWith(const std::string& startLine, std::size_t nth = 0) {
        const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
        for (;;) {
            std::vector<CSimRequest> log = phone.Log();
            if (FindRequest(log, startLine, nth) != nullptr || ::GetTickCount64() >= deadline) return log;
            ::Sleep(20);
        }
    }

    // The call records the recorder holds.
    std::vector<CVyMessage*> Calls() {
        std::vector<CVyMessage*> calls;
        for (CVyMessage* m : server.Kept()) {
            if (IsCall(m)) calls.push_back(m);
        }
        return calls;
    }
    // Waits until the recorder holds count call records.
    bool WaitForCalls(std::size_t count) {
        return server.WaitForKept([&](const std::vector<CVyMessage*>& kept) {
            std::size_t calls = 0;
            for (CVyMessage* m : kept) calls += IsCall(m) ? 1 : 0;
            return calls >= count;
        });
    }
    // Sends a control line to the phone and expects "OK".
    void Phone(const std::string& line) { EXPECT_EQ(phone.Command(line), "OK") << line; }

    CRecordingThread server{&distributor, K_VYTHREAD_TSP_SERVER_ID};
    std::uint32_t hostPort = 0;
};
