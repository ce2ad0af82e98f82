// The message that registered threads exchange: a fixed header with an optional typed record
// that the message owns.
//
// Ownership moves with the message: its creator owns it until a post succeeds, then the
// receiving handler owns it and must release it, keep it or post it on. Messages live on the
// heap only: NewMessage creates them, ReleaseMessage frees them.
//
// Every message that exists is kept in a process-wide registry of live messages. Releasing a
// message that is no longer live (a second release, a stale pointer) is detected there without
// reading the freed memory, and a receiver checks the registry (IsLive) before it touches a
// pointer that arrived in a Windows message.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "result/result_codes.h"
#include "foundation/timer.h"

class CVyData;
class CVyMsgDistributor;

// Message kinds.
constexpr std::int32_t K_VYMSG_KIND_UNSPECIFIED = 0;
constexpr std::int32_t K_VYMSG_KIND_REQUEST = 1;
constexpr std::int32_t K_VYMSG_KIND_CONFIRMATION = 2;
constexpr std::int32_t K_VYMSG_KIND_LOG = 3;
constexpr std::int32_t K_VYMSG_KIND_INFO = 4;
constexpr std::int32_t K_VYMSG_KIND_SIGNAL = 5;

// Commands the framework itself answers; 1, 2 and 3 belong to the users' own protocols.
constexpr std::int32_t K_VYMSG_CMD_KILLTHREAD = 6;
constexpr std::int32_t K_VYMSG_CMD_PING = 7;

// Result and attribute codes (the value is the position in the name table).
enum teVyMsgCode : std::int32_t {
    K_VYMSG_CODE_UNSPECIFIED = 0,
    K_VYMSG_CODE_IPADDRESS_PREFERED = 1,
    K_VYMSG_CODE_DATA_FOUND = 2,
    K_VYMSG_CODE_DATA_NOT_FOUND = 3,
    K_VYMSG_CODE_DATA_FOUND_LAST = 4,
    K_VYMSG_CODE_DATA_FOUND_LOCKED = 5,
    K_VYMSG_CODE_DATA_REMOVED = 6,
    K_VYMSG_CODE_DATA_PENDING = 7,
    K_VYMSG_CODE_FILE_PATHNAME = 8,
    K_VYMSG_CODE_DATA_REQUEST = 9,
    K_VYMSG_CODE_REFUSED = 10,
    K_VYMSG_CODE_ACCEPTED = 11,
    K_VYMSG_CODE_ENDED = 12,
    K_VYMSG_CODE_FAILED = 13,
    K_VYMSG_CODE_SUCCEEDED = 14,
    K_VYMSG_CODE_ALIVE = 15,
    K_VYMSG_CODE_NOTIFICATION = 16,
    K_VYMSG_CODE_LOCK = 17,
    K_VYMSG_CODE_TIMEOUT = 18,
    K_VYMSG_CODE_SHUTDOWN = 19,
    K_VYMSG_CODE_ONLINE_OR_PAUSED = 20,
    K_VYMSG_CODE_CONNECT = 21,
    K_VYMSG_CODE_DISCONNECT = 22,
    K_VYMSG_CODE_TICK = 23,
    K_VYMSG_CODE_SHORTCUT = 24,
    K_VYMSG_CODE_CLICKED = 25,
    K_VYMSG_CODE_DOUBLECLICKED = 26,
    K_VYMSG_CODE_SELECTED = 27,
    K_VYMSG_CODE_DESELECTED = 28,
    K_VYMSG_CODE_CLOSE = 29,
    K_VYMSG_CODE_CALL_CONNECTED = 30,
    K_VYMSG_CODE_CALL_ECT_ESTABLISHED = 31,
};

// How long the distributor keeps a message for an id that is not registered yet.
constexpr std::uint32_t K_VYMSG_PARK_TIMEOUT_MS = 20000;

class CVyMessage {
public:
    CVyMessage(const CVyMessage&) = delete;
    CVyMessage& operator=(const CVyMessage&) = delete;

    // A new message: every number 0, kind CONFIRMATION, no record, empty strings. FALSE (and
    // null) when memory is short.
    static bool NewMessage(CVyMessage*& message);
    // A new message with a new empty record of the type; FALSE and no message when either
    // cannot be made.
    static bool NewMessageWithData(CVyMessage*& message, int type);

    // Frees a live, valid message and its record (deleted by its data type). A message that is
    // no longer live is not touched: K_VYRES_NOTINLIST. A live message with an invalid header
    // is left alone: K_VYRES_FAIL. Null: K_VYRES_POINTER.
    static VyResult ReleaseMessage(CVyMessage* message);
    // The same without deleting the record (a handler has taken it out of the message).
    static VyResult ReleaseMessageKeepData(CVyMessage* message);
    // TRUE while the message exists; never reads the message.
    static bool IsLive(const CVyMessage* message);
    // Number of messages that exist in the process.
    static std::size_t LiveCount();

    // Sets the header; command and subcommand only when command is not 0.
    void Init(std::int32_t kind, CVyData* data, std::int32_t dataType, std::int32_t command,
              std::int32_t subcommand, std::int32_t code);
    void SetKindCommand(std::int32_t kind, std::int32_t command, std::int32_t subcommand);
    void SetReferences(std::uint32_t destinationRef, std::uint32_t sourceRef, std::uint32_t auxValue);
    void SwapReferences();
    // Sets the time-out of the message's timer.
    void SetTimeout(std::uint32_t seconds, std::uint32_t milliseconds);

