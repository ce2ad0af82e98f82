// CVyCAPIFuncData (data type 30, "CAPI_FUNCDATA"): one CAPI 2.0 operation call, asked for on
// one side of a connection and carried out on the other; and CVyCAPIFuncDataMap, the
// requests that wait for their answers, by Id.
//
// The asking side fills a record with FlagReturn 0 and sends it as the XML element
// "CAPIFuncData"; the side that holds the CAPI entry points carries it out, fills in the
// results, sets FlagReturn 1 and sends it back; the asking side copies the answer into its
// waiting request and sets the request's answer event.
//
// XML form: the attributes "Type", "ApplicationId", "FlagReturn", "ReturnValue", "Id" and
// "DataPool", in that order. The DataPool is four upper-case hex digits N and N hex
// characters after them: bytes as two digits, 32-bit values as eight, chosen by Type and
// FlagReturn (see EncodeDataPool). A peer's DataPool is outside input: it is decoded only
// within its text and the record's buffers, and a message in it must carry its own length
// (the controller trusts that word).
//
// Numbers with a text form keep both in step: a setter from a number writes the text with
// "%d" ("true"/"false" for FlagReturn), a setter from text keeps the text and reads the
// number from it as a decimal.
//
// No lock: the answer event is what lets one thread wait while another answers.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capi/answer_event.h"
#include "foundation/timer.h"
#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;

enum CAPIFuncType : std::uint32_t {
    K_CAPIFUNC_UNSPECIFIED = 0,
    K_CAPIFUNC_MANUFACTURER = 1,
    K_CAPIFUNC_REGISTER = 2,
    K_CAPIFUNC_RELEASE = 3,
    K_CAPIFUNC_PUT_MESSAGE = 4,
    K_CAPIFUNC_GET_MESSAGE = 5,
    K_CAPIFUNC_WAIT_FOR_SIGNAL = 6,
    K_CAPIFUNC_GET_MANUFACTURER = 7,
    K_CAPIFUNC_GET_VERSION = 8,
    K_CAPIFUNC_GET_SERIAL_NUMBER = 9,
    K_CAPIFUNC_PROFILE = 10,
    K_CAPIFUNC_INSTALLED = 11,
};

constexpr const char* K_CAPIFUNCDATA_ELEMENT = "CAPIFuncData";
constexpr std::size_t K_CAPIFUNCDATA_MESSAGE_BYTES = 1288;
constexpr std::size_t K_CAPIFUNCDATA_NAME_BYTES = 64;
constexpr std::size_t K_CAPIFUNCDATA_SERIAL_BYTES = 8;
// Message lengths a record carries: a header at least, at most the largest the controller
// takes.
constexpr std::size_t K_CAPIFUNCDATA_MESSAGE_MIN = 8;
constexpr std::size_t K_CAPIFUNCDATA_MESSAGE_MAX = 1032;
// The guard word of a live record, and of one that was destroyed.
constexpr std::uint32_t K_CAPIFUNCDATA_LIVE = 0;
constexpr std::uint32_t K_CAPIFUNCDATA_DEAD = 0xFEEEFEEE;
// The answer timer's time-out: 1 s 5 ms.
constexpr std::uint32_t K_CAPIFUNCDATA_ANSWER_SECONDS = 1;
constexpr std::uint32_t K_CAPIFUNCDATA_ANSWER_MILLISECONDS = 5;

// The Type text of code; "UNSPECIFIED" for a code above 11.
const char* VyCAPIFuncTypeName(std::uint32_t code);

class CVyCAPIFuncData {
public:
    // Texts empty, the answer timer (id 0, milliseconds) and the answer event made (not
    // set), then Reset.
    CVyCAPIFuncData();
    // Marks the record dead.
    ~CVyCAPIFuncData();
    CVyCAPIFuncData(const CVyCAPIFuncData&) = delete;
    // CopyFrom.
    CVyCAPIFuncData& operator=(const CVyCAPIFuncData& other);

    // Type 0 "UNSPECIFIED"; result, spare word 0; Id, ApplicationId, ReturnValue 0 with text
    // "0"; FlagReturn 0 "false"; DataPool text empty; answer time-out 1 s 5 ms; register
    // parameters, the message's header, the first name byte, version and controller 0; the
    // guard word live.
    void Reset();

