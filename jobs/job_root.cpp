/*
 * Brings up a machine's job table, fetches its settings from the data server and then turns queued
 * messages into jobs until it is told to quit. The client, server and stand-alone machines each do
 * one step per call and share PendingStep, RunStep and EndingStep for start, running and end.
 * Steps pass their results on through the records the job owns, such as m_general and
 * m_preferences, which also decide whether calls go through TAPI. The table's active root id marks
 * the one root in charge. The client job factory and the TAPI line functions have to be set
 * beforehand for the steps that use them.
 */
#include "jobs/job_root.h"

#include <atomic>
#include <new>
#include <vector>

#include "data/call.h"
#include "data/device.h"
#include "data/record_factory.h"
#include "jobs/job_client.h"
#include "jobs/job_dial2.h"
#include "jobs/job_listen2.h"
#include "jobs/job_owner.h"
#include "jobs/job_records.h"
#include "jobs/job_table.h"
#include "jobs/job_tapi_dial.h"
#include "jobs/job_tapi_listen.h"
#include "threads/data_types.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"

namespace {

constexpr std::int32_t kJobSubtype = 1;
constexpr std::int32_t kSecondWord = 5;
constexpr std::int32_t kDataSubtype = 2;
constexpr std::int32_t kListSecondWord = 8;
constexpr std::int32_t kDeviceSecondWord = 10;
constexpr std::int32_t kStopLinesSubtype = 3;

// Each use loads the pointer once into a local, so the null test and the call see the same value
// even if a setter runs in between.
std::atomic<VyClientJobFactory> g_clientJobFactory{nullptr};
std::atomic<VySetTapiLineNameFn> g_setLineName{nullptr};
std::atomic<VyGetTapiLineNameFn> g_getLineName{nullptr};

// Null stands for a null source as well as for a failed copy; a caller that must tell them apart
// looks at the source again, as ReceivePreferences does. Clone reports failure as 0, the reverse
// of a VyResult.
template <typename Record>
std::unique_ptr<Record> CloneOf(const Record* record) {
    std::unique_ptr<CVyData> clone;
    if (record == nullptr || record->Clone(clone) == 0) {
        return nullptr;
    }
    return std::unique_ptr<Record>(static_cast<Record*>(clone.release()));
}

// For a device list, overload resolution prefers this plain function to the template, so the list
// is copied with CopyFrom and not with Clone.
std::unique_ptr<CVyDataTypeHandler> CloneOf(const CVyDataTypeHandler* list) {
    if (list == nullptr) {
        return nullptr;
    }
    auto clone = std::make_unique<CVyDataTypeHandler>();
    clone->CopyFrom(*list);
    return clone;
}

// The first queued message of the data type with the code DATA_FOUND; null when none.
CVyMessage* FindFound(CVyMessageList& queue, std::int32_t dataType) {
    // A message of the right type with another code is passed over. In the server steps such an
    // answer therefore does not end the wait; the reply timer does.
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        if (message->GetDataType() == dataType && message->GetCode() == K_VYMSG_CODE_DATA_FOUND) {
            return message;
        }
    }
    return nullptr;
}

// The kind counts too: a CONFIRMATION with the same command does not end the root.
bool IsQuit(const CVyMessage& message) {
    return (message.GetKind() == K_VYMSG_KIND_REQUEST || message.GetKind() == K_VYMSG_KIND_INFO) &&
           message.GetCommand() == K_VYJOBROOT_QUIT_SUBTYPE;
}

}  // namespace

void VySetClientJobFactory(VyClientJobFactory factory) { g_clientJobFactory.store(factory); }

// With a null setName RegisterTapiLines can request no line; with a null getName LinesStep ignores
// the answers and goes on when its timer runs out.
void VySetTapiLineNaming(VySetTapiLineNameFn setName, VyGetTapiLineNameFn getName) {
    g_setLineName.store(setName);
    g_getLineName.store(getName);
}

// Null both for a job that is no root and for a root that has not received its general record yet.
// The record stays owned by the root.
const CVyDataGeneral* VyRootGeneralOf(const CVyIMSGJobData& job) {
    const auto* root = dynamic_cast<const CVyIMSGJobDataRoot*>(&job);
    return root != nullptr ? root->GetGeneral() : nullptr;
}

// The client timer is not set up here: PendingStep adds it on a client machine, TakePreferences on
// a stand-alone one that uses a server.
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
    // The named records are cloned into a local map first, so a failed clone returns false while
    // this job is still unchanged. A null record is carried over as a null entry.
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
    m_general = CloneOf(source.m_general.get());
    m_clientGeneral = CloneOf(source.m_clientGeneral.get());
    m_preferences = CloneOf(source.m_preferences.get());
    m_contact = CloneOf(source.m_contact.get());
    m_devices = CloneOf(source.m_devices.get());
    m_firstEndpoint = source.m_firstEndpoint;
    m_secondEndpoint = source.m_secondEndpoint;
    return true;
}

