#include "jobs/job_synchronize.h"

#include <new>
#include <utility>

#include "data/call.h"
#include "data/data_type_handler.h"
#include "data/preferences.h"
#include "data/record_factory.h"
#include "data/record_xml.h"
#include "data/server_user.h"
#include "jobs/job_client.h"
#include "jobs/job_peers.h"
#include "jobs/job_records.h"
#include "jobs/job_xml.h"
#include "threads/data_types.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"

namespace {

constexpr const char* kSetCount = "setcount";
constexpr const char* kSetIndex = "setindex";
constexpr const char* kStart = "datetimestart";
constexpr const char* kEnd = "datetimeend";

constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kSecondWord = 5;
constexpr std::int32_t kDataRequestSubtype = 2;

template <typename Record>
std::unique_ptr<Record> CloneAs(const Record& record) {
    std::unique_ptr<CVyData> copy;
    record.Clone(copy);
    return std::unique_ptr<Record>(static_cast<Record*>(copy.release()));
}

bool IsEarlier(const CVyNTPTime& a, const CVyNTPTime& b) {
    return a.GetSeconds() < b.GetSeconds() ||
           (a.GetSeconds() == b.GetSeconds() && a.GetMilliseconds() < b.GetMilliseconds());
}

}  // namespace

CVyIMSGJobDataSynchronize::CVyIMSGJobDataSynchronize() : CVyIMSGJobDataAccount(K_VYJBDT_TP_SYNCHRONIZE) {}

CVyIMSGJobDataSynchronize::~CVyIMSGJobDataSynchronize() = default;

void CVyIMSGJobDataSynchronize::SetCurrentSet(std::unique_ptr<CVyDataCall> set) { m_currentSet = std::move(set); }

void CVyIMSGJobDataSynchronize::SetUser(std::unique_ptr<CVyDataServerUser> user) { m_user = std::move(user); }

bool CVyIMSGJobDataSynchronize::CopyFrom(const CVyIMSGJobData& source) {
    const auto* sync = dynamic_cast<const CVyIMSGJobDataSynchronize*>(&source);
    if (sync == nullptr || source.GetJobType() != GetJobType()) {
        return false;
    }
    CopyBaseFrom(source);
    m_startTime = sync->m_startTime;
    m_endTime = sync->m_endTime;
    m_setCount = sync->m_setCount;
    m_setIndex = sync->m_setIndex;
    m_currentSet = sync->m_currentSet != nullptr ? CloneAs(*sync->m_currentSet) : nullptr;
    m_user = sync->m_user != nullptr ? CloneAs(*sync->m_user) : nullptr;
    return true;
}

// ---- XML.

VyResult CVyIMSGJobDataSynchronize::WriteToXML(CVyXMLData* parent) {
    CVyXMLData* node = nullptr;
    VyResult result = VyJobBeginNode(*this, Document(), parent, K_VYJOBCLIENT_ELEMENT, node);
    if (node == nullptr) {
        return result;
    }
    std::string start;
    std::string end;
    result = VyJobWritePeerFields(Document(), node, *this);
    if (VyFailed(result)) {
        return result;
    }
    result = VyJobWriteFields(Document(), node,
                              {{kSetCount, std::to_string(m_setCount)},
                               {kSetIndex, std::to_string(m_setIndex)},
                               {kStart, m_startTime.GetText(start)},
                               {kEnd, m_endTime.GetText(end)}});
    if (VySucceeded(result) && m_currentSet != nullptr) {
        CVyXMLData* setNode = nullptr;
        result = m_currentSet->WriteToXML(setNode, &Document(), node);
    }
    return result;
}

VyResult CVyIMSGJobDataSynchronize::ReadFromXML(const CVyXMLDataList& nodes) {
    const CVyXMLData* node = VyJobFindNode(nodes, K_VYJOBCLIENT_ELEMENT);
    if (node == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) {
        return K_VYRES_OK;
    }
    VyResult result = K_VYRES_OK;
    for (const CVyXMLData* child : *children) {
        if (child == nullptr) {
            continue;
        }
        const std::string& name = child->GetName();
        if (name == K_VYDATACALL_ELEMENT && m_currentSet == nullptr) {
            auto set = std::unique_ptr<CVyDataCall>(new (std::nothrow) CVyDataCall());
            if (set == nullptr) {
                return K_VYRES_NOMEMORY;
            }
            VyKeepFirstFailure(result, set->ReadFromXML(child));
            m_currentSet = std::move(set);
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) {
            continue;
        }
        std::string value;
        child->GetDecodedContent(value);
        std::uint32_t number = 0;
        if (VyJobReadPeerField(name, value, *this, result)) {
            continue;
        } else if (name == kSetCount || name == kSetIndex) {
            if (!VyJobReadDecimal(value, number)) {
                VyKeepFirstFailure(result, K_VYRES_FAIL);
            } else {
                (name == kSetCount ? m_setCount : m_setIndex) = number;
            }
        } else if (name == kStart) {
            VyKeepFirstFailure(result, m_startTime.SetText(value));
        } else if (name == kEnd) {
            VyKeepFirstFailure(result, m_endTime.SetText(value));
        }
    }
    return result;
}

