#include "pipes/chat_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "data/record_copy.h"

namespace {

constexpr std::uint8_t kFrameMark = 'P';

// Characters outside the plain 7-bit ranges and the codes they travel as.
struct CharCode {
    unsigned char character;
    std::uint8_t code;
};
constexpr CharCode kCharCodes[] = {
    {'\r', 127}, {'\n', 125}, {'\b', 95}, {0xDF, 93}, {0xFC, 126},
    {0xDC, 94},  {0xF6, 124}, {0xD6, 92}, {0xE4, 123}, {0xC4, 91},
};

bool IsPlain(unsigned char c) { return (c >= ' ' && c <= 'Z') || (c >= '`' && c <= 'z'); }

// The 7-bit code of a character; false when the character cannot travel.
bool MapChar(unsigned char c, std::uint8_t& code) {
    for (const CharCode& entry : kCharCodes) {
        if (entry.character == c) {
            code = entry.code;
            return true;
        }
    }
    if (!IsPlain(c)) return false;
    code = c;
    return true;
}

char UnmapByte(std::uint8_t byte) {
    const std::uint8_t code = byte & 0x7F;
    for (const CharCode& entry : kCharCodes) {
        if (entry.code == code) return static_cast<char>(entry.character);
    }
    return static_cast<char>(code);
}

bool IsKnownCommand(std::int32_t command) {
    return command == K_VYIMSG_CMD_REGISTER || command == K_VYIMSG_CMD_UNREGISTER ||
           command == K_VYIMSG_CMD_NOTIFICATION_DATA || command == K_VYIMSG_CMD_NOTIFICATION_STATUS;
}

// A value and its name in one of the name tables.
struct CodeName {
    std::int32_t value;
    const char* name;
};

template <std::size_t N>
const char* NameIn(const CodeName (&table)[N], std::int32_t value, const char* unknown) {
    for (const CodeName& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return unknown;
}

bool IsKnownType(std::int32_t type) { return type >= K_VYIMSG_TYPE_REQUEST && type <= K_VYIMSG_TYPE_INFO; }

}  // namespace

CVyIMSGMessage::CVyIMSGMessage() : CVyIMSGMessage(nullptr, 0) {}

CVyIMSGMessage::CVyIMSGMessage(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_IMSG_MESSAGE, owner, idNumber), m_lifetime(0, 0) {
    m_lifetime.SetTimeout(K_VYIMSG_LIFETIME_S, 0);
}

CVyIMSGMessage& CVyIMSGMessage::Assign(const CVyIMSGMessage& other) {
    if (&other == this) return *this;
    std::memcpy(m_packed, other.m_packed, sizeof(m_packed));
    m_packedText = other.m_packedText;
    m_type = other.m_type;
    m_command = other.m_command;
    m_targetId = other.m_targetId;
    m_packedLength = other.m_packedLength;
    m_messageNumber = other.m_messageNumber;
    m_lastResult = other.m_lastResult;
    m_statusSub = other.m_statusSub;
    m_dataSub = other.m_dataSub;
    m_lifetime = other.m_lifetime;
    m_text1 = other.m_text1;
    m_senderName = other.m_senderName;
    m_sourceId = other.m_sourceId;
    m_flag = other.m_flag;
    m_registerSub = other.m_registerSub;
    return *this;
}

void CVyIMSGMessage::MapText(const std::string& text) {
    m_packedText.clear();
    const std::size_t taken = std::min(text.size(), K_VYIMSG_MAX_TEXT);
    if (text.size() > K_VYIMSG_MAX_TEXT) SetLastResult(K_VYRES_FAIL);
    for (std::size_t i = 0; i < taken; ++i) {
        std::uint8_t code = 0;
        if (MapChar(static_cast<unsigned char>(text[i]), code)) m_packedText += static_cast<char>(code);
    }
}

std::int32_t CVyIMSGMessage::CurrentSub() const {
    switch (m_command) {
        case K_VYIMSG_CMD_REGISTER:
            return m_registerSub;
        case K_VYIMSG_CMD_NOTIFICATION_DATA:
            return m_dataSub;
        case K_VYIMSG_CMD_NOTIFICATION_STATUS:
            return m_statusSub;
        default:
            return K_VYIMSG_SUB_NONE;
    }
}

void CVyIMSGMessage::ResetSubs() {
    m_statusSub = K_VYIMSG_SUB_PHONENUMBER;
    m_dataSub = K_VYIMSG_SUB_NONE;
    m_registerSub = K_VYIMSG_SUB_NONE;
}

void CVyIMSGMessage::Pack() {
    if (!IsKnownType(m_type) || !IsKnownCommand(m_command)) {
        SetLastResult(K_VYRES_FAIL);
        return;
    }
    std::memset(m_packed, 0, sizeof(m_packed));
    m_packed[0] = kFrameMark;
    m_packed[1] = static_cast<std::uint8_t>(((m_command & 7) << 4) | ((m_type & 3) << 2) | (m_messageNumber & 3));
    m_packed[2] = static_cast<std::uint8_t>(((CurrentSub() & 7) << 4) | (m_targetId & 15));
    m_packed[3] = static_cast<std::uint8_t>(((m_flag & 7) << 4) | (m_sourceId & 15));
    std::size_t textLength = m_packedText.size();
    if (textLength > K_VYIMSG_MAX_TEXT) {
        SetLastResult(K_VYRES_FAIL);
        textLength = 0;
    }
    std::memcpy(m_packed + K_VYIMSG_HEADER_BYTES, m_packedText.data(), textLength);
    m_packedLength = static_cast<std::int32_t>(K_VYIMSG_HEADER_BYTES + textLength);
}

VyResult CVyIMSGMessage::SetHeaderAndPack(std::int32_t command, std::int32_t type, std::int32_t targetId,
                                          std::int32_t sourceId) {
    SetLastResult(K_VYRES_OK);
    return PackWithHeader(command, type, targetId, sourceId);
}

VyResult CVyIMSGMessage::PackWithHeader(std::int32_t command, std::int32_t type, std::int32_t targetId,
                                        std::int32_t sourceId) {
    m_command = command;
    m_type = type;
    m_targetId = targetId;
    m_sourceId = sourceId;
    Pack();
    return m_lastResult;
}

VyResult CVyIMSGMessage::BuildRegister(std::int32_t type, std::int32_t targetId, std::int32_t sourceId,
                                       const std::string& text, std::int32_t registerSub) {
    SetLastResult(K_VYRES_OK);
    if (type == K_VYIMSG_TYPE_UNSPECIFIED) return SetLastResult(K_VYRES_FAIL);
    return BuildRegisterTo(targetId, sourceId, text, registerSub, type);
}

VyResult CVyIMSGMessage::BuildRegisterTo(std::int32_t targetId, std::int32_t sourceId, const std::string& text,
                                         std::int32_t registerSub, std::int32_t type) {
    SetLastResult(K_VYRES_OK);
    MapText(text);
    m_registerSub = registerSub;
    return PackWithHeader(K_VYIMSG_CMD_REGISTER, type, targetId, sourceId);
}

VyResult CVyIMSGMessage::BuildUnregister(std::int32_t type, std::int32_t targetId, std::int32_t sourceId,
                                         const std::string& text) {
    SetLastResult(K_VYRES_OK);
    MapText(text);
    return PackWithHeader(K_VYIMSG_CMD_UNREGISTER, type, targetId, sourceId);
}

VyResult CVyIMSGMessage::BuildStatusInfo(std::int32_t targetId, std::int32_t sourceId, const std::string& text,
                                         std::int32_t statusSub) {
    SetLastResult(K_VYRES_OK);
    MapText(text);
    m_statusSub = statusSub;
    return PackWithHeader(K_VYIMSG_CMD_NOTIFICATION_STATUS, K_VYIMSG_TYPE_INFO, targetId, sourceId);
}

VyResult CVyIMSGMessage::BuildStatusRequest(std::int32_t targetId, std::int32_t sourceId, const std::string& text,
                                            std::int32_t statusSub) {
    SetLastResult(K_VYRES_OK);
    MapText(text);
    m_statusSub = statusSub;
    return PackWithHeader(K_VYIMSG_CMD_NOTIFICATION_STATUS, K_VYIMSG_TYPE_REQUEST, targetId, sourceId);
}

void CVyIMSGMessage::Unpack() {
    if (m_packedLength < static_cast<std::int32_t>(K_VYIMSG_HEADER_BYTES) ||
        m_packedLength > static_cast<std::int32_t>(K_VYIMSG_MAX_PACKED) || m_packed[0] != kFrameMark) {
        SetLastResult(K_VYRES_FAIL);
        return;
    }
    m_command = (m_packed[1] >> 4) & 7;
    m_type = (m_packed[1] >> 2) & 3;
    m_messageNumber = m_packed[1] & 3;
    const std::int32_t sub = (m_packed[2] >> 4) & 7;
    m_targetId = m_packed[2] & 15;
    m_flag = (m_packed[3] >> 4) & 7;
    m_sourceId = m_packed[3] & 15;
    ResetSubs();
    if (m_command == K_VYIMSG_CMD_REGISTER) {
        m_registerSub = sub;
    } else if (m_command == K_VYIMSG_CMD_NOTIFICATION_DATA) {
        m_dataSub = sub;
    } else if (m_command == K_VYIMSG_CMD_NOTIFICATION_STATUS) {
        m_statusSub = sub;
    }
    if (m_type == K_VYIMSG_TYPE_UNSPECIFIED || !IsKnownCommand(m_command)) SetLastResult(K_VYRES_FAIL);
    m_packedText.clear();
    for (std::int32_t i = K_VYIMSG_HEADER_BYTES; i < m_packedLength; ++i) m_packedText += UnmapByte(m_packed[i]);
}

VyResult CVyIMSGMessage::ReadPacked(const std::uint8_t* bytes, std::size_t length, const char* senderName) {
    SetLastResult(K_VYRES_OK);
    if (!bytes || length < K_VYIMSG_HEADER_BYTES || length > K_VYIMSG_MAX_PACKED) return SetLastResult(K_VYRES_FAIL);
    // Exactly the given bytes: the caller's buffer may end right behind them.
    std::memset(m_packed, 0, sizeof(m_packed));
    std::memcpy(m_packed, bytes, length);
    m_packedLength = static_cast<std::int32_t>(length);
    Unpack();
    if (senderName) m_senderName = senderName;
    return m_lastResult;
}

VyResult CVyIMSGMessage::GetPacked(std::size_t& length, std::uint8_t* destination, std::size_t destinationSize) {
    SetLastResult(K_VYRES_OK);
    length = 0;
    if (m_packedLength < static_cast<std::int32_t>(K_VYIMSG_HEADER_BYTES) ||
        m_packedLength > static_cast<std::int32_t>(K_VYIMSG_MAX_PACKED)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    const std::size_t needed = static_cast<std::size_t>(m_packedLength) + 2;
    if (!destination || destinationSize < needed) return SetLastResult(K_VYRES_FAIL);
    std::memcpy(destination, m_packed, needed);
    length = static_cast<std::size_t>(m_packedLength);
    return m_lastResult;
}

const char* CVyIMSGMessage::TypeName(std::int32_t type) {
    static constexpr CodeName kNames[] = {{K_VYIMSG_TYPE_UNSPECIFIED, "UNSPECIFIED"},
                                          {K_VYIMSG_TYPE_REQUEST, "REQUEST"},
                                          {K_VYIMSG_TYPE_CONFIRMATION, "CONFIRMATION"},
                                          {K_VYIMSG_TYPE_INFO, "INFO"}};
    return NameIn(kNames, type, "ERROR: Unknown Type");
}

const char* CVyIMSGMessage::CommandName(std::int32_t command) {
    static constexpr CodeName kNames[] = {{K_VYIMSG_CMD_REGISTER, "REGISTER"},
                                          {K_VYIMSG_CMD_UNREGISTER, "UNREGISTER"},
                                          {K_VYIMSG_CMD_NOTIFICATION_DATA, "NOTIFICATION_DATA"},
                                          {K_VYIMSG_CMD_NOTIFICATION_STATUS, "NOTIFICATION_STATUS"}};
    return NameIn(kNames, command, "ERROR: Unknown Command");
}

const char* CVyIMSGMessage::RegisterSubName(std::int32_t sub) {
    static constexpr CodeName kNames[] = {{K_VYIMSG_SUB_PHONENUMBER, "PHONENUMBER"},
                                          {K_VYIMSG_SUB_FIRSTNAME, "FIRSTNAME"},
                                          {K_VYIMSG_SUB_LASTNAME, "LASTNAME"},
                                          {K_VYIMSG_SUB_SCREENNAME, "SCREENNAME"}};
    return NameIn(kNames, sub, "ERROR: Unknown Sub-Command Register");
}

const char* CVyIMSGMessage::StatusSubName(std::int32_t sub) {
    static constexpr CodeName kNames[] = {{K_VYIMSG_SUB_PHONENUMBER, "PHONENUMBER"},
                                          {K_VYIMSG_SUB_FIRSTNAME, "FIRSTNAME"},
                                          {K_VYIMSG_SUB_LASTNAME, "LASTNAME"},
                                          {K_VYIMSG_SUB_IDPICTURE, "IDPICTURE"}};
    return NameIn(kNames, sub, "ERROR: Unknown Sub-Command Status");
}

const char* CVyIMSGMessage::DataSubName(std::int32_t sub) {
    static constexpr CodeName kNames[] = {
        {K_VYIMSG_SUB_CONTINUE, "CONTINUE"}, {K_VYIMSG_SUB_END, "END"}, {K_VYIMSG_SUB_CANCEL, "CANCEL"}};
    return NameIn(kNames, sub, "ERROR: Unknown Sub-Command Data");
}

bool CVyIMSGMessage::Matches(const std::string& text, std::int32_t targetId, bool useTarget, std::int32_t sourceId,
                             bool useSource) const {
    int asked = 0;
    int held = 0;
    if (useTarget) {
        ++asked;
        held += m_targetId == targetId ? 1 : 0;
    }
    if (useSource) {
        ++asked;
        held += m_sourceId == sourceId ? 1 : 0;
    }
    if (!text.empty()) {
        ++asked;
        held += m_packedText == text ? 1 : 0;
    }
    return asked > 0 && held == asked;
}

std::string& CVyIMSGMessage::Dump(std::string& out) const {
    char head[160];
    std::snprintf(head, sizeof(head), "idt[%1X] ids[%1X] mn(%1d) %s (%s):\t", static_cast<unsigned>(m_targetId),
                  static_cast<unsigned>(m_sourceId), static_cast<int>(m_messageNumber), CommandName(m_command),
                  TypeName(m_type));
    out = head;
    if (m_command == K_VYIMSG_CMD_REGISTER) {
        out += RegisterSubName(m_registerSub);
        out += '\t';
    } else if (m_command == K_VYIMSG_CMD_NOTIFICATION_DATA) {
        out += DataSubName(m_dataSub);
        out += '\t';
    } else if (m_command == K_VYIMSG_CMD_NOTIFICATION_STATUS) {
        out += StatusSubName(m_statusSub);
        out += '\t';
    }
    out += '[';
    out += m_packedText;
    out += ']';
    return out;
}

VyResult CVyIMSGMessage::Reset(std::int32_t) {
    ResetBase(K_VYDT_IMSG_MESSAGE);
    std::memset(m_packed, 0, sizeof(m_packed));
    m_packedText.clear();
    m_type = K_VYIMSG_TYPE_UNSPECIFIED;
    m_command = K_VYIMSG_CMD_REGISTER;
    m_targetId = 0;
    m_packedLength = 0;
    m_messageNumber = 0;
    m_lastResult = K_VYRES_OK;
    ResetSubs();
    m_lifetime = CVyTimer(0, 0);
    m_lifetime.SetTimeout(K_VYIMSG_LIFETIME_S, 0);
    m_text1.clear();
    m_senderName.clear();
    m_sourceId = 0;
    m_flag = 1;
    return GetResult();
}

int CVyIMSGMessage::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), [](const CVyIMSGMessage& source, CVyIMSGMessage& copy) {
        source.CopyBaseTo(copy);
        copy.Assign(source);
    });
}