    // ---- setters; each does nothing on a dead record.
    void SetId(std::uint32_t id);
    void SetIdFromText(const std::string& text);
    // The code and its Type text.
    void SetType(std::uint32_t code);
    // The text in upper case (ASCII) is the Type text; the name it equals gives the code. A
    // text that names no operation gives code 0 and "UNSPECIFIED".
    void SetTypeFromText(const std::string& text);
    // 1 for any non-zero flag.
    void SetFlagReturn(std::uint32_t flag);
    // 1 and "true" only for a text that is exactly "true" once blanks around it are cut; else
    // 0 and "false".
    void SetFlagReturnFromText(const std::string& text);
    void SetApplicationId(std::uint32_t applicationId);
    void SetApplicationIdFromText(const std::string& text);
    void SetReturnValue(std::uint32_t returnValue);
    void SetReturnValueFromText(const std::string& text);
    void SetMessageBufferSize(std::uint32_t value);
    void SetMaxLogicalConnection(std::uint32_t value);
    void SetMaxBDataBlocks(std::uint32_t value);
    void SetMaxBDataLen(std::uint32_t value);
    void SetCapiMajor(std::uint32_t value);
    void SetCapiMinor(std::uint32_t value);
    void SetManufacturerMajor(std::uint32_t value);
    void SetManufacturerMinor(std::uint32_t value);
    void SetController(std::uint32_t controller);

    // ---- getters.
    VyResult GetResult() const { return m_result; }
    bool IsLive() const { return m_guard == K_CAPIFUNCDATA_LIVE; }
    std::uint32_t GetId() const { return m_id; }
    const std::string& GetIdText() const { return m_idText; }
    std::uint32_t GetType() const { return m_type; }
    const std::string& GetTypeText() const { return m_typeText; }
    std::uint32_t GetFlagReturn() const { return m_flagReturn; }
    const std::string& GetFlagReturnText() const { return m_flagReturnText; }
    std::uint32_t GetApplicationId() const { return m_applicationId; }
    const std::string& GetApplicationIdText() const { return m_applicationIdText; }
    std::uint32_t GetReturnValue() const { return m_returnValue; }
    const std::string& GetReturnValueText() const { return m_returnValueText; }
    const std::string& GetDataPoolText() const { return m_dataPoolText; }
    std::uint32_t GetMessageBufferSize() const { return m_register[0]; }
    std::uint32_t GetMaxLogicalConnection() const { return m_register[1]; }
    std::uint32_t GetMaxBDataBlocks() const { return m_register[2]; }
    std::uint32_t GetMaxBDataLen() const { return m_register[3]; }
    std::uint32_t GetCapiMajor() const { return m_version[0]; }
    std::uint32_t GetCapiMinor() const { return m_version[1]; }
    std::uint32_t GetManufacturerMajor() const { return m_version[2]; }
    std::uint32_t GetManufacturerMinor() const { return m_version[3]; }
    std::uint32_t GetController() const { return m_controller; }
    // The CAPI message buffer (1288 bytes; its first 16-bit word is the message length).
    std::uint8_t* MessageBytes() { return m_message.data(); }
    const std::uint8_t* MessageBytes() const { return m_message.data(); }
    std::uint16_t GetMessageLength() const;
    // The 64-byte name buffer: manufacturer name, serial number or profile.
    std::uint8_t* NameBytes() { return m_name.data(); }
    const std::uint8_t* NameBytes() const { return m_name.data(); }
    // The name up to its first zero byte, never more than the 64 bytes of the buffer.
    std::string GetName() const;
    // Where the last DataPool decode went wrong; empty after one that succeeded.
    const std::string& GetErrorText() const { return m_errorText; }

    // ---- answer timer and event.
    CVyTimer& GetAnswerTimer() { return m_answerTimer; }
    // Starts the answer timer from now.
    void StartAnswerTimer() { m_answerTimer.Start(); }
    CVyCAPIAnswerEvent& GetAnswerEvent() { return m_answerEvent; }
    // Sets the answer event (not on a dead record).
    void SignalAnswer();

    // ---- copies and abort.
    // Copies Id, Type, FlagReturn, ApplicationId and ReturnValue with their texts, the
    // DataPool text, register parameters, the message (CopyMessage), name buffer, version,
    // controller, result and spare word; guard, event and timer stay this record's. Answers
    // the message copy's result.
    VyResult CopyFrom(const CVyCAPIFuncData& other);
    // This answer into the waiting request: 0 and nothing copied when the Types differ;
    // else FlagReturn, ApplicationId and ReturnValue with their texts and the Type's
    // results (register parameters; message; version; controller and name buffer; name
    // buffer): 1, or 0 for a Type above 11 (no results copied).
    int CopyAnswerInto(CVyCAPIFuncData& request) const;
    // An answer that will not come: ReturnValue 0 for MANUFACTURER, GET_MANUFACTURER,
    // GET_VERSION and GET_SERIAL_NUMBER, 0x1008 for REGISTER, 0x1108 for every other Type
    // (not on a dead record).
    void Abort();

    // Copies the message whose length word is 8 to 1032: K_VYRES_OK. K_VYRES_FAIL for another
    // length, K_VYRES_POINTER for a null source or destination; on failure the destination's
    // length word (when there is a destination) is 0.
    static VyResult CopyMessage(const std::uint8_t* source, std::uint8_t* destination);