// A record already held under the name is freed. A null record keeps the name in the map, but
// GetNamedData reads the same for it as for an unknown name.
void CVyIMSGJobDataRoot::SetNamedData(const std::string& name, std::unique_ptr<CVyData> record) {
    m_named[name] = std::move(record);
}

const CVyData* CVyIMSGJobDataRoot::GetNamedData(const std::string& name) const {
    const auto found = m_named.find(name);
    return found != m_named.end() ? found->second.get() : nullptr;
}

// ---- operations.

VyResult CVyIMSGJobDataRoot::StartClientListenJob() {
    // Having nothing to listen for counts as success. With TAPI on, a missing contact is no
    // obstacle, which NoContact relies on; without TAPI the contact is required.
    if (m_preferences == nullptr) {
        return K_VYRES_OK;
    }
    const bool tapi = m_preferences->FlagTapiUse().GetValue() != 0;
    if (!tapi && m_contact == nullptr) {
        return K_VYRES_OK;
    }
    // PostListenJob runs the function before it returns and does not keep it, so capturing this is
    // enough. The incoming number serves as first and second number alike.
    return PostListenJob(tapi, [this](CVyListenNumbers& numbers) {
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
    });
}

VyResult CVyIMSGJobDataRoot::CreateClientJob() {
    const VyClientJobFactory factory = g_clientJobFactory.load();
    CVyIMSGJobData* client = factory != nullptr ? factory() : nullptr;
    if (client == nullptr || GetJobTable() == nullptr) {
        // Serves both failures: deleting null does nothing, and a job that was made but has no
        // table to go to is freed here.
        delete client;
        return K_VYRES_FAIL;
    }
    // The job gets its endpoints and login name before Add, so the table never holds it half
    // filled.
    client->ServerEndpoint() = ServerEndpoint();
    client->ClientEndpoint() = ClientEndpoint();
    client->SetLoginName(GetLoginName());
    GetJobTable()->Add(client);
    // Restarting the timer here spaces the attempts: if this client job ends early, Run makes the
    // next one only when a full period has passed.
    TimerSet1().SetTimeoutAndStart(K_VYJOBROOT_TIMER_CLIENT, K_VYJOBROOT_TIMER_CLIENT_S, 0);
    GetJobTable()->Signal();
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataRoot::StartListenJob() {
    if (m_general == nullptr) {
        return K_VYRES_OK;
    }
    // The server takes the TAPI choice from its general record, where the client root takes it
    // from the preferences. No numbers are filled in, only the mark that the server started the
    // job.
    const bool tapi = m_general->GetUseTapi();
    return PostListenJob(tapi, [](CVyListenNumbers& numbers) { numbers.startedByServer = true; });
}

// Builds a listen job inside a request message, lets fill set its numbers and posts it. The
// message owns the job throughout, so a failure frees both.
VyResult CVyIMSGJobDataRoot::PostListenJob(bool tapi, const std::function<void(CVyListenNumbers&)>& fill) {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, tapi ? K_VYJBDT_TP_TAPI_LISTEN : K_VYJBDT_TP_LISTEN2,
                                          kJobSubtype, kSecondWord, 0, 0, 0);
    CVyIMSGJobData* job = VyJobOfMessage(message.get());
    if (job == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    // The casts hold because the same tapi flag chose the job type the message was made with.
    CVyListenNumbers& numbers = tapi ? static_cast<CVyIMSGJobDataTAPIListen*>(job)->Numbers()
                                     : static_cast<CVyIMSGJobDataListen2*>(job)->Numbers();
    fill(numbers);
    job->SetConnectionMode(GetConnectionMode());
    // Without an owner the new job would have no distributor to post its own messages through.
    job->SetOwnerThread(GetOwnerThread(), GetOwnerId());
    return Post(std::move(message), K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
}

VyResult CVyIMSGJobDataRoot::RequestUserList() {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, 0, kDataSubtype, kListSecondWord,
                                          K_VYMSG_CODE_DATA_FOUND, 0, GetJobId());
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    // The message is made with type 0 and given its type afterwards; passing a type to
    // NewJobMessage is how PostListenJob gets a message together with its record.
    message->SetDataType(K_VYDT_DTHDLR_DATAUSER_LIST);
    return Post(std::move(message), K_VYTHREAD_DATA_SERVER_ID);
}

// Cuts the list down to the devices whose line was requested, so that afterwards it holds exactly
// the answers LinesStep has to wait for. Of three devices, one without a line name and one whose
// post fails, one remains. If none remains the result is still OK, and LinesStep goes straight on
// to RUN.
VyResult CVyIMSGJobDataRoot::RegisterTapiLines(CVyDataTypeHandler& devices) {
    if (devices.GetDataType() != K_VYDT_TP_DTHDLR_DATADEVICE) {
        return K_VYRES_FAIL;
    }
    const VySetTapiLineNameFn setName = g_setLineName.load();
    // Removal waits until the walk is over, so the list does not change under the position.
    std::vector<CVyData*> unregistered;
    CVyDataTypeHandler::Position position;
    devices.GetFirstPosition(&position);
    for (CVyData* record = devices.GetNext(&position); record != nullptr; record = devices.GetNext(&position)) {
        record->SetWord(0);
        const std::string& line = static_cast<CVyDataDevice*>(record)->GetTapiLine();
        bool registered = false;
        if (!line.empty() && setName != nullptr) {
            CVyMessagePtr request = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYJOBROOT_TAPI_LINE_TYPE, kJobSubtype,
                                                  kSecondWord, 0, 0, 0);
            // The order matters: the record must exist before setName writes the line into it, and
            // the name must be in before the message is given away by Post.
            registered = request != nullptr && request->GetData() != nullptr && setName(request->GetData(), line) &&
                         VySucceeded(Post(std::move(request), K_VYTHREAD_TAPI_LINE_RECEIVER_ID));
        }
        if (!registered) unregistered.push_back(record);
    }
    for (CVyData* record : unregistered) {
        devices.Remove(record);
    }
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataRoot::StopTapiLines() {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_INFO, 0, kStopLinesSubtype, kListSecondWord, 0, 0, 0);
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    message->SetDataType(K_VYJOBROOT_TAPI_LINE_TYPE);
    return Post(std::move(message), K_VYTHREAD_TAPI_LINE_RECEIVER_ID);
}

