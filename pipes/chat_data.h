// CVyIMSGMessage: a short message of the chat and notification protocol between two
// stations (data type 35, "IMSG_MESSAGE"), packed into at most 18 bytes; CVyIMSGMessageList,
// the list of such messages with a lifetime each. The chat jobs keep the CAPI server jobs
// beside the list (pipes/capi_server_registry.h).
//
// Packed form (every byte but the first uses 7 bits):
//   byte 0   "P"
//   byte 1   command (bits 4-6), type (bits 2-3), message number (bits 0-1)
//   byte 2   sub-command of the command (bits 4-6; 7 for a command without one), target id (0-3)
//   byte 3   flag (bits 4-6), source id (bits 0-3)
//   byte 4.. the text, at most 14 bytes, mapped to 7 bits (German letters, CR, LF, BS)
// followed by two zero bytes that the packed length does not count.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "data/data.h"
#include "result/result_codes.h"
#include "foundation/timer.h"

constexpr std::int32_t K_VYDT_IMSG_MESSAGE = 35;

enum teVyIMSGType : std::int32_t {
    K_VYIMSG_TYPE_UNSPECIFIED = 0,
    K_VYIMSG_TYPE_REQUEST = 1,
    K_VYIMSG_TYPE_CONFIRMATION = 2,
    K_VYIMSG_TYPE_INFO = 3,
};

enum teVyIMSGCommand : std::int32_t {
    K_VYIMSG_CMD_REGISTER = 2,
    K_VYIMSG_CMD_UNREGISTER = 3,
    K_VYIMSG_CMD_NOTIFICATION_DATA = 6,
    K_VYIMSG_CMD_NOTIFICATION_STATUS = 7,
};

// Sub-commands of REGISTER and NOTIFICATION_STATUS share 2, 3 and 6.
constexpr std::int32_t K_VYIMSG_SUB_PHONENUMBER = 2;
constexpr std::int32_t K_VYIMSG_SUB_FIRSTNAME = 3;
constexpr std::int32_t K_VYIMSG_SUB_LASTNAME = 6;
constexpr std::int32_t K_VYIMSG_SUB_SCREENNAME = 7;  // REGISTER
constexpr std::int32_t K_VYIMSG_SUB_IDPICTURE = 7;   // NOTIFICATION_STATUS
constexpr std::int32_t K_VYIMSG_SUB_CONTINUE = 2;    // NOTIFICATION_DATA
constexpr std::int32_t K_VYIMSG_SUB_END = 3;
constexpr std::int32_t K_VYIMSG_SUB_CANCEL = 6;
constexpr std::int32_t K_VYIMSG_SUB_NONE = 7;

constexpr std::size_t K_VYIMSG_HEADER_BYTES = 4;
constexpr std::size_t K_VYIMSG_MAX_TEXT = 14;
constexpr std::size_t K_VYIMSG_MAX_PACKED = K_VYIMSG_HEADER_BYTES + K_VYIMSG_MAX_TEXT;  // 18
// The packed bytes and the two zero bytes behind them.
constexpr std::size_t K_VYIMSG_BUFFER_BYTES = K_VYIMSG_MAX_PACKED + 2;
// Seconds a message lives in a message list.
constexpr std::uint32_t K_VYIMSG_LIFETIME_S = 20;

class CVyIMSGMessage : public CVyData {
public:
    CVyIMSGMessage();
    explicit CVyIMSGMessage(void* owner, std::uint32_t idNumber = 0);
    ~CVyIMSGMessage() override = default;

    // Copies every member.
    CVyIMSGMessage& Assign(const CVyIMSGMessage& other);

