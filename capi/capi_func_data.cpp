#include "capi/capi_func_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capi/capi_results.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_TYPE_NAMES[] = {
    "UNSPECIFIED",     "MANUFACTURER", "REGISTER",          "RELEASE", "PUT_MESSAGE", "GET_MESSAGE",
    "WAIT_FOR_SIGNAL", "GET_MANUFACTURER", "GET_VERSION",   "GET_SERIAL_NUMBER", "PROFILE", "INSTALLED",
};
constexpr std::uint32_t K_TYPE_COUNT = sizeof K_TYPE_NAMES / sizeof K_TYPE_NAMES[0];

std::string DecimalText(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int32_t>(value)));
    return text;
}

// The decimal number at the start of text (blanks and a sign allowed, as a peer writes
// signed values with "%d"); 0 when there is none.
std::uint32_t DecimalValue(const std::string& text) {
    return static_cast<std::uint32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

}  // namespace

const char* VyCAPIFuncTypeName(std::uint32_t code) {
    return code < K_TYPE_COUNT ? K_TYPE_NAMES[code] : K_TYPE_NAMES[0];
}

CVyCAPIFuncData::CVyCAPIFuncData() {
    Reset();
}

CVyCAPIFuncData::~CVyCAPIFuncData() {
    m_guard = K_CAPIFUNCDATA_DEAD;
}

CVyCAPIFuncData& CVyCAPIFuncData::operator=(const CVyCAPIFuncData& other) {
    CopyFrom(other);
    return *this;
}

void CVyCAPIFuncData::Reset() {
    m_type = K_CAPIFUNC_UNSPECIFIED;
    m_typeText = K_TYPE_NAMES[0];
    m_result = K_VYRES_OK;
    m_spare = 0;
    m_id = 0;
    m_idText = "0";
    m_flagReturn = 0;
    m_flagReturnText = "false";
    m_applicationId = 0;
    m_applicationIdText = "0";
    m_returnValue = 0;
    m_returnValueText = "0";
    m_dataPoolText.clear();
    m_answerTimer.SetTimeout(K_CAPIFUNCDATA_ANSWER_SECONDS, K_CAPIFUNCDATA_ANSWER_MILLISECONDS);
    m_register.fill(0);
    std::memset(m_message.data(), 0, 8);
    m_name[0] = 0;
    m_version.fill(0);
    m_controller = 0;
    m_errorText.clear();
    m_guard = K_CAPIFUNCDATA_LIVE;
}

// ---- setters

void CVyCAPIFuncData::SetNumberText(std::uint32_t& number, std::string& text, std::uint32_t value) {
    if (!IsLive()) return;
    number = value;
    text = DecimalText(value);
}

void CVyCAPIFuncData::SetNumberFromText(std::uint32_t& number, std::string& text, const std::string& value) {
    if (!IsLive()) return;
    text = value;
    number = DecimalValue(value);
}

void CVyCAPIFuncData::SetId(std::uint32_t id) {
    SetNumberText(m_id, m_idText, id);
}

void CVyCAPIFuncData::SetIdFromText(const std::string& text) {
    SetNumberFromText(m_id, m_idText, text);
}

void CVyCAPIFuncData::SetType(std::uint32_t code) {
    if (!IsLive()) return;
    m_type = code;
    m_typeText = VyCAPIFuncTypeName(code);
}

void CVyCAPIFuncData::SetTypeFromText(const std::string& text) {
    if (!IsLive()) return;
    m_typeText = VyToUpperCopy(text);
    for (std::uint32_t code = 0; code < K_TYPE_COUNT; ++code) {
        if (m_typeText == K_TYPE_NAMES[code]) {
            m_type = code;
            return;
        }
    }
    m_type = K_CAPIFUNC_UNSPECIFIED;
    m_typeText = K_TYPE_NAMES[0];
}

void CVyCAPIFuncData::SetFlagReturn(std::uint32_t flag) {
    if (!IsLive()) return;
    m_flagReturn = flag != 0 ? 1 : 0;
    m_flagReturnText = m_flagReturn ? "true" : "false";
}

void CVyCAPIFuncData::SetFlagReturnFromText(const std::string& text) {
    SetFlagReturn(VyTrimCopy(text) == "true" ? 1 : 0);
}

void CVyCAPIFuncData::SetApplicationId(std::uint32_t applicationId) {
    SetNumberText(m_applicationId, m_applicationIdText, applicationId);
}

void CVyCAPIFuncData::SetApplicationIdFromText(const std::string& text) {
    SetNumberFromText(m_applicationId, m_applicationIdText, text);
}

void CVyCAPIFuncData::SetReturnValue(std::uint32_t returnValue) {
    SetNumberText(m_returnValue, m_returnValueText, returnValue);
}

void CVyCAPIFuncData::SetReturnValueFromText(const std::string& text) {
    SetNumberFromText(m_returnValue, m_returnValueText, text);
}

void CVyCAPIFuncData::SetMessageBufferSize(std::uint32_t value) {
    if (IsLive()) m_register[0] = value;
}

void CVyCAPIFuncData::SetMaxLogicalConnection(std::uint32_t value) {
    if (IsLive()) m_register[1] = value;
}

