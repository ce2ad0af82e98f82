// CVySocketData: the record of one socket operation (data type 42, "CONMGR_SOCKETDATA"), and
// CVySocketDataHandler, the bounded queue of such records.
//
// A requester (a phone worker, the TSP manager) fills a record with the far end, the payload
// and the operation and sends it to the connection manager (id 2062) inside a message; socket
// threads report what they receive as new records of the same type. The record may carry the
// message that asked for it, so that the socket thread that finally sends it can confirm that
// request. It lives only inside the process: no XML form.
//
// Payloads keep their byte count: a text payload is a std::string of any bytes (a received
// piece may hold zero bytes), a binary payload an owned buffer of up to
// K_VYSOCKETDATA_MAX_BINARY_BYTES (the largest IPv4 datagram); a copy takes the whole of it.
//
// The queue is filled and emptied by different threads (connection manager and socket
// thread); each operation enters the queue's lock of the process lock table.
//
// Messages hold their record as a CVyData pointer; the record is no CVyData and is passed in
// and out of messages with VySocketDataAsData / VySocketDataOf. VyRegisterSocketDataType
// enters the type in the message layer's slots, so that messages create, copy and free it.
//
// Platform-free: no Windows header.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/computer_ident.h"
#include "foundation/position.h"
#include "result/result_codes.h"
#include "foundation/timer.h"
#include "threads/thread_ids.h"

class CVyData;
class CVyLockTable;
class CVyMessage;

constexpr std::int32_t K_VYDT_CONMGR_SOCKETDATA = 42;

// What a record asks or reports.
enum teVySocketOperation : std::int32_t {
    K_VYSOCKOP_NONE = 0,
    K_VYSOCKOP_SEND = 1,      // send the payload to the remote end
    K_VYSOCKOP_RECEIVED = 2,  // data received from the remote end (set by socket threads)
    K_VYSOCKOP_CONNECT = 3,   // open a TCP connection to the remote end
    K_VYSOCKOP_LISTEN = 4,    // open a listening TCP port (the remote end's port)
    K_VYSOCKOP_CLOSE = 5,     // close the connection of the end-point pair
    K_VYSOCKOP_OPEN_UDP = 6,  // open a UDP port (the local end's port)
};

enum teVyPayloadForm : std::int32_t {
    K_VYPAYLOAD_NONE = 0,
    K_VYPAYLOAD_TEXT = 1,
    K_VYPAYLOAD_BINARY = 2,
};

// Largest binary payload: the largest UDP payload over IPv4.
constexpr std::uint32_t K_VYSOCKETDATA_MAX_BINARY_BYTES = 65507;
// Timer 1 limits how long a record may wait; its time-out from construction, in seconds.
constexpr std::uint32_t K_VYSOCKETDATA_TIMER_ID = 1;
constexpr std::uint32_t K_VYSOCKETDATA_INITIAL_LIFETIME_S = 180;
constexpr std::int32_t K_VYSOCKETDATA_DEFAULT_MS = 2000;
constexpr std::int32_t K_VYSOCKETDATA_DEFAULT_UDP_PERIOD_MS = 10000;

class CVySocketData {
public:
    // Defaults: ends 0.0.0.0:0, no payload, 2000 ms, operation 0, no flags, no request
    // message, owner 0 with cookie 0, UDP timer switch 1 with 10000 ms, TCP, connect when
    // missing; timer 1 running with 180 s.
    CVySocketData();
    // Frees the binary payload and the request message (only the message when its record
    // is this one).
    virtual ~CVySocketData();
    CVySocketData(const CVySocketData&) = delete;
    // Copies every field; the request message becomes a clone with a copy of its record.
    CVySocketData& operator=(const CVySocketData& other);

    // Remote end from the dotted text and port, text payload, milliseconds; payload form 1.
    void SetRequest(const std::string& address, std::uint32_t port, const std::string& text,
                    std::int32_t milliseconds);

    void SetTextPayload(const std::string& text);
    // Null gives an empty text.
    void SetTextPayload(const char* text);
    // length bytes, zero bytes included.
    void SetTextPayload(const char* data, std::size_t length);
    const std::string& GetTextPayload() const { return m_text; }