// ---- requesting side.

VyResult CVyIMSGJobDataSynchronize::StateMachineClient() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
            return K_VYRES_OK;
        case K_VYJOBSTATE_CLEANUP:
            return StepEnding();
        default:
            return K_VYRES_BADSTATE;
    }
}

VyResult CVyIMSGJobDataSynchronize::StateMachineClientStandAlone() {
    SetWaiting(false);
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return RequestPending();
        case K_VYJOBSTATE_WAITFORCONFIRMATION:
            return RequestWaitForAcceptance();
        case K_VYJOBSTATE_INITIATE:
            return RequestInitiate();
        case K_VYJOBSTATE_WAITFORCONFIRMATION_2:
            return RequestWaitForSet();
        case K_VYJOBSTATE_WAITFORDATA:
            return RequestWaitForLookUp();
        default:
            return StepEnding();
    }
}

VyResult CVyIMSGJobDataSynchronize::RequestPending() {
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_UNSPECIFIED, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                                  K_VYDT_TP_DTHDLR_DATAPREFERENCES, kDataRequestSubtype);
    if (VySucceeded(result) && reply == nullptr) {
        return K_VYRES_OK;
    }
    if (VySucceeded(result) && (reply->GetCode() != K_VYMSG_CODE_DATA_FOUND || reply->GetData() == nullptr)) {
        result = K_VYRES_FAIL;
    }
    if (VySucceeded(result)) {
        DetachCarryingMessage();
        m_startTime = VyRecordAs<CVyDataPreferences>(reply->GetData())->DateTimeLastCallIn();
        m_startTime.AddOneMillisecond();
        SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_UNSPECIFIED, 0, GetJobId());
        result = SendToPeer();
    }
    if (VyFailed(result)) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return result;
    }
    SetWaiting(true);
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetStates(K_VYJOBSTATE_WAITFORCONFIRMATION, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

CVyIMSGJobDataSynchronize* CVyIMSGJobDataSynchronize::FindAnswer() {
    bool withoutJob = false;
    CVyIMSGJobData* answer = FindQueuedJob(
        K_VYJBDT_TP_SYNCHRONIZE, [this](const CVyIMSGJobData& job) { return IsFromServer(job); }, withoutJob);
    return withoutJob ? this : dynamic_cast<CVyIMSGJobDataSynchronize*>(answer);
}

VyResult CVyIMSGJobDataSynchronize::RequestWaitForAcceptance() {
    CVyIMSGJobDataSynchronize* answer = FindAnswer();
    if (answer != nullptr) {
        if (answer != this && answer->GetMessageType() == K_VYMSG_KIND_CONFIRMATION &&
            answer->GetAttribute() == K_VYMSG_CODE_ACCEPTED) {
            SetIdTarget(answer->GetIdSource());
            m_startTime = answer->m_startTime;
            m_endTime = answer->m_endTime;
            m_setCount = answer->m_setCount;
            SetState(K_VYJOBSTATE_INITIATE);
        } else {
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    }
    EndReplyWait(K_VYJOBSTATE_WAITFORCONFIRMATION, K_VYJOBSTATE_CLEANUP);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataSynchronize::RequestInitiate() {
    ++m_setIndex;
    if (m_setCount < m_setIndex) {
        SetState(K_VYJOBSTATE_SHUTDOWN);
        return K_VYRES_OK;
    }
    SetMessageTypeAndAttribute(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_DATA_REQUEST);
    const VyResult result = SendToPeer();
    if (VyFailed(result)) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    SetWaiting(true);
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetStates(K_VYJOBSTATE_WAITFORCONFIRMATION_2, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataSynchronize::PostLookUp() {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATACALL, kDataRequestSubtype,
                                          kSecondWord, K_VYMSG_CODE_UNSPECIFIED, 0, 0);
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    VyRecordAs<CVyDataCall>(message->GetData())->StartTime() = m_currentSet->StartTime();
    return Post(std::move(message), K_VYTHREAD_DATA_SERVER_ID);
}

VyResult CVyIMSGJobDataSynchronize::RequestWaitForSet() {
    VyResult result = K_VYRES_OK;
    CVyIMSGJobDataSynchronize* answer = FindAnswer();
    if (answer != nullptr) {
        const bool found = answer != this && answer->GetMessageType() == K_VYMSG_KIND_CONFIRMATION &&
                           answer->GetAttribute() == K_VYMSG_CODE_DATA_FOUND;
        if (!found || answer->m_currentSet == nullptr) {
            SetState(K_VYJOBSTATE_CLEANUP);
        } else {
            m_currentSet = std::move(answer->m_currentSet);
            result = PostLookUp();
            if (VyFailed(result)) {
                SetState(K_VYJOBSTATE_CLEANUP);
            } else {
                TimerSet1().Start(K_VYJOB_TIMER_REPLY);
                SetState(K_VYJOBSTATE_WAITFORDATA);
            }
        }
    }
    EndReplyWait(K_VYJOBSTATE_WAITFORCONFIRMATION_2, K_VYJOBSTATE_SHUTDOWN);
    return result;
}

VyResult CVyIMSGJobDataSynchronize::RequestWaitForLookUp() {
    VyResult result = K_VYRES_OK;
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATACALL, false);
    if (answer != nullptr) {
        if (answer->GetData() == nullptr || answer->GetKind() != K_VYMSG_KIND_CONFIRMATION ||
            m_currentSet == nullptr) {
            SetState(K_VYJOBSTATE_CLEANUP);
        } else {
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            if (answer->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
                // Not known here yet: the call goes to the call receiver as a new call.
                CVyMessagePtr message = TakeFromQueue(answer);
                DeleteDataByType(message.get());
                m_currentSet->SetNewCallMark(1);
                message->Init(K_VYMSG_KIND_INFO, m_currentSet.release(), K_VYDT_TP_DTHDLR_DATACALL, kInfoSubtype,
                              kSecondWord, K_VYMSG_CODE_UNSPECIFIED);
                message->SetReferences(0, GetJobId(), 0);
                result = Post(std::move(message), K_VYTHREAD_CALL_RECEIVER_ID);
            }
            m_currentSet.reset();
            SetState(K_VYJOBSTATE_INITIATE);
        }
    }
    EndReplyWait(K_VYJOBSTATE_WAITFORDATA, K_VYJOBSTATE_CLEANUP);
    return result;
}

// ---- serving side.

VyResult CVyIMSGJobDataSynchronize::StateMachineServer() {
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return ServePending();
        case K_VYJOBSTATE_WAITFORDATAUSER:
            return ServeWaitForUser();
        case K_VYJOBSTATE_WAITFORDATA:
            return ServeWaitForList();
        case K_VYJOBSTATE_RUN:
            return ServeRun();
        default:
            return StepEnding();
    }
}

VyResult CVyIMSGJobDataSynchronize::ServePending() {
    // The call list is the user's: only a peer that logged on as that user from its address
    // is served, and a refusal says nothing.
    if (GetMessageType() != K_VYMSG_KIND_REQUEST || VyFindLoggedOnClient(*this) == nullptr) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return K_VYRES_OK;
    }
    // Answers name the peer's job as target and this one as source.
    if (GetIdTarget() == GetJobId() || GetIdTarget() == 0) {
        SetIds(GetIdSource(), GetJobId());
    }
    EnsureTimer(K_VYJOB_TIMER_LOCKRETRY, K_VYJOB_TIMER_LOCKRETRY_S);
    const std::string login = GetLoginName();
    FillLocalIdentity();
    SetLoginName(login);
    const VyResult result = RequestUser(K_VYMSG_CODE_UNSPECIFIED, 1, GetJobId());
    if (VyFailed(result)) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return result;
    }
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetStates(K_VYJOBSTATE_WAITFORDATAUSER, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataSynchronize::PostCallListQuery() {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATACALL, kDataRequestSubtype,
                                          K_VYJOBSYNC_QUERY_SECOND_WORD, K_VYMSG_CODE_UNSPECIFIED, 0, 0);
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVyDataCall* query = VyRecordAs<CVyDataCall>(message->GetData());
    query->SetComment(K_VYJOBSYNC_CALL_FILTER);
    query->SetCallOut(0);
    query->StartTime().SetNow();
    // The start of the wanted period travels as the query's second time.
    query->EndTime() = m_startTime;
    return Post(std::move(message), K_VYTHREAD_DATA_SERVER_ID);
}

VyResult CVyIMSGJobDataSynchronize::ServeWaitForUser() {
    VyResult result = K_VYRES_OK;
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATASERVERUSER, false);
    if (answer == nullptr) {
        SetWaiting(true);
    } else if (const CVyDataServerUser* user = FoundUser(answer)) {
        TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        m_user = CloneAs(*user);
        result = PostCallListQuery();
        if (VyFailed(result)) {
            SetState(K_VYJOBSTATE_CLEANUP);
        } else {
            SetWaiting(true);
            TimerSet1().Start(K_VYJOB_TIMER_REPLY);
            SetState(K_VYJOBSTATE_WAITFORDATA);
        }
    } else if (answer->GetCode() == K_VYMSG_CODE_DATA_FOUND_LOCKED) {
        // The client job holds the record for a moment: ask again after a pause.
        TimerSet1().Start(K_VYJOB_TIMER_LOCKRETRY);
    } else {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
    MessageQueue().ReleaseAll();
    if (GetState() == K_VYJOBSTATE_WAITFORDATAUSER) {
        if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
        } else if (TimerSet1().HasExpired(K_VYJOB_TIMER_LOCKRETRY) != 0) {
            result = RequestUser(K_VYMSG_CODE_UNSPECIFIED, 1, GetJobId());
            SetWaiting(true);
        } else {
            SetWaiting(true);
        }
    }
    return result;
}

