#include "jobs/job_root.h"

#include <atomic>

#include "data/call.h"
#include "data/record_factory.h"
#include "jobs/job_dial2.h"
#include "jobs/job_listen2.h"
#include "jobs/job_owner.h"
#include "jobs/job_records.h"
#include "jobs/job_table.h"
#include "jobs/job_tapi_dial.h"
#include "jobs/job_tapi_listen.h"
#include "threads/data_types.h"
#include "threads/thread_ids.h"

namespace {

constexpr std::int32_t kJobSubtype = 1;
constexpr std::int32_t kSecondWord = 5;

std::atomic<VyClientJobFactory> g_clientJobFactory{nullptr};

template <typename Record>
std::unique_ptr<Record> CloneOf(const Record* record) {
    std::unique_ptr<CVyData> clone;
    if (record == nullptr || record->Clone(clone) == 0) {
        return nullptr;
    }
    return std::unique_ptr<Record>(static_cast<Record*>(clone.release()));
}

bool IsQuit(const CVyMessage& message) {
    return (message.GetKind() == K_VYMSG_KIND_REQUEST || message.GetKind() == K_VYMSG_KIND_INFO) &&
           message.GetCommand() == K_VYJOBROOT_QUIT_SUBTYPE;
}

}  // namespace

void VySetClientJobFactory(VyClientJobFactory factory) { g_clientJobFactory.store(factory); }

CVyIMSGJobDataRoot::CVyIMSGJobDataRoot() : CVyIMSGJobData(K_VYJBDT_TP_ROOT) {
    TimerSet1().SetTimeout(K_VYJOB_TIMER_REPLY, K_VYJOBROOT_TIMER_REPLY_S, 0);
    TimerSet1().CreateTimer(K_VYJOBROOT_TIMER_CLEANUP, K_VYJOBROOT_TIMER_CLEANUP_S, 0);
}

CVyIMSGJobDataRoot::~CVyIMSGJobDataRoot() = default;

bool CVyIMSGJobDataRoot::CopyFrom(const CVyIMSGJobData& base) {
    if (base.GetJobType() != GetJobType()) {
        return false;
    }
    const auto& source = static_cast<const CVyIMSGJobDataRoot&>(base);
    std::map<std::string, std::unique_ptr<CVyData>> named;
    for (const auto& [name, record] : source.m_named) {
        std::unique_ptr<CVyData> clone;
        if (record != nullptr && record->Clone(clone) == 0) {
            return false;
        }
        named[name] = std::move(clone);
    }
    CopyBaseFrom(source);
    m_named = std::move(named);
    m_preferences = CloneOf(source.m_preferences.get());
    m_contact = CloneOf(source.m_contact.get());
    m_firstEndpoint = source.m_firstEndpoint;
    m_secondEndpoint = source.m_secondEndpoint;
    return true;
}

void CVyIMSGJobDataRoot::SetNamedData(const std::string& name, std::unique_ptr<CVyData> record) {
    m_named[name] = std::move(record);
}

const CVyData* CVyIMSGJobDataRoot::GetNamedData(const std::string& name) const {
    const auto found = m_named.find(name);
    return found != m_named.end() ? found->second.get() : nullptr;
}

// ---- operations.

