#include "capi/chat_job.h"

#include "capi/capi_chat_handler_job.h"
#include "capi/capi_chat_send_job.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "data/record_factory.h"
#include "data/user_group.h"
#include "foundation/clock.h"
#include "foundation/time_stamp.h"
#include "jobs/job_owner.h"
#include "threads/data_types.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"

namespace {

// Routes and second words of the job's messages.
constexpr std::int32_t kRouteReport = 1;
constexpr std::int32_t kRouteRequest = 2;
constexpr std::int32_t kValueRecord = 5;
constexpr std::int32_t kValueUserList = 8;
constexpr std::int32_t kRouteKept = 7;

// Working members of a contact's user record.
constexpr int kStatusValue = 0;
constexpr int kStateValue = 1;
constexpr int kPeerIdValue = 0;
constexpr int kLocalIdValue = 1;
constexpr int kSendCounterValue = 2;
constexpr int kLastReceivedValue = 3;
constexpr int kFlagsValue = 4;
constexpr int kAttemptsValue = 5;
constexpr int kAnnouncedValue = 0;
constexpr int kMarksValue = 1;
constexpr int kStepTimer = 0;
constexpr int kDelayTimer = 1;
constexpr int kDuplicateTimer = 2;

constexpr std::int32_t kFlagWaiting = 1;
constexpr std::int32_t kFlagNamesSent = 2;
constexpr std::int32_t kFlagUnknown = 4;
constexpr std::int32_t kFlagReconnect = 8;
constexpr std::int32_t kMarkAnnounced = 1;
constexpr std::int32_t kMarkFirstName = 2;
constexpr std::int32_t kMarkLastName = 4;

// Contact states.
constexpr std::int32_t kConnect = 1;
constexpr std::int32_t kCallerNew = 3;
constexpr std::int32_t kRegisterData = 5;
constexpr std::int32_t kAwaitAnswer = 6;
constexpr std::int32_t kAnswer = 7;
constexpr std::int32_t kLookup = 10;
constexpr std::int32_t kCallerLookup = 11;
constexpr std::int32_t kAnswered = 12;
constexpr std::int32_t kUnregister = 13;
constexpr std::int32_t kAwaitUnregister = 14;
constexpr std::int32_t kFetch = 15;
constexpr std::int32_t kAccepted = 16;
// Connected contacts.
constexpr std::int32_t kConnectedRecord = 10;
constexpr std::int32_t kConnectedOffline = 11;
constexpr std::int32_t kConnectedUnregistered = 12;

constexpr std::uint32_t kStepShortS = 10;
constexpr std::uint32_t kStepLongS = 20;

bool SystemLocalTime(int& hour, int& minute) {
    std::tm local{};
    if (!VyLocalTime(local, std::time(nullptr))) return false;
    hour = local.tm_hour;
    minute = local.tm_min;
    return true;
}
VyChatLocalTimeFn g_localTime = &SystemLocalTime;

// A running timer is looked at; true once it has run out.
bool RunOut(CVyTimer& timer) {
    if (timer.IsRunning()) timer.HasExpired();
    return timer.IsExpired();
}
bool RunningNotOut(CVyTimer& timer) { return timer.IsRunning() && timer.HasExpired() == 0; }

std::int32_t Flags(const CVyDataUser& c) { return c.GetJobValue(kFlagsValue); }
bool HasFlag(const CVyDataUser& c, std::int32_t flag) { return (Flags(c) & flag) != 0; }
void SetFlag(CVyDataUser& c, std::int32_t flag, bool on) {
    c.SetJobValue(kFlagsValue, on ? (Flags(c) | flag) : (Flags(c) & ~flag));
}
void SetContactWaiting(CVyDataUser& c, bool on) { SetFlag(c, kFlagWaiting, on); }
void SetAttempts(CVyDataUser& c, std::int32_t n) { c.SetJobValue(kAttemptsValue, n); }
void SetPeerId(CVyDataUser& c, std::int32_t id) { c.SetJobValue(kPeerIdValue, id & 15); }
void SetLocalId(CVyDataUser& c, std::int32_t id) { c.SetJobValue(kLocalIdValue, id & 15); }
std::int32_t Marks(const CVyDataUser& c) { return c.GetSessionValue(kMarksValue); }
void Mark(CVyDataUser& c, std::int32_t mark) { c.SetSessionValue(kMarksValue, Marks(c) | mark); }

// The part of a name before its first "~".
std::string BaseName(const std::string& name) { return name.substr(0, name.find('~')); }

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void FreeRecordOf(CVyData* record, std::int32_t dataType) {
    CVyDataTypeOps ops;
    if (record != nullptr && VyFindDataType(dataType, ops) && ops.destroy != nullptr) ops.destroy(record);
}

}  // namespace

void VySetChatLocalTime(VyChatLocalTimeFn localTime) {
    g_localTime = localTime != nullptr ? localTime : &SystemLocalTime;
}

namespace VyChatContact {
std::uint32_t Status(const CVyDataUser& c) { return static_cast<std::uint32_t>(c.GetStateValue(kStatusValue)); }
void SetContactStatus(CVyDataUser& c, std::uint32_t status) { c.SetStateValue(kStatusValue, static_cast<std::int32_t>(status)); }
std::int32_t State(const CVyDataUser& c) { return c.GetStateValue(kStateValue); }
void SetContactState(CVyDataUser& c, std::int32_t state) { c.SetStateValue(kStateValue, state); }
std::int32_t PeerId(const CVyDataUser& c) { return c.GetJobValue(kPeerIdValue); }
std::int32_t LocalId(const CVyDataUser& c) { return c.GetJobValue(kLocalIdValue); }
bool IsWaiting(const CVyDataUser& c) { return HasFlag(c, kFlagWaiting); }
std::int32_t Attempts(const CVyDataUser& c) { return c.GetJobValue(kAttemptsValue); }
bool HasReconnectMark(const CVyDataUser& c) { return HasFlag(c, kFlagReconnect); }
bool IsUnknown(const CVyDataUser& c) { return HasFlag(c, kFlagUnknown); }
void SetAnnouncedStatus(CVyDataUser& c, std::uint32_t status) {
    c.SetSessionValue(kAnnouncedValue, static_cast<std::int32_t>(status));
    Mark(c, kMarkAnnounced);
}
CVyTimer& StepTimer(CVyDataUser& c) { return c.WorkTimer(kStepTimer); }
CVyTimer& DelayTimer(CVyDataUser& c) { return c.WorkTimer(kDelayTimer); }
CVyTimer& DuplicateTimer(CVyDataUser& c) { return c.WorkTimer(kDuplicateTimer); }
CVyTimer& TextTimer(CVyDataUser& c) { return c.CopiedTimer(); }
}  // namespace VyChatContact

using namespace VyChatContact;

namespace {
// The status the record of a contact takes when it is reported after registration.
std::uint32_t AnnouncedOrOnline(const CVyDataUser& c) {
    const std::uint32_t announced = static_cast<std::uint32_t>(c.GetSessionValue(kAnnouncedValue));
    return (Marks(c) & kMarkAnnounced) != 0 && announced != 0 ? announced : K_VYCHAT_ONLINE;
}
void StopTimer(CVyTimer& timer) { timer.Stop(); }
// The contact moves on to the state: no delay, the step timer restarted with seconds.
void MoveContact(CVyDataUser& c, std::int32_t state, std::uint32_t seconds) {
    StopTimer(DelayTimer(c));
    StepTimer(c).Restart(seconds, 0);
    SetContactState(c, state);
}
// A contact about to become a candidate (again): OFFLINE in the state, held back by no
// delay; with the reconnect mark and one attempt when asked.
void MakeCandidate(CVyDataUser& c, std::int32_t state, bool reconnect) {
    if (reconnect) {
        SetFlag(c, kFlagReconnect, true);
        SetAttempts(c, 1);
    }
    SetContactStatus(c, K_VYCHAT_OFFLINE);
    SetContactState(c, state);
    StopTimer(DelayTimer(c));
}
// Leaves the timer stopped, whatever its state.
void ResetTimer(CVyTimer& timer) {
    timer.Start();
    timer.Stop();
}
}  // namespace

// ---- construction, copy, settings.

CVyIMSGJobDataChat::CVyIMSGJobDataChat() : CVyIMSGJobData(K_VYJBDT_TP_CHAT) { ResetMembers(); }

CVyIMSGJobDataChat::~CVyIMSGJobDataChat() {
    m_idTable.fill(nullptr);
    m_active.clear();
}

