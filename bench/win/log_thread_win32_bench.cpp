// Trace lines per second that the log-to-file thread takes while its helper rewrites the log
// file. The log text is first filled to its cap (300000 characters), so that every helper
// write is a full-size file and every new line trims the oldest; then batches of BUFF_1024
// lines are posted from this thread in bursts, each burst followed by a marker that the log
// thread answers, so that its queue empties between bursts and its idle steps hand the text
// to the helper as they would in a running service. Prints lines per second per batch, their
// median, and how many file writes the helper made meanwhile (the writes run beside the line
// handling, never inside it).
//   bench_log_thread_win32 [lines per batch] [batches] [lines per burst]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/lock_table.h"
#include "foundation/small_records.h"
#include "service/log_thread_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr std::uint16_t kSenderId = 2600;

// The system's writer, counted.
class CCountingWriter : public IVyLogFileWriter {
public:
    VyResult Write(const CVyLogFilePath& path, const std::string& text, bool flush) override {
        ++writes;
        return VySystemLogFileWriter().Write(path, text, flush);
    }
    std::atomic<int> writes{0};
};

double NowSeconds() {
    LARGE_INTEGER frequency, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool PostLine(CVyMsgDistributor& distributor, int index) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_BUFF_1024)) return false;
    VyRecordAs<BUFF_1024>(message->GetData())
        ->Set("CVyBenchmark::PostLine()", "line " + std::to_string(index) + " " + std::string(80, 'x'), true);
    message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    return message->Post(K_VYTHREAD_LOG_ID, kSenderId, &distributor, static_cast<std::uint32_t>(index), true,
                         false) == K_VYRES_OK;
}

// A message the log thread refuses (subtype 2): its last result tells that all before it
// was taken.
bool WaitForMarker(CVyMsgDistributor& distributor, CVyWThrdLOGtoFILE& log) {
    CVyMessage* marker = nullptr;
    if (!CVyMessage::NewMessage(marker)) return false;
    marker->SetKindCommand(K_VYMSG_KIND_INFO, 2, 5);
    if (marker->Post(K_VYTHREAD_LOG_ID, kSenderId, &distributor, 0, true, false) != K_VYRES_OK) return false;
    while (log.GetLastResult() != K_VYRES_NOTHANDLED) ::Sleep(0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int linesPerBatch = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int batches = argc > 2 ? std::atoi(argv[2]) : 5;
    const int linesPerBurst = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
    VyRegisterThreadLayerTypes();
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    distributor.Init(&lockTable);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vy_log_bench";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    CCountingWriter writer;
    CVyWThrdLOGtoFILE log(&distributor, K_VYTHREAD_LOG_ID, K_VYLOG_THREAD_NAME, &writer);
    log.SetFolder(folder);
    if (!log.CreateThread()) {
        std::fprintf(stderr, "the log thread did not start\n");
        return 1;
    }
    // About 300000 characters of lines: the text reaches its cap.
    for (int i = 0; i < 2000; ++i) PostLine(distributor, i);
    WaitForMarker(distributor, log);
    PostLine(distributor, -1);

    std::vector<double> rates;
    for (int batch = 0; batch < batches; ++batch) {
        const int writesBefore = writer.writes.load();
        const double start = NowSeconds();
        for (int i = 0; i < linesPerBatch; ++i) {
            if (!PostLine(distributor, i)) {
                std::fprintf(stderr, "post failed\n");
                return 1;
            }
            if ((i + 1) % linesPerBurst == 0 || i + 1 == linesPerBatch) {
                // An accepted line resets the last result, then the marker sets it again.
                while (log.GetLastResult() == K_VYRES_NOTHANDLED) ::Sleep(0);
                WaitForMarker(distributor, log);
            }
        }
        const double seconds = NowSeconds() - start;
        rates.push_back(linesPerBatch / seconds);
        std::printf("batch %d: %d lines in %.3f s = %.0f lines/s, %d file writes meanwhile\n", batch + 1,
                    linesPerBatch, seconds, rates.back(), writer.writes.load() - writesBefore);
    }
    std::sort(rates.begin(), rates.end());
    std::printf("median: %.0f lines/s\n", rates[rates.size() / 2]);
    log.StopThread(30000);
    return 0;
}