    // Creates the record of the type and, on success, stores it and sets the data type. An
    // existing record is released first.
    bool CreateData(int type);
    // A new message with this header (numbers, endpoints, references, extra value and the
    // three strings), no record and a fresh timer: 0, or K_VYRES_NOMEMORY.
    VyResult CloneHeader(CVyMessage*& clone) const;
    // CloneHeader plus a copy of the record: K_VYRES_NOMEMORY when the record cannot be
    // created, K_VYRES_FAIL when it cannot be copied (no clone is left behind).
    VyResult Clone(CVyMessage*& clone) const;

    // kind 0..5, command and subcommand 0..11, data type 0..72, code 0..31.
    bool IsValid() const;

    static const char* KindName(std::int32_t kind);  // "ERROR_MSSTPE_UNKNOWN" when unknown
    const char* KindName() const { return KindName(m_kind); }
    bool ParseKindName(const std::string& text);     // sets the kind; FALSE leaves it
    static const char* GetCodeName(std::int32_t code);  // "ERROR_ATTRIBUTE_UNKNOWN" when unknown
    const char* GetCodeName() const { return GetCodeName(m_code); }
    bool ParseCodeName(const std::string& text);     // sets the code; FALSE leaves it
    static const char* DataTypeName(std::int32_t type);
    const char* DataTypeName() const { return DataTypeName(m_dataType); }
    bool ParseDataTypeName(const std::string& text);  // sets the data type (0 when FALSE)

    // Posts the message to a registered thread or window. First the distributor's parked
    // messages get another try. A CONFIRMATION goes back to its current sender: the references
    // are swapped, the sequence number is kept and the sender becomes senderId; any other kind
    // is sent from senderId to receiverId with the given sequence number. 0 when the receiver
    // has the message (or it was parked); otherwise the delivery's code, and the message is
    // released when releaseOnFailure is set.
    VyResult Post(std::uint16_t receiverId, std::uint16_t senderId, CVyMsgDistributor* distributor,
                  std::uint32_t sequenceNumber, bool releaseOnFailure, bool parkIfMissing);
    // Kind CONFIRMATION and post back to the request's sender, never parked.
    VyResult Confirm(std::uint16_t senderId, CVyMsgDistributor* distributor, bool releaseOnFailure);
    // The delivery step of Post: sets the receiver id and hands the message to the distributor.
    static VyResult DeliverMessage(CVyMessage* message, std::uint16_t receiverId,
                                   CVyMsgDistributor* distributor, bool parkIfMissing);

    std::int32_t GetCommand() const { return m_command; }
    void SetCommand(std::int32_t command) { m_command = command; }
    std::int32_t GetSubCommand() const { return m_subcommand; }
    void SetSubCommand(std::int32_t subcommand) { m_subcommand = subcommand; }
    std::int32_t GetDataType() const { return m_dataType; }
    void SetDataType(std::int32_t dataType) { m_dataType = dataType; }
    std::int32_t GetCode() const { return m_code; }
    void SetCode(std::int32_t code) { m_code = code; }
    std::int32_t GetKind() const { return m_kind; }
    void SetKind(std::int32_t kind) { m_kind = kind; }
    CVyData* GetData() const { return m_data; }
    // Stores the pointer only: a record held before is neither freed nor released.
    void SetData(CVyData* data) { m_data = data; }
    std::uint32_t GetSequenceNumber() const { return m_sequenceNumber; }
    void SetSequenceNumber(std::uint32_t sequenceNumber) { m_sequenceNumber = sequenceNumber; }
    std::uint32_t GetAuxValue() const { return m_auxValue; }
    std::uint32_t GetDestinationRef() const { return m_destinationRef; }
    void SetDestinationRef(std::uint32_t reference) { m_destinationRef = reference; }
    std::uint32_t GetSourceRef() const { return m_sourceRef; }
    void SetSourceRef(std::uint32_t reference) { m_sourceRef = reference; }
    CVyTimer& GetTimer() { return m_timer; }
    const CVyTimer& GetTimer() const { return m_timer; }
    std::uint16_t GetSenderId() const { return m_senderId; }
    void SetSenderId(std::uint16_t id) { m_senderId = id; }
    std::uint16_t GetReceiverId() const { return m_receiverId; }
    void SetReceiverId(std::uint16_t id) { m_receiverId = id; }
    std::uint16_t GetMonitorOwnerId() const { return m_monitorOwnerId; }
    void SetMonitorOwnerId(std::uint16_t id) { m_monitorOwnerId = id; }
    std::uint32_t GetExtraValue() const { return m_extraValue; }
    void SetExtraValue(std::uint32_t value) { m_extraValue = value; }
    const std::string& GetReceiverName() const { return m_receiverName; }
    void SetReceiverName(const std::string& name) { m_receiverName = name; }
    // Two texts carried with the header; their meaning belongs to the users.
    const std::string& GetText1() const { return m_text1; }
    void SetText1(const std::string& text) { m_text1 = text; }
    const std::string& GetText2() const { return m_text2; }
    void SetText2(const std::string& text) { m_text2 = text; }

private:
    CVyMessage();
    ~CVyMessage() = default;

    static VyResult Free(CVyMessage* message, bool deleteData);

    std::int32_t m_command = 0;
    std::int32_t m_subcommand = 0;
    std::int32_t m_dataType = 0;
    std::int32_t m_code = 0;
    std::int32_t m_kind = K_VYMSG_KIND_CONFIRMATION;
    CVyData* m_data = nullptr;
    std::uint32_t m_sequenceNumber = 0;
    std::uint32_t m_auxValue = 0;
    std::uint32_t m_destinationRef = 0;
    std::uint32_t m_sourceRef = 0;
    CVyTimer m_timer;
    std::uint16_t m_senderId = 0;
    std::uint16_t m_receiverId = 0;
    std::uint16_t m_monitorOwnerId = 0;
    std::uint32_t m_extraValue = 0;
    std::string m_receiverName;
    std::string m_text1;
    std::string m_text2;
};
