#include "tools/server_stand_in_win32.h"

#include "foundation/cstring.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/tsp_record_types.h"

CVyServerStandIn::CVyServerStandIn(CVyMsgDistributor* distributor, std::uint16_t id)
    : CVyStandInThread(distributor, id, "SERVER_STAND_IN"),
      m_defaultReply(K_VYMSG_CODE_SUCCEEDED),
      m_forwardReply(K_VYMSG_CODE_SUCCEEDED) {}

void CVyServerStandIn::SetForwardReply(std::int32_t code) {
    Change([&] { m_forwardReply = code; });
}

std::vector<CVyServerForward> CVyServerStandIn::Forwards() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_forwards;
}

bool CVyServerStandIn::WaitForwards(std::size_t count, DWORD milliseconds) {
    return WaitFor([&] { return m_forwards.size() >= count; }, milliseconds);
}

VyResult CVyServerStandIn::OnForwardRequest(CVyMessage* message) {
    CVyServerForward forward;
    forward.sender = message->GetSenderId();
    forward.code = message->GetCode();
    forward.numbers = *VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData());
    std::int32_t reply = K_SILENT;
    Change([&] {
        m_forwards.push_back(forward);
        reply = m_forwardReply;
    });
    if (reply == K_SILENT) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    message->SetCode(reply);
    return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

void CVyServerStandIn::SetReply(std::uint32_t command, std::int32_t code) {
    Change([&] { m_replies[command] = code; });
}

void CVyServerStandIn::SetDefaultReply(std::int32_t code) {
    Change([&] { m_defaultReply = code; });
}

std::vector<CVyServerCommand> CVyServerStandIn::Commands() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<std::uint32_t> CVyServerStandIn::CommandNumbers() {
    std::vector<std::uint32_t> numbers;
    for (const CVyServerCommand& command : Commands()) {
        numbers.push_back(command.record.function);
    }
    return numbers;
}

bool CVyServerStandIn::WaitCommands(std::size_t count, DWORD milliseconds) {
    return WaitFor([&] { return m_commands.size() >= count; }, milliseconds);
}

std::int32_t CVyServerStandIn::ReplyCode(std::uint32_t command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto reply = m_replies.find(command);
    return reply != m_replies.end() ? reply->second : m_defaultReply;
}

VyResult CVyServerStandIn::OnVyMsgRequest(CVyMessage* message) {
    if (message->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER && message->GetData() != nullptr) {
        return OnForwardRequest(message);
    }
    if (message->GetDataType() != K_VYDT_TAPI_CALL || message->GetData() == nullptr) {
        return ReleaseNotHandled(message);
    }
    CVyServerCommand command;
    command.sender = message->GetSenderId();
    command.record = *VyRecordAs<CVyTAPICall>(message->GetData());
    const std::int32_t code = ReplyCode(command.record.function);
    Change([&] { m_commands.push_back(command); });
    if (code == K_SILENT) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    message->SetCode(code);
    return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

VyResult CVyServerStandIn::Send(std::uint16_t receiverId, CVyMessage* message) {
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), message->GetDataType(), 1, 5, 0);
    return message->Post(receiverId, GetMessageId(), GetDistributor(), NextSequence(), true, false);
}

VyResult CVyServerStandIn::SendState(std::uint16_t receiverId, const CVyTAPICall& record) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_CALL)) {
        return K_VYRES_NOMEMORY;
    }
    *VyRecordAs<CVyTAPICall>(message->GetData()) = record;
    return Send(receiverId, message);
}

VyResult CVyServerStandIn::SendIncomingCall(std::uint16_t receiverId, std::uint32_t serverHandle,
                                            const std::string& callingNumber, const std::string& lineName,
                                            std::uint32_t function) {
    CVyTAPICall record;
    record.foreignHandle = serverHandle;
    record.callingNumber = callingNumber;
    record.calledNumber = "201";
    record.lineName = lineName;
    record.function = function;
    record.SetState(0x2);  // LINECALLSTATE_OFFERING
    return SendState(receiverId, record);
}

VyResult CVyServerStandIn::SendPhoneNumbers(std::uint16_t receiverId, const CVyCTIPhoneNumberHandler& numbers) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CTI_PHONENUMBER_HANDLER)) {
        return K_VYRES_NOMEMORY;
    }
    *VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData()) = numbers;
    return Send(receiverId, message);
}

VyResult CVyServerStandIn::SendState(std::uint16_t receiverId, std::uint32_t hCall, std::uint32_t state) {
    CVyTAPICall record;
    record.hCall = hCall;
    record.SetState(state);
    return SendState(receiverId, record);
}

VyResult CVyServerStandIn::SendLineSet(std::uint16_t receiverId, const CVyTAPILineDataManager& lines) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_LINEDATA_MANAGER)) {
        return K_VYRES_NOMEMORY;
    }
    *VyRecordAs<CVyTAPILineDataManager>(message->GetData()) = lines;
    return Send(receiverId, message);
}

VyResult CVyServerStandIn::SendCallRequest(std::uint16_t receiverId, const CVyTAPICall& record) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_CALL)) {
        return K_VYRES_NOMEMORY;
    }
    *VyRecordAs<CVyTAPICall>(message->GetData()) = record;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TAPI_CALL, 1, 5, 0);
    return message->Post(receiverId, GetMessageId(), GetDistributor(), NextSequence(), true, false);
}

std::vector<CVyServerInfo> CVyServerStandIn::Infos() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_infos;
}

bool CVyServerStandIn::WaitInfos(std::size_t count, DWORD milliseconds) {
    return WaitFor([&] { return m_infos.size() >= count; }, milliseconds);
}

std::vector<CVyServerConfirmation> CVyServerStandIn::Confirmations() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_confirmations;
}

bool CVyServerStandIn::WaitConfirmations(std::size_t count, DWORD milliseconds) {
    return WaitFor([&] { return m_confirmations.size() >= count; }, milliseconds);
}

VyResult CVyServerStandIn::OnVyMsgInfo(CVyMessage* message) {
    CVyServerInfo info;
    info.sender = message->GetSenderId();
    info.command = message->GetCommand();
    info.dataType = message->GetDataType();
    if (info.dataType == K_VYDT_VYCSTRING && message->GetData() != nullptr) {
        const CVyCString* text = VyRecordAs<CVyCString>(message->GetData());
        info.identifier = text->GetIdentifier();
        info.data = text->GetData();
    }
    Change([&] { m_infos.push_back(info); });
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyServerStandIn::OnVyMsgConf(CVyMessage* message) {
    CVyServerConfirmation confirmation;
    confirmation.sender = message->GetSenderId();
    confirmation.code = message->GetCode();
    confirmation.dataType = message->GetDataType();
    if (confirmation.dataType == K_VYDT_TAPI_CALL && message->GetData() != nullptr) {
        confirmation.record = *VyRecordAs<CVyTAPICall>(message->GetData());
    }
    Change([&] { m_confirmations.push_back(confirmation); });
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}
