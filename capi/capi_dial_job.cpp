#include "capi/capi_dial_job.h"

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "threads/message.h"
#include "threads/thread_ids.h"

CVyCAPIJobDataDial::CVyCAPIJobDataDial() : CVyCAPIJobData(K_VYDT_CAPI_JOBDATA_DIAL) {
    Timers().CreateTimer(K_CAPIDIAL_TIMER_SEQUENCE, 11, 0);
    Timers().CreateTimer(K_CAPIDIAL_TIMER_STEP, K_CAPIDIAL_STEP_SECONDS, 0);
    Timers().CreateTimer(K_CAPIDIAL_TIMER_LINE, K_CAPIDIAL_LINE_SECONDS, 0);
}

bool CVyCAPIJobDataDial::CopyFrom(const CVyCAPIJobData& other) {
    if (!CVyCAPIJobData::CopyFrom(other)) return false;
    const auto& dial = static_cast<const CVyCAPIJobDataDial&>(other);
    m_targetNumber = dial.m_targetNumber;
    m_sourceNumber = dial.m_sourceNumber;
    m_internalNumber = dial.m_internalNumber;
    return true;
}

VyResult CVyCAPIJobDataDial::Step() {
    ReadReceived();
    return StateMachine();
}

void CVyCAPIJobDataDial::ReadFrameworkQueue() {
    if (!DrainQueueForShutdown()) return;
    const std::int32_t state = GetState();
    if (state != K_CAPIJOB_STATE_ENDING && state != K_CAPIJOB_STATE_CLOSING && state != K_CAPIJOB_STATE_REFUSED &&
        state != K_CAPIJOB_STATE_ENDED) {
        SetState(K_CAPIJOB_STATE_ENDING);
    }
}

bool CVyCAPIJobDataDial::AnyTimerRunOut() {
    Timers().CheckAll();
    return Timers().GetExpiredCount() > 0;
}

CLChPLCI* CVyCAPIJobDataDial::Tagged(std::uint32_t tag) {
    CLChConnection* found = nullptr;
    if (Connections().FindByTag(tag, found) != K_VYRES_OK) return nullptr;
    return found->AsPlci();
}

void CVyCAPIJobDataDial::Report(std::uint16_t receiverId, std::int32_t code) {
    if (GetRequestMessage() != nullptr) PostRequestInfo(GetRequestMessage(), receiverId, code, nullptr, false);
}

