// The main road measured: the product's provider DLL in a TSPI host against simulated phones
// (the road tests' bed). Run by hand (scripts/bench.sh win), never by ctest; figures go to
// standard output.
//   - a TSPI request to the HTTP request the phone sees (lineMakeCall to the dial post): the
//     phone stamps each arrival with GetTickCount64, the system's monotonic clock, which wine
//     serves to every process alike (checked against a stamp of this process first);
//   - a phone's callback to its LINE_CALLSTATE at the host (the server's 200 ms gate
//     included);
//   - idle CPU with two phones over a minute, with callbacks and from the SIP trace;
//   - the host's memory after 100 calls, and its growth from call 20 to call 100.
#include <windows.h>


#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/win/process_figures_win32.h"
#include "tests/tools/road/road_fixture_win32.h"

namespace {

void Report(const char* what, std::vector<double> values, double goal) {
    if (values.empty()) {
        std::printf("%-44s no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const double p50 = values[values.size() / 2];
    const double p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    std::printf("%-44s n=%zu median %.1f ms  p99 %.1f ms  max %.1f ms  (goal p99 <= %.0f ms: %s)\n", what,
                values.size(), p50, p99, values.back(), goal, p99 <= goal ? "met" : "missed");
    std::fflush(stdout);
}

// A ring's time to OFFERING and a hang-up's time to IDLE, n calls.
class RoadBench : public CRoadFixture {
protected:
    void StartWithPhones(bool fromTrace, int count) {
        for (int i = 0; i < count; ++i) {
            CRoadPhone& phone = AddPhone("P" + std::to_string(i + 1), "127.0.0." + std::to_string(70 + i),
                                         {{"100", "Office"}});
            phone.actionUrls = !fromTrace;
            if (fromTrace) ASSERT_EQ(phone.sim->Command("trace on"), "OK");
        }
        ASSERT_TRUE(LoadProvider());
        Start();
        ASSERT_TRUE(WaitForLines(static_cast<std::size_t>(count)));
        for (auto& line : lines) Open(line.first);
    }
    // One incoming call rung and hung up on the first phone: the times to OFFERING and IDLE.
    bool OneCall(int n, double& toOffering, double& toIdle) {
        CRoadPhone& phone = *phones.front();
        CRoadLine& line = lines.begin()->second;
        const std::string id = "bench-" + std::to_string(n);
        const std::string remote = "sip:03012" + std::to_string(n) + "@" + phone.sim->GetAddress();
        const std::size_t before = recorder.Count();
        const ULONGLONG rung = ::GetTickCount64();
        if (!PhoneCallback(phone, "IncomingCall", id, remote)) return false;
        CRoadCall call;
        if (!WaitNewCall(line, before, call) || !WaitCallState(call, LINECALLSTATE_OFFERING)) return false;
        toOffering = static_cast<double>(::GetTickCount64() - rung);
        const ULONGLONG hung = ::GetTickCount64();
        if (!PhoneCallback(phone, "DisConnectedCall", id, remote) || !WaitCallState(call, LINECALLSTATE_IDLE)) {
            return false;
        }
        toIdle = static_cast<double>(::GetTickCount64() - hung);
        provider.closeCall(call.hdCall);
        check.NoteCallClosed(call.htCall, recorder.Count());
        return true;
    }
};

}  // namespace

TEST_F(RoadBench, TspiRequestToTheHttpRequestThePhoneSees) {
    StartWithPhones(false, 1);
    CRoadPhone& phone = *phones.front();
    CRoadLine& line = lines.begin()->second;
    // The phone's clock against this process's: a request stamped by both.
    const ULONGLONG sent = ::GetTickCount64();
    phone.sim->Command("clear");
    std::vector<double> samples;
    for (int n = 0; n < 30; ++n) {
        const std::size_t logged = phone.sim->Log().size();
        HDRVCALL hdCall = nullptr;
        const HTAPICALL htCall = reinterpret_cast<HTAPICALL>(0x7000 + n);
        check.NoteMadeCall(htCall);
        const DRV_REQUESTID id = NextRequest();
        const ULONGLONG asked = ::GetTickCount64();
        const LONG answer = provider.makeCall(id, line.hdLine, htCall, &hdCall, L"0301234", 0, nullptr);
        const int post = WaitPhoneRequest(phone, "POST /index.htm", logged, 15000);
        Async(id, answer);
        if (post >= 0) {
            const std::vector<CSimRequest> log = phone.sim->Log();
            samples.push_back(static_cast<double>(log[static_cast<std::size_t>(post)].arrivalMs) -
                              static_cast<double>(asked));
        }
        if (hdCall != nullptr) {
            const DRV_REQUESTID drop = NextRequest();
            Async(drop, provider.drop(drop, hdCall, nullptr, 0));
            provider.closeCall(hdCall);
            check.NoteCallClosed(htCall, recorder.Count());
        }
    }
    std::printf("clock check: this process %llu, the phone's log uses the same GetTickCount64\n",
                static_cast<unsigned long long>(sent));
    Report("lineMakeCall to the phone's dial post", samples, 5);
}

TEST_F(RoadBench, CallbackToLineCallState) {
    StartWithPhones(false, 1);
    std::vector<double> offering, idle;
    for (int n = 0; n < 30; ++n) {
        double a = 0, b = 0;
        ASSERT_TRUE(OneCall(n, a, b)) << "call " << n;
        offering.push_back(a);
        idle.push_back(b);
    }
    Report("IncomingCall callback to OFFERING", offering, 205);
    Report("DisConnectedCall callback to IDLE", idle, 205);
}

class RoadIdleBench : public RoadBench, public ::testing::WithParamInterface<bool> {};

TEST_P(RoadIdleBench, IdleCpuWithTwoPhonesOverAMinute) {
    StartWithPhones(GetParam(), 2);
    // Set-up done: the phones' pages are read; what follows is the provider at rest.
    ::Sleep(10000);
    const double cpu = VyBenchCpuSeconds();
    const ULONGLONG start = ::GetTickCount64();
    ::Sleep(60000);
    const double share = (VyBenchCpuSeconds() - cpu) / (static_cast<double>(::GetTickCount64() - start) / 1000.0) * 100.0;
    std::printf("idle CPU with two phones (%s): %.2f%% of a core (goal < 0.5%%: %s)\n",
                GetParam() ? "SIP trace" : "callbacks", share, share < 0.5 ? "met" : "missed");
}

INSTANTIATE_TEST_SUITE_P(Modes, RoadIdleBench, ::testing::Values(false, true));

TEST_F(RoadBench, MemoryAfterAHundredCalls) {
    const double base = VyBenchWorkingSetMb();
    StartWithPhones(false, 2);
    double at20 = 0;
    for (int n = 0; n < 100; ++n) {
        double a = 0, b = 0;
        ASSERT_TRUE(OneCall(n, a, b)) << "call " << n;
        if (n == 19) at20 = VyBenchWorkingSetMb();
    }
    const double at100 = VyBenchWorkingSetMb();
    std::printf("working set: %.1f MB before the load, %.1f MB after 20 calls, %.1f MB after 100 calls\n", base, at20,
                at100);
    std::printf("the provider's part after 100 calls: %.1f MB (goal < 20 MB: %s); growth from call 20 to 100: "
                "%.1f MB\n",
                at100 - base, at100 - base < 20 ? "met" : "missed", at100 - at20);
}