// The comparison keeps a root from clearing the id of another one. Several ending steps call this
// in turn; once the id is cleared, a repeat does nothing.
void CVyIMSGJobDataRoot::ClearActiveRoot() {
    if (GetJobTable() != nullptr && GetJobTable()->GetActiveRootId() == GetJobId()) {
        GetJobTable()->SetActiveRootId(0);
    }
}

// Needs a table; PendingStep tests for it first. An active id whose root has left the table blocks
// nobody: with active id 5 gone, root 8 is no duplicate. With no active id the first root in the
// map wins, so with roots 3 and 8 in that order, 8 is the duplicate.
bool CVyIMSGJobDataRoot::IsDuplicate() const {
    const std::uint32_t active = GetJobTable()->GetActiveRootId();
    if (active != 0) {
        return active != GetJobId() && GetJobTable()->Find(active) != nullptr;
    }
    const CVyJobMap* roots = GetJobTable()->GetJobsOfType(K_VYJBDT_TP_ROOT);
    return roots != nullptr && !roots->empty() && roots->begin()->first != GetJobId();
}

// ---- the steps the machines share.

VyResult CVyIMSGJobDataRoot::PendingStep(std::int32_t dataType) {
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
    // Type 0 is the stand-alone start: nothing is requested here, as the next state fetches the
    // preferences itself.
    if (dataType == 0) {
        GetJobTable()->SetActiveRootId(GetJobId());
        SetState(K_VYJOBSTATE_GET_DATAPREFERENCES);
        return K_VYRES_OK;
    }
    const bool client = dataType == K_VYDT_TP_DTHDLR_DATACLIENTGENERAL;
    // A client root claims the active id before it asks for its data. A server root claims it only
    // in UserListStep; until then IsDuplicate decides by the order of the map.
    if (client) {
        GetJobTable()->SetActiveRootId(GetJobId());
    } else {
        FillLocalIdentity();
    }
    CVyMessagePtr request = NewJobMessage(K_VYMSG_KIND_REQUEST, dataType, kDataSubtype, kSecondWord,
                                          K_VYMSG_CODE_DATA_FOUND, 0, GetPeerReference());
    if (request == nullptr) {
        SetState(K_VYJOBSTATE_SHUTDOWN);
        return K_VYRES_JOBROOT_NOREQUEST;
    }
    if (VyFailed(Post(std::move(request), K_VYTHREAD_DATA_SERVER_ID))) {
        SetState(K_VYJOBSTATE_SHUTDOWN);
        return K_VYRES_NOMEMORY;
    }
    if (client) TimerSet1().CreateTimer(K_VYJOBROOT_TIMER_CLIENT, K_VYJOBROOT_TIMER_CLIENT_S, 0);
    // Started only after the post has succeeded; this is the timer EndDataWait tests to give up on
    // the answer.
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetWaiting(true);
    SetState(client ? K_VYJOBSTATE_WAITFORDATACLIENTGENERAL : K_VYJOBSTATE_WAITFORDATAGENERAL);
    return K_VYRES_OK;
}

