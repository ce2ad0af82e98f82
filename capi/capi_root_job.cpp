/*
 * Runs the start-up of a CAPI application as a state machine that moves on by at most one state
 * per step. Step reads the received messages and then handles the current state: settings go into
 * the manager's number plan, controller records become table entries and pool connections, and
 * LISTEN_REQ goes to the controllers in the table. The order matters: the connections need the
 * ApplID taken in the first state, and the listen state walks the table built before it. The
 * waiting states share one timer, and the manager holds what was built.
 */
#include "capi/capi_root_job.h"

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "data/data_type_handler.h"
#include "data/general_settings.h"
#include "data/isdn_controller.h"
#include "data/preferences.h"
#include "data/record_factory.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"

namespace {

// Joins profile bytes 2 and 3, low byte first, to the controller's number of B channels: bytes 02
// 00 give 2, bytes 1E 00 give 30.
std::uint16_t ProfileBChannels(const CVyCAPIControllerEntry& entry) {
    return static_cast<std::uint16_t>(entry.GetProfile()[2] | (entry.GetProfile()[3] << 8));
}

}  // namespace

CVyCAPIJobDataRoot::CVyCAPIJobDataRoot() : CVyCAPIJobData(K_VYDT_CAPI_JOBDATA_ROOT) {
    Timers().CreateTimer(K_CAPIROOT_TIMER_WAIT, K_CAPIROOT_WAIT_SECONDS, 0);
}

CVyCAPIJobDataRoot::~CVyCAPIJobDataRoot() {
    DeleteControllerRecords();
}

// The record is known only as CVyData here, so it is destroyed through the operations registered
// for its type code. Clearing the pointer keeps the destructor from destroying it a second time.
void CVyCAPIJobDataRoot::DeleteControllerRecords() {
    CVyDataTypeOps ops;
    if (m_controllers != nullptr && VyFindDataType(K_VYDT_DTHDLR_DATATYPEHANDLER, ops) && ops.destroy != nullptr) {
        ops.destroy(m_controllers);
    }
    m_controllers = nullptr;
}

VyResult CVyCAPIJobDataRoot::Step() {
    ReadReceived();
    return StateMachine();
}

VyResult CVyCAPIJobDataRoot::StateMachine() {
    SetResult(K_VYRES_OK);
    switch (GetState()) {
        case K_CAPIJOB_STATE_START: return StepStart();
        case K_CAPIROOT_STATE_SETTINGS: return StepSettings();
        case K_CAPIROOT_STATE_CONTROLLERS: return StepControllers();
        case K_CAPIROOT_STATE_LISTEN: return StepListen();
        case K_CAPIROOT_STATE_LISTEN_CONFIRMED:
            // The flag is looked at before the timer, so a confirmation seen in the same step in
            // which the time runs out still counts.
            if (GetParent() != nullptr && GetParent()->GetListenConfirmed() != 0) {
                SetState(K_CAPIROOT_STATE_RUNNING);
            } else if (Timers().HasExpired(K_CAPIROOT_TIMER_WAIT)) {
                SetState(K_CAPIJOB_STATE_ENDING);
            }
            return GetResult();
        case K_CAPIJOB_STATE_ENDING: SetState(K_CAPIJOB_STATE_CLOSING); return GetResult();
        case K_CAPIJOB_STATE_CLOSING: SetState(K_CAPIJOB_STATE_ENDED); return GetResult();
        default: return GetResult();
    }
}

VyResult CVyCAPIJobDataRoot::StepStart() {
    CVyCAPIManager* parent = GetParent();
    if (parent != nullptr) {
        if (const CVyCAPIJobList* roots = parent->GetJobList(K_VYDT_CAPI_JOBDATA_ROOT)) {
            for (CVyCAPIJobData* other : *roots) {
                // The root that started first keeps the manager.
                if (other != this && other->GetState() != K_CAPIJOB_STATE_START) {
                    SetState(K_CAPIJOB_STATE_ENDED);
                    return GetResult();
                }
            }
        }
    }
    // The later states use GetParent() without checking it; they rely on this test having ended a
    // job that has no manager.
    if (GetOwnerThread() == nullptr || parent == nullptr) {
        SetState(K_CAPIJOB_STATE_ENDED);
        return SetResult(K_VYRES_POINTER);
    }
    // Must be set before the controllers are built and the LISTEN requests sent, since
    // MakeConnections registers its connections under this ApplID.
    SetApplId(parent->applId);
    const std::int32_t type =
        parent->ModeFlag() == 1 ? K_VYDT_TP_DTHDLR_DATAGENERAL : K_VYDT_TP_DTHDLR_DATAPREFERENCES;
    if (RequestRecords(type) != K_VYRES_OK) {
        SetState(K_CAPIJOB_STATE_ENDED);
        return GetResult();
    }
    Timers().Start(K_CAPIROOT_TIMER_WAIT);
    SetState(K_CAPIROOT_STATE_SETTINGS);
    return GetResult();
}

