// The TSPI road through the TSP manager, with the server stand-in as the provider server
// thread, in one run:
//   call status  lineGetCallStatus from the entry point's side to the call thread and back
//                (entry point, TSP manager, call thread, answer)
//   make call    lineMakeCall from the entry point until the stand-in server has the dial
//                command (entry point, TSP manager, line thread, new call thread, server);
//                the call of the round before has ended and been reaped
// Prints the median, the 99th percentile and the largest time of each, in milliseconds.
// Goal: the road adds at most 5 ms at the 99th percentile.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "foundation/lock_table.h"
#include "threads/distributor.h"
#include "tools/callback_recorder_win32.h"
#include "tools/server_stand_in_win32.h"
#include "tsp/call_handles.h"
#include "tsp/line_caps_writer.h"
#include "tsp/tsp_base_win32.h"
#include "tsp/tsp_manager_win32.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr int kStatusRounds = 2000;
constexpr int kMakeCallRounds = 200;
// The pools pause 100 ms when they reap an ended thread: each round lets the last call be
// reaped before it starts, so that the pause is not counted as the road's.
constexpr DWORD kReapWaitMs = 250;

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

void Print(const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) { return times[static_cast<std::size_t>(share * (times.size() - 1))]; };
    std::printf("%-12s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", name, times.size(), at(0.5), at(0.99),
                times.back());
}

}  // namespace

int main() {
    VyRegisterTspLayerTypes();
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    distributor.Init(&locks);
    CVyCallbackRecorder recorder;
    CVyServerStandIn server(&distributor);
    CVyTSPBase base;
    base.SetDistributor(&distributor, 0);
    base.AttachLock(&locks);
    CVyTSPManagerSNOM manager(&distributor);
    manager.SetLockTable(&locks);
    if (!server.Start() || !manager.Start()) {
        std::printf("the threads did not start\n");
        return 1;
    }

    // One line, enumerated, numbered and open.
    DWORD lines = 0, phones = 0;
    std::future<LONG> enumeration = std::async(std::launch::async, [&] {
        LONG result = 0;
        base.ProviderEnumDevices(&result, 1, &lines, &phones, nullptr, &CVyCallbackRecorder::LineEvent, nullptr);
        return result;
    });
    ::Sleep(100);
    CVyTAPILineDataManager set;
    CVyTAPILineData* line = nullptr;
    set.CreateLine(line, "P1: Office");
    line->lineName = "P1: Office";
    line->addressText = "201@127.0.0.1:5060";
    server.SendLineSet(K_VYTHREAD_TSP_MANAGER_ID, set);
    LONG result = enumeration.get();
    base.ProviderInit(&result, 0x20002, 1, 0, 0, lines, 0, &CVyCallbackRecorder::Completion, nullptr);
    HDRVLINE hdLine = nullptr;
    base.LineOpen(&result, 0, reinterpret_cast<HTAPILINE>(1), &hdLine, 0x20002, &CVyCallbackRecorder::LineEvent);
    if (lines != 1 || result != 0) {
        std::printf("the line did not open (%lu lines, result 0x%08lX)\n", static_cast<unsigned long>(lines),
                    static_cast<unsigned long>(result));
        return 1;
    }

    DRV_REQUESTID requestId = 1;
    HDRVCALL hdCall = nullptr;
    base.LineMakeCall(&result, ++requestId, hdLine, reinterpret_cast<HTAPICALL>(1), &hdCall, L"0301", 0, nullptr);
    recorder.WaitCompletion(requestId);
    std::vector<unsigned char> status(64);
    std::vector<double> statusTimes;
    for (int i = 0; i < kStatusRounds; ++i) {
        *reinterpret_cast<DWORD*>(status.data()) = static_cast<DWORD>(status.size());
        const double start = NowMs();
        base.LineGetCallStatus(&result, hdCall, reinterpret_cast<LPLINECALLSTATUS>(status.data()));
        statusTimes.push_back(NowMs() - start);
    }
    base.LineDrop(&result, ++requestId, hdCall, nullptr, 0);
    recorder.WaitCompletion(requestId);
    base.LineCloseCall(&result, hdCall);

    std::vector<double> makeCallTimes;
    for (int i = 0; i < kMakeCallRounds; ++i) {
        // A number of its own each round: the line refuses a number that a call still has,
        // and the last round's call may still be ending.
        const std::wstring number = L"0302" + std::to_wstring(i);
        const std::size_t before = server.Commands().size();
        const double start = NowMs();
        base.LineMakeCall(&result, ++requestId, hdLine, reinterpret_cast<HTAPICALL>(1), &hdCall, number.c_str(), 0,
                          nullptr);
        if (result < 0) {
            std::printf("make call %d refused (0x%08lX)\n", i, static_cast<unsigned long>(result));
            return 1;
        }
        server.WaitCommands(before + 1);
        makeCallTimes.push_back(NowMs() - start);
        recorder.WaitCompletion(requestId);
        base.LineDrop(&result, ++requestId, hdCall, nullptr, 0);
        recorder.WaitCompletion(requestId);
        base.LineCloseCall(&result, hdCall);
        ::Sleep(kReapWaitMs);
    }
    Print("call status", statusTimes);
    Print("make call", makeCallTimes);
    manager.StopThread(0);
    manager.WaitExit(60000);
    return 0;
}
