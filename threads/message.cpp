#include "threads/message.h"

#include <array>
#include <mutex>
#include <new>
#include <unordered_set>

#include "threads/data_types.h"
#include "threads/distributor.h"

namespace {

// A message starts with the largest time-out, so a timer started without one of its own does
// not expire.
constexpr std::uint32_t kNeverSeconds = 0x7FFFFFF;

constexpr std::array<const char*, 6> kKindNames = {"UNSPECIFIED", "REQUEST", "CONFIRMATION",
                                                   "LOG",         "INFO",    "SIGNAL"};

constexpr std::array<const char*, 32> kCodeNames = {
    "UNSPECIFIED", "IPADDRESS_PREFERED", "DATA_FOUND",      "DATA_NOT_FOUND", "DATA_FOUND_LAST",
    "DATA_FOUND_LOCKED", "DATA_REMOVED", "DATA_PENDING",   "FILE_PATHNAME",  "DATA_REQUEST",
    "REFUSED",     "ACCEPTED",           "ENDED",           "FAILED",         "SUCCEEDED",
    "ALIVE",       "NOTIFICATION",       "LOCK",            "TIMEOUT",        "SHUTDOWN",
    "ONLINE_OR_PAUSED", "CONNECT",       "DISCONNECT",      "TICK",           "SHORTCUT",
    "CLICKED",     "DOUBLECLICKED",      "SELECTED",        "DESELECTED",     "CLOSE",
    "CALL_CONNECTED", "CALL_ECT_ESTABLISHED"};

template <std::size_t N>
bool FindName(const std::array<const char*, N>& names, const std::string& text, std::int32_t& value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            value = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

// The messages that exist. Never destroyed, so that threads still releasing messages while
// the process ends find it intact.
struct CLiveMessages {
    std::mutex mutex;
    std::unordered_set<const CVyMessage*> messages;
};

CLiveMessages& Live() {
    static CLiveMessages* live = new CLiveMessages;
    return *live;
}

}  // namespace

CVyMessage::CVyMessage() { m_timer.SetTimeout(kNeverSeconds, 0); }

bool CVyMessage::NewMessage(CVyMessage*& message) {
    message = new (std::nothrow) CVyMessage;
    if (message == nullptr) {
        return false;
    }
    try {
        CLiveMessages& live = Live();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.messages.insert(message);
    } catch (const std::bad_alloc&) {
        delete message;
        message = nullptr;
        return false;
    }
    return true;
}

bool CVyMessage::NewMessageWithData(CVyMessage*& message, int type) {
    if (!NewMessage(message)) {
        return false;
    }
    if (!message->CreateData(type)) {
        ReleaseMessage(message);
        message = nullptr;
        return false;
    }
    return true;
}

VyResult CVyMessage::Free(CVyMessage* message, bool deleteData) {
    if (message == nullptr) {
        return K_VYRES_POINTER;
    }
    {
        CLiveMessages& live = Live();
        std::lock_guard<std::mutex> lock(live.mutex);
        auto found = live.messages.find(message);
        if (found == live.messages.end()) {
            return K_VYRES_NOTINLIST;
        }
        if (!message->IsValid()) {
            return K_VYRES_FAIL;
        }
        live.messages.erase(found);
    }
    if (deleteData && message->m_data != nullptr) {
        DeleteDataByType(message);
    }
    delete message;
    return K_VYRES_OK;
}

VyResult CVyMessage::ReleaseMessage(CVyMessage* message) { return Free(message, true); }

VyResult CVyMessage::ReleaseMessageKeepData(CVyMessage* message) { return Free(message, false); }

bool CVyMessage::IsLive(const CVyMessage* message) {
    if (message == nullptr) {
        return false;
    }
    CLiveMessages& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.messages.count(message) != 0;
}

std::size_t CVyMessage::LiveCount() {
    CLiveMessages& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.messages.size();
}

void CVyMessage::Init(std::int32_t kind, CVyData* data, std::int32_t dataType, std::int32_t command,
                      std::int32_t subcommand, std::int32_t code) {
    m_kind = kind;
    m_data = data;
    m_dataType = dataType;
    m_code = code;
    if (command != 0) {
        m_command = command;
        m_subcommand = subcommand;
    }
}

void CVyMessage::SetKindCommand(std::int32_t kind, std::int32_t command, std::int32_t subcommand) {
    m_kind = kind;
    m_command = command;
    m_subcommand = subcommand;
}

void CVyMessage::SetReferences(std::uint32_t destinationRef, std::uint32_t sourceRef, std::uint32_t auxValue) {
    m_destinationRef = destinationRef;
    m_sourceRef = sourceRef;
    m_auxValue = auxValue;
}

void CVyMessage::SwapReferences() { std::swap(m_destinationRef, m_sourceRef); }

void CVyMessage::SetTimeout(std::uint32_t seconds, std::uint32_t milliseconds) {
    m_timer.SetTimeout(seconds, milliseconds);
}

bool CVyMessage::CreateData(int type) {
    CVyData* record = nullptr;
    if (!CreateDataByType(record, type)) {
        return false;
    }
    if (m_data != nullptr) {
        DeleteDataByType(this);
    }
    m_data = record;
    m_dataType = type;
    return true;
}

VyResult CVyMessage::CloneHeader(CVyMessage*& clone) const {
    if (!NewMessage(clone)) {
        return K_VYRES_NOMEMORY;
    }
    clone->m_command = m_command;
    clone->m_subcommand = m_subcommand;
    clone->m_dataType = m_dataType;
    clone->m_code = m_code;
    clone->m_kind = m_kind;
    clone->m_sequenceNumber = m_sequenceNumber;
    clone->m_auxValue = m_auxValue;
    clone->m_destinationRef = m_destinationRef;
    clone->m_sourceRef = m_sourceRef;
    clone->m_senderId = m_senderId;
    clone->m_receiverId = m_receiverId;
    clone->m_monitorOwnerId = m_monitorOwnerId;
    clone->m_extraValue = m_extraValue;
    clone->m_receiverName = m_receiverName;
    clone->m_text1 = m_text1;
    clone->m_text2 = m_text2;
    return K_VYRES_OK;
}

VyResult CVyMessage::Clone(CVyMessage*& clone) const {
    const VyResult result = CloneHeader(clone);
    if (VyFailed(result) || m_data == nullptr) {
        return result;
    }
    CVyData* record = nullptr;
    if (!CreateDataByType(record, m_dataType)) {
        ReleaseMessage(clone);
        clone = nullptr;
        return K_VYRES_NOMEMORY;
    }
    clone->m_data = record;
    if (!CopyDataByType(m_data, record, m_dataType)) {
        ReleaseMessage(clone);
        clone = nullptr;
        return K_VYRES_FAIL;
    }
    return K_VYRES_OK;
}

bool CVyMessage::IsValid() const {
    return m_kind >= 0 && m_kind <= K_VYMSG_KIND_SIGNAL && m_command >= 0 && m_command <= 11 &&
           m_subcommand >= 0 && m_subcommand <= 11 && m_dataType >= 0 && m_dataType <= K_VYDT_LAST_CODE &&
           m_code >= 0 && m_code < 32;
}

const char* CVyMessage::KindName(std::int32_t kind) {
    if (kind < 0 || kind >= static_cast<std::int32_t>(kKindNames.size())) {
        return "ERROR_MSSTPE_UNKNOWN";
    }
    return kKindNames[kind];
}

bool CVyMessage::ParseKindName(const std::string& text) { return FindName(kKindNames, text, m_kind); }

const char* CVyMessage::GetCodeName(std::int32_t code) {
    if (code < 0 || code >= static_cast<std::int32_t>(kCodeNames.size())) {
        return "ERROR_ATTRIBUTE_UNKNOWN";
    }
    return kCodeNames[code];
}

bool CVyMessage::ParseCodeName(const std::string& text) { return FindName(kCodeNames, text, m_code); }

const char* CVyMessage::DataTypeName(std::int32_t type) { return VyDataTypeName(type); }

bool CVyMessage::ParseDataTypeName(const std::string& text) {
    int code = 0;
    const bool found = VyParseDataTypeName(text, code);
    m_dataType = code;
    return found;
}

VyResult CVyMessage::Post(std::uint16_t receiverId, std::uint16_t senderId, CVyMsgDistributor* distributor,
                          std::uint32_t sequenceNumber, bool releaseOnFailure, bool parkIfMissing) {
    if (distributor != nullptr) {
        distributor->RetryPending();
    }
    std::uint16_t receiver = receiverId;
    if (m_kind == K_VYMSG_KIND_CONFIRMATION) {
        SwapReferences();
        receiver = m_senderId;
        m_senderId = senderId;
    } else {
        m_senderId = senderId;
        m_sequenceNumber = sequenceNumber;
    }
    // After a successful delivery the message belongs to the receiver: do not touch it again.
    const VyResult result = DeliverMessage(this, receiver, distributor, parkIfMissing);
    if (VyFailed(result) && releaseOnFailure) {
        ReleaseMessage(this);
    }
    return result;
}

VyResult CVyMessage::Confirm(std::uint16_t senderId, CVyMsgDistributor* distributor, bool releaseOnFailure) {
    m_kind = K_VYMSG_KIND_CONFIRMATION;
    return Post(0, senderId, distributor, 0, releaseOnFailure, false);
}

VyResult CVyMessage::DeliverMessage(CVyMessage* message, std::uint16_t receiverId, CVyMsgDistributor* distributor,
                                    bool parkIfMissing) {
    if (distributor == nullptr) {
        return K_VYRES_POINTER;
    }
    if (message == nullptr) {
        return K_VYRES_POINTER;
    }
    message->m_receiverId = receiverId;
    return distributor->Deliver(message, receiverId, parkIfMissing);
}