// The server flag selects RunServer, and withServer then has no effect.
VyResult CVyIMSGJobDataRoot::RunStep(bool server, bool withServer) {
    const VyResult result = server ? RunServer() : Run(withServer);
    if (VyFailed(result)) {
        ClearActiveRoot();
        SetState(K_VYJOBSTATE_SHUTDOWN);
    }
    return result;
}

VyResult CVyIMSGJobDataRoot::EndingStep() {
    switch (GetState()) {
        case K_VYJOBSTATE_SHUTDOWN:
            ClearActiveRoot();
            if (GetJobTable() != nullptr) GetJobTable()->MarkAllForShutdown();
            // From here the other jobs have this long to end before CLEANUP stops waiting for
            // them.
            TimerSet1().SetTimeoutAndStart(K_VYJOBROOT_TIMER_CLEANUP, K_VYJOBROOT_TIMER_CLEANUP_S, 0);
            SetState(K_VYJOBSTATE_CLEANUP);
            return K_VYRES_OK;
        // Passing through SHUTDOWN makes the table's other jobs end as well.
        case K_VYJOBSTATE_REFUSED:
            ClearActiveRoot();
            SetState(K_VYJOBSTATE_SHUTDOWN);
            return K_VYRES_OK;
        case K_VYJOBSTATE_CLEANUP: {
            const bool expired = TimerSet1().HasExpired(K_VYJOBROOT_TIMER_CLEANUP) != 0;
            // The root is itself one of the jobs counted, so 2 or more means that others are still
            // ending, while 1 lets it finish. The timer bounds the wait for a job that does not
            // end.
            if (!expired && GetJobTable() != nullptr && GetJobTable()->GetJobCount(0) >= 2) {
                SetWaiting(true);
                return K_VYRES_OK;
            }
            ClearActiveRoot();
            CleanUp();
            // A duplicate root goes from PENDING directly to ENDED and so never gets here; the
            // owner keeps running for the first root.
            if (GetOwnerThread() != nullptr) GetOwnerThread()->PostQuit();
            SetState(K_VYJOBSTATE_ENDED);
            return K_VYRES_OK;
        }
        default:
            return K_VYRES_BADSTATE;
    }
}

// Closes one pass of a waiting step. The expired timer counts only while the state is still
// waitState, so an answer taken just as the time runs out is not thrown away. With endOnError
// false a failed result is returned but does not change the state by itself.
VyResult CVyIMSGJobDataRoot::EndDataWait(std::int32_t waitState, VyResult result, bool endOnError) {
    // A step that keeps a record has already detached it from its message, so releasing the queue
    // does not free it.
    MessageQueue().ReleaseAll();
    if ((endOnError && VyFailed(result)) ||
        (GetState() == waitState && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0)) {
        SetState(K_VYJOBSTATE_SHUTDOWN);
    } else {
        SetWaiting(true);
    }
    return result;
}

// Returns false while the answer is outstanding. True means that the wait is over, and result then
// tells whether m_preferences is filled or the state is already CLEANUP.
bool CVyIMSGJobDataRoot::ReceivePreferences(VyResult& result) {
    CVyMessagePtr reply;
    result = RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                         K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    if (VySucceeded(result) && reply == nullptr) {
        return false;
    }
    if (VySucceeded(result) && reply->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
        result = K_VYRES_JOBTAPIDIAL_NODATA;
    } else if (VySucceeded(result)) {
        // The reply and its record go at the end of this call, so the job keeps a copy.
        m_preferences = CloneOf(VyRecordAs<CVyDataPreferences>(reply->GetData()));
        // A reply without a record gives K_VYRES_POINTER; a record that is there but yields no
        // copy gives K_VYRES_NOMEMORY.
        if (m_preferences == nullptr) result = reply->GetData() == nullptr ? K_VYRES_POINTER : K_VYRES_NOMEMORY;
    }
    if (VyFailed(result)) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return true;
    }
    ServerEndpoint() = m_preferences->ServerEndpoint();
    return true;
}

// ---- client machine.

VyResult CVyIMSGJobDataRoot::StateMachineClient() {
    // INITIATE is reached by two ways: directly when the data server has a client general record,
    // else through the preferences and then a found contact. Without a contact the machine enters
    // RUN with no client job, and Run makes one by its timer.
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return PendingStep(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL);
        case K_VYJOBSTATE_WAITFORDATACLIENTGENERAL:
            return ClientGeneralStep();
        case K_VYJOBSTATE_GET_DATAPREFERENCES:
            return ClientPreferencesStep();
        case K_VYJOBSTATE_WAITFORDATA:
            return ClientContactStep();
        case K_VYJOBSTATE_INITIATE:
            if (VyFailed(CreateClientJob())) {
                SetState(K_VYJOBSTATE_SHUTDOWN);
                return K_VYRES_FAIL;
            }
            SetState(K_VYJOBSTATE_RUN);
            return K_VYRES_OK;
        case K_VYJOBSTATE_RUN:
            return RunStep(false, true);
        default:
            return EndingStep();
    }
}