int CVyIMSGMessage::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, [](const CVyIMSGMessage& source, CVyIMSGMessage& copy) { copy.Assign(source); });
}

// ---------------------------------------------------------------------------------------

VyResult CVyIMSGMessageList::Add(CVyIMSGMessage* message) {
    if (!message) return SetResult(K_VYRES_POINTER);
    if (m_messages.size() >= K_CAPACITY) return SetResult(K_VYRES_FULL);
    if (std::find(m_messages.begin(), m_messages.end(), message) != m_messages.end()) {
        return SetResult(K_VYRES_NOTFOUND);
    }
    m_messages.push_back(message);
    message->GetLifetime().Restart(K_VYIMSG_LIFETIME_S, 0);
    return SetResult(K_VYRES_OK);
}

VyResult CVyIMSGMessageList::Create(CVyIMSGMessage*& message, const std::uint8_t* bytes, std::size_t length,
                                    const char* senderName) {
    message = new (std::nothrow) CVyIMSGMessage();
    if (!message) return SetResult(K_VYRES_POINTER);
    const VyResult result = message->ReadPacked(bytes, length, senderName);
    if (result != K_VYRES_OK) {
        delete message;
        message = nullptr;
    }
    return SetResult(result);
}

VyResult CVyIMSGMessageList::Remove(CVyIMSGMessage* message) {
    if (!message) return SetResult(K_VYRES_POINTER);
    const auto found = std::find(m_messages.begin(), m_messages.end(), message);
    if (found == m_messages.end()) return SetResult(K_VYRES_NOTFOUND);
    m_messages.erase(found);
    return SetResult(K_VYRES_OK);
}