void CVyCAPIFuncData::SetMaxBDataBlocks(std::uint32_t value) {
    if (IsLive()) m_register[2] = value;
}

void CVyCAPIFuncData::SetMaxBDataLen(std::uint32_t value) {
    if (IsLive()) m_register[3] = value;
}

void CVyCAPIFuncData::SetCapiMajor(std::uint32_t value) {
    if (IsLive()) m_version[0] = value;
}

void CVyCAPIFuncData::SetCapiMinor(std::uint32_t value) {
    if (IsLive()) m_version[1] = value;
}

void CVyCAPIFuncData::SetManufacturerMajor(std::uint32_t value) {
    if (IsLive()) m_version[2] = value;
}

void CVyCAPIFuncData::SetManufacturerMinor(std::uint32_t value) {
    if (IsLive()) m_version[3] = value;
}

void CVyCAPIFuncData::SetController(std::uint32_t controller) {
    if (IsLive()) m_controller = controller;
}

std::uint16_t CVyCAPIFuncData::GetMessageLength() const {
    return static_cast<std::uint16_t>(m_message[0] | (m_message[1] << 8));
}

std::string CVyCAPIFuncData::GetName() const {
    const void* zero = std::memchr(m_name.data(), 0, m_name.size());
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - m_name.data()) : m_name.size();
    return std::string(reinterpret_cast<const char*>(m_name.data()), length);
}

void CVyCAPIFuncData::SignalAnswer() {
    if (IsLive()) m_answerEvent.Set();
}

// ---- copies and abort

VyResult CVyCAPIFuncData::CopyMessage(const std::uint8_t* source, std::uint8_t* destination) {
    if (source == nullptr || destination == nullptr) {
        if (destination != nullptr) destination[0] = destination[1] = 0;
        return K_VYRES_POINTER;
    }
    const std::size_t length = static_cast<std::size_t>(source[0] | (source[1] << 8));
    if (length < K_CAPIFUNCDATA_MESSAGE_MIN || length > K_CAPIFUNCDATA_MESSAGE_MAX) {
        destination[0] = destination[1] = 0;
        return K_VYRES_FAIL;
    }
    if (source != destination) std::memmove(destination, source, length);
    return K_VYRES_OK;
}

VyResult CVyCAPIFuncData::CopyFrom(const CVyCAPIFuncData& other) {
    if (&other == this) return K_VYRES_OK;
    m_id = other.m_id;
    m_idText = other.m_idText;
    m_type = other.m_type;
    m_typeText = other.m_typeText;
    m_flagReturn = other.m_flagReturn;
    m_flagReturnText = other.m_flagReturnText;
    m_applicationId = other.m_applicationId;
    m_applicationIdText = other.m_applicationIdText;
    m_returnValue = other.m_returnValue;
    m_returnValueText = other.m_returnValueText;
    m_dataPoolText = other.m_dataPoolText;
    m_register = other.m_register;
    const VyResult copied = CopyMessage(other.m_message.data(), m_message.data());
    m_name = other.m_name;
    m_version = other.m_version;
    m_controller = other.m_controller;
    m_result = other.m_result;
    m_spare = other.m_spare;
    return copied;
}

int CVyCAPIFuncData::CopyAnswerInto(CVyCAPIFuncData& request) const {
    if (m_type != request.m_type) return 0;
    request.SetFlagReturn(m_flagReturn);
    request.SetApplicationId(m_applicationId);
    request.SetReturnValue(m_returnValue);
    if (!request.IsLive()) return 0;
    switch (m_type) {
        case K_CAPIFUNC_REGISTER: request.m_register = m_register; break;
        case K_CAPIFUNC_PUT_MESSAGE:
        case K_CAPIFUNC_GET_MESSAGE: request.SetResult(CopyMessage(m_message.data(), request.m_message.data())); break;
        case K_CAPIFUNC_GET_VERSION: request.m_version = m_version; break;
        case K_CAPIFUNC_PROFILE:
            request.m_controller = m_controller;
            request.m_name = m_name;
            break;
        case K_CAPIFUNC_GET_MANUFACTURER:
        case K_CAPIFUNC_GET_SERIAL_NUMBER: request.m_name = m_name; break;
        default: break;
    }
    return m_type < K_TYPE_COUNT ? 1 : 0;
}

void CVyCAPIFuncData::Abort() {
    if (!IsLive()) return;
    switch (m_type) {
        case K_CAPIFUNC_MANUFACTURER:
        case K_CAPIFUNC_GET_MANUFACTURER:
        case K_CAPIFUNC_GET_VERSION:
        case K_CAPIFUNC_GET_SERIAL_NUMBER: SetReturnValue(K_CAPI_NOERROR); break;
        case K_CAPIFUNC_REGISTER: SetReturnValue(K_CAPI_REGOSRESOURCEERR); break;
        default: SetReturnValue(K_CAPI_MSGOSRESOURCEERR); break;
    }
}

// ---- XML form