VyResult CVyIMSGJobDataRoot::ClientGeneralStep() {
    CVyMessageList& queue = MessageQueue();
    VyResult result = K_VYRES_OK;
    if (queue.GetCount() != 0) {
        CVyMessage* answer = queue.FindByDataType(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, false);
        // An empty queue keeps the wait going, but a queue that holds only messages of other types
        // ends the root through REFUSED.
        if (answer == nullptr) {
            SetState(K_VYJOBSTATE_REFUSED);
        } else if (answer->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
            // The data server having no such record is a normal case: the settings then come from
            // the preferences. As the state has moved on, EndDataWait leaves it alone.
            SetState(K_VYJOBSTATE_GET_DATAPREFERENCES);
        } else if (answer->GetData() == nullptr) {
            result = K_VYRES_POINTER;
            SetState(K_VYJOBSTATE_SHUTDOWN);
        } else {
            m_clientGeneral.reset(static_cast<CVyDataClientGeneral*>(answer->GetData()));
            // The job owns the record now; left in the message, it would be freed with the queue
            // in EndDataWait.
            answer->SetData(nullptr);
            GetJobTable()->SetActiveRootId(GetJobId());
            FillLocalClientIdentity();
            ServerEndpoint().SetAddressText(m_clientGeneral->GetFirstText());
            // The first value is the server's port and the second the client's own: 5000 and 5001
            // give server port 5000 and client port 5001.
            ServerEndpoint().SetPort(m_clientGeneral->GetFirstValue());
            ClientEndpoint().SetPort(m_clientGeneral->GetSecondValue());
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            SetState(K_VYJOBSTATE_INITIATE);
        }
    }
    return EndDataWait(K_VYJOBSTATE_WAITFORDATACLIENTGENERAL, result, false);
}

VyResult CVyIMSGJobDataRoot::ClientPreferencesStep() {
    VyResult result = K_VYRES_OK;
    // Covers two cases: the answer is still outstanding, or it failed and ReceivePreferences has
    // set the state already.
    if (!ReceivePreferences(result) || VyFailed(result)) {
        return result;
    }
    CVyMapPort::Position position;
    std::uint32_t port = 0;
    // Only the first port of the list is used; an empty list leaves the client port as it was.
    if (m_preferences->ClientPorts().GetStartPosition(position) != 0 &&
        m_preferences->ClientPorts().GetNextPort(port, position) != 0) {
        ClientEndpoint().SetPort(port);
    }
    FillLocalClientIdentity();
    // The result may be ignored: when the preferences hold no name or company, ClientContactStep
    // asks with an empty contact.
    MakeOwnContact();
    SetStates(K_VYJOBSTATE_WAITFORDATA, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataRoot::ClientContactStep() {
    CVyMessagePtr reply;
    CVyData* request = nullptr;
    // The request is built only on the first pass. Later passes find another sub-state, hand over
    // null and just look for the reply.
    if (GetSubState() == K_VYJOBSUBSTATE_UNSPECIFIED) {
        request = m_contact != nullptr ? VyRecordAsData(CloneOf(m_contact.get()).release())
                                       : static_cast<CVyData*>(new (std::nothrow) CVyDataContact());
    }
    const VyResult result =
        RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, request, K_VYDT_TP_DTHDLR_DATACONTACT);
    // Leaves before the contact is reset below, so waiting passes keep it.
    if (VySucceeded(result) && reply == nullptr) {
        return K_VYRES_OK;
    }
    if (VyFailed(result)) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
    } else if (reply->GetCode() != K_VYMSG_CODE_DATA_FOUND || reply->GetData() == nullptr) {
        // Without a contact INITIATE is skipped, so no client job is made here; Run starts the
        // client timer and makes the job once it has run out.
        SetStates(K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
    } else {
        m_contact = CloneOf(VyRecordAs<CVyDataContact>(reply->GetData()));
        GiveContactDigitCount();
        SetStates(K_VYJOBSTATE_INITIATE, K_VYJOBSUBSTATE_UNSPECIFIED);
    }
    m_contact.reset();
    return result;
}

// ---- server machine.

VyResult CVyIMSGJobDataRoot::StateMachineServer() {
    // The steps run in the order general record, user list, device list, lines, RUN. The device
    // list and the lines are visited only when the general record asks for TAPI.
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return PendingStep(K_VYDT_TP_DTHDLR_DATAGENERAL);
        case K_VYJOBSTATE_WAITFORDATAGENERAL:
            return GeneralStep();
        case K_VYJOBSTATE_WAITFORDATAUSER:
            return UserListStep();
        case K_VYJOBSTATE_WAITFORDATADEVICE:
            return DeviceListStep();
        case K_VYJOBSTATE_WAITFORDATA:
            return LinesStep();
        case K_VYJOBSTATE_RUN:
            return RunStep(true, false);
        case K_VYJOBSTATE_SHUTDOWN:
            // EndingStep moves the state to CLEANUP right after, so the stop message goes out
            // once.
            StopTapiLines();
            return EndingStep();
        default:
            return EndingStep();
    }
}