    // ---- XML form.
    // Appends the element "CAPIFuncData" with its six attributes under parent: K_VYRES_OK;
    // K_VYRES_POINTER (nothing written) without document or parent; K_VYRES_OK and nothing
    // written with suppress; else the first failing create or append code.
    VyResult WriteToXML(CVyXMLDocument* document, CVyXMLData* parent, int suppress = 0) const;
    // Reads the child element "CAPIFuncData" of node: its attributes in document order
    // ("DataPool" is decoded by the Type set when it is met; other names are ignored).
    // K_VYRES_POINTER for a null node or a null attribute entry (the others are still
    // read); K_VYRES_NOTFOUND when there is no such child (nothing changes); else the last
    // DataPool decode's result.
    VyResult ReadFromXML(const CVyXMLData* node);

    // ---- DataPool.
    // The DataPool text by Type: MANUFACTURER empty; REGISTER the four register parameters;
    // PUT_MESSAGE with FlagReturn 0 and GET_MESSAGE with FlagReturn 1 the message when its
    // length word is 8 to 1032; GET_MANUFACTURER and GET_SERIAL_NUMBER with FlagReturn 1
    // the name up to and with its first zero byte (at most 64 and 8 bytes); GET_VERSION with
    // FlagReturn 1 the version; PROFILE the controller and, with FlagReturn 1, the 64-byte
    // profile; otherwise the count "0000" alone.
    std::string EncodeDataPool() const;
    // Decodes text by Type and FlagReturn: K_VYRES_OK; K_VYRES_FAIL (the record unchanged)
    // for a pool that breaks its Type's rules: a count other than the characters that
    // follow, a count the Type does not allow, an odd count or a length word that differs
    // from the bytes carried for a message, a name above 64 bytes.
    VyResult DecodeDataPool(const std::string& text);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    void SetNumberText(std::uint32_t& number, std::string& text, std::uint32_t value);
    void SetNumberFromText(std::uint32_t& number, std::string& text, const std::string& value);
    VyResult DecodeMessage(std::size_t count, const std::string& digits);
    VyResult DecodeFail(const std::string& reason);

    std::uint32_t m_guard = K_CAPIFUNCDATA_LIVE;
    VyResult m_result = K_VYRES_OK;
    std::uint32_t m_spare = 0;
    std::uint32_t m_id = 0;
    std::string m_idText;
    std::uint32_t m_type = K_CAPIFUNC_UNSPECIFIED;
    std::string m_typeText;
    CVyCAPIAnswerEvent m_answerEvent;
    std::uint32_t m_flagReturn = 0;
    std::string m_flagReturnText;
    std::uint32_t m_applicationId = 0;
    std::string m_applicationIdText;
    std::uint32_t m_returnValue = 0;
    std::string m_returnValueText;
    std::string m_dataPoolText;
    CVyTimer m_answerTimer{0, 0};
    std::array<std::uint32_t, 4> m_register{};
    std::array<std::uint8_t, K_CAPIFUNCDATA_MESSAGE_BYTES> m_message{};
    std::array<std::uint8_t, K_CAPIFUNCDATA_NAME_BYTES> m_name{};
    std::array<std::uint32_t, 4> m_version{};
    std::uint32_t m_controller = 0;
    std::string m_errorText;
};

// The requests waiting for their answers, by Id, walked in ascending Id order. The map owns
// the records it holds: what is left in it is destroyed with it.
class CVyCAPIFuncDataMap {
public:
    CVyCAPIFuncDataMap() = default;
    CVyCAPIFuncDataMap(const CVyCAPIFuncDataMap&) = delete;
    CVyCAPIFuncDataMap& operator=(const CVyCAPIFuncDataMap&) = delete;

    VyResult GetResult() const { return m_result; }
    std::size_t GetCount() const { return m_records.size(); }

    // Takes record under its Id: K_VYRES_OK (record is then empty); K_VYRES_FAIL for null or
    // a taken Id (record stays the caller's).
    VyResult Add(std::unique_ptr<CVyCAPIFuncData>& record);
    // The record of id, or null.
    CVyCAPIFuncData* Find(std::uint32_t id) const;
    // The record of id, out of the map (null when absent).
    std::unique_ptr<CVyCAPIFuncData> TakeOut(std::uint32_t id);
    // The entry holding record, out of the map: the record back, or null when not held.
    std::unique_ptr<CVyCAPIFuncData> TakeOutRecord(const CVyCAPIFuncData* record);
    // Takes record out and destroys it: 1 when it was held, else 0.
    int TakeOutAndDelete(const CVyCAPIFuncData* record);
    // Destroys every record.
    void DeleteAll();
    // Every record: Abort, FlagReturn 1 and its answer event set; they stay in the map.
    void AbortAll();
    // The first record whose answer timer has expired, or null.
    CVyCAPIFuncData* FirstExpired();
    // The Ids held, in ascending order.
    std::vector<std::uint32_t> GetIds() const {
        std::vector<std::uint32_t> ids;
        for (const auto& entry : m_records) ids.push_back(entry.first);
        return ids;
    }

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    VyResult m_result = K_VYRES_OK;
    std::map<std::uint32_t, std::unique_ptr<CVyCAPIFuncData>> m_records;
};
