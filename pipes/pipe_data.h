// CVyPIPEData: the record that carries one message over a named pipe (data type 58,
// "PIPEDATA"), and CVyPIPEDataHandler, the queue of records a pipe connection still has
// to write.
//
// Inside a process the record is the data of a CVyMessage by which a thread asks the pipe
// manager to open a pipe or to send something, and by which a pipe thread hands a
// received message to its owner; the direction says which. Between processes its XML text
// is the whole content of one pipe message:
//
//   <PIPEDATA pipename="\\.\pipe\VOSKARI_NOTIFY" pipeclientmodulename="..." id="7">
//     <messagetype>INFO</messagetype> <messagedatatype>PIPEDATA</messagedatatype>
//     <messageattribute>UNSPECIFIED</messageattribute> <xmldata>payload</xmldata>
//   </PIPEDATA>
//
// Peer identity, raw data, direction, the XML-data-set flag, the attached message and the
// timeouts travel only inside the process.
//
// Text from a pipe comes from another process: ReadFromText refuses texts above
// K_VYPIPEDATA_MAX_TEXT_BYTES before parsing and parses with a small node budget.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "data/data.h"
#include "foundation/computer_ident.h"
#include "result/result_codes.h"
#include "foundation/timer.h"

class CVyMessage;

constexpr std::int32_t K_VYDT_PIPEDATA = 58;
constexpr const char* K_VYPIPEDATA_ELEMENT = "PIPEDATA";
// The pipe the provider server thread and the configuration dialog are clients of.
constexpr const char* K_VYPIPE_NOTIFY_NAME = "\\\\.\\pipe\\VOSKARI_NOTIFY";

// What a record asks or tells.
enum teVyPipeDirection : std::int32_t {
    K_VYPIPE_DIRECTION_NONE = 0,
    K_VYPIPE_DIRECTION_SEND = 1,         // send over the pipe named in pipename / write to the peer
    K_VYPIPE_DIRECTION_RECEIVED = 2,     // received from the pipe
    K_VYPIPE_DIRECTION_OPEN_CLIENT = 3,  // open a client connection to pipename
    K_VYPIPE_DIRECTION_OPEN_SERVER = 4,  // open a pipe server named by the peer identity's name
};

// Largest raw buffer a copy takes over.
constexpr std::uint32_t K_VYPIPEDATA_MAX_RAW_BYTES = 4096;
// Largest pipe message text that is parsed, and the node budget of that parse: a PIPEDATA
// element has eight nodes; the budget leaves room for a wrapper and comments.
constexpr std::size_t K_VYPIPEDATA_MAX_TEXT_BYTES = 256u * 1024u;
constexpr std::size_t K_VYPIPEDATA_MAX_PARSE_NODES = 256;
// Timer 1 of a new record, in seconds.
constexpr std::uint32_t K_VYPIPEDATA_TIMER_ID = 1;
constexpr std::uint32_t K_VYPIPEDATA_LIFETIME_S = 180;

class CVyPIPEData : public CVyData {
public:
    CVyPIPEData();
    explicit CVyPIPEData(void* owner, std::uint32_t idNumber = 0);
    // Frees the raw buffer, releases the attached message, removes the timers.
    ~CVyPIPEData() override;

    // Copies everything but the id: peer identity, XML data, direction, XML-data-set flag,
    // timeouts, pipe name, module name, message type, message data type, message attribute;
    // the attached message becomes a clone with its record (or none); raw data of 1 to 4096
    // bytes is copied, any other length leaves the target without raw data.
    void CopyFrom(const CVyPIPEData& other);

    void SetXMLData(const std::string& text);
    const std::string& GetXMLData() const { return m_xmlData; }
    std::int32_t IsXMLDataSet() const { return m_xmlDataSet; }

    void SetDirection(std::int32_t direction) { m_direction = direction; }
    std::int32_t GetDirection() const { return m_direction; }

    std::string& GetPipeName() { return m_pipeName; }
    const std::string& GetPipeName() const { return m_pipeName; }
    std::string& GetPipeClientModuleName() { return m_pipeClientModuleName; }
    const std::string& GetPipeClientModuleName() const { return m_pipeClientModuleName; }
    CVyComputerIdent& GetPeerIdentity() { return m_peerIdentity; }
    const CVyComputerIdent& GetPeerIdentity() const { return m_peerIdentity; }

    void SetMessageType(std::int32_t kind) { m_messageType = kind; }
    std::int32_t GetMessageType() const { return m_messageType; }
    // A text that names no kind gives 2 (CONFIRMATION).
    void SetMessageTypeFromText(const std::string& text);
    const char* GetMessageTypeText() const;

    void SetMessageDataType(std::int32_t type) { m_messageDataType = type; }
    std::int32_t GetMessageDataType() const { return m_messageDataType; }
    // A text that names no data type gives 0.
    void SetMessageDataTypeFromText(const std::string& text);
    const char* GetMessageDataTypeText() const;

    void SetMessageAttribute(std::int32_t code) { m_messageAttribute = code; }
    std::int32_t GetMessageAttribute() const { return m_messageAttribute; }
    // A text that names no message code gives 0.
    void SetMessageAttributeFromText(const std::string& text);
    const char* GetMessageAttributeText() const;

