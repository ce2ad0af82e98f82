/*
 * Gates, builds and posts the framework's trace lines. A process-wide atomic switch, off at the
 * start, is read on whichever thread traces; callers can test it with VyTraceWanted before they
 * format a text, and VyPostTraceLine tests it again before it allocates a message.
 */
#include "threads/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "foundation/small_records.h"
#include "threads/message.h"

namespace {

std::atomic<bool> g_traceOn{false};

constexpr std::int32_t kTraceCommand = 1;
constexpr std::int32_t kTraceSubcommand = 5;

}  // namespace

void VySetFrameworkTrace(bool on) { g_traceOn.store(on); }

bool VyIsFrameworkTraceOn() { return g_traceOn.load(); }

bool VyTraceWanted(std::int32_t logThreadId) {
    // The upper limit matters because the id is later cast to 16 bits: 65536 would turn into 0.
    return g_traceOn.load() && logThreadId >= K_VYTHREAD_LOWEST_LOG_ID && logThreadId <= 0xFFFF;
}

VyResult VyPostTraceLine(CVyMsgDistributor* distributor, std::uint16_t senderId, std::int32_t logThreadId,
                         std::uint32_t sequenceNumber, const char* method, const std::string& text) {
    if (!VyTraceWanted(logThreadId)) {
        return K_VYRES_FAIL;
    }
    CVyMessage* line = nullptr;
    if (!CVyMessage::NewMessageWithData(line, K_VYDT_BUFF_1024)) {
        return K_VYRES_NOMEMORY;
    }
    // The record of code 68 is a BUFF_1024 behind the message's record pointer.
    reinterpret_cast<BUFF_1024*>(line->GetData())->Set(method != nullptr ? method : "", text, true);
    line->Init(K_VYMSG_KIND_INFO, line->GetData(), K_VYDT_BUFF_1024, kTraceCommand, kTraceSubcommand, 0);
    return line->Post(static_cast<std::uint16_t>(logThreadId), senderId, distributor, sequenceNumber, true, false);
}

std::string VyTraceFormat(const char* format, ...) {
    char buffer[BUFF_1024::K_TEXT_BYTES];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // A text too long for the buffer is cut and still ends in a zero; a formatting error gives an
    // empty text.
    return written < 0 ? std::string() : std::string(buffer);
}