VyResult CVyIMSGJobDataRoot::GeneralStep() {
    CVyMessageList& queue = MessageQueue();
    VyResult result = K_VYRES_OK;
    if (CVyMessage* answer = FindFound(queue, K_VYDT_TP_DTHDLR_DATAGENERAL)) {
        if (answer->GetData() == nullptr) {
            result = K_VYRES_POINTER;
        } else {
            // The user list is requested before the general record is taken. If that fails, the
            // record stays with its message and is freed with it, and EndDataWait ends the root.
            result = RequestUserList();
            if (VySucceeded(result)) {
                m_general.reset(static_cast<CVyDataGeneral*>(answer->GetData()));
                answer->SetData(nullptr);
                // Gives the user list a full reply time of its own instead of what is left from
                // the first wait.
                TimerSet1().Start(K_VYJOB_TIMER_REPLY);
                SetState(K_VYJOBSTATE_WAITFORDATAUSER);
            }
        }
    }
    return EndDataWait(K_VYJOBSTATE_WAITFORDATAGENERAL, result, true);
}

VyResult CVyIMSGJobDataRoot::UserListStep() {
    CVyMessageList& queue = MessageQueue();
    VyResult result = K_VYRES_OK;
    // Only the arrival counts here: the list is not read and is released with the queue.
    if (FindFound(queue, K_VYDT_DTHDLR_DATAUSER_LIST) != nullptr) {
        GetJobTable()->SetActiveRootId(GetJobId());
        TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        if (m_general != nullptr && m_general->GetUseTapi()) {
            CVyMessagePtr request = NewJobMessage(K_VYMSG_KIND_REQUEST, 0, kDataSubtype, kDeviceSecondWord,
                                                  K_VYMSG_CODE_DATA_FOUND, 0, GetPeerReference());
            if (request == nullptr) {
                result = K_VYRES_NOMEMORY;
            } else {
                request->SetDataType(K_VYDT_TP_DTHDLR_DATADEVICE);
                // The result is not used; a request that went nowhere shows as the timer running
                // out in DeviceListStep.
                Post(std::move(request), K_VYTHREAD_DATA_SERVER_ID);
                TimerSet1().Start(K_VYJOB_TIMER_REPLY);
                SetState(K_VYJOBSTATE_WAITFORDATADEVICE);
            }
        } else {
            // Without TAPI there are no lines to wait for, so the listen job starts at once.
            GetJobTable()->Signal();
            StartListenJob();
            SetState(K_VYJOBSTATE_RUN);
        }
    }
    return EndDataWait(K_VYJOBSTATE_WAITFORDATAUSER, result, false);
}

VyResult CVyIMSGJobDataRoot::DeviceListStep() {
    CVyMessageList& queue = MessageQueue();
    VyResult result = K_VYRES_OK;
    if (CVyMessage* answer = FindFound(queue, K_VYDT_DTHDLR_DATATYPEHANDLER)) {
        auto* list = VyRecordAs<CVyDataTypeHandler>(answer->GetData());
        if (list == nullptr) {
            result = K_VYRES_POINTER;
        } else if (list->GetDataType() != K_VYDT_TP_DTHDLR_DATADEVICE) {
            result = K_VYRES_FAIL;
        } else {
            RegisterTapiLines(*list);
            // The list has already been cut down to the requested lines when the job takes it over
            // from the message.
            m_devices.reset(list);
            answer->SetData(nullptr);
            // The line answers get a time-out of their own in place of the usual reply time.
            TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBROOT_TIMER_LINES_S, 0);
            SetState(K_VYJOBSTATE_WAITFORDATA);
        }
    }
    return EndDataWait(K_VYJOBSTATE_WAITFORDATADEVICE, result, false);
}