    // Building: each clears the last result, maps the text, sets the header and packs; the
    // result is the last result. A text longer than 14 characters packs its first 14 and
    // leaves K_VYRES_FAIL.
    // Type 0 is refused (K_VYRES_FAIL) before anything is set.
    VyResult BuildRegister(std::int32_t type, std::int32_t targetId, std::int32_t sourceId, const std::string& text,
                           std::int32_t registerSub);
    // The same without the test of the type (type 0 then fails in the packing).
    VyResult BuildRegisterTo(std::int32_t targetId, std::int32_t sourceId, const std::string& text,
                             std::int32_t registerSub, std::int32_t type);
    VyResult BuildUnregister(std::int32_t type, std::int32_t targetId, std::int32_t sourceId, const std::string& text);
    VyResult BuildStatusInfo(std::int32_t targetId, std::int32_t sourceId, const std::string& text,
                             std::int32_t statusSub);
    VyResult BuildStatusRequest(std::int32_t targetId, std::int32_t sourceId, const std::string& text,
                                std::int32_t statusSub);
    VyResult SetHeaderAndPack(std::int32_t command, std::int32_t type, std::int32_t targetId, std::int32_t sourceId);

    // Reads received bytes: length 4 to 18, exactly length bytes are copied; with a sender
    // name, it is stored. Any failure: K_VYRES_FAIL (also the last result).
    VyResult ReadPacked(const std::uint8_t* bytes, std::size_t length, const char* senderName);
    // Copies the packed bytes and the two zero bytes behind them into destination, which
    // holds destinationSize bytes; length := the packed length. A packed length outside 4 to
    // 18, or a destination smaller than length + 2: length 0 and K_VYRES_FAIL.
    VyResult GetPacked(std::size_t& length, std::uint8_t* destination, std::size_t destinationSize);

    static const char* TypeName(std::int32_t type);
    static const char* CommandName(std::int32_t command);
    static const char* RegisterSubName(std::int32_t sub);
    static const char* StatusSubName(std::int32_t sub);
    static const char* DataSubName(std::int32_t sub);

    // Each test asked for (target id when useTarget, source id when useSource, text when not
    // empty, compared exactly with the packed text) must hold, and at least one is asked.
    bool Matches(const std::string& text, std::int32_t targetId, bool useTarget, std::int32_t sourceId,
                 bool useSource) const;
    // The trace form: "idt[T] ids[S] mn(N) COMMAND (TYPE):\t[SUB\t][text]".
    std::string& Dump(std::string& out) const;
    // 2 when the source id is 1, else 1.
    std::int32_t ReplyId() const { return m_sourceId == 1 ? 2 : 1; }
    // 0 for the values 0 and 1, 1 for any other.
    void SetFlag(std::int32_t value) { m_flag = (value == 0 || value == 1) ? 0 : 1; }

    VyResult GetLastResult() const { return m_lastResult; }
    const std::uint8_t* GetPackedBytes() const { return m_packed; }
    std::int32_t GetPackedLength() const { return m_packedLength; }
    // Built: the mapped text; read from bytes: the text unmapped again.
    const std::string& GetPackedText() const { return m_packedText; }
    std::int32_t GetType() const { return m_type; }
    std::int32_t GetCommand() const { return m_command; }
    std::int32_t GetTargetId() const { return m_targetId; }
    std::int32_t GetSourceId() const { return m_sourceId; }
    std::int32_t GetMessageNumber() const { return m_messageNumber; }
    void SetMessageNumber(std::int32_t number) { m_messageNumber = number & 3; }
    std::int32_t GetFlag() const { return m_flag; }
    std::int32_t GetRegisterSub() const { return m_registerSub; }
    std::int32_t GetStatusSub() const { return m_statusSub; }
    std::int32_t GetDataSub() const { return m_dataSub; }
    void SetDataSub(std::int32_t sub) { m_dataSub = sub; }
    const std::string& GetSenderName() const { return m_senderName; }
    const std::string& GetText1() const { return m_text1; }
    void SetText1(const std::string& text) { m_text1 = text; }
    CVyTimer& GetLifetime() { return m_lifetime; }

    // CVyData. The record has no XML form: the XML operations give K_VYRES_FAIL.
    VyResult Reset(std::int32_t dataType = K_VYDT_IMSG_MESSAGE) override;
    std::string GetIdentifier() const override { return m_packedText; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode*) override { return SetResult(K_VYRES_FAIL); }
    VyResult WriteToDOM(IXMLDOMDocument*, IXMLDOMNode*) override { return SetResult(K_VYRES_FAIL); }
#endif
    VyResult ReadFromXML(const CVyXMLData*) override { return SetResult(K_VYRES_FAIL); }
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument*, CVyXMLData*) override {
        outNode = nullptr;
        return SetResult(K_VYRES_FAIL);
    }
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