    std::uint32_t& GetId() { return m_id; }
    std::uint32_t GetId() const { return m_id; }

    // Raw bytes that travel with the record inside the process; more than 4096 bytes or
    // none: K_VYRES_FAIL and no raw data.
    VyResult SetRawData(const std::uint8_t* bytes, std::uint32_t length);
    const std::uint8_t* GetRawData() const { return m_rawData.get(); }
    std::uint32_t GetRawLength() const { return m_rawLength; }

    // The record owns the message from now on; a message held before is released.
    void SetAttachedMessage(CVyMessage* message);
    CVyMessage* GetAttachedMessage() const { return m_attachedMessage; }
    // Hands the attached message to the caller, who owns it then.
    CVyMessage* DetachMessage();

    // Timer id 0 does nothing.
    void StartTimer(std::uint32_t timerId, std::uint32_t seconds, std::uint32_t milliseconds);
    // Timer id 0: 0. With seconds + milliseconds not 0 the time-out is set first (an
    // unknown timer gives 0); then the timer runs again from now: 1 when restarted.
    int RestartTimer(std::uint32_t timerId, std::uint32_t seconds, std::uint32_t milliseconds);
    CVyTimerHandler& GetTimeouts() { return m_timeouts; }

    // The record as one whole XML text (the serialised document root).
    VyResult WriteToText(std::string& text);
    // Reads the first PIPEDATA element of the text; the first error. A text above
    // K_VYPIPEDATA_MAX_TEXT_BYTES: K_VYRES_FAIL, nothing parsed.
    VyResult ReadFromText(const std::string& text);

    // CVyData. The record is of data type 58 whatever Reset is given.
    VyResult Reset(std::int32_t dataType = K_VYDT_PIPEDATA) override;
    std::string GetIdentifier() const override { return m_pipeName; }
    int IsSameIdentifier(const CVyData* other) const override;
#ifdef _WIN32
    // The record has no DOM form: K_VYRES_FAIL.
    VyResult ReadFromDOM(IXMLDOMNode*) override { return SetResult(K_VYRES_FAIL); }
    VyResult WriteToDOM(IXMLDOMDocument*, IXMLDOMNode*) override { return SetResult(K_VYRES_FAIL); }
#endif
    // Not PIPEDATA: 0, nothing read. Missing pipename or pipeclientmodulename: the
    // look-up's error, reading stops. Missing id: the look-up's error, reading goes on with
    // the four text children (a null child 0x8000000D, reading goes on).
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the element under parent (0x8000000D for a null parent).
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    // A new record made with CopyFrom (the id is carried too).
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // CopyFrom into a PIPEDATA target: 1; else 0.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

private:
    void ReleaseAttachedMessage();
    void FreeRawData();

    CVyComputerIdent m_peerIdentity;
    std::string m_xmlData;
    std::unique_ptr<std::uint8_t[]> m_rawData;
    std::uint32_t m_rawLength = 0;
    std::int32_t m_direction = K_VYPIPE_DIRECTION_NONE;
    std::int32_t m_xmlDataSet = 0;
    CVyMessage* m_attachedMessage = nullptr;
    CVyTimerHandler m_timeouts;
    // The ids of the timers the record has made, so that a copy can take them timer by timer.
    std::vector<std::uint32_t> m_timerIds;
    std::string m_pipeName;
    std::string m_pipeClientModuleName;
    std::int32_t m_messageDataType = 0;
    std::int32_t m_messageType = 0;
    std::uint32_t m_id = 0;
    std::int32_t m_messageAttribute = 0;
};

// First-in, first-out queue of the records a connection has to write; it owns them.
class CVyPIPEDataHandler {
public:
    // More than this many records queued already refuses the next one (so 256 fit).
    static constexpr std::size_t K_CAPACITY = 255;
    // Seconds given to timer 1 of each record that is queued.
    static constexpr std::uint32_t K_QUEUE_LIFETIME_S = 600;

    CVyPIPEDataHandler() = default;
    ~CVyPIPEDataHandler() = default;
    CVyPIPEDataHandler(const CVyPIPEDataHandler&) = delete;
    CVyPIPEDataHandler& operator=(const CVyPIPEDataHandler&) = delete;

    // Queue at the end (AddTail) or the front (AddHead: a record whose write failed). The
    // queue takes the record and restarts its timer 1 with 600 s: 0. Full: K_VYRES_FULL and
    // the caller keeps the record; null: K_VYRES_POINTER.
    VyResult AddTail(std::unique_ptr<CVyPIPEData>& record);
    VyResult AddHead(std::unique_ptr<CVyPIPEData>& record);
    // Takes the first record out: 0; empty: K_VYRES_NOTFOUND and null.
    VyResult RemoveHead(std::unique_ptr<CVyPIPEData>& record);

    std::size_t GetCount() const { return m_queue.size(); }
    bool IsEmpty() const { return m_queue.empty(); }

private:
    VyResult Add(std::unique_ptr<CVyPIPEData>& record, bool atHead);

    std::list<std::unique_ptr<CVyPIPEData>> m_queue;
};