// Crosses the answered lines off m_devices and enters RUN when none is left.
VyResult CVyIMSGJobDataRoot::LinesStep() {
    CVyMessageList& queue = MessageQueue();
    const VyGetTapiLineNameFn getName = g_getLineName.load();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        if (message->GetDataType() != K_VYJOBROOT_TAPI_LINE_TYPE || message->GetData() == nullptr ||
            getName == nullptr || m_devices == nullptr) {
            continue;
        }
        const std::string line = getName(message->GetData());
        std::vector<CVyData*> answered;
        CVyDataTypeHandler::Position position;
        m_devices->GetFirstPosition(&position);
        for (CVyData* device = m_devices->GetNext(&position); device != nullptr; device = m_devices->GetNext(&position)) {
            // Several devices may share a line, and one answer settles them all. With devices on
            // lines A, A and B, the answer for A leaves one device and the answer for B leaves
            // none.
            if (static_cast<CVyDataDevice*>(device)->GetTapiLine() == line) answered.push_back(device);
        }
        for (CVyData* device : answered) m_devices->Remove(device);
    }
    queue.ReleaseAll();
    const bool allAnswered = m_devices == nullptr || m_devices->GetCount() == 0;
    // Running out of time is no failure here: the server enters RUN with the lines that have
    // answered so far.
    if (allAnswered || TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        StartListenJob();
        GetJobTable()->Signal();
        TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        SetState(K_VYJOBSTATE_RUN);
    } else {
        SetWaiting(true);
    }
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataRoot::RunServer() {
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        if (message->GetDataType() == K_VYJBDT_TP_DIAL2) {
            FileCurrent(K_VYJBDT_TP_DIAL2);
        } else if (message->GetDataType() == K_VYJBDT_TP_TAPI_LISTEN) {
            // No job has the type -1, so without TAPI FileCurrent takes the message out of the
            // queue and drops it together with its job.
            FileCurrent(m_general != nullptr && m_general->GetUseTapi() ? K_VYJBDT_TP_TAPI_LISTEN : -1);
        } else if (IsQuit(*message)) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
            // Messages queued behind the quit are not looked at; ReleaseAll frees them.
            break;
        }
    }
    queue.ReleaseAll();
    SetWaiting(true);
    return K_VYRES_OK;
}

// Moves the job of the walk's current message into the table. It must be called during a walk,
// because RemoveAtPosition acts on the walk's position.
void CVyIMSGJobDataRoot::FileCurrent(std::int32_t type) {
    CVyMessagePtr message(MessageQueue().RemoveAtPosition());
    CVyIMSGJobData* job = VyJobOfMessage(message.get());
    if (job == nullptr || job->GetJobType() != type || GetJobTable() == nullptr) {
        return;  // released with its job
    }
    // The message is freed at the end of this function. Its record has to be detached first, or
    // the job would be deleted while the table holds it.
    message->SetData(nullptr);
    // The job would otherwise keep a pointer to the message freed here.
    job->SetCarryingMessage(nullptr);
    GetJobTable()->Add(job);
}

// ---- stand-alone machine.

VyResult CVyIMSGJobDataRoot::StateMachineClientStandAlone() {
    // INITIATE means the contact look-up here, not the creation of a client job as on the client
    // machine.
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return PendingStep(0);
        case K_VYJOBSTATE_GET_DATAPREFERENCES:
            return TakePreferences();
        case K_VYJOBSTATE_INITIATE:
            return TakeContact();
        case K_VYJOBSTATE_RUN:
            // The flag is read on each pass. Without preferences the machine runs as one without a
            // server.
            return RunStep(false, m_preferences != nullptr && m_preferences->FlagServerUse().GetValue() != 0);
        default:
            return EndingStep();
    }
}