VyResult CVyCAPIJobDataRoot::RequestRecords(std::int32_t dataType) {
    CVyMessagePtr message = VyNewMessageWithData(dataType);
    if (message == nullptr) return SetResult(K_VYRES_NOMEMORY);
    message->SetKindCommand(K_VYMSG_KIND_REQUEST, 1, 5);
    message->SetReferences(0, GetOwnId(), 0);
    return PostMessage(std::move(message), K_VYTHREAD_DATA_SERVER_ID, NextSequenceNumber());
}

// The first confirmation in the queue decides, even one that carries no data: the number plan then
// keeps its values and the job goes on to the controller request.
VyResult CVyCAPIJobDataRoot::StepSettings() {
    CVyDiallingRules& plan = GetParent()->NumberPlan();
    bool answered = false;
    CVyMessage* message = nullptr;
    for (bool more = MessageQueue().First(message); more; more = MessageQueue().Next(message)) {
        // Other kinds of message are passed over here and dropped with the rest of the queue
        // below.
        if (message->GetKind() != K_VYMSG_KIND_CONFIRMATION) continue;
        answered = true;
        if (message->GetCode() == K_VYMSG_CODE_DATA_FOUND && message->GetData() != nullptr) {
            if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATAGENERAL) {
                const auto* general = static_cast<const CVyDataGeneral*>(message->GetData());
                plan.SetExternPair(general->GetExternPrefixDigit(), general->GetExternSuffixDigit(),
                                   general->GetInternDigitsCount());
                plan.SetInternPair(general->GetInternPrefixDigit(), general->GetInternSuffixDigit());
                plan.SetFurtherText(general->GetCapiProvider());
            } else if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATAPREFERENCES) {
                // The preferences' dialling values, their provider text as the rules' text,
                // the CTI source number as the job's own number and the target's
                // automatic-line flag as the rules mode.
                const auto* prefs = static_cast<const CVyDataPreferences*>(message->GetData());
                plan.SetExternPair(prefs->GetPhoneNumberExternPrefix(), prefs->GetPhoneNumberExternSuffix(),
                                   static_cast<std::int32_t>(prefs->GetNumberInternDigitsCount()));
                plan.SetInternPair(prefs->GetPhoneNumberInternPrefix(), prefs->GetPhoneNumberInternSuffix());
                plan.SetCityCode(prefs->GetCityAreaCode());
                plan.SetAutomaticLine(prefs->FlagSourceAutomaticLine().GetValue());
                plan.SetFurtherText(prefs->GetTapiProvider());
                SetOwnNumber(prefs->GetPhoneNumberCtiSource());
                plan.SetRulesMode(prefs->FlagCtiTargetAutomaticLine().GetValue());
            }
        }
        break;
    }
    if (answered) {
        // Emptied only after the loop, because the loop reads records that belong to the queued
        // messages, and before the next request, so that this confirmation is gone when
        // StepControllers looks for its own.
        MessageQueue().ReleaseAll();
        // When the request cannot be posted, the state stays as it is and the timer started in
        // StepStart keeps running; its expiry then ends the job.
        if (RequestRecords(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER) == K_VYRES_OK) {
            Timers().SetTimeoutAndStart(K_CAPIROOT_TIMER_WAIT, K_CAPIROOT_WAIT_SECONDS, 0);
            SetState(K_CAPIROOT_STATE_CONTROLLERS);
        }
        return GetResult();
    }
    MessageQueue().ReleaseAll();
    if (Timers().HasExpired(K_CAPIROOT_TIMER_WAIT)) SetState(K_CAPIJOB_STATE_ENDING);
    return GetResult();
}

VyResult CVyCAPIJobDataRoot::StepControllers() {
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_DTHDLR_DATATYPEHANDLER, true);
    if (answer == nullptr || answer->GetKind() != K_VYMSG_KIND_CONFIRMATION) {
        if (Timers().HasExpired(K_CAPIROOT_TIMER_WAIT)) SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    // Taken off the queue before the smart pointer takes it over, so that the message has one
    // owner and is freed on each way out of this method.
    MessageQueue().Remove(answer);
    CVyMessagePtr owned(answer);
    // An answer without found data selects the second way of building: the table is filled from
    // the driver's profiles alone.
    if (owned->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
        BuildControllers(nullptr);
    } else if (owned->GetData() != nullptr &&
               VyRecordAs<CVyDataTypeHandler>(owned->GetData())->GetDataType() ==
                   K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER) {
        DeleteControllerRecords();
        // The handler changes owner here. Detaching it from the message keeps the message's
        // destructor from freeing a record that m_controllers still points to.
        m_controllers = owned->GetData();
        owned->SetData(nullptr);
        BuildControllers(m_controllers);
    }
    Timers().Stop(K_CAPIROOT_TIMER_WAIT);
    GetParent()->ControllersKnown() = 1;
    SetState(K_CAPIROOT_STATE_LISTEN);
    return GetResult();
}