    // Copies length bytes into the record's own buffer (a buffer of the same length is
    // reused); payload form 2. Null bytes, length 0 or above the maximum: K_VYRES_FAIL and
    // nothing changes.
    VyResult SetBinaryPayload(const void* bytes, std::uint32_t length);
    const unsigned char* GetBinaryPayload() const { return m_binary.empty() ? nullptr : m_binary.data(); }
    std::uint32_t GetBinaryLength() const { return static_cast<std::uint32_t>(m_binary.size()); }
    std::int32_t GetPayloadForm() const { return m_payloadForm; }

    CVyComputerIdent& GetRemote() { return m_remote; }
    const CVyComputerIdent& GetRemote() const { return m_remote; }
    CVyComputerIdent& GetLocal() { return m_local; }
    const CVyComputerIdent& GetLocal() const { return m_local; }
    std::uint32_t GetRemotePort() const { return m_remote.GetPort(); }
    std::uint32_t GetLocalPort() const { return m_local.GetPort(); }

    std::int32_t GetMilliseconds() const { return m_milliseconds; }
    void SetMilliseconds(std::int32_t milliseconds) { m_milliseconds = milliseconds; }
    std::int32_t GetOperation() const { return m_operation; }
    void SetOperation(std::int32_t operation) { m_operation = operation; }
    std::uint32_t GetFlags() const { return m_flags; }
    void AddFlags(std::uint32_t bits) { m_flags |= bits; }

    // Stores the pointer: the old message is neither freed nor copied.
    void SetRequestMessage(CVyMessage* message) { m_requestMessage = message; }
    CVyMessage* GetRequestMessage() const { return m_requestMessage; }

    std::int32_t GetOwnerCookie() const { return m_ownerCookie; }
    void SetOwnerCookie(std::int32_t cookie) { m_ownerCookie = cookie; }
    std::uint16_t GetOwnerId() const { return m_ownerId; }
    void SetOwnerId(std::uint16_t id) { m_ownerId = id; }
    std::int32_t GetUdpTimerSwitch() const { return m_udpTimerSwitch; }
    void SetUdpTimerSwitch(std::int32_t on) { m_udpTimerSwitch = on; }
    std::int32_t GetUdpTimerPeriod() const { return m_udpTimerPeriod; }
    void SetUdpTimerPeriod(std::int32_t milliseconds) { m_udpTimerPeriod = milliseconds; }
    std::int32_t IsDatagram() const { return m_datagram; }
    void SetDatagram(std::int32_t datagram) { m_datagram = datagram; }
    std::int32_t GetConnectWhenMissing() const { return m_connectWhenMissing; }
    void SetConnectWhenMissing(std::int32_t connect) { m_connectWhenMissing = connect; }

    // Timers by id. StartTimer: a new running timer of the id (id 0: nothing). RestartTimer:
    // id 0 gives 0; with a time, sets that timer's time-out first (unknown id: 0); then
    // restarts it: 1. StopTimer: 1 when that timer was running. HasTimerExpired: whether the
    // timer of the id (id 0: any timer) has expired.
    void StartTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds);
    int RestartTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds);
    int StopTimer(std::uint32_t id);
    bool HasTimerExpired(std::uint32_t id);
    // The timer of the id; null when none.
    CVyTimer* FindTimer(std::uint32_t id);

private:
    // Frees the request message; only the message when it carries this record.
    void ReleaseRequestMessage();

    CVyComputerIdent m_remote;
    CVyComputerIdent m_local;
    std::string m_text;
    std::vector<unsigned char> m_binary;
    std::int32_t m_milliseconds = K_VYSOCKETDATA_DEFAULT_MS;
    std::int32_t m_operation = K_VYSOCKOP_NONE;
    std::int32_t m_payloadForm = K_VYPAYLOAD_NONE;
    std::uint32_t m_flags = 0;
    CVyMessage* m_requestMessage = nullptr;
    // Plain timers by id, so that a copy takes them timer by timer with their start times.
    std::vector<CVyTimer> m_timers;
    std::int32_t m_ownerCookie = 0;
    std::uint16_t m_ownerId = 0;
    std::int32_t m_udpTimerSwitch = 1;
    std::int32_t m_udpTimerPeriod = K_VYSOCKETDATA_DEFAULT_UDP_PERIOD_MS;
    std::int32_t m_datagram = 0;
    std::int32_t m_connectWhenMissing = 1;
};