VyResult CVyCAPIFuncData::WriteToXML(CVyXMLDocument* document, CVyXMLData* parent, int suppress) const {
    if (document == nullptr || parent == nullptr) return K_VYRES_POINTER;
    if (suppress != 0) return K_VYRES_OK;
    CVyXMLData* element = nullptr;
    VyResult result = document->CreateNode(element, K_VYXML_NODE);
    if (result != K_VYRES_OK) return result;
    element->SetName(K_CAPIFUNCDATA_ELEMENT);
    if ((result = document->AppendChild(parent, element)) != K_VYRES_OK) return result;
    const std::pair<const char*, std::string> attributes[] = {
        {"Type", m_typeText},
        {"ApplicationId", m_applicationIdText},
        {"FlagReturn", m_flagReturnText},
        {"ReturnValue", m_returnValueText},
        {"Id", m_idText},
        {"DataPool", EncodeDataPool()},
    };
    for (const auto& [name, value] : attributes) {
        CVyXMLData* attribute = nullptr;
        if ((result = document->CreateNode(attribute, K_VYXML_ATTRIBUTE)) != K_VYRES_OK) return result;
        attribute->SetName(name);
        attribute->SetConvertedText(value);
        if ((result = document->AppendChild(element, attribute)) != K_VYRES_OK) return result;
    }
    return K_VYRES_OK;
}

VyResult CVyCAPIFuncData::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) return SetResult(K_VYRES_POINTER);
    // A leaf element has no children, so no record under it.
    if (node->GetChildList() == nullptr) return SetResult(K_VYRES_NOTFOUND);
    CVyXMLData* element = nullptr;
    const VyResult found = VyXMLFindByName(element, K_CAPIFUNCDATA_ELEMENT, *node->GetChildList());
    if (element == nullptr) return SetResult(found == K_VYRES_OK ? K_VYRES_NOTFOUND : found);
    const CVyXMLDataList* attributes = element->GetAttributeList();
    if (attributes == nullptr) return SetResult(K_VYRES_OK);
    bool nullEntry = false;
    VyResult decoded = K_VYRES_OK;
    for (const CVyXMLData* attribute : *attributes) {
        if (attribute == nullptr) {
            nullEntry = true;
            continue;
        }
        if (attribute->GetKind() != K_VYXML_ATTRIBUTE) continue;
        std::string value;
        attribute->GetDecodedContent(value);
        const std::string& name = attribute->GetName();
        if (name == "DataPool") {
            m_dataPoolText = value;
            decoded = DecodeDataPool(value);
        } else if (name == "ApplicationId") {
            SetApplicationIdFromText(value);
        } else if (name == "ReturnValue") {
            SetReturnValueFromText(value);
        } else if (name == "Id") {
            SetIdFromText(value);
        } else if (name == "FlagReturn") {
            SetFlagReturnFromText(value);
        } else if (name == "Type") {
            SetTypeFromText(value);
        }
    }
    return SetResult(nullEntry ? K_VYRES_POINTER : decoded);
}

// ---- map

VyResult CVyCAPIFuncDataMap::Add(std::unique_ptr<CVyCAPIFuncData>& record) {
    if (!record || m_records.count(record->GetId()) != 0) return SetResult(K_VYRES_FAIL);
    const std::uint32_t id = record->GetId();
    m_records.emplace(id, std::move(record));
    return SetResult(K_VYRES_OK);
}

CVyCAPIFuncData* CVyCAPIFuncDataMap::Find(std::uint32_t id) const {
    const auto found = m_records.find(id);
    return found == m_records.end() ? nullptr : found->second.get();
}

std::unique_ptr<CVyCAPIFuncData> CVyCAPIFuncDataMap::TakeOut(std::uint32_t id) {
    const auto found = m_records.find(id);
    if (found == m_records.end()) return nullptr;
    std::unique_ptr<CVyCAPIFuncData> record = std::move(found->second);
    m_records.erase(found);
    return record;
}

std::unique_ptr<CVyCAPIFuncData> CVyCAPIFuncDataMap::TakeOutRecord(const CVyCAPIFuncData* record) {
    for (auto entry = m_records.begin(); entry != m_records.end(); ++entry) {
        if (entry->second.get() != record) continue;
        std::unique_ptr<CVyCAPIFuncData> taken = std::move(entry->second);
        m_records.erase(entry);
        return taken;
    }
    return nullptr;
}

int CVyCAPIFuncDataMap::TakeOutAndDelete(const CVyCAPIFuncData* record) {
    return TakeOutRecord(record) ? 1 : 0;
}

void CVyCAPIFuncDataMap::DeleteAll() {
    m_records.clear();
}

void CVyCAPIFuncDataMap::AbortAll() {
    for (auto& entry : m_records) {
        entry.second->Abort();
        entry.second->SetFlagReturn(1);
        entry.second->SignalAnswer();
    }
}

CVyCAPIFuncData* CVyCAPIFuncDataMap::FirstExpired() {
    for (auto& entry : m_records) {
        CVyTimer& timer = entry.second->GetAnswerTimer();
        // Expired now or at an earlier look: a request found once stays found.
        if (timer.HasExpired() || timer.IsExpired()) return entry.second.get();
    }
    return nullptr;
}