void CVyIMSGJobDataChat::ResetMembers() {
    m_preferences.reset();
    m_idTable.fill(nullptr);
    m_active.clear();
    m_candidates.clear();
    m_frames.DeleteAll();
    m_disconnectMs = K_VYCHAT_DISCONNECT_DEFAULT_MS;
    m_anonymous = 0;
    m_denyUnknown = 0;
    m_pictureId = "0";
    m_chatSendId = 0;
    m_listenerId = 0;
    SetStatus(K_VYCHAT_OFFLINE);
    TimerSet1().CreateTimer(K_VYJOB_TIMER_REPLY, K_VYJOB_TIMER_REPLY_DEFAULT_S, 0);
}

bool CVyIMSGJobDataChat::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != GetJobType()) return false;
    const auto& other = static_cast<const CVyIMSGJobDataChat&>(source);
    CopyBaseFrom(other);
    SetJobId(other.GetJobId());
    m_ownNumberIn = other.m_ownNumberIn;
    m_ownNumberOut = other.m_ownNumberOut;
    m_disconnectMs = other.m_disconnectMs;
    m_chatSendId = other.m_chatSendId;
    m_anonymous = other.m_anonymous;
    m_denyUnknown = other.m_denyUnknown;
    SetStatus(other.m_status);
    m_buddySound = other.m_buddySound;
    m_textSound = other.m_textSound;
    m_pictureId = other.m_pictureId;
    m_preferences.reset();
    if (other.m_preferences != nullptr) {
        std::unique_ptr<CVyData> clone;
        if (other.m_preferences->Clone(clone) != 0 && clone != nullptr) {
            m_preferences.reset(static_cast<CVyDataPreferences*>(clone.release()));
        }
    }
    return true;
}

VyResult CVyIMSGJobDataChat::ReadFromXML(const CVyXMLDataList&) { return SetLastResult(K_VYRES_FAIL); }
VyResult CVyIMSGJobDataChat::WriteToXML(CVyXMLData*) { return SetLastResult(K_VYRES_FAIL); }
VyResult CVyIMSGJobDataChat::StateMachineClient() { return SetLastResult(K_VYRES_FAIL); }

void CVyIMSGJobDataChat::SetDisconnectTime(std::uint32_t milliseconds) {
    m_disconnectMs = std::min(std::max(milliseconds, K_VYCHAT_DISCONNECT_MIN_MS), K_VYCHAT_DISCONNECT_MAX_MS);
}

void CVyIMSGJobDataChat::SetStatus(std::uint32_t status) {
    m_status = (status == K_VYCHAT_PAUSED || status == K_VYCHAT_ONLINE) ? status : K_VYCHAT_OFFLINE;
    m_statusText = m_status == K_VYCHAT_ONLINE ? "ONLINE" : m_status == K_VYCHAT_PAUSED ? "PAUSED" : "OFFLINE";
}

void CVyIMSGJobDataChat::SetStatusText(const std::string& text) {
    SetStatus(text == "ONLINE" ? K_VYCHAT_ONLINE : text == "PAUSED" ? K_VYCHAT_PAUSED : K_VYCHAT_OFFLINE);
}

void CVyIMSGJobDataChat::SetDialPrefix(const std::string& text) { m_dialPrefix = Trimmed(text); }
void CVyIMSGJobDataChat::SetDialSuffix(const std::string& text) { m_dialSuffix = Trimmed(text); }
void CVyIMSGJobDataChat::SetStartGroup(const std::string& text) { m_startGroup = Trimmed(text); }
void CVyIMSGJobDataChat::SetBuddySound(const std::string& text) { m_buddySound = Trimmed(text); }
void CVyIMSGJobDataChat::SetTextSound(const std::string& text) { m_textSound = Trimmed(text); }

CVyDataUser* CVyIMSGJobDataChat::FindActive(const std::string& screenName) const {
    const auto found = m_active.find(screenName);
    return found != m_active.end() ? found->second.get() : nullptr;
}

CVyDataUser* CVyIMSGJobDataChat::CandidateAt(std::size_t index) const {
    if (index >= m_candidates.size()) return nullptr;
    auto it = m_candidates.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return it->get();
}

std::vector<std::string> CVyIMSGJobDataChat::ActiveNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_active) names.push_back(entry.first);
    return names;
}

std::uint32_t CVyIMSGJobDataChat::ContactTimeoutSeconds(std::uint32_t candidates) const {
    return ((5u * m_disconnectMs + 10500u) * candidates + 500u) / 1000u + 20u;
}

VyResult CVyIMSGJobDataChat::Fail(VyResult result) {
    if (VyFailed(result)) m_stepResult = result;
    return result;
}

// ---- the job's states.

VyResult CVyIMSGJobDataChat::StateMachineServer() {
    m_stepResult = K_VYRES_OK;
    VyResult result = K_VYRES_OK;
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            result = StepPending();
            break;
        case K_VYJOBSTATE_GETGROUP:
            result = StepGetGroup();
            break;
        case K_VYJOBSTATE_CAPI_CHATSEND_START:
            result = StepStartSubJob(K_VYDT_CAPI_JOBDATA_CHAT_SEND, K_VYJOBSTATE_CHAT2HANDLER_START);
            break;
        case K_VYJOBSTATE_CAPI_CHATLISTEN_START:
            result = StepStartSubJob(K_VYDT_CAPI_JOBDATA_CTI_LISTEN, K_VYJOBSTATE_RUN);
            break;
        case K_VYJOBSTATE_CHAT2HANDLER_START:
            result = StepStartSubJob(K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER, K_VYJOBSTATE_RUN);
            break;
        case K_VYJOBSTATE_RUN:
            result = StepRun();
            break;
        case K_VYJOBSTATE_SHUTDOWN:
            result = StepShutdown();
            break;
        case K_VYJOBSTATE_CLEANUP:
            result = StepCleanup();
            break;
        default:
            result = K_VYRES_BADSTATE;
            break;
    }
    return SetLastResult(result);
}

void CVyIMSGJobDataChat::TakeSettings(const CVyDataPreferences& p) {
    m_ownNumberIn = p.GetPhoneNumberIn();
    m_ownNumberOut = p.GetPhoneNumberOut();
    SetDialPrefix(p.GetPhoneNumberOutPrefix());
    SetDialSuffix(p.GetPhoneNumberOutSuffix());
    m_screenName = p.GetScreenName();
    m_firstName = p.GetFirstName();
    m_lastName = p.GetLastName();
    SetStartGroup(p.GetStartGroup());
    SetStatusText(Trimmed(p.GetStartStateText()));
    SetBuddySound(p.GetSoundNotifBuddy());
    SetTextSound(p.GetSoundNotifText());
    m_anonymous = p.GetFlagAnonymous().value;
    m_denyUnknown = p.GetFlagUnknownDenyAll().value;
    SetDisconnectTime(p.GetTimeoutDisconnected());
    m_pictureId = p.GetIdImageText().empty() ? "0" : p.GetIdImageText();
}