// The record as a message carries it, and back.
inline CVyData* VySocketDataAsData(CVySocketData* record) { return reinterpret_cast<CVyData*>(record); }
inline CVySocketData* VySocketDataOf(CVyData* record) { return reinterpret_cast<CVySocketData*>(record); }
// The socket-data record of a message of data type 42; null for any other message.
CVySocketData* VySocketDataOfMessage(const CVyMessage* message);
// Owner of a socket-data record that no message carries: the record goes with it.
using CVySocketDataPtr = std::unique_ptr<CVySocketData>;
// Takes the record out of a message of data type 42 into an owner: the message carries it no
// more. Null (the message unchanged) for any other message.
CVySocketDataPtr VyTakeSocketData(CVyMessage* message);
// Fills the data-type slot of type 42; call once at start-up, before the first thread starts.
VyResult VyRegisterSocketDataType();

// Queue capacity: Add refuses a record once more than this many are queued (at most 256).
constexpr std::int32_t K_VYSOCKETDATA_QUEUE_CAPACITY = 255;
// Seconds given to a record's timer 1 when it is queued.
constexpr std::int32_t K_VYSOCKETDATA_QUEUE_LIFETIME_S = 600;

class CVySocketDataHandler {
    using Records = std::list<CVySocketDataPtr>;

public:
    using Position = CVyPosition<Records::const_iterator>;

    CVySocketDataHandler() = default;
    // With a lock attached: deletes every record under the lock and deletes the lock.
    virtual ~CVySocketDataHandler();
    CVySocketDataHandler(const CVySocketDataHandler&) = delete;
    CVySocketDataHandler& operator=(const CVySocketDataHandler&) = delete;

    // Creates the queue's lock in the table: the table's result; null table K_VYRES_POINTER.
    VyResult AttachLock(CVyLockTable* table);
    // Deletes the lock; K_VYRES_POINTER without a table.
    VyResult ReleaseLock();
    std::int32_t GetLockNumber() const { return m_lockNumber; }
    CVyLockTable* GetLockTable() const { return m_lockTable; }

    // Every operation below works under the lock: without one K_VYRES_FAIL and nothing
    // happens; a lock that cannot be taken gives its code.

    // Read without the lock.
    std::int32_t GetCount() const { return m_count.load(); }
    // Appends the record, restarting its timer 1 with the queue lifetime, and takes it (the
    // caller's pointer is cleared). Null: K_VYRES_POINTER; queue full: K_VYRES_FULL, the
    // record stays with the caller.
    VyResult Add(CVySocketData*& record);
    // The same for an owned record: taken on success (the owner is emptied), else left.
    VyResult Add(CVySocketDataPtr& record);
    // Takes the record out without deleting it; one not queued leaves the queue as it is.
    VyResult Remove(CVySocketData* record);
    // Hands out the head; empty: K_VYRES_NOTFOUND and null.
    VyResult TakeFirst(CVySocketData*& record);
    // The head into an owner; empty queue: null.
    CVySocketDataPtr TakeFirst();
    // The first record in queue order whose timer of the id has expired, with that timer
    // stopped; none: 0 and null.
    VyResult TakeFirstExpired(std::uint32_t timerId, CVySocketData*& record);
    CVySocketDataPtr TakeFirstExpired(std::uint32_t timerId);
    // Walk from head to tail: the start position, then one record per GetNextRecord (null
    // at the end). The queue must not change during the walk.
    VyResult GetFirstPosition(Position& position);
    CVySocketData* GetNextRecord(Position& position);
    // Deletes every record.
    VyResult DeleteAll();

    VyResult GetLastResult() const { return m_lastResult; }

private:
    VyResult Lock();
    VyResult Unlock();
    VyResult SetLastResult(VyResult result) { return m_lastResult = result; }
    void DeleteRecords();

    std::int32_t m_lockNumber = 0;
    Records m_records;
    CVyLockTable* m_lockTable = nullptr;
    std::int32_t m_capacity = K_VYSOCKETDATA_QUEUE_CAPACITY;
    std::int32_t m_queueLifetime = K_VYSOCKETDATA_QUEUE_LIFETIME_S;
    std::atomic<std::int32_t> m_count{0};
    VyResult m_lastResult = K_VYRES_OK;
};