VyResult CVyIMSGJobDataRoot::StartClientListenJob() {
    if (m_preferences == nullptr) {
        return K_VYRES_OK;
    }
    const bool tapi = m_preferences->FlagTapiUse().GetValue() != 0;
    if (!tapi && m_contact == nullptr) {
        return K_VYRES_OK;
    }
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, tapi ? K_VYJBDT_TP_TAPI_LISTEN : K_VYJBDT_TP_LISTEN2,
                                          kJobSubtype, kSecondWord, 0, 0, 0);
    CVyIMSGJobData* job = VyJobOfMessage(message.get());
    if (job == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVyListenNumbers& numbers = tapi ? static_cast<CVyIMSGJobDataTAPIListen*>(job)->Numbers()
                                     : static_cast<CVyIMSGJobDataListen2*>(job)->Numbers();
    numbers.firstNumber = numbers.secondNumber = m_preferences->GetPhoneNumberIn();
    numbers.ctiSourceNumber = m_preferences->GetPhoneNumberCtiSource();
    if (m_contact != nullptr) {
        CVyCTIPhoneNumberHandler::Position position;
        CVyCTIPhoneNumber* number = nullptr;
        if (m_contact->PhoneNumbers().GetStartPosition(position) != 0) {
            while (m_contact->PhoneNumbers().GetNext(position, number) != 0) {
                if (number != nullptr) numbers.contactNumbers.push_back(number->GetNumber());
            }
        }
    }
    job->SetConnectionMode(GetConnectionMode());
    job->SetOwnerThread(GetOwnerThread(), GetOwnerId());
    return Post(std::move(message), K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
}

VyResult CVyIMSGJobDataRoot::CreateClientJob() {
    const VyClientJobFactory factory = g_clientJobFactory.load();
    CVyIMSGJobData* client = factory != nullptr ? factory() : nullptr;
    if (client == nullptr || GetJobTable() == nullptr) {
        delete client;
        return K_VYRES_FAIL;
    }
    client->ServerEndpoint() = ServerEndpoint();
    client->ClientEndpoint() = ClientEndpoint();
    client->SetLoginName(GetLoginName());
    GetJobTable()->Add(client);
    TimerSet1().SetTimeoutAndStart(K_VYJOBROOT_TIMER_CLIENT, K_VYJOBROOT_TIMER_CLIENT_S, 0);
    GetJobTable()->Signal();
    return K_VYRES_OK;
}

void CVyIMSGJobDataRoot::ClearActiveRoot() {
    if (GetJobTable() != nullptr && GetJobTable()->GetActiveRootId() == GetJobId()) {
        GetJobTable()->SetActiveRootId(0);
    }
}

bool CVyIMSGJobDataRoot::IsDuplicate() const {
    const std::uint32_t active = GetJobTable()->GetActiveRootId();
    if (active != 0) {
        return active != GetJobId() && GetJobTable()->Find(active) != nullptr;
    }
    const CVyJobMap* roots = GetJobTable()->GetJobsOfType(K_VYJBDT_TP_ROOT);
    return roots != nullptr && !roots->empty() && roots->begin()->first != GetJobId();
}

// ---- stand-alone machine.

VyResult CVyIMSGJobDataRoot::StateMachineClientStandAlone() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING: {
            DetachCarryingMessage();
            if (GetJobTable() == nullptr || GetJobTable()->GetJobCount(K_VYJBDT_TP_ROOT) == 0) {
                SetState(K_VYJOBSTATE_SHUTDOWN);
                return K_VYRES_FAIL;
            }
            if (IsDuplicate()) {
                // A second root ends only itself: the first one keeps the table and its jobs.
                SetState(K_VYJOBSTATE_ENDED);
                return K_VYRES_FAIL;
            }
            GetJobTable()->SetActiveRootId(GetJobId());
            SetState(K_VYJOBSTATE_GET_DATAPREFERENCES);
            return K_VYRES_OK;
        }
        case K_VYJOBSTATE_GET_DATAPREFERENCES:
            return TakePreferences();
        case K_VYJOBSTATE_INITIATE:
            return TakeContact();
        case K_VYJOBSTATE_RUN: {
            const bool withServer = m_preferences != nullptr && m_preferences->FlagServerUse().GetValue() != 0;
            const VyResult result = Run(withServer);
            if (VyFailed(result)) ClearActiveRoot();
            return result;
        }
        case K_VYJOBSTATE_SHUTDOWN:
            ClearActiveRoot();
            if (GetJobTable() != nullptr) GetJobTable()->MarkAllForShutdown();
            TimerSet1().SetTimeoutAndStart(K_VYJOBROOT_TIMER_CLEANUP, K_VYJOBROOT_TIMER_CLEANUP_S, 0);
            SetState(K_VYJOBSTATE_CLEANUP);
            return K_VYRES_OK;
        case K_VYJOBSTATE_REFUSED:
            ClearActiveRoot();
            SetState(K_VYJOBSTATE_SHUTDOWN);
            return K_VYRES_OK;
        case K_VYJOBSTATE_CLEANUP: {
            const bool expired = TimerSet1().HasExpired(K_VYJOBROOT_TIMER_CLEANUP) != 0;
            if (!expired && GetJobTable() != nullptr && GetJobTable()->GetJobCount(0) >= 2) {
                SetWaiting(true);
                return K_VYRES_OK;
            }
            ClearActiveRoot();
            CleanUp();
            if (GetOwnerThread() != nullptr) GetOwnerThread()->PostQuit();
            SetState(K_VYJOBSTATE_ENDED);
            return K_VYRES_OK;
        }
        default:
            return K_VYRES_BADSTATE;
    }
}

VyResult CVyIMSGJobDataRoot::TakePreferences() {
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                                  K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    if (VySucceeded(result) && reply == nullptr) {
        return K_VYRES_OK;
    }
    if (VySucceeded(result) && reply->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
        result = K_VYRES_JOBTAPIDIAL_NODATA;
    } else if (VySucceeded(result) && reply->GetData() == nullptr) {
        result = K_VYRES_POINTER;
    }
    if (VyFailed(result)) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return result;
    }
    m_preferences = CloneOf(VyRecordAs<CVyDataPreferences>(reply->GetData()));
    if (m_preferences == nullptr) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return K_VYRES_NOMEMORY;
    }
    ServerEndpoint() = m_preferences->ServerEndpoint();
    FillLocalClientIdentity();
    if (m_preferences->FlagServerUse().GetValue() != 0) {
        TimerSet1().CreateTimer(K_VYJOBROOT_TIMER_CLIENT, K_VYJOBROOT_TIMER_CLIENT_S, 0);
        SetStates(K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
        return K_VYRES_OK;
    }
    const CVyDataPreferences& p = *m_preferences;
    if (!p.GetFirstName().empty() || !p.GetLastName().empty() || !p.GetCompany().empty()) {
        m_contact = std::make_unique<CVyDataContact>();
        m_contact->SetLastName(p.GetLastName());
        m_contact->SetFirstName(p.GetFirstName());
        m_contact->SetCompanyName(p.GetCompany());
        SetStates(K_VYJOBSTATE_INITIATE, K_VYJOBSUBSTATE_UNSPECIFIED);
        return K_VYRES_OK;
    }
    return NoContact();
}