VyResult CVyCAPIJobDataDial::StateMachine() {
    SetResult(K_VYRES_OK);
    ReadFrameworkQueue();
    const std::int32_t state = GetState();
    const bool timed = state == K_CAPIDIAL_STATE_FIRST_SETUP || state == K_CAPIDIAL_STATE_FIRST_HELD ||
                       state == K_CAPIDIAL_STATE_SECOND_CALL || state == K_CAPIDIAL_STATE_RETRIEVING ||
                       state == K_CAPIDIAL_STATE_CLEARING || state == K_CAPIDIAL_STATE_TRANSFERRED;
    if (timed && AnyTimerRunOut()) {
        SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    switch (state) {
        case K_CAPIJOB_STATE_START: return StepStart();
        case K_CAPIDIAL_STATE_FIRST_CALL: return StepFirstCall();
        case K_CAPIDIAL_STATE_FIRST_SETUP: return StepFirstSetUp();
        case K_CAPIDIAL_STATE_FIRST_HELD: return StepFirstHeld();
        case K_CAPIDIAL_STATE_SECOND_CALL: return StepSecondCall();
        case K_CAPIDIAL_STATE_RETRIEVING: return StepRetrieving();
        case K_CAPIDIAL_STATE_CLEARING:
        case K_CAPIDIAL_STATE_TRANSFERRED: return StepAllCleared();
        case K_CAPIJOB_STATE_CLOSING: return StepClosing();
        case K_CAPIJOB_STATE_REFUSED: return StepRefused();
        case K_CAPIJOB_STATE_ENDING: return StepAborting();
        default: return SetResult(K_VYRES_NONEFOUND);
    }
}

bool CVyCAPIJobDataDial::LineTaken() const {
    const CVyCAPIJobList* dials = GetParent()->GetJobList(K_VYDT_CAPI_JOBDATA_DIAL);
    if (dials == nullptr) return false;
    for (const CVyCAPIJobData* other : *dials) {
        if (other == this || other->GetState() == K_CAPIJOB_STATE_START) continue;
        if (static_cast<const CVyCAPIJobDataDial*>(other)->m_sourceNumber == m_sourceNumber) return true;
    }
    return false;
}

VyResult CVyCAPIJobDataDial::StepStart() {
    CVyCAPIManager* parent = GetParent();
    if (parent == nullptr) return SetResult(K_VYRES_POINTER);
    if (!LineTaken() && Connections().Borrow(parent->PlciPool(), 2, false) == K_VYRES_OK) {
        NumberPlan().Copy(parent->NumberPlan());
        SetApplId(parent->applId);
        Timers().SetTimeoutAndStart(K_CAPIDIAL_TIMER_SEQUENCE, K_CAPIDIAL_SEQUENCE_SECONDS, 0);
        Timers().Start(K_CAPIDIAL_TIMER_STEP);
        SetState(K_CAPIDIAL_STATE_FIRST_CALL);
        return GetResult();
    }
    // Waiting for a free line: timer 9 bounds the wait from its first start.
    if (Timers().HasExpired(K_CAPIDIAL_TIMER_LINE) || Timers().Find(K_CAPIDIAL_TIMER_LINE)->IsExpired()) {
        SetState(K_CAPIJOB_STATE_REFUSED);
    } else if (!Timers().IsRunning(K_CAPIDIAL_TIMER_LINE)) {
        Timers().Start(K_CAPIDIAL_TIMER_LINE);
    }
    return GetResult();
}

VyResult CVyCAPIJobDataDial::Call(CLChPLCI* connection, bool first) {
    std::string called = first ? m_sourceNumber : m_targetNumber;
    std::string calling = GetOwnNumber();
    if (const CVyCAPIControllerEntry* entry = connection->GetControllerEntry()) {
        calling = entry->text;
        NumberPlan().SetRulesMode(first ? static_cast<std::int32_t>(entry->value) : 0);
        NumberPlan().Normalise(called);
    }
    return SendConnectReq(connection, K_CAPI_CIP_TELEPHONY, called, calling);
}

VyResult CVyCAPIJobDataDial::StepFirstCall() {
    if (AnyTimerRunOut()) {
        SetState(K_CAPIJOB_STATE_REFUSED);
        return GetResult();
    }
    CLChConnection* taken = nullptr;
    if (Connections().Take(taken) != K_VYRES_OK || taken->AsPlci() == nullptr) {
        SetState(K_CAPIJOB_STATE_REFUSED);
        return GetResult();
    }
    CLChPLCI* first = taken->AsPlci();
    if (Call(first, true) != K_VYRES_OK) {
        SetState(K_CAPIJOB_STATE_REFUSED);
        return GetResult();
    }
    first->SetTag(K_CAPIDIAL_TAG_FIRST);
    if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_ACCEPTED, false);
    PostStatusText("");
    Timers().SetTimeoutAndStart(K_CAPIDIAL_TIMER_STEP, K_CAPIDIAL_ANSWER_SECONDS, 0);
    SetState(K_CAPIDIAL_STATE_FIRST_SETUP);
    return SetResult(K_VYRES_OK);
}

