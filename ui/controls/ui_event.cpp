#include "ui/controls/ui_event.h"

#include "foundation/small_records.h"
#include "threads/message.h"
#include "data/record_factory.h"
#include "threads/record_types.h"

VyResult VyRaiseUIEvent(VyUIEventTarget& target, const std::string& name, const std::string& value) {
    if (target.receiverId == 0 || target.endpoint == nullptr) return K_VYRES_FAIL;
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_INFODATA) || message == nullptr) return K_VYRES_NOMEMORY;
    auto* record = VyRecordAs<INFODATA>(message->GetData());
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_NOMEMORY;
    }
    record->Set(name.c_str(), value);
    message->SetKindCommand(K_VYMSG_KIND_INFO, K_VYUIEVENT_COMMAND, K_VYUIEVENT_SUBCOMMAND);
    ++target.sequence;
    return message->Post(target.receiverId, target.senderId, target.endpoint,
                         static_cast<std::uint32_t>(target.sequence), true, false);
}