VyResult CVyIMSGJobDataSynchronize::TakeCallList(CVyData* handlerRecord) {
    CVyDataTypeHandler* handler = VyRecordAs<CVyDataTypeHandler>(handlerRecord);
    std::vector<CVyData*> records;
    CVyDataTypeHandler::Position position;
    if (handler->GetFirstPosition(&position) != 0) {
        for (CVyData* record = handler->GetNext(&position); record != nullptr; record = handler->GetNext(&position)) {
            records.push_back(record);
        }
    }
    m_callList.clear();
    for (CVyData* record : records) {
        std::unique_ptr<CVyData> taken;
        if (handler->Remove(taken, record, 0) != 0 && taken != nullptr) {
            m_callList.emplace_back(static_cast<CVyDataCall*>(taken.release()));
        }
    }
    if (m_user == nullptr) {
        return K_VYRES_POINTER;
    }
    std::vector<std::unique_ptr<CVyDataCall>> kept;
    for (std::unique_ptr<CVyDataCall>& call : m_callList) {
        if (m_user->DeviceNmbs().Find(call->GetNumberInt()) != 0) {
            kept.push_back(std::move(call));
        }
    }
    m_callList = std::move(kept);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataSynchronize::ServeWaitForList() {
    VyResult result = K_VYRES_OK;
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    bool answered = false;
    for (bool more = queue.First(message); more && !answered; more = queue.Next(message)) {
        if (message->GetDataType() != K_VYDT_DTHDLR_DATATYPEHANDLER || message->GetData() == nullptr ||
            VyRecordAs<CVyDataTypeHandler>(message->GetData())->GetDataType() != K_VYDT_TP_DTHDLR_DATACALL) {
            continue;
        }
        result = TakeCallList(message->GetData());
        if (VyFailed(result)) {
            SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
            break;
        }
        TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        m_setCount = static_cast<std::uint32_t>(m_callList.size());
        SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ACCEPTED);
        result = SendToPeer();
        SetStates(m_callList.empty() ? K_VYJOBSTATE_CLEANUP : K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
        answered = true;
    }
    EndReplyWait(K_VYJOBSTATE_WAITFORDATA, K_VYJOBSTATE_SHUTDOWN);
    return result;
}

std::unique_ptr<CVyDataCall> CVyIMSGJobDataSynchronize::TakeEarliestCall() {
    if (m_callList.empty()) {
        return nullptr;
    }
    std::size_t earliest = 0;
    for (std::size_t i = 1; i < m_callList.size(); ++i) {
        if (IsEarlier(m_callList[i]->StartTime(), m_callList[earliest]->StartTime())) {
            earliest = i;
        }
    }
    std::unique_ptr<CVyDataCall> call = std::move(m_callList[earliest]);
    m_callList.erase(m_callList.begin() + static_cast<std::ptrdiff_t>(earliest));
    return call;
}

VyResult CVyIMSGJobDataSynchronize::ServeRun() {
    VyResult result = K_VYRES_OK;
    // Only the peer's job speaks for this exchange; others are dropped unheard.
    bool withoutJob = false;
    const CVyIMSGJobData* request = FindQueuedJob(
        K_VYJBDT_TP_SYNCHRONIZE,
        [this](const CVyIMSGJobData& job) {
            return job.GetPeerAddress() == GetPeerAddress() && job.GetIdSource() == GetIdTarget();
        },
        withoutJob);
    if (!withoutJob && request == nullptr) {
        SetWaiting(true);
    } else if (request == nullptr || request->GetMessageType() != K_VYMSG_KIND_REQUEST ||
               request->GetAttribute() != K_VYMSG_CODE_DATA_REQUEST) {
        SetState(K_VYJOBSTATE_CLEANUP);
    } else if (m_callList.empty()) {
        SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_DATA_NOT_FOUND);
        result = SendToPeer();
        SetState(K_VYJOBSTATE_CLEANUP);
    } else {
        m_currentSet = TakeEarliestCall();
        SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_DATA_FOUND);
        result = SendToPeer();
        m_currentSet.reset();
        if (m_callList.empty()) {
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    }
    MessageQueue().ReleaseAll();
    return result;
}