VyResult CVyIMSGJobDataChat::StepPending() {
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_DATA_REQUEST, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                                  K_VYDT_TP_DTHDLR_DATAPREFERENCES, kRouteRequest);
    if (VySucceeded(result) && reply == nullptr) return K_VYRES_OK;
    if (VySucceeded(result) && reply->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
        result = K_VYRES_CHAT_WRONGCODE;
    } else if (VySucceeded(result) && reply->GetData() == nullptr) {
        result = K_VYRES_POINTER;
    }
    if (VyFailed(result)) {
        MoveTo(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    m_preferences.reset(VyRecordAs<CVyDataPreferences>(reply->GetData()));
    reply->SetData(nullptr);
    CVyMessage::ReleaseMessageKeepData(reply.release());
    TakeSettings(*m_preferences);
    const bool connecting = m_status == K_VYCHAT_ONLINE || m_status == K_VYCHAT_PAUSED;
    MoveTo(!m_startGroup.empty() && connecting ? K_VYJOBSTATE_GETGROUP : K_VYJOBSTATE_CAPI_CHATSEND_START);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataChat::StepGetGroup() {
    CVyData* request = nullptr;
    if (GetSubState() == K_VYJOBSUBSTATE_UNSPECIFIED) {
        auto* group = new (std::nothrow) CVyDataUserGroup();
        if (group == nullptr) {
            MoveTo(K_VYJOBSTATE_CLEANUP);
            return K_VYRES_NOMEMORY;
        }
        group->SetName(m_startGroup);
        group->SetJobValue(1);
        request = group;
    }
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_DATA_REQUEST, K_VYTHREAD_DATA_SERVER_ID, 0, request,
                                  K_VYDT_TP_DTHDLR_DATAUSERGROUP, kRouteRequest);
    if (VySucceeded(result) && reply == nullptr) return K_VYRES_OK;
    if (VyFailed(result)) {
        MoveTo(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    if (reply->GetCode() == K_VYMSG_CODE_DATA_FOUND && reply->GetData() != nullptr) {
        LoadGroup(*VyRecordAs<CVyDataUserGroup>(reply->GetData()));
    }
    MoveTo(K_VYJOBSTATE_CAPI_CHATSEND_START);
    return m_stepResult;
}

VyResult CVyIMSGJobDataChat::StepStartSubJob(std::int32_t dataType, std::int32_t next) {
    CVyData* request = nullptr;
    if (GetSubState() == K_VYJOBSUBSTATE_UNSPECIFIED) {
        if (!CreateDataByType(request, dataType) || request == nullptr) {
            MoveTo(K_VYJOBSTATE_CLEANUP);
            return K_VYRES_NOMEMORY;
        }
        VyCapiJobOf(request)->SetOwnNumber(m_ownNumberIn);
    }
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_DATA_REQUEST, K_VYTHREAD_CAPI_JOB_RECEIVER_ID, 0, request,
                                  dataType, kRouteReport);
    if (VySucceeded(result) && reply == nullptr) return K_VYRES_OK;
    if (VySucceeded(result) && reply->GetCode() != K_VYMSG_CODE_ACCEPTED) result = K_VYRES_CHAT_WRONGCODE;
    if (VyFailed(result)) {
        MoveTo(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    if (dataType == K_VYDT_CAPI_JOBDATA_CHAT_SEND) {
        m_chatSendId = reply->GetSourceRef();
    } else {
        m_listenerId = reply->GetSourceRef();
        MessageQueue().ReleaseAll();
        AnswerCarryingRequest(K_VYMSG_CODE_ACCEPTED);
    }
    MoveTo(next);
    return K_VYRES_OK;
}

void CVyIMSGJobDataChat::AnswerCarryingRequest(std::int32_t code) {
    CVyMessage* carrying = GetCarryingMessage();
    if (carrying == nullptr || !CVyMessage::IsLive(carrying) || carrying->GetKind() != K_VYMSG_KIND_REQUEST) return;
    CVyMessage* clone = nullptr;
    if (VyFailed(carrying->CloneHeader(clone)) || clone == nullptr) return;
    CVyData* copy = nullptr;
    if (CreateDataByType(copy, K_VYJBDT_TP_CHAT) && copy != nullptr) {
        if (CopyDataByType(VyJobAsData(this), copy, K_VYJBDT_TP_CHAT)) {
            clone->SetData(copy);
            clone->SetDataType(K_VYJBDT_TP_CHAT);
        } else {
            FreeRecordOf(copy, K_VYJBDT_TP_CHAT);
        }
    }
    clone->SetCode(code);
    clone->SetSequenceNumber(carrying->GetSequenceNumber());
    clone->Confirm(GetOwnerId(), GetDistributor(), true);
}

VyResult CVyIMSGJobDataChat::StepRun() {
    ProcessQueue();
    return m_stepResult;
}

VyResult CVyIMSGJobDataChat::StepShutdown() {
    GoOffline();
    ProcessQueue();
    if (m_active.empty() && GetState() == K_VYJOBSTATE_SHUTDOWN) MoveTo(K_VYJOBSTATE_CLEANUP);
    return K_VYRES_OK;
}

void CVyIMSGJobDataChat::ShutdownSubJob(std::uint32_t& id) {
    if (id == 0) return;
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_INFO, 0, kRouteReport, kValueRecord, K_VYMSG_CODE_SHUTDOWN, id, 0);
    if (message != nullptr) {
        message->SetDataType(K_VYDT_CSTRING);
        message->SetSourceRef(GetIdSource());
        Post(std::move(message), K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
    }
    id = 0;
}

VyResult CVyIMSGJobDataChat::StepCleanup() {
    ShutdownSubJob(m_listenerId);
    ShutdownSubJob(m_chatSendId);
    CleanUp();
    MoveTo(K_VYJOBSTATE_ENDED);
    return K_VYRES_OK;
}

// ---- queue processing.

void CVyIMSGJobDataChat::Drop(CVyMessage* message) {
    if (MessageQueue().Remove(message)) CVyMessage::ReleaseMessage(message);
}

void CVyIMSGJobDataChat::Confirm(CVyMessage* message, std::int32_t code, bool freeRecord) {
    MessageQueue().Remove(message);
    if (message->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    if (freeRecord && message->GetData() != nullptr) {
        CVyData* record = message->GetData();
        CVyDataTypeOps ops;
        if (!VyFindDataType(message->GetDataType(), ops) || ops.destroy == nullptr) {
            CVyMessage::ReleaseMessage(message);
            return;
        }
        message->SetData(nullptr);
        ops.destroy(record);
    }
    message->SetCode(code);
    message->Confirm(GetOwnerId(), GetDistributor(), true);
}

void CVyIMSGJobDataChat::ProcessQueue() {
    std::vector<CVyMessage*> walk;
    CVyMessage* message = nullptr;
    for (bool more = MessageQueue().First(message); more; more = MessageQueue().Next(message)) walk.push_back(message);
    bool shutdown = false;
    const bool inShutdown = GetState() == K_VYJOBSTATE_SHUTDOWN;
    for (CVyMessage* m : walk) {
        if (!MessageQueue().Contains(m)) continue;
        const std::int32_t code = m->GetCode();
        const std::int32_t type = m->GetDataType();
        if (code == K_VYMSG_CODE_ENDED) {
            if (inShutdown) {
                Drop(m);
                continue;
            }
            // The listener id holds the chat handler's id as well.
            if (type == K_VYDT_CAPI_JOBDATA_CTI_LISTEN || type == K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER) m_listenerId = 0;
            if (type == K_VYDT_CAPI_JOBDATA_CHAT_SEND) m_chatSendId = 0;
            if (m->GetKind() == K_VYMSG_KIND_REQUEST) {
                Confirm(m, code, true);
            } else {
                Drop(m);
            }
            shutdown = true;
            continue;
        }
        if (code == K_VYMSG_CODE_SHUTDOWN) {
            if (inShutdown) {
                Drop(m);
            } else if (type == K_VYJBDT_TP_CHAT) {
                if (m->GetKind() == K_VYMSG_KIND_REQUEST) {
                    Confirm(m, code, false);
                } else {
                    Drop(m);
                }
                shutdown = true;
            }
            continue;
        }
        switch (type) {
            case K_VYDT_TP_UNSPECIFIED:
                if (m->GetCommand() != kRouteKept) Drop(m);
                break;
            case K_VYDT_TP_DTHDLR_DATAUSER:
                HandleUserRecord(m);
                break;
            case K_VYDT_TP_DTHDLR_DATAUSERGROUP:
                if (m->GetKind() == K_VYMSG_KIND_CONFIRMATION && m->GetData() != nullptr) {
                    LoadGroup(*VyRecordAs<CVyDataUserGroup>(m->GetData()));
                }
                Drop(m);
                break;
            case K_VYJBDT_TP_CHAT:
                HandleChatNotice(m);
                break;
            case K_VYDT_CAPI_JOBDATA_CTI_LISTEN:
            case K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER:
                HandleReceivedFrame(m);
                break;
            case K_VYDT_IMSG_MESSAGE:
                HandleTextToSend(m);
                break;
            default:
                Drop(m);
                break;
        }
    }
    if (shutdown) MoveTo(K_VYJOBSTATE_SHUTDOWN);
    MessageQueue().ReleaseExpired();
    ContactPass();
}

void CVyIMSGJobDataChat::HandleUserRecord(CVyMessage* m) {
    auto* record = VyRecordAs<CVyDataUser>(m->GetData());
    if (record == nullptr) {
        Drop(m);
        return;
    }
    if (m->GetKind() == K_VYMSG_KIND_CONFIRMATION) {
        CVyDataUser* contact = FindActive(record->GetScreenName());
        if (contact == nullptr) {
            Drop(m);
            return;
        }
        MessageQueue().Remove(m);
        if (VyFailed(contact->PendingMessage().Reset(m))) CVyMessage::ReleaseMessage(m);
        return;
    }
    const std::int32_t code = m->GetCode();
    if (m->GetKind() == K_VYMSG_KIND_INFO && (code == K_VYMSG_CODE_REFUSED || code == K_VYMSG_CODE_ACCEPTED)) {
        m_denyUnknown = static_cast<std::uint32_t>(record->GetChangeDataAutomatically());
        if (code == K_VYMSG_CODE_ACCEPTED) {
            // The record leaves the message before the candidate list sees it: the list owns
            // it in every outcome, so it is freed exactly once.
            m->SetData(nullptr);
            ContactPtr candidate(record);
            candidate->SetChangeDataAutomatically(0);
            MakeCandidate(*candidate, kAccepted, false);
            Fail(AddCandidate(candidate));
        }
        Drop(m);
        return;
    }
    if (code == K_VYMSG_CODE_CONNECT) {
        if (!record->GetPhoneNumberOut().empty() && !record->GetScreenName().empty()) {
            m->SetData(nullptr);
            ContactPtr candidate(record);
            MakeCandidate(*candidate, kFetch, true);
            Fail(AddCandidate(candidate));
        }
        Drop(m);
        return;
    }
    if (code == K_VYMSG_CODE_DISCONNECT) {
        CVyDataUser* contact = FindActive(record->GetScreenName());
        if (contact == nullptr) {
            Drop(m);
            return;
        }
        const bool connected = Status(*contact) == K_VYCHAT_ONLINE || Status(*contact) == K_VYCHAT_PAUSED;
        if (connected && State(*contact) == kIdle) {
            Drop(m);
            SetFlag(*contact, kFlagReconnect, false);
            SetAttempts(*contact, 1);
            SetContactState(*contact, kUnregister);
            StepTimer(*contact).Restart(kStepShortS, 0);
            ResetTimer(DelayTimer(*contact));
        }
        return;
    }
    Drop(m);
}

void CVyIMSGJobDataChat::HandleChatNotice(CVyMessage* m) {
    MessageQueue().Remove(m);
    if (m->GetCode() != K_VYMSG_CODE_NOTIFICATION || m->GetData() == nullptr) {
        CVyMessage::ReleaseMessage(m);
        return;
    }
    const auto* other = static_cast<const CVyIMSGJobDataChat*>(VyJobOf(m->GetData()));
    if (other->GetStatus() != m_status) {
        SetStatus(other->GetStatus());
        if (m_status == K_VYCHAT_OFFLINE) {
            Fail(GoOffline());
        } else {
            AnnounceStatus();
        }
    }
    if (m->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(m);
        return;
    }
    m->Confirm(GetOwnerId(), GetDistributor(), true);
}

void CVyIMSGJobDataChat::HandleReceivedFrame(CVyMessage* m) {
    if (m->GetCode() != K_VYMSG_CODE_NOTIFICATION) {
        Drop(m);
        return;
    }
    CVyIMSGMessage* frame = nullptr;
    VyResult parsed = K_VYRES_FAIL;
    if (m->GetDataType() == K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER && m->GetData() != nullptr) {
        const auto* handler = static_cast<const CVyCAPIJobDataChat2Handler*>(VyCapiJobOf(m->GetData()));
        const std::size_t length = std::min<std::size_t>(handler->GetPayloadLength(), K_CAPICHAT_PAYLOAD_MAX + 1);
        parsed = m_frames.Create(frame, handler->GetPayload(), length, handler->GetCallerNumber().c_str());
    }
    if (VyFailed(parsed) || frame == nullptr) {
        Fail(parsed);
    } else if (frame->GetCommand() == K_VYIMSG_CMD_REGISTER && frame->GetType() == K_VYIMSG_TYPE_REQUEST &&
               GetState() != K_VYJOBSTATE_SHUTDOWN &&
               (m_status == K_VYCHAT_ONLINE || m_status == K_VYCHAT_PAUSED) && !frame->GetPackedText().empty()) {
        Fail(NewCaller(*frame));
        delete frame;
    } else if (IsDuplicate(*frame)) {
        delete frame;
    } else {
        const VyResult added = m_frames.Add(frame);
        if (VyFailed(added)) {
            delete frame;
            Fail(added == K_VYRES_FULL ? K_VYRES_FULL : K_VYRES_NOTFOUND);
        }
    }
    Confirm(m, m->GetCode(), true);
}

void CVyIMSGJobDataChat::HandleTextToSend(CVyMessage* m) {
    auto* frame = VyRecordAs<CVyIMSGMessage>(m->GetData());
    if (frame != nullptr) {
        CVyDataUser* contact = FindActive(frame->GetText1());
        if (contact == nullptr) {
            Fail(K_VYRES_NOTINLIST);
        } else if (Status(*contact) != K_VYCHAT_OFFLINE && State(*contact) == kIdle) {
            frame->SetMessageNumber(contact->GetJobValue(kSendCounterValue) + 1);
            contact->SetJobValue(kSendCounterValue, contact->GetJobValue(kSendCounterValue) + 1);
            frame->SetHeaderAndPack(frame->GetCommand(), frame->GetType(), PeerId(*contact), LocalId(*contact));
            Fail(SendFrame(*contact, *frame, true));
        }
    }
    Drop(m);
}

// ---- contacts: the pass, candidates, the id table.

void CVyIMSGJobDataChat::ContactPass() {
    SetWaiting(true);
    bool busy = false;
    for (const std::string& name : ActiveNames()) {
        CVyDataUser* contact = FindActive(name);
        if (contact == nullptr) continue;
        CVyTimer& delay = DelayTimer(*contact);
        if (delay.IsRunning() && delay.HasExpired() != 0) StepTimer(*contact).Start();
        bool removed = false;
        if (!delay.IsRunning()) {
            SetFlag(*contact, kFlagWaiting, false);
            const std::uint32_t status = Status(*contact);
            if (status == K_VYCHAT_OFFLINE) {
                Fail(StepConnecting(*contact, removed));
            } else if (status == K_VYCHAT_ONLINE || status == K_VYCHAT_PAUSED) {
                Fail(StepConnected(*contact, removed));
            } else {
                Fail(K_VYRES_BADSTATE);
            }
        }
        if (removed) continue;
        if (State(*contact) != kIdle) busy = true;
        if (!HasFlag(*contact, kFlagWaiting)) SetWaiting(false);
    }
    m_frames.DeleteExpired();
    if (!busy && !m_candidates.empty()) {
        if (VySucceeded(Fail(MoveFirstCandidate()))) SetWaiting(false);
    }
    SweepCandidates();
}

VyResult CVyIMSGJobDataChat::AddCandidate(ContactPtr& record) {
    if (record == nullptr) return K_VYRES_FAIL;
    if (record->GetPhoneNumberOut().empty() || record->GetScreenName().empty()) {
        ForgetKeys(record.get());  // its holder deletes it
        return K_VYRES_FAIL;
    }
    if (FindActive(record->GetScreenName()) != nullptr) {
        ForgetKeys(record.get());
        record.reset();
        return K_VYRES_OK;
    }
    // A contact that was registered before keeps its id-table key while it waits.
    m_candidates.push_back(std::move(record));
    StepTimer(*m_candidates.back()).Restart(ContactTimeoutSeconds(static_cast<std::uint32_t>(m_candidates.size())), 0);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataChat::MoveFirstCandidate() {
    ContactPtr candidate = std::move(m_candidates.front());
    m_candidates.pop_front();
    CVyDataUser* raw = candidate.get();
    const VyResult filed = FileActive(candidate);
    if (VyFailed(filed)) {
        ForgetKeys(raw);
        return filed;  // the candidate is deleted with its pointer
    }
    StopTimer(DuplicateTimer(*raw));
    StepTimer(*raw).Restart(kStepShortS, 0);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataChat::FileActive(ContactPtr& contact) {
    if (m_active.size() >= K_VYCHAT_MAX_CONTACTS) return K_VYRES_FULL;
    const std::string name = contact->GetScreenName();
    if (m_active.count(name) != 0) return K_VYRES_DUPLICATE;
    m_active.emplace(name, std::move(contact));
    return K_VYRES_OK;
}

void CVyIMSGJobDataChat::SweepCandidates() {
    for (auto it = m_candidates.begin(); it != m_candidates.end();) {
        CVyTimer& step = StepTimer(**it);
        if (!step.IsRunning() && !step.IsExpired()) {
            m_stepResult = K_VYRES_FAIL;
            ForgetKeys(it->get());
            it = m_candidates.erase(it);
        } else if (RunOut(step)) {
            ForgetKeys(it->get());
            it = m_candidates.erase(it);
        } else {
            ++it;
        }
    }
}

void CVyIMSGJobDataChat::LoadGroup(CVyDataUserGroup& group) {
    if (group.GetMemberCount() == 0) {
        Fail(K_VYRES_FAIL);
        return;
    }
    std::vector<std::string> identifiers;
    for (const auto& member : group.GetMembers()) {
        const CVyDataUser* record = member.second.get();
        if (record != nullptr && !record->GetPhoneNumberOut().empty() && !record->GetScreenName().empty()) {
            identifiers.push_back(member.first);
        }
    }
    for (const std::string& identifier : identifiers) {
        ContactPtr member;
        if (VyFailed(group.RemoveMember(identifier, 0, &member)) || member == nullptr) continue;
        MakeCandidate(*member, kFetch, true);
        Fail(AddCandidate(member));
    }
}

VyResult CVyIMSGJobDataChat::NewCaller(CVyIMSGMessage& frame) {
    ContactPtr caller(new (std::nothrow) CVyDataUser());
    if (caller == nullptr) return K_VYRES_NOMEMORY;
    caller->SetScreenName(frame.GetPackedText());
    SetPeerId(*caller, frame.GetSourceId());
    SetLocalId(*caller, frame.GetTargetId());
    caller->SetPhoneNumberIn(frame.GetSenderName());
    caller->SetJobValue(kLastReceivedValue, frame.GetMessageNumber());
    caller->SetTimeoutDisconnected(static_cast<std::int32_t>(m_disconnectMs), 10);
    SetContactStatus(*caller, K_VYCHAT_OFFLINE);
    SetContactState(*caller, kCallerNew);
    StepTimer(*caller).Restart(kStepShortS, 0);
    std::string name = caller->GetScreenName();
    VyResult filed = K_VYRES_DUPLICATE;
    for (int tries = 0; tries < K_VYCHAT_NAME_TRIES && filed == K_VYRES_DUPLICATE; ++tries) {
        if (tries > 0) name += "~";
        caller->SetScreenName(name);
        filed = FileActive(caller);
    }
    return filed;  // a caller that could not be filed is deleted with its pointer
}

bool CVyIMSGJobDataChat::IsDuplicate(const CVyIMSGMessage& frame) {
    const bool unregister = frame.GetCommand() == K_VYIMSG_CMD_UNREGISTER && frame.GetType() == K_VYIMSG_TYPE_REQUEST;
    for (auto& entry : m_active) {
        CVyDataUser& c = *entry.second;
        if (c.GetPhoneNumberIn() != frame.GetSenderName()) continue;
        const bool matches = unregister ? c.GetScreenName() == frame.GetPackedText()
                                        : frame.GetTargetId() == PeerId(c) && frame.GetSourceId() == LocalId(c);
        if (!matches) continue;
        CVyTimer& duplicate = DuplicateTimer(c);
        const bool isDuplicate =
            RunningNotOut(duplicate) && frame.GetMessageNumber() == c.GetJobValue(kLastReceivedValue);
        duplicate.Restart(0, 2u * static_cast<std::uint32_t>(c.GetTimeoutDisconnected()));
        c.SetJobValue(kLastReceivedValue, frame.GetMessageNumber());
        return isDuplicate;
    }
    return false;
}

void CVyIMSGJobDataChat::AnnounceStatus() {
    for (auto& entry : m_active) {
        CVyDataUser& c = *entry.second;
        const bool connected = Status(c) == K_VYCHAT_ONLINE || Status(c) == K_VYCHAT_PAUSED;
        if (connected && State(c) == kIdle) {
            Fail(SendStatus(c, false, K_VYIMSG_SUB_IDPICTURE, " " + m_pictureId));
        }
    }
}

VyResult CVyIMSGJobDataChat::GoOffline() {
    VyResult result = K_VYRES_OK;
    std::uint32_t delay = 0;
    for (auto& entry : m_active) {
        CVyDataUser& c = *entry.second;
        const std::uint32_t status = Status(c);
        if (status != K_VYCHAT_OFFLINE && status != K_VYCHAT_PAUSED && status != K_VYCHAT_ONLINE) {
            SetContactStatus(c, K_VYCHAT_OFFLINE);
            SetContactState(c, kIdle);
            result = K_VYRES_BADSTATE;
            continue;
        }
        if (status == K_VYCHAT_OFFLINE || State(c) != kIdle) continue;
        SetAttempts(c, 1);
        SetContactState(c, kUnregister);
        SetFlag(c, kFlagReconnect, false);
        StepTimer(c).Stop();
        StepTimer(c).SetTimeout(m_disconnectMs, 0);
        DelayTimer(c).Restart(0, delay);
        delay += m_disconnectMs;
    }
    return result;
}

CVyIMSGJobDataChat::ContactPtr CVyIMSGJobDataChat::TakeActive(const CVyDataUser& contact) {
    const auto found = m_active.find(contact.GetScreenName());
    if (found == m_active.end() || found->second.get() != &contact) return nullptr;
    ContactPtr taken = std::move(found->second);
    m_active.erase(found);
    return taken;
}

void CVyIMSGJobDataChat::ForgetKeys(const CVyDataUser* record) {
    for (CVyDataUser*& key : m_idTable) {
        if (key == record) key = nullptr;
    }
}

void CVyIMSGJobDataChat::Drop(CVyDataUser& contact, bool withId, bool& removed) {
    const std::int32_t local = LocalId(contact);
    const bool keyed = m_idTable[static_cast<std::size_t>(local)] != nullptr &&
                       m_idTable[static_cast<std::size_t>(local)]->GetScreenName() == contact.GetScreenName();
    ContactPtr taken = TakeActive(contact);
    if (taken == nullptr) return;
    removed = true;
    if (withId && keyed) {
        m_idTable[static_cast<std::size_t>(local)] = nullptr;
        m_frames.DeleteByTarget(local);
    }
    ForgetKeys(taken.get());
}

int CVyIMSGJobDataChat::FreeKey() const {
    for (std::size_t key = 0; key < m_idTable.size(); ++key) {
        if (m_idTable[key] == nullptr) return static_cast<int>(key);
    }
    return -1;
}

// ---- frames and records.

VyResult CVyIMSGJobDataChat::SendFrame(CVyDataUser& contact, CVyIMSGMessage& frame, bool contactTime) {
    std::uint8_t bytes[K_VYIMSG_BUFFER_BYTES] = {};
    std::size_t length = 0;
    if (VyFailed(frame.GetPacked(length, bytes, sizeof(bytes)))) return K_VYRES_POINTER;
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_CAPI_JOBDATA_CHAT_SEND, kRouteReport,
                                          kValueRecord, K_VYMSG_CODE_UNSPECIFIED, m_chatSendId, 0);
    if (message == nullptr || message->GetData() == nullptr) return K_VYRES_NOMEMORY;
    message->SetSourceRef(GetIdSource());
    const bool own = contact.GetUseBuddyPrefixSuffix() != 0;
    const std::string number = own ? contact.GetPhoneNumberOutPrefix() + contact.GetPhoneNumberOut() +
                                         contact.GetPhoneNumberOutSuffix()
                                   : m_dialPrefix + contact.GetPhoneNumberOut() + m_dialSuffix;
    const std::uint32_t hold =
        contactTime ? static_cast<std::uint32_t>(contact.GetTimeoutDisconnected()) : m_disconnectMs;
    auto* send = static_cast<CVyCAPIJobDataChatSend*>(VyCapiJobOf(message->GetData()));
    send->SetPayload(bytes, length);
    send->SetDestinationNumber(number);
    send->SetHoldTime(hold);
    return Post(std::move(message), K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
}

void CVyIMSGJobDataChat::PrepareFrame(CVyDataUser& contact) {
    const std::int32_t counter = contact.GetJobValue(kSendCounterValue) + 1;
    contact.SetJobValue(kSendCounterValue, counter);
    m_frame.SetMessageNumber(counter & 3);
    m_frame.SetFlag(static_cast<std::int32_t>(m_status));
}

VyResult CVyIMSGJobDataChat::SendRegister(CVyDataUser& contact, std::int32_t type, std::int32_t sub,
                                          const std::string& text) {
    PrepareFrame(contact);
    m_frame.BuildRegister(type, PeerId(contact), LocalId(contact), text, sub);
    return SendFrame(contact, m_frame, false);
}

VyResult CVyIMSGJobDataChat::SendStatus(CVyDataUser& contact, bool request, std::int32_t sub,
                                        const std::string& text) {
    PrepareFrame(contact);
    if (request) {
        m_frame.BuildStatusRequest(PeerId(contact), LocalId(contact), text, sub);
    } else {
        m_frame.BuildStatusInfo(PeerId(contact), LocalId(contact), text, sub);
    }
    return SendFrame(contact, m_frame, false);
}

VyResult CVyIMSGJobDataChat::SendUnregister(CVyDataUser& contact, std::int32_t type) {
    PrepareFrame(contact);
    m_frame.BuildUnregister(type, PeerId(contact), LocalId(contact), m_screenName);
    return SendFrame(contact, m_frame, false);
}

CVyIMSGMessage* CVyIMSGJobDataChat::FindFrame(CVyDataUser& contact, std::int32_t command, std::int32_t type,
                                              const std::string& text, bool byLocal, bool byPeer,
                                              bool byNumber) {
    CVyIMSGMessage* frame = nullptr;
    const std::string number = contact.GetPhoneNumberIn();
    m_frames.Find(frame, command, type, text, LocalId(contact), byLocal, PeerId(contact), byPeer,
                  byNumber ? number.c_str() : nullptr);
    return frame;
}

namespace {
// Takes a used frame out of the list and deletes it.
void UseFrame(CVyIMSGMessageList& frames, CVyIMSGMessage* frame) {
    if (frame != nullptr && VySucceeded(frames.Remove(frame))) delete frame;
}
}  // namespace

VyResult CVyIMSGJobDataChat::RequestRecord(CVyDataUser& contact) {
    // An answer belongs to the request it answers: an older one is not taken for this one.
    ReleasePending(contact);
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATAUSER, kRouteRequest,
                                          kValueRecord, K_VYMSG_CODE_DATA_REQUEST, 0, 0);
    if (message == nullptr || message->GetData() == nullptr) return K_VYRES_NOMEMORY;
    auto* record = VyRecordAs<CVyDataUser>(message->GetData());
    record->SetScreenName(contact.GetScreenName());
    record->SetPhoneNumberOut(contact.GetPhoneNumberOut());
    return Post(std::move(message), K_VYTHREAD_DATA_SERVER_ID);
}

VyResult CVyIMSGJobDataChat::ReportRecord(const CVyDataUser& record) {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATAUSER, kRouteReport,
                                          kValueRecord, K_VYMSG_CODE_UNSPECIFIED, 0, 0);
    if (message == nullptr || message->GetData() == nullptr) return K_VYRES_NOMEMORY;
    if (record.CopyTo(message->GetData()) == 0) return K_VYRES_NOMEMORY;
    return PostFrom(std::move(message), K_VYTHREAD_DATA_SERVER_ID, K_VYTHREAD_RECORD_NOTICE_ID);
}

VyResult CVyIMSGJobDataChat::PostUserList() {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, 0, kRouteRequest, kValueUserList,
                                          K_VYMSG_CODE_ONLINE_OR_PAUSED, 0, 0);
    if (message == nullptr) return K_VYRES_NOMEMORY;
    message->SetDataType(K_VYDT_DTHDLR_DATAUSER_LIST);
    return PostFrom(std::move(message), K_VYTHREAD_DATA_SERVER_ID, K_VYTHREAD_SERVICE_DIALOG_ID);
}

bool CVyIMSGJobDataChat::PendingFound(CVyDataUser& contact, CVyDataUser*& record) {
    record = nullptr;
    CVyMessage* pending = contact.PendingMessage().Get();
    if (pending == nullptr || pending->GetCode() != K_VYMSG_CODE_DATA_FOUND || pending->GetData() == nullptr) {
        return false;
    }
    record = VyRecordAs<CVyDataUser>(pending->GetData());
    return true;
}

void CVyIMSGJobDataChat::ReleasePending(CVyDataUser& contact) { contact.PendingMessage().Reset(); }

void CVyIMSGJobDataChat::TakeOverNames(CVyDataUser& contact, const CVyDataUser& record, bool both) {
    if (both || contact.GetLastName().empty()) contact.SetLastName(record.GetLastName());
    if (both || contact.GetFirstName().empty()) contact.SetFirstName(record.GetFirstName());
}

void CVyIMSGJobDataChat::TakeOverData(CVyDataUser& contact, const CVyDataUser& record) {
    TakeOverNames(contact, record, record.GetChangeDataAutomatically() == 0);
    contact.SetChangeDataAutomatically(record.GetChangeDataAutomatically());
    contact.SetUseBuddyPrefixSuffix(record.GetUseBuddyPrefixSuffix());
    contact.SetTimeoutDisconnected(record.GetTimeoutDisconnected(), 10);
    contact.SetPhoneNumberOutPrefix(record.GetPhoneNumberOutPrefix());
    contact.SetPhoneNumberOutSuffix(record.GetPhoneNumberOutSuffix());
    contact.SetIdImageText(record.GetIdImageText());
}

VyResult CVyIMSGJobDataChat::PostDisplay(const std::string& line) {
    CVyMessagePtr message =
        NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_CSTRING, kRouteReport, kValueRecord, K_VYMSG_CODE_UNSPECIFIED, 0, 0);
    if (message == nullptr || message->GetData() == nullptr) return K_VYRES_NOMEMORY;
    *VyRecordAs<std::string>(message->GetData()) = line;
    return Post(std::move(message), K_VYTHREAD_CHAT_DISPLAY_ID);
}

void CVyIMSGJobDataChat::ChatText(CVyDataUser& contact, CVyIMSGMessage& frame) {
    const std::string chunk = frame.GetPackedText();
    std::string buffer = contact.GetInputText();
    const auto displayLine = [&](const std::string& text) {
        int hour = -1;
        int minute = -1;
        if (!g_localTime(hour, minute)) hour = minute = -1;
        char stamp[32];
        std::snprintf(stamp, sizeof(stamp), "(%02d:%02d)", hour, minute);
        return ">>> " + contact.GetScreenName() + " [" + contact.GetPhoneNumberOut() + "] " + stamp + " >>>\r\n" +
               text + "\r\n";
    };
    switch (frame.GetDataSub()) {
        case K_VYIMSG_SUB_CONTINUE:
            if (buffer.size() + chunk.size() <= K_VYCHAT_MAX_TEXT) {
                contact.SetInputText(buffer + chunk);
                TextTimer(contact).Restart(K_VYCHAT_TEXT_FLUSH_S, 0);
            } else {
                Fail(PostDisplay(displayLine(buffer)));
                contact.SetInputText(chunk);
                TextTimer(contact).Stop();
            }
            break;
        case K_VYIMSG_SUB_END:
            contact.SetInputText(buffer + chunk);
            contact.ApplyBackspaces();
            Fail(PostDisplay(displayLine(contact.GetInputText())));
            contact.SetInputText(std::string());
            TextTimer(contact).Stop();
            break;
        case K_VYIMSG_SUB_CANCEL:
            contact.SetInputText(std::string());
            break;
        default:
            break;
    }
}

void CVyIMSGJobDataChat::FlushText(CVyDataUser& contact) {
    if (!RunOut(TextTimer(contact))) return;
    ResetTimer(TextTimer(contact));
    Fail(PostDisplay(">>> " + contact.GetScreenName() + ">>>\r\n" + contact.GetInputText() + "\r\n...\r\n"));
    contact.SetInputText(std::string());
}

// ---- contact states: being connected (OFFLINE).

VyResult CVyIMSGJobDataChat::StepConnecting(CVyDataUser& c, bool& removed) {
    CVyTimer& step = StepTimer(c);
    const std::int32_t state = State(c);
    switch (state) {
        case kIdle:
            return K_VYRES_OK;
        case kConnect: {
            SetContactWaiting(c, false);
            if (RunOut(step)) break;
            SetPeerId(c, static_cast<std::int32_t>(VyNowMs() & 15u));
            if (VySucceeded(SendRegister(c, K_VYIMSG_TYPE_REQUEST, K_VYIMSG_SUB_SCREENNAME, m_screenName))) {
                SetContactWaiting(c, true);
                StopTimer(DuplicateTimer(c));
                MoveContact(c, kRegisterData, kStepLongS);
            }
            return K_VYRES_OK;
        }
        case kRegisterData: {
            SetContactWaiting(c, false);
            if (RunOut(step)) break;
            if (!HasFlag(c, kFlagNamesSent)) {
                if (m_anonymous == 0 &&
                    (VyFailed(SendRegister(c, K_VYIMSG_TYPE_INFO, K_VYIMSG_SUB_LASTNAME, m_lastName)) ||
                     VyFailed(SendRegister(c, K_VYIMSG_TYPE_INFO, K_VYIMSG_SUB_FIRSTNAME, m_firstName)))) {
                    return K_VYRES_OK;
                }
                SetFlag(c, kFlagNamesSent, true);
            }
            if (VySucceeded(SendRegister(c, K_VYIMSG_TYPE_INFO, K_VYIMSG_SUB_PHONENUMBER, m_ownNumberOut))) {
                SetContactWaiting(c, true);
                MoveContact(c, kAwaitAnswer, kStepLongS);
            }
            return K_VYRES_OK;
        }
        case kAwaitAnswer: {
            SetContactWaiting(c, true);
            if (RunOut(step)) {
                SetContactWaiting(c, false);
                SetContactStatus(c, K_VYCHAT_ONLINE);
                MoveContact(c, kUnregister, kStepShortS);
                return K_VYRES_OK;
            }
            CVyIMSGMessage* answer =
                FindFrame(c, K_VYIMSG_CMD_REGISTER, K_VYIMSG_TYPE_CONFIRMATION, c.GetScreenName(), true, false, false);
            if (answer != nullptr) {
                const std::string caller = answer->GetSenderName();
                const std::int32_t peer = answer->GetSourceId();
                c.SetPhoneNumberIn(caller);
                SetPeerId(c, peer);
                if (VySucceeded(RequestRecord(c))) {
                    UseFrame(m_frames, answer);
                    DelayTimer(c).Restart(0, m_disconnectMs / 2);
                    SetContactState(c, kAnswered);
                    step.Restart(kStepShortS, 0);
                }
                return K_VYRES_OK;
            }
            CVyIMSGMessage* refusal =
                FindFrame(c, K_VYIMSG_CMD_REGISTER, K_VYIMSG_TYPE_INFO, std::string(), true, true, false);
            if (refusal != nullptr) {
                UseFrame(m_frames, refusal);
                Drop(c, true, removed);
            }
            return K_VYRES_OK;
        }
        case kAnswered: {
            SetContactWaiting(c, true);
            if (RunOut(step)) {
                ReleasePending(c);
                SetAttempts(c, 1);
                SetFlag(c, kFlagReconnect, false);
                SetContactWaiting(c, false);
                SetContactStatus(c, K_VYCHAT_ONLINE);
                MoveContact(c, kUnregister, kStepShortS);
                return K_VYRES_OK;
            }
            CVyDataUser* record = nullptr;
            if (!PendingFound(c, record)) return K_VYRES_OK;
            TakeOverData(c, *record);
            SetContactStatus(*record, K_VYCHAT_ONLINE);
            SetContactState(*record, kIdle);
            if (VySucceeded(ReportRecord(*record))) {
                StopTimer(step);
                StopTimer(DelayTimer(c));
                SetAttempts(c, 0);
                SetFlag(c, kFlagReconnect, false);
                SetContactWaiting(c, false);
                SetContactStatus(c, K_VYCHAT_ONLINE);
                SetContactState(c, kIdle);
                Fail(PostUserList());
                SetFlag(c, kFlagNamesSent, false);
            }
            return K_VYRES_OK;
        }
        case kCallerNew:
            return StepNewCaller(c, removed);
        case kCallerLookup:
            return StepCallerLookup(c, removed);
        case kAnswer: {
            if (RunOut(step)) break;
            if (VyFailed(SendRegister(c, K_VYIMSG_TYPE_CONFIRMATION, K_VYIMSG_SUB_SCREENNAME, m_screenName))) {
                return K_VYRES_OK;
            }
            CVyDataUser* record = nullptr;
            CVyMessage* pending = c.PendingMessage().Get();
            if (pending == nullptr || pending->GetData() == nullptr) return K_VYRES_OK;
            record = VyRecordAs<CVyDataUser>(pending->GetData());
            if (IsUnknown(c)) {
                ReleasePending(c);
                return K_VYRES_FAIL;
            }
            SetPeerId(*record, PeerId(c));
            SetLocalId(*record, LocalId(c));
            if (VyFailed(ReportRecord(*record))) return K_VYRES_OK;
            ReleasePending(c);
            SetContactStatus(c, AnnouncedOrOnline(c));
            SetContactState(c, kIdle);
            StopTimer(step);
            if (m_anonymous == 0) {
                Fail(SendStatus(c, false, K_VYIMSG_SUB_LASTNAME, m_lastName));
                Fail(SendStatus(c, false, K_VYIMSG_SUB_FIRSTNAME, m_firstName));
            }
            Fail(SendStatus(c, true, K_VYIMSG_SUB_IDPICTURE, " " + m_pictureId));
            Fail(PostUserList());
            return K_VYRES_OK;
        }
        case kLookup: {
            SetContactWaiting(c, true);
            if (RunOut(step)) {
                Drop(c, false, removed);
                return K_VYRES_OK;
            }
            CVyDataUser* record = nullptr;
            if (!PendingFound(c, record)) return K_VYRES_OK;
            c.SetLastName(record->GetLastName());
            c.SetFirstName(record->GetFirstName());
            c.SetPhoneNumberIn(record->GetPhoneNumberIn());
            c.SetChangeDataAutomatically(record->GetChangeDataAutomatically());
            c.SetUseBuddyPrefixSuffix(record->GetUseBuddyPrefixSuffix());
            c.SetPhoneNumberOutPrefix(record->GetPhoneNumberOutPrefix());
            c.SetPhoneNumberOutSuffix(record->GetPhoneNumberOutSuffix());
            c.SetIdImageText(record->GetIdImageText());
            c.SetTimeoutDisconnected(record->GetTimeoutDisconnected(), 10);
            ReleasePending(c);
            const int key = FreeKey();
            if (key < 0) {
                Drop(c, false, removed);
                return K_VYRES_CHAT_NOFREEKEY;
            }
            SetLocalId(c, key);
            SetContactWaiting(c, false);
            step.Restart(kStepShortS, 0);
            SetContactState(c, kConnect);
            return K_VYRES_OK;
        }
        case kFetch: {
            if (RunOut(step)) {
                Drop(c, false, removed);
                return K_VYRES_OK;
            }
            if (VySucceeded(RequestRecord(c))) {
                SetContactWaiting(c, true);
                step.Restart(kStepShortS, 0);
                SetContactState(c, kLookup);
            }
            return K_VYRES_OK;
        }
        case kAccepted: {
            SetContactWaiting(c, false);
            if (RunOut(step)) {
                Drop(c, false, removed);
                return K_VYRES_OK;
            }
            SetFlag(c, kFlagUnknown, false);
            if (VyFailed(ReportRecord(c))) return K_VYRES_OK;
            ContactPtr again = TakeActive(c);
            if (again == nullptr) return K_VYRES_OK;
            removed = true;
            MakeCandidate(*again, kFetch, true);
            return AddCandidate(again);  // a refused candidate is deleted with its pointer
        }
        default:
            return K_VYRES_BADSTATE;
    }
    // The step timer ran out.
    Drop(c, true, removed);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataChat::StepNewCaller(CVyDataUser& c, bool& removed) {
    SetContactWaiting(c, true);
    if (RunOut(StepTimer(c))) {
        Drop(c, false, removed);
        return K_VYRES_OK;
    }
    CVyIMSGMessage* frame = FindFrame(c, K_VYIMSG_CMD_REGISTER, K_VYIMSG_TYPE_INFO, std::string(), true, true, true);
    if (frame == nullptr) return K_VYRES_OK;
    const std::int32_t sub = frame->GetRegisterSub();
    const std::string text = frame->GetPackedText();
    UseFrame(m_frames, frame);
    if (sub == K_VYIMSG_SUB_LASTNAME || sub == K_VYIMSG_SUB_FIRSTNAME) {
        if (sub == K_VYIMSG_SUB_LASTNAME) {
            c.SetLastName(text);
            Mark(c, kMarkLastName);
        } else {
            c.SetFirstName(text);
            Mark(c, kMarkFirstName);
        }
        StepTimer(c).Restart(kStepLongS, 0);
        return K_VYRES_OK;
    }
    if (sub != K_VYIMSG_SUB_PHONENUMBER) return K_VYRES_OK;
    ContactPtr caller = TakeActive(c);
    if (caller == nullptr) return K_VYRES_POINTER;
    removed = true;
    caller->SetPhoneNumberOut(Trimmed(text));
    caller->SetScreenName(BaseName(caller->GetScreenName()));
    if (CVyDataUser* same = FindActive(caller->GetScreenName())) {
        if (State(*same) == kIdle && same->GetPhoneNumberIn() == caller->GetPhoneNumberIn()) {
            bool gone = false;
            Drop(*same, true, gone);
        }
    }
    CVyDataUser* raw = caller.get();
    const VyResult filed = FileActive(caller);
    if (VyFailed(filed)) {
        ForgetKeys(raw);
        return filed;  // deleted with its pointer
    }
    removed = false;
    if (VySucceeded(RequestRecord(*raw))) {
        SetContactWaiting(*raw, false);
        MoveContact(*raw, kCallerLookup, kStepShortS);
    }
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataChat::StepCallerLookup(CVyDataUser& c, bool& removed) {
    SetContactWaiting(c, true);
    if (RunOut(StepTimer(c))) {
        Drop(c, false, removed);
        return K_VYRES_OK;
    }
    CVyMessage* pending = c.PendingMessage().Get();
    if (pending == nullptr) return K_VYRES_OK;
    CVyDataUser* record = nullptr;
    if (PendingFound(c, record)) {
        TakeOverData(c, *record);
        SetContactStatus(*record, AnnouncedOrOnline(c));
        SetContactState(*record, kIdle);
        SetContactWaiting(c, false);
        StepTimer(c).Restart(kStepShortS, 0);
        DelayTimer(c).Restart(0, m_disconnectMs);
        SetContactState(c, kAnswer);
        const int key = FreeKey();
        if (key < 0) {
            Drop(c, false, removed);
            return K_VYRES_CHAT_NOFREEKEY;
        }
        SetLocalId(c, key);
        m_idTable[static_cast<std::size_t>(key)] = &c;
        return K_VYRES_OK;
    }
    // An unknown caller.
    SetFlag(c, kFlagUnknown, true);
    if (m_denyUnknown == 0) {
        CVyMessagePtr notice = NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_TP_DTHDLR_DATAUSER, kRouteReport, kValueRecord,
                                             K_VYMSG_CODE_UNSPECIFIED, 0, 0);
        if (notice != nullptr && notice->GetData() != nullptr && c.CopyTo(notice->GetData()) != 0) {
            VyRecordAs<CVyDataUser>(notice->GetData())->SetChangeDataAutomatically(static_cast<std::int32_t>(m_denyUnknown));
            Fail(Post(std::move(notice), K_VYTHREAD_SERVICE_DIALOG_ID));
        }
    }
    Fail(SendRegister(c, K_VYIMSG_TYPE_INFO, K_VYIMSG_SUB_SCREENNAME, m_screenName));
    Drop(c, false, removed);
    return K_VYRES_OK;
}

// ---- contact states: connected (ONLINE, PAUSED).

VyResult CVyIMSGJobDataChat::TakeStatusFrame(CVyDataUser& c, const CVyIMSGMessage& frame, bool& requested) {
    requested = false;
    const bool takeOver = c.GetChangeDataAutomatically() != 0;
    switch (frame.GetStatusSub()) {
        case K_VYIMSG_SUB_LASTNAME:
        case K_VYIMSG_SUB_FIRSTNAME:
            if (!takeOver) return K_VYRES_OK;
            if (frame.GetStatusSub() == K_VYIMSG_SUB_LASTNAME) {
                c.SetLastName(frame.GetPackedText());
            } else {
                c.SetFirstName(frame.GetPackedText());
            }
            break;
        case K_VYIMSG_SUB_IDPICTURE:
            SetContactStatus(c, frame.GetFlag() == 1 ? K_VYCHAT_ONLINE : K_VYCHAT_PAUSED);
            if (takeOver && frame.GetPackedText().size() > 1) c.SetIdImageText(frame.GetPackedText().substr(1));
            break;
        default:
            return K_VYRES_FAIL;
    }
    requested = VySucceeded(RequestRecord(c));
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataChat::StepConnectedIdle(CVyDataUser& c, bool& removed) {
    VyResult result = K_VYRES_OK;
    bool requested = false;
    if (CVyIMSGMessage* bye = FindFrame(c, K_VYIMSG_CMD_UNREGISTER, K_VYIMSG_TYPE_REQUEST, c.GetScreenName(), false,
                                        false, true)) {
        if (VySucceeded(RequestRecord(c))) {
            UseFrame(m_frames, bye);
            SetContactWaiting(c, false);
            DelayTimer(c).Restart(0, m_disconnectMs);
            StepTimer(c).Restart(kStepShortS, 0);
            SetContactState(c, kConnectedUnregistered);
        }
    } else if (CVyIMSGMessage* info = FindFrame(c, K_VYIMSG_CMD_NOTIFICATION_STATUS, K_VYIMSG_TYPE_INFO,
                                                std::string(), true, true, true)) {
        result = TakeStatusFrame(c, *info, requested);
        UseFrame(m_frames, info);
    } else if (CVyIMSGMessage* text = FindFrame(c, K_VYIMSG_CMD_NOTIFICATION_DATA, K_VYIMSG_TYPE_INFO,
                                                std::string(), true, true, true)) {
        ChatText(c, *text);
        UseFrame(m_frames, text);
    } else if (CVyIMSGMessage* ask = FindFrame(c, K_VYIMSG_CMD_NOTIFICATION_STATUS, K_VYIMSG_TYPE_REQUEST,
                                               std::string(), true, true, true)) {
        if (ask->GetStatusSub() == K_VYIMSG_SUB_IDPICTURE) {
            result = TakeStatusFrame(c, *ask, requested);
            Fail(SendStatus(c, false, K_VYIMSG_SUB_IDPICTURE, " " + m_pictureId));
        }
        UseFrame(m_frames, ask);
    }
    if (requested) {
        MoveContact(c, kConnectedRecord, kStepShortS);
    }
    FlushText(c);
    (void)removed;
    return result;
}

VyResult CVyIMSGJobDataChat::StepConnected(CVyDataUser& c, bool& removed) {
    CVyTimer& step = StepTimer(c);
    CVyDataUser* record = nullptr;
    switch (State(c)) {
        case kIdle:
            SetContactWaiting(c, true);
            if (RunOut(step)) {
                SetFlag(c, kFlagReconnect, false);
                SetAttempts(c, 1);
                SetContactState(c, kUnregister);
                step.Restart(kStepShortS, 0);
                ResetTimer(DelayTimer(c));
                SetContactWaiting(c, false);
                return K_VYRES_OK;
            }
            return StepConnectedIdle(c, removed);
        case kConnectedRecord:
            SetContactWaiting(c, true);
            if (RunOut(step)) {
                SetContactState(c, kIdle);
                return K_VYRES_OK;
            }
            if (!PendingFound(c, record)) return K_VYRES_OK;
            SetContactStatus(*record, Status(c));
            record->SetTimeoutDisconnected(c.GetTimeoutDisconnected(), 10);
            SetPeerId(*record, PeerId(c));
            SetLocalId(*record, LocalId(c));
            if (c.GetChangeDataAutomatically() != 0) TakeOverNames(*record, c, true);
            SetContactState(*record, kIdle);
            if (VySucceeded(ReportRecord(*record))) {
                SetContactState(c, kIdle);
                StopTimer(step);
                Fail(PostUserList());
            }
            return K_VYRES_OK;
        case kConnectedOffline:
        case kConnectedUnregistered: {
            SetContactWaiting(c, true);
            if (RunOut(step)) {
                Drop(c, true, removed);
                return K_VYRES_OK;
            }
            if (!PendingFound(c, record)) return K_VYRES_OK;
            SetContactStatus(*record, K_VYCHAT_OFFLINE);
            SetContactState(*record, kIdle);
            if (VyFailed(ReportRecord(*record))) return K_VYRES_OK;
            if (State(c) == kConnectedOffline) {
                StopTimer(step);
                StopTimer(DelayTimer(c));
            }
            const bool answer = State(c) == kConnectedUnregistered;
            SetContactStatus(c, K_VYCHAT_OFFLINE);
            SetContactState(c, kIdle);
            if (answer) Fail(SendUnregister(c, K_VYIMSG_TYPE_CONFIRMATION));
            Fail(PostUserList());
            Drop(c, true, removed);
            return K_VYRES_OK;
        }
        case kUnregister:
            if (RunOut(step)) {
                if (HasReconnectMark(c)) {
                    Drop(c, true, removed);
                    return K_VYRES_OK;
                }
                SetAttempts(c, 0);
                if (VySucceeded(RequestRecord(c))) {
                    SetContactWaiting(c, true);
                    MoveContact(c, kConnectedOffline, kStepShortS);
                } else {
                    Drop(c, true, removed);
                }
                return K_VYRES_OK;
            }
            if (VySucceeded(SendUnregister(c, K_VYIMSG_TYPE_REQUEST))) {
                MoveContact(c, kAwaitUnregister, kStepLongS);
            }
            return K_VYRES_OK;
        case kAwaitUnregister:
            SetContactWaiting(c, true);
            if (RunOut(step)) return UnregisterTimedOut(c, removed);
            if (CVyIMSGMessage* answer = FindFrame(c, K_VYIMSG_CMD_UNREGISTER, K_VYIMSG_TYPE_CONFIRMATION,
                                                   c.GetScreenName(), false, false, true)) {
                UseFrame(m_frames, answer);
                if (HasReconnectMark(c)) {
                    SetContactWaiting(c, false);
                } else if (VySucceeded(RequestRecord(c))) {
                    MoveContact(c, kConnectedOffline, kStepShortS);
                } else {
                    Drop(c, true, removed);
                }
            }
            return K_VYRES_OK;
        default:
            return K_VYRES_BADSTATE;
    }
}

VyResult CVyIMSGJobDataChat::UnregisterTimedOut(CVyDataUser& c, bool& removed) {
    if (HasReconnectMark(c)) {
        if (Attempts(c) > 0) {
            SetAttempts(c, Attempts(c) - 1);
        } else {
            SetFlag(c, kFlagReconnect, false);
            SetAttempts(c, 1);
        }
        ContactPtr again = TakeActive(c);
        if (again == nullptr) return K_VYRES_POINTER;
        removed = true;
        SetFlag(*again, kFlagWaiting, false);
        SetFlag(*again, kFlagNamesSent, false);
        MakeCandidate(*again, kConnect, false);
        return AddCandidate(again);
    }
    if (Attempts(c) > 0) {
        SetAttempts(c, Attempts(c) - 1);
        SetContactWaiting(c, false);
        ResetTimer(DelayTimer(c));
        SetContactState(c, kUnregister);
        StepTimer(c).Restart(kStepShortS, 0);
        return K_VYRES_OK;
    }
    if (VySucceeded(RequestRecord(c))) {
        MoveContact(c, kConnectedOffline, kStepShortS);
    } else {
        Drop(c, true, removed);
    }
    return K_VYRES_OK;
}