VyResult CVyIMSGJobDataRoot::NoContact() {
    m_contact.reset();
    VyResult result = K_VYRES_OK;
    if (m_preferences->FlagTapiUse().GetValue() != 0) {
        result = StartClientListenJob();
    } else {
        PostStatusText(K_VYJOBROOT_NO_CONTACT);
    }
    SetStates(K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
    return result;
}

VyResult CVyIMSGJobDataRoot::TakeContact() {
    CVyMessagePtr reply;
    CVyData* request = m_contact != nullptr && GetSubState() == K_VYJOBSUBSTATE_UNSPECIFIED
                           ? VyRecordAsData(CloneOf(m_contact.get()).release())
                           : nullptr;
    VyResult result =
        RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, request, K_VYDT_TP_DTHDLR_DATACONTACT);
    if (VySucceeded(result) && reply == nullptr) {
        return K_VYRES_OK;
    }
    if (VyFailed(result)) {
        m_contact.reset();
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return result;
    }
    if (reply->GetCode() != K_VYMSG_CODE_DATA_FOUND || reply->GetData() == nullptr) {
        return NoContact();
    }
    m_contact = CloneOf(VyRecordAs<CVyDataContact>(reply->GetData()));
    result = StartClientListenJob();
    SetStates(K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
    return result;
}

VyResult CVyIMSGJobDataRoot::DialCall(CVyMessagePtr call) {
    const bool tapi = m_preferences != nullptr && m_preferences->FlagTapiUse().GetValue() != 0;
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, tapi ? K_VYJBDT_TP_TAPI_DIAL : K_VYJBDT_TP_DIAL2,
                                          kJobSubtype, kSecondWord, 0, 0, 0);
    CVyIMSGJobData* job = VyJobOfMessage(message.get());
    VyResult result = job != nullptr ? K_VYRES_OK : K_VYRES_NOMEMORY;
    if (job != nullptr) {
        std::unique_ptr<CVyDataCall> record(VyRecordAs<CVyDataCall>(call->GetData()));
        call->SetData(nullptr);
        const std::string& number = record->RemoteNumber().GetNumber();
        if (tapi) {
            auto* dial = static_cast<CVyIMSGJobDataTAPIDial*>(job);
            dial->SetTargetNumber(number);
            dial->JobCall().SetLastName(record->GetLastName());
            dial->JobCall().SetFirstName(record->GetFirstName());
            dial->JobCall().SetCompanyName(record->GetCompanyName());
            dial->SetLineName(record->GetComment());
            dial->SetOriginatingCall(std::move(record));
        } else {
            auto* dial = static_cast<CVyIMSGJobDataDial2*>(job);
            dial->SetTargetNumber(number);
            dial->SetSourceNumber(record->GetNumberInt());
            dial->SetCall(std::move(record));
        }
        job->SetConnectionMode(GetConnectionMode());
        job->SetOwnerThread(GetOwnerThread(), GetOwnerId());
        result = VyPostOwned(std::move(message), K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, call->GetSenderId(),
                             GetDistributor(), call->GetSequenceNumber());
    }
    if (VyFailed(result) && call->GetKind() == K_VYMSG_KIND_REQUEST) {
        // The requester hears that its call is not dialled.
        DeleteDataByType(call.get());
        call->SetCode(K_VYMSG_CODE_REFUSED);
        call->SetKind(K_VYMSG_KIND_CONFIRMATION);
        VyPostOwned(std::move(call), 0, GetOwnerId(), GetDistributor(), 0);
    }
    return result;
}

VyResult CVyIMSGJobDataRoot::Run(bool withServer) {
    CVyMessageList& queue = MessageQueue();
    CVyIMSGJobDataHandler* table = GetJobTable();
    const bool hasClient = table != nullptr && table->GetJobCount(K_VYJBDT_TP_CLIENT) != 0;
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL && message->GetData() != nullptr) {
            if (!withServer || (message->GetKind() != K_VYMSG_KIND_CONFIRMATION && hasClient)) {
                DialCall(CVyMessagePtr(queue.RemoveAtPosition()));
            }
            continue;
        }
        if (IsQuit(*message)) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
            break;
        }
    }
    queue.ReleaseAll();
    if (withServer && GetState() == K_VYJOBSTATE_RUN && !hasClient) {
        if (TimerSet1().IsRunning(K_VYJOBROOT_TIMER_CLIENT) == 0) {
            TimerSet1().SetTimeoutAndStart(K_VYJOBROOT_TIMER_CLIENT, K_VYJOBROOT_TIMER_CLIENT_S, 0);
        } else if (TimerSet1().HasExpired(K_VYJOBROOT_TIMER_CLIENT) != 0 && VyFailed(CreateClientJob())) {
            SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        }
    }
    SetWaiting(true);
    return K_VYRES_OK;
}
