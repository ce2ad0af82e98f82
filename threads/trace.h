// Trace lines of the thread framework.
//
// A trace line is a message of kind INFO, command 1, subcommand 5, that carries a BUFF_1024
// record (data type 68) with the method name and the text; it goes to the log-to-file
// thread, and only to an id of 2048 or more. Only the service program writes trace lines: it
// turns them on with VySetFrameworkTrace at its start. Trace texts name threads, ids and
// objects, never the contents of messages, so no secret reaches the log.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"
#include "threads/thread_ids.h"

class CVyMsgDistributor;

// Data type of the record a trace line carries.
constexpr int K_VYDT_BUFF_1024 = 68;

// Turns the framework's trace lines on or off for the process (off at the start).
void VySetFrameworkTrace(bool on);
bool VyIsFrameworkTraceOn();
// TRUE when trace lines are on and logThreadId may receive them.
bool VyTraceWanted(std::int32_t logThreadId);

// Posts one trace line from senderId to logThreadId with the sequence number; the message is
// released when the post fails. K_VYRES_FAIL when no line is wanted for that id;
// K_VYRES_NOMEMORY when the message or its record cannot be made (also when data type 68 has
// no record registered); else the post's result.
VyResult VyPostTraceLine(CVyMsgDistributor* distributor, std::uint16_t senderId, std::int32_t logThreadId,
                         std::uint32_t sequenceNumber, const char* method, const std::string& text);

// printf-style text of the trace lines; never longer than the record's text.
std::string VyTraceFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