// Makes one connection per B channel, with indexes from 0: a controller with 2 channels gets 0 and
// 1, one with 0 channels gets none. The first failure stops the loop and leaves the connections
// made so far in the pool. BuildControllers goes on with the next controller, but the failure
// stays in the job's result, which StepControllers returns.
VyResult CVyCAPIJobDataRoot::MakeConnections(CVyCAPIControllerEntry& entry) {
    CLChPool& pool = GetParent()->PlciPool();
    const std::uint16_t channels = ProfileBChannels(entry);
    for (std::uint32_t index = 0; index < channels; ++index) {
        if (pool.MakePlci(GetApplId(), index, &entry) != K_VYRES_OK) return SetResult(K_VYRES_NONEFOUND);
    }
    return GetResult();
}

VyResult CVyCAPIJobDataRoot::BuildControllers(CVyData* handlerRecord) {
    CVyCAPIManager& parent = *GetParent();
    // Comes first because the channel count that MakeConnections uses is read from these profiles.
    if (parent.RefreshControllerProfiles() != K_VYRES_OK) {
        return SetResult(K_VYRES_CAPIFAILED);
    }
    CVyCAPIControllerTable& table = parent.ControllerTable();
    if (handlerRecord == nullptr) {
        CVyCAPIControllerTable::Position position;
        table.StartIteration(position);
        // Without records the entry's own text and further value supply the job's number and the
        // rules mode. Both are set anew for each entry, so with two controllers those of the
        // second one visited remain.
        while (CVyCAPIControllerEntry* entry = table.Next(position)) {
            SetOwnNumber(entry->text);
            parent.NumberPlan().SetRulesMode(static_cast<std::int32_t>(entry->furtherValue));
            MakeConnections(*entry);
        }
        return GetResult();
    }
    auto* handler = VyRecordAs<CVyDataTypeHandler>(handlerRecord);
    CVyDataTypeHandler::Position position;
    handler->GetFirstPosition(&position);
    while (CVyData* record = handler->GetNext(&position)) {
        const auto* controller = static_cast<const CVyDataISDNController*>(record);
        CVyCAPIControllerEntry* entry = nullptr;
        // Records only refine entries that the table already has; a record for a controller number
        // not found there is skipped and creates nothing.
        if (table.FindEntry(controller->GetControllerNumber(), entry) != K_VYRES_OK) continue;
        if (!controller->GetUse()) {
            // Taking the entry out of the table also keeps StepListen from sending it a
            // LISTEN_REQ, as that method walks the same table.
            table.RemoveAndDelete(controller->GetControllerNumber());
            continue;
        }
        entry->value = controller->GetSourceAutomaticLine() ? 1 : 0;
        entry->furtherValue = controller->Functions().GetStyleValue();
        entry->text = controller->SourceNumber().GetNumber();
        MakeConnections(*entry);
    }
    return GetResult();
}

VyResult CVyCAPIJobDataRoot::StepListen() {
    CVyCAPIManager& parent = *GetParent();
    // The flag belongs to the manager, so a LISTEN sent by another job is enough: this one sends
    // nothing and waits for the same confirmation with a full waiting time.
    if (parent.GetListenSent() != 0) {
        Timers().SetTimeoutAndStart(K_CAPIROOT_TIMER_WAIT, K_CAPIROOT_WAIT_SECONDS, 0);
        SetState(K_CAPIROOT_STATE_LISTEN_CONFIRMED);
        return GetResult();
    }
    std::uint32_t sent = 0;
    CVyCAPIControllerTable::Position position;
    parent.ControllerTable().StartIteration(position);
    while (CVyCAPIControllerEntry* entry = parent.ControllerTable().Next(position)) {
        // One accepted request is enough to go on: with two controllers of which one fails, sent
        // is 1 and the job waits for the confirmation.
        if (SendListenReq(entry->GetId(), K_CAPIROOT_INFO_MASK, K_CAPIROOT_CIP_MASK) == K_VYRES_OK) ++sent;
    }
    if (sent == 0) {
        SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    // Set only after a request went out, since a set flag makes StepListen skip the sending.
    parent.SetListenSent(1);
    Timers().SetTimeoutAndStart(K_CAPIROOT_TIMER_WAIT, K_CAPIROOT_WAIT_SECONDS, 0);
    SetState(K_CAPIROOT_STATE_LISTEN_CONFIRMED);
    return SetResult(K_VYRES_OK);
}
