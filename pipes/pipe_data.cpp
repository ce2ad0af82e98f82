#include "pipes/pipe_data.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/record_copy.h"
#include "data/record_xml.h"
#include "foundation/cstring.h"
#include "threads/data_types.h"
#include "threads/message.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_PIPENAME = "pipename";
constexpr const char* K_PIPECLIENTMODULENAME = "pipeclientmodulename";
constexpr const char* K_ID = "id";
constexpr const char* K_MESSAGETYPE = "messagetype";
constexpr const char* K_MESSAGEDATATYPE = "messagedatatype";
constexpr const char* K_MESSAGEATTRIBUTE = "messageattribute";
constexpr const char* K_XMLDATA = "xmldata";

// What a message created from nothing holds: the values a text that names nothing gives.
constexpr std::int32_t kDefaultKind = K_VYMSG_KIND_CONFIRMATION;
constexpr std::int32_t kLastKind = K_VYMSG_KIND_SIGNAL;
constexpr std::int32_t kLastCode = K_VYMSG_CODE_CALL_ECT_ESTABLISHED;

// The value whose name equals text exactly, else fallback.
template <typename NameOf>
std::int32_t ValueOfName(const std::string& text, std::int32_t last, std::int32_t fallback, NameOf nameOf) {
    for (std::int32_t value = 0; value <= last; ++value) {
        if (text == nameOf(value)) return value;
    }
    return fallback;
}

// Starts the timer of the id, making it when the handler has none; ids remembers it.
void StartTimerIn(CVyTimerHandler& timers, std::vector<std::uint32_t>& ids, std::uint32_t timerId,
                  std::uint32_t seconds, std::uint32_t milliseconds) {
    if (timerId == 0) return;
    if (!timers.Find(timerId)) {
        if (!timers.CreateTimer(timerId, seconds, milliseconds)) return;
        if (std::find(ids.begin(), ids.end(), timerId) == ids.end()) ids.push_back(timerId);
    }
    timers.SetTimeoutAndStart(timerId, seconds, milliseconds);
}

}  // namespace

CVyPIPEData::CVyPIPEData() : CVyPIPEData(nullptr, 0) {}

CVyPIPEData::CVyPIPEData(void* owner, std::uint32_t idNumber) : CVyData(K_VYDT_PIPEDATA, owner, idNumber) {
    StartTimer(K_VYPIPEDATA_TIMER_ID, K_VYPIPEDATA_LIFETIME_S, 0);
}

CVyPIPEData::~CVyPIPEData() {
    FreeRawData();
    ReleaseAttachedMessage();
    m_timeouts.RemoveAll();
}

void CVyPIPEData::ReleaseAttachedMessage() {
    if (m_attachedMessage) CVyMessage::ReleaseMessage(m_attachedMessage);
    m_attachedMessage = nullptr;
}

void CVyPIPEData::FreeRawData() {
    m_rawData.reset();
    m_rawLength = 0;
}

void CVyPIPEData::CopyFrom(const CVyPIPEData& other) {
    if (&other == this) return;
    m_peerIdentity = other.m_peerIdentity;
    m_xmlData = other.m_xmlData;
    m_direction = other.m_direction;
    m_xmlDataSet = other.m_xmlDataSet;
    m_pipeName = other.m_pipeName;
    m_pipeClientModuleName = other.m_pipeClientModuleName;
    m_messageAttribute = other.m_messageAttribute;
    // Without these every copy (a broadcast to several connections) would arrive as a
    // CONFIRMATION of no data type.
    m_messageType = other.m_messageType;
    m_messageDataType = other.m_messageDataType;

    m_timeouts.RemoveAll();
    m_timerIds.clear();
    for (std::uint32_t timerId : other.m_timerIds) {
        const CVyTimer* timer = other.m_timeouts.Find(timerId);
        if (!timer) continue;
        std::unique_ptr<CVyTimer> copy(new (std::nothrow) CVyTimer(*timer));
        if (copy && VySucceeded(m_timeouts.Add(std::move(copy)))) m_timerIds.push_back(timerId);
    }

    ReleaseAttachedMessage();
    if (other.m_attachedMessage) {
        CVyMessage* clone = nullptr;
        if (VySucceeded(other.m_attachedMessage->Clone(clone))) m_attachedMessage = clone;
    }

    FreeRawData();
    if (other.m_rawData && other.m_rawLength >= 1 && other.m_rawLength <= K_VYPIPEDATA_MAX_RAW_BYTES) {
        SetRawData(other.m_rawData.get(), other.m_rawLength);
    }
}

void CVyPIPEData::SetXMLData(const std::string& text) {
    m_xmlData = text;
    m_xmlDataSet = 1;
}