private:
    VyResult SetLastResult(VyResult result) { return m_lastResult = result; }
    // Maps text into the packed text (K_VYRES_FAIL when it had to be cut).
    void MapText(const std::string& text);
    void Pack();
    // Sets the four header fields and packs, keeping a failure of the text mapping.
    VyResult PackWithHeader(std::int32_t command, std::int32_t type, std::int32_t targetId, std::int32_t sourceId);
    void Unpack();
    // The sub-command of the current command (7 for a command without one).
    std::int32_t CurrentSub() const;
    void ResetSubs();

    std::uint8_t m_packed[K_VYIMSG_BUFFER_BYTES] = {};
    std::string m_packedText;
    std::int32_t m_type = K_VYIMSG_TYPE_UNSPECIFIED;
    std::int32_t m_command = K_VYIMSG_CMD_REGISTER;
    std::int32_t m_targetId = 0;
    std::int32_t m_packedLength = 0;
    std::int32_t m_messageNumber = 0;
    VyResult m_lastResult = K_VYRES_OK;
    std::int32_t m_statusSub = K_VYIMSG_SUB_PHONENUMBER;
    std::int32_t m_dataSub = K_VYIMSG_SUB_NONE;
    CVyTimer m_lifetime;
    std::string m_text1;
    std::string m_senderName;
    std::int32_t m_sourceId = 0;
    std::int32_t m_flag = 1;
    std::int32_t m_registerSub = K_VYIMSG_SUB_NONE;
};

// The messages a chat job waits for or still has to answer; the list owns them.
class CVyIMSGMessageList {
public:
    static constexpr std::size_t K_CAPACITY = 200;

    CVyIMSGMessageList() = default;
    ~CVyIMSGMessageList() { DeleteAll(); }
    CVyIMSGMessageList(const CVyIMSGMessageList&) = delete;
    CVyIMSGMessageList& operator=(const CVyIMSGMessageList&) = delete;

    VyResult GetResult() const { return m_result; }
    std::size_t GetCount() const { return m_messages.size(); }

    // Takes the message and starts its 20 s lifetime. Null: K_VYRES_POINTER; 200 listed
    // already: K_VYRES_FULL; listed already: K_VYRES_NOTFOUND. On failure the caller keeps it.
    VyResult Add(CVyIMSGMessage* message);
    // A new listed-to-be message read from received bytes (ReadPacked); on failure none is
    // left and the read's result is returned; K_VYRES_POINTER when memory is short. The
    // caller owns the new message (Add it to list it).
    VyResult Create(CVyIMSGMessage*& message, const std::uint8_t* bytes, std::size_t length, const char* senderName);
    // Takes the message out without deleting it: K_VYRES_NOTFOUND when not listed,
    // K_VYRES_POINTER for null.
    VyResult Remove(CVyIMSGMessage* message);
    VyResult DeleteAll();
    // Deletes every message whose lifetime has run out.
    VyResult DeleteExpired();
    VyResult DeleteByTarget(std::int32_t targetId);
    // The first message of that command and type that Matches; a given sender name must
    // equal the message's too. None: K_VYRES_NOTFOUND and null.
    VyResult Find(CVyIMSGMessage*& message, std::int32_t command, std::int32_t type, const std::string& text,
                  std::int32_t targetId, bool useTarget, std::int32_t sourceId, bool useSource,
                  const char* senderName);
    // Find, then Remove: the caller owns the message found.
    VyResult FindAndRemove(CVyIMSGMessage*& message, std::int32_t command, std::int32_t type, const std::string& text,
                           std::int32_t targetId, bool useTarget, std::int32_t sourceId, bool useSource,
                           const char* senderName);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    template <typename Predicate>
    VyResult DeleteWhere(Predicate predicate);

    std::list<CVyIMSGMessage*> m_messages;
    VyResult m_result = K_VYRES_OK;
};