VyResult CVyCAPIJobDataDial::StepFirstSetUp() {
    CLChPLCI* first = Tagged(K_CAPIDIAL_TAG_FIRST);
    if (first == nullptr) {
        SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    if (first->GetState() == K_CLCH_IDLE) {
        if (first->Message().infoOrReason == K_CAPI_REASON_NOCABLE) PostStatusText(K_CAPIDIAL_TEXT_NOCABLE);
        SetState(K_CAPIJOB_STATE_CLOSING);
        return GetResult();
    }
    if (first->GetState() != K_CLCH_ACTIVE) return GetResult();
    if (!m_connectedReported) {
        Report(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, K_VYMSG_CODE_CALL_CONNECTED);
        m_connectedReported = true;
    }
    if (SendFacilityReq(first, K_CAPI_SS_HOLD, 0) != K_VYRES_OK) return SetResult(K_VYRES_NONEFOUND);
    Timers().SetTimeoutAndStart(K_CAPIDIAL_TIMER_STEP, K_CAPIDIAL_STEP_SECONDS, 0);
    SetState(K_CAPIDIAL_STATE_FIRST_HELD);
    return GetResult();
}

VyResult CVyCAPIJobDataDial::StepFirstHeld() {
    CLChPLCI* first = Tagged(K_CAPIDIAL_TAG_FIRST);
    if (first == nullptr) {
        SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    if (first->GetState() == K_CLCH_IDLE) {
        SetState(K_CAPIJOB_STATE_CLOSING);
        return GetResult();
    }
    if (first->GetState() != K_CLCH_HELD) return GetResult();
    if (m_second == nullptr) {
        CLChConnection* taken = nullptr;
        if (Connections().Take(taken) != K_VYRES_OK || taken->AsPlci() == nullptr) {
            return SetResult(K_VYRES_NONEFOUND);
        }
        m_second = taken->AsPlci();
    }
    if (Call(m_second, false) != K_VYRES_OK) return SetResult(K_VYRES_NONEFOUND);
    m_second->SetTag(K_CAPIDIAL_TAG_SECOND);
    Timers().SetTimeoutAndStart(K_CAPIDIAL_TIMER_STEP, K_CAPIDIAL_STEP_SECONDS, 0);
    SetState(K_CAPIDIAL_STATE_SECOND_CALL);
    return GetResult();
}

VyResult CVyCAPIJobDataDial::StepSecondCall() {
    CLChPLCI* first = Tagged(K_CAPIDIAL_TAG_FIRST);
    CLChPLCI* second = Tagged(K_CAPIDIAL_TAG_SECOND);
    if (first == nullptr || second == nullptr) {
        SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    std::int32_t next = GetState();
    if (first->GetState() == K_CLCH_HELD) {
        if ((second->Message().infoNumber & 0xFF) == 1) {
            if (SendFacilityReq(first, K_CAPI_SS_ECT, second->Message().plci) != K_VYRES_OK) {
                SetState(K_CAPIJOB_STATE_ENDING);
                return GetResult();
            }
            Report(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, K_VYMSG_CODE_CALL_ECT_ESTABLISHED);
            next = K_CAPIDIAL_STATE_TRANSFERRED;
        } else if (second->GetState() == K_CLCH_IDLE) {
            if (SendFacilityReq(first, K_CAPI_SS_RETRIEVE, 0) != K_VYRES_OK) {
                SetState(K_CAPIJOB_STATE_ENDING);
                return GetResult();
            }
            next = K_CAPIDIAL_STATE_RETRIEVING;
        } else {
            return GetResult();
        }
    } else {
        if (SendDisconnectReq(second) != K_VYRES_OK) {
            SetState(K_CAPIJOB_STATE_ENDING);
            return GetResult();
        }
        next = K_CAPIDIAL_STATE_CLEARING;
    }
    Timers().SetTimeoutAndStart(K_CAPIDIAL_TIMER_STEP, K_CAPIDIAL_STEP_SECONDS, 0);
    SetState(next);
    return GetResult();
}

VyResult CVyCAPIJobDataDial::StepRetrieving() {
    CLChPLCI* first = Tagged(K_CAPIDIAL_TAG_FIRST);
    if (first == nullptr) {
        SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    if (first->GetState() != K_CLCH_ACTIVE) return GetResult();
    if (SendDisconnectReq(first) != K_VYRES_OK) {
        SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    Timers().SetTimeoutAndStart(K_CAPIDIAL_TIMER_STEP, K_CAPIDIAL_STEP_SECONDS, 0);
    SetState(K_CAPIDIAL_STATE_CLEARING);
    return GetResult();
}

VyResult CVyCAPIJobDataDial::StepAllCleared() {
    CLChPLCI* other = nullptr;
    if (!Connections().AllInState(K_CLCH_IDLE, other)) return GetResult();
    if (GetRequestMessage() != nullptr) Report(GetRequestMessage()->GetSenderId(), K_VYMSG_CODE_ENDED);
    SetState(K_CAPIJOB_STATE_CLOSING);
    return GetResult();
}

VyResult CVyCAPIJobDataDial::StepClosing() {
    Connections().ReturnAllBorrowed();
    m_second = nullptr;
    Report(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, K_VYMSG_CODE_ENDED);
    SetState(K_CAPIJOB_STATE_ENDED);
    return GetResult();
}

VyResult CVyCAPIJobDataDial::StepRefused() {
    if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_REFUSED, false);
    DropRequestMessage();
    SetState(K_CAPIJOB_STATE_CLOSING);
    return GetResult();
}

VyResult CVyCAPIJobDataDial::StepAborting() {
    if (CheckConnections() != 1) return GetResult();
    Report(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, K_VYMSG_CODE_SHUTDOWN);
    DropRequestMessage();
    SetState(K_CAPIJOB_STATE_CLOSING);
    return GetResult();
}