void CVyPIPEData::SetMessageTypeFromText(const std::string& text) {
    m_messageType = ValueOfName(text, kLastKind, kDefaultKind, [](std::int32_t v) { return CVyMessage::KindName(v); });
}

const char* CVyPIPEData::GetMessageTypeText() const { return CVyMessage::KindName(m_messageType); }

void CVyPIPEData::SetMessageDataTypeFromText(const std::string& text) {
    int code = 0;
    VyParseDataTypeName(text, code);
    m_messageDataType = code;
}

const char* CVyPIPEData::GetMessageDataTypeText() const { return VyDataTypeName(m_messageDataType); }

void CVyPIPEData::SetMessageAttributeFromText(const std::string& text) {
    m_messageAttribute = ValueOfName(text, kLastCode, K_VYMSG_CODE_UNSPECIFIED,
                                     [](std::int32_t v) { return CVyMessage::GetCodeName(v); });
}

const char* CVyPIPEData::GetMessageAttributeText() const { return CVyMessage::GetCodeName(m_messageAttribute); }

VyResult CVyPIPEData::SetRawData(const std::uint8_t* bytes, std::uint32_t length) {
    FreeRawData();
    if (!bytes || length == 0 || length > K_VYPIPEDATA_MAX_RAW_BYTES) return K_VYRES_FAIL;
    m_rawData.reset(new (std::nothrow) std::uint8_t[length]);
    if (!m_rawData) return K_VYRES_NOMEMORY;
    std::memcpy(m_rawData.get(), bytes, length);
    m_rawLength = length;
    return K_VYRES_OK;
}

void CVyPIPEData::SetAttachedMessage(CVyMessage* message) {
    if (message == m_attachedMessage) return;
    ReleaseAttachedMessage();
    m_attachedMessage = message;
}

CVyMessage* CVyPIPEData::DetachMessage() {
    CVyMessage* message = m_attachedMessage;
    m_attachedMessage = nullptr;
    return message;
}

void CVyPIPEData::StartTimer(std::uint32_t timerId, std::uint32_t seconds, std::uint32_t milliseconds) {
    StartTimerIn(m_timeouts, m_timerIds, timerId, seconds, milliseconds);
}

int CVyPIPEData::RestartTimer(std::uint32_t timerId, std::uint32_t seconds, std::uint32_t milliseconds) {
    if (timerId == 0) return 0;
    if (seconds + milliseconds != 0 && !m_timeouts.SetTimeout(timerId, seconds, milliseconds)) return 0;
    return m_timeouts.Start(timerId);
}

VyResult CVyPIPEData::Reset(std::int32_t) {
    ResetBase(K_VYDT_PIPEDATA);
    m_peerIdentity.Reset();
    m_xmlData.clear();
    FreeRawData();
    m_direction = K_VYPIPE_DIRECTION_NONE;
    m_xmlDataSet = 0;
    ReleaseAttachedMessage();
    m_pipeName.clear();
    m_pipeClientModuleName.clear();
    m_messageDataType = 0;
    m_messageType = 0;
    m_id = 0;
    m_messageAttribute = 0;
    return GetResult();
}

int CVyPIPEData::IsSameIdentifier(const CVyData* other) const { return HasSameIdentifier(other); }

VyResult CVyPIPEData::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    if (!parent) return SetResult(K_VYRES_POINTER);
    CVyXMLData* element = nullptr;
    VyResult result = VyDataCreateRecordNode(element, document, parent, K_VYPIPEDATA_ELEMENT, nullptr);
    if (!element) return SetResult(result);
    outNode = element;

    std::string idText;
    VyUIntToString(m_id, idText);
    const std::pair<const char*, const std::string*> attributes[] = {
        {K_PIPENAME, &m_pipeName}, {K_PIPECLIENTMODULENAME, &m_pipeClientModuleName}, {K_ID, &idText}};
    for (const auto& attribute : attributes) {
        result = VyDataAddAttribute(*document, element, attribute.first, *attribute.second);
    }

    const std::pair<const char*, std::string> fields[] = {
        {K_MESSAGETYPE, GetMessageTypeText()},
        {K_MESSAGEDATATYPE, GetMessageDataTypeText()},
        {K_MESSAGEATTRIBUTE, GetMessageAttributeText()},
        {K_XMLDATA, m_xmlData},
    };
    for (const auto& field : fields) {
        if (result != K_VYRES_OK) break;
        result = VyDataAddField(*document, element, field.first, field.second);
    }
    return SetResult(result);
}

