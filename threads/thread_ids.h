// The message ids of the system's threads: the one table of fixed ids and id ranges. A
// thread registers with the distributor under its id, and messages for it are posted as
// thread messages whose number is that id. A new fixed id is added here, never in the
// header of the thread that uses it.
//
//   2048  data server: answers requests for data records (the connection manager's
//         configuration source, the keep-alive peer); no thread of this system has it
//   2049  the application object's own id in the provider; the service thread in the
//         service program
//   2050  status and information receiver (the service program's message-loop dialog)
//   2061  CAPI job receiver (the jobs' chat listeners are registered there)
//   2062  connection manager ("CONMGR")
//   2063  job receiver, and the receiver of socket data whose record names no owner
//   2089  call receiver: the jobs post the call records of announced and dialled calls
//   2090  the sender id of the TSP dial job's IDENTIFIER texts (no thread has it)
//   2093  configuration dialog thread
//   2108  sender id of the configuration dialog's client-application list (no thread has it)
//   2135  pipe manager ("PIPE_MANAGER"); its pipe threads 9216 + 16 n, a pipe server's
//         connections take the nine ids above the server's own
//   2136  TSP manager ("TSP_MANAGER"); the call managers it adopts 4096 + 4096 n (at most
//         3, so that they stay below the phone workers' first id 0x4000)
//   2164  phone-worker pool ("WM_APP_SNOMM_PHONE_THREAD_POOL"); its workers 0x4000 + 8 n,
//         the seven ids above a worker are its sub-threads' (its SIP-trace manager: + 1)
//   2165  provider server thread
//   2180  the service program's log-to-file thread; trace lines go only to ids of 2048
//         and above
//   19456 + 16 n  TSP line threads (at most 8); a line's call threads take the line's
//         id + 1 to + 8
//
// Socket threads run with id 0 and post their socket events to themselves as thread message
// number 2083 (net/socket_thread_win32.h): no thread takes 2083 as its id.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

constexpr std::uint16_t K_VYTHREAD_DATA_SERVER_ID = 2048;
constexpr std::uint16_t K_VYTHREAD_CONFIG_SOURCE_ID = K_VYTHREAD_DATA_SERVER_ID;
constexpr std::uint16_t K_VYTHREAD_APPLICATION_ID = 2049;
constexpr std::uint16_t K_VYTHREAD_SERVICE_WORKER_ID = 2049;
constexpr std::uint16_t K_VYTHREAD_SERVICE_DIALOG_ID = 2050;
// The chat job's display receiver (its display lines) and the sender id of its record
// change notices; no thread of this system has them.
constexpr std::uint16_t K_VYTHREAD_CHAT_DISPLAY_ID = 2054;
constexpr std::uint16_t K_VYTHREAD_RECORD_NOTICE_ID = 2055;
constexpr std::uint16_t K_VYTHREAD_CAPI_JOB_RECEIVER_ID = 2061;
constexpr std::uint16_t K_VYTHREAD_CONMGR_ID = 2062;
constexpr std::uint16_t K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID = 2063;
constexpr std::uint16_t K_VYTHREAD_CALL_RECEIVER_ID = 2089;
constexpr std::uint16_t K_VYTHREAD_TSPDIAL_SENDER_ID = 2090;
constexpr std::uint16_t K_VYTHREAD_CONFIG_DIALOG_ID = 2093;
constexpr std::uint16_t K_VYTHREAD_CONFIG_APP_LIST_SENDER_ID = 2108;
constexpr std::uint16_t K_VYTHREAD_PIPE_MANAGER_ID = 2135;
constexpr std::uint16_t K_VYTHREAD_TSP_MANAGER_ID = 2136;
constexpr std::uint16_t K_VYTHREAD_PHONE_POOL_ID = 2164;
constexpr std::uint16_t K_VYTHREAD_TSP_SERVER_ID = 2165;
constexpr std::uint16_t K_VYTHREAD_LOG_ID = 2180;

// Lowest id that receives trace lines.
constexpr std::uint16_t K_VYTHREAD_LOWEST_LOG_ID = 2048;

// The pipe manager's pipe threads: K_VYPIPE_WORKER_BASE_ID + K_VYPIPE_WORKER_ID_STEP n.
constexpr std::uint16_t K_VYPIPE_WORKER_BASE_ID = 9216;
constexpr std::uint16_t K_VYPIPE_WORKER_ID_STEP = 16;

// The call managers the TSP manager adopts: K_VYTSP_CALLMGR_BASE_ID + K_VYTSP_CALLMGR_ID_STEP n,
// n below K_VYTSP_MAX_CALLMGRS.
constexpr std::uint32_t K_VYTSP_CALLMGR_BASE_ID = 4096;
constexpr std::int32_t K_VYTSP_CALLMGR_ID_STEP = 4096;
constexpr std::uint32_t K_VYTSP_MAX_CALLMGRS = 3;

// The TSP line threads: K_VYTSP_LINE_BASE_ID + K_VYTSP_LINE_ID_STEP n, n below
// K_VYTSP_MAX_LINES; each line leaves the ids up to its own + 8 to its calls.
constexpr std::uint32_t K_VYTSP_LINE_BASE_ID = 19456;  // 0x4C00
constexpr std::int32_t K_VYTSP_LINE_ID_STEP = 16;
constexpr std::uint32_t K_VYTSP_MAX_LINES = 8;

// The phone-worker pool's workers: K_VYPHONE_WORKER_BASE_ID + K_VYPHONE_WORKER_ID_STEP n; a
// worker's SIP-trace manager takes the worker's id + K_VYPHONE_SIP_TRACE_ID_OFFSET.
constexpr std::uint16_t K_VYPHONE_WORKER_BASE_ID = 0x4000;
constexpr std::uint16_t K_VYPHONE_WORKER_ID_STEP = 8;
constexpr std::uint16_t K_VYPHONE_SIP_TRACE_ID_OFFSET = 1;