VyResult CVyIMSGJobDataRoot::TakePreferences() {
    VyResult result = K_VYRES_OK;
    if (!ReceivePreferences(result) || VyFailed(result)) {
        return result;
    }
    FillLocalClientIdentity();
    // With a server in use the contact is not looked up and no listen job is started: Run makes
    // the client job when the client timer has run out.
    if (m_preferences->FlagServerUse().GetValue() != 0) {
        TimerSet1().CreateTimer(K_VYJOBROOT_TIMER_CLIENT, K_VYJOBROOT_TIMER_CLIENT_S, 0);
        SetStates(K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
        return K_VYRES_OK;
    }
    if (MakeOwnContact()) {
        SetStates(K_VYJOBSTATE_INITIATE, K_VYJOBSUBSTATE_UNSPECIFIED);
        return K_VYRES_OK;
    }
    return NoContact();
}

// One of the three texts is enough: a company alone gives a contact with empty names. The
// preferences must have been received.
bool CVyIMSGJobDataRoot::MakeOwnContact() {
    // Comes first so that no earlier contact survives when the result is false.
    m_contact.reset();
    const CVyDataPreferences& p = *m_preferences;
    if (p.GetFirstName().empty() && p.GetLastName().empty() && p.GetCompany().empty()) {
        return false;
    }
    m_contact = std::make_unique<CVyDataContact>();
    m_contact->SetLastName(p.GetLastName());
    m_contact->SetFirstName(p.GetFirstName());
    m_contact->SetCompanyName(p.GetCompany());
    return true;
}

// Reaches RUN in either case, even when the listen job could not be posted; the result only
// reports it. As the contact is gone, a TAPI listen job carries no contact numbers.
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
    // The clone goes with the request and m_contact stays here. On later passes the sub-state is
    // another one and null is passed.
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
    // Has to wait until the received contact has replaced the one that was sent, since the digit
    // count is stored in the contact's own number list.
    GiveContactDigitCount();
    result = StartClientListenJob();
    // The listen job took the numbers while it was being filled, so the contact is no longer
    // needed.
    m_contact.reset();
    SetStates(K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
    return result;
}

void CVyIMSGJobDataRoot::GiveContactDigitCount() {
    if (m_contact != nullptr && m_preferences != nullptr) {
        m_contact->PhoneNumbers().SetValue(m_preferences->GetNumberInternDigitsCount());
    }
}

// With a server in use the first client job decides, and without such a job the answer is no;
// otherwise the root's own preferences decide.
bool CVyIMSGJobDataRoot::DialsByTapi(bool withServer) const {
    if (!withServer) {
        return m_preferences != nullptr && m_preferences->FlagTapiUse().GetValue() != 0;
    }
    CVyIMSGJobData* job = GetJobTable() != nullptr ? GetJobTable()->GetFirstJob(K_VYJBDT_TP_CLIENT) : nullptr;
    // GetFirstJob starts an enumeration of the table, which is closed here as only the first job
    // is wanted.
    if (GetJobTable() != nullptr) GetJobTable()->ResetEnumeration();
    // The job comes from a replaceable factory, so its class is checked and not assumed.
    const auto* client = dynamic_cast<const CVyIMSGJobDataClient*>(job);
    return client != nullptr && client->GetUseTapi();
}

// Turns a call message into a dial job. The call must carry a call record, which Run has checked;
// the record moves to the new job, and the emptied message is kept to answer the requester on
// failure.
VyResult CVyIMSGJobDataRoot::DialCall(CVyMessagePtr call, bool tapi) {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, tapi ? K_VYJBDT_TP_TAPI_DIAL : K_VYJBDT_TP_DIAL2,
                                          kJobSubtype, kSecondWord, 0, 0, 0);
    CVyIMSGJobData* job = VyJobOfMessage(message.get());
    VyResult result = job != nullptr ? K_VYRES_OK : K_VYRES_NOMEMORY;
    if (job != nullptr) {
        std::unique_ptr<CVyDataCall> record(VyRecordAs<CVyDataCall>(call->GetData()));
        call->SetData(nullptr);
        // A reference into the record, so the number is read before the record is moved into the
        // job.
        const std::string& number = record->RemoteNumber().GetNumber();
        if (tapi) {
            auto* dial = static_cast<CVyIMSGJobDataTAPIDial*>(job);
            dial->SetTargetNumber(number);
            dial->JobCall().SetLastName(record->GetLastName());
            dial->JobCall().SetFirstName(record->GetFirstName());
            dial->JobCall().SetCompanyName(record->GetCompanyName());
            // The TAPI line to dial on travels in the call's comment.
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
        // The request goes out under the sender id and sequence number of the original call, not
        // those of this root.
        result = VyPostOwned(std::move(message), K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, call->GetSenderId(),
                             GetDistributor(), call->GetSequenceNumber());
    }
    // Only a REQUEST is answered; a failed call of another kind is dropped without a word.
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
    // Both values are taken once before the walk, so all calls of one pass are treated alike.
    const bool hasClient = table != nullptr && table->GetJobCount(K_VYJBDT_TP_CLIENT) != 0;
    const bool tapi = DialsByTapi(withServer);
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL && message->GetData() != nullptr) {
            // Without a server each call is dialled. With one, a call is dialled only while a
            // client job exists and the message is no confirmation; other calls stay queued and
            // are freed by ReleaseAll.
            if (!withServer || (message->GetKind() != K_VYMSG_KIND_CONFIRMATION && hasClient)) {
                DialCall(CVyMessagePtr(queue.RemoveAtPosition()), tapi);
            }
            continue;
        }
        if (withServer && message->GetDataType() == K_VYJBDT_TP_CAPISERVER) {
            FileCurrent(K_VYJBDT_TP_CAPISERVER);
            continue;
        }
        if (IsQuit(*message)) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
            break;
        }
    }
    queue.ReleaseAll();
    // The state test keeps a root that has just read a quit from making a new client job.
    if (withServer && GetState() == K_VYJOBSTATE_RUN && !hasClient) {
        // The first pass without a client job only starts the timer; a later pass that finds it
        // run out makes the job, and CreateClientJob starts the timer again.
        if (TimerSet1().IsRunning(K_VYJOBROOT_TIMER_CLIENT) == 0) {
            TimerSet1().SetTimeoutAndStart(K_VYJOBROOT_TIMER_CLIENT, K_VYJOBROOT_TIMER_CLIENT_S, 0);
        } else if (TimerSet1().HasExpired(K_VYJOBROOT_TIMER_CLIENT) != 0 && VyFailed(CreateClientJob())) {
            SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        }
    }
    SetWaiting(true);
    return K_VYRES_OK;
}