template <typename Predicate>
VyResult CVyIMSGMessageList::DeleteWhere(Predicate predicate) {
    VyResult result = K_VYRES_OK;
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        if (!*it) {
            result = K_VYRES_POINTER;
            it = m_messages.erase(it);
            continue;
        }
        if (predicate(**it)) {
            delete *it;
            it = m_messages.erase(it);
        } else {
            ++it;
        }
    }
    return SetResult(result);
}

VyResult CVyIMSGMessageList::DeleteAll() {
    return DeleteWhere([](CVyIMSGMessage&) { return true; });
}

VyResult CVyIMSGMessageList::DeleteExpired() {
    return DeleteWhere([](CVyIMSGMessage& message) {
        return message.GetLifetime().HasExpired() != 0 || message.GetLifetime().IsExpired();
    });
}

VyResult CVyIMSGMessageList::DeleteByTarget(std::int32_t targetId) {
    return DeleteWhere([targetId](CVyIMSGMessage& message) { return message.GetTargetId() == targetId; });
}

VyResult CVyIMSGMessageList::Find(CVyIMSGMessage*& message, std::int32_t command, std::int32_t type,
                                  const std::string& text, std::int32_t targetId, bool useTarget,
                                  std::int32_t sourceId, bool useSource, const char* senderName) {
    message = nullptr;
    for (CVyIMSGMessage* candidate : m_messages) {
        if (!candidate || candidate->GetCommand() != command || candidate->GetType() != type) continue;
        if (!candidate->Matches(text, targetId, useTarget, sourceId, useSource)) continue;
        if (senderName && candidate->GetSenderName() != senderName) continue;
        message = candidate;
        return SetResult(K_VYRES_OK);
    }
    return SetResult(K_VYRES_NOTFOUND);
}

VyResult CVyIMSGMessageList::FindAndRemove(CVyIMSGMessage*& message, std::int32_t command, std::int32_t type,
                                           const std::string& text, std::int32_t targetId, bool useTarget,
                                           std::int32_t sourceId, bool useSource, const char* senderName) {
    const VyResult result = Find(message, command, type, text, targetId, useTarget, sourceId, useSource, senderName);
    if (result != K_VYRES_OK) return result;
    return Remove(message);
}