VyResult CVyPIPEData::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != K_VYPIPEDATA_ELEMENT) return SetResult(K_VYRES_OK);

    CVyXMLData* attribute = nullptr;
    VyResult result = VyXMLFindAttribute(attribute, node, K_PIPENAME);
    if (!attribute) return SetResult(result != K_VYRES_OK ? result : K_VYRES_NOTFOUND);
    m_pipeName = attribute->GetContent();

    attribute = nullptr;
    result = VyXMLFindAttribute(attribute, node, K_PIPECLIENTMODULENAME);
    if (!attribute) return SetResult(result != K_VYRES_OK ? result : K_VYRES_NOTFOUND);
    m_pipeClientModuleName = attribute->GetContent();

    attribute = nullptr;
    result = VyXMLFindAttribute(attribute, node, K_ID);
    if (attribute) {
        VyStringToUnsigned(m_id, attribute->GetContent(), 10);
        result = K_VYRES_OK;
    } else if (result == K_VYRES_OK) {
        result = K_VYRES_NOTFOUND;
    }

    const CVyXMLDataList* children = node->GetChildList();
    if (children) {
        for (const CVyXMLData* child : *children) {
            if (!child) {
                result = K_VYRES_POINTER;
                continue;
            }
            if (child->GetKind() != K_VYXML_ELEMENT) continue;
            std::string value;
            child->GetDecodedContent(value);
            const std::string& name = child->GetName();
            if (name == K_XMLDATA) {
                SetXMLData(value);
            } else if (name == K_MESSAGETYPE) {
                SetMessageTypeFromText(value);
            } else if (name == K_MESSAGEDATATYPE) {
                SetMessageDataTypeFromText(value);
            } else if (name == K_MESSAGEATTRIBUTE) {
                SetMessageAttributeFromText(value);
            }
        }
    }
    return SetResult(result);
}

VyResult CVyPIPEData::WriteToText(std::string& text) {
    CVyXMLDocument document;
    CVyXMLDataNode* root = document.GetOrCreateRoot();
    if (!root) return SetResult(K_VYRES_POINTER);
    CVyXMLData* element = nullptr;
    VyResult result = WriteToXML(element, &document, root);
    if (result != K_VYRES_OK) return SetResult(result);
    result = root->BuildText();
    if (result == K_VYRES_OK) text = root->GetText();
    root->ClearText();
    return SetResult(result);
}

VyResult CVyPIPEData::ReadFromText(const std::string& text) {
    SetResult(K_VYRES_OK);
    if (text.size() > K_VYPIPEDATA_MAX_TEXT_BYTES) return SetResult(K_VYRES_FAIL);
    CVyXMLDocument document;
    document.SetParseNodeLimit(K_VYPIPEDATA_MAX_PARSE_NODES);
    VyResult result = document.Parse(text);
    if (result != K_VYRES_OK) return SetResult(result);
    CVyXMLData* element = nullptr;
    result = document.FindNodeByName(element, K_VYPIPEDATA_ELEMENT, K_VYXML_NODE);
    if (result != K_VYRES_OK) return SetResult(result);
    if (!element) return SetResult(K_VYRES_NOTFOUND);
    return ReadFromXML(element);
}

int CVyPIPEData::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), [](const CVyPIPEData& source, CVyPIPEData& copy) {
        source.CopyBaseTo(copy);
        copy.CopyFrom(source);
        copy.m_id = source.m_id;
    });
}

int CVyPIPEData::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, [](const CVyPIPEData& source, CVyPIPEData& copy) { copy.CopyFrom(source); });
}

VyResult CVyPIPEDataHandler::AddTail(std::unique_ptr<CVyPIPEData>& record) { return Add(record, false); }

VyResult CVyPIPEDataHandler::AddHead(std::unique_ptr<CVyPIPEData>& record) { return Add(record, true); }

VyResult CVyPIPEDataHandler::Add(std::unique_ptr<CVyPIPEData>& record, bool atHead) {
    if (m_queue.size() > K_CAPACITY) return K_VYRES_FULL;
    if (!record) return K_VYRES_POINTER;
    record->RestartTimer(K_VYPIPEDATA_TIMER_ID, K_QUEUE_LIFETIME_S, 0);
    if (atHead) {
        m_queue.push_front(std::move(record));
    } else {
        m_queue.push_back(std::move(record));
    }
    return K_VYRES_OK;
}

VyResult CVyPIPEDataHandler::RemoveHead(std::unique_ptr<CVyPIPEData>& record) {
    record.reset();
    if (m_queue.empty()) return K_VYRES_NOTFOUND;
    record = std::move(m_queue.front());
    m_queue.pop_front();
    return K_VYRES_OK;
}
