#include "capi/job_dial.h"

#include <atomic>

#include "capi/capi_dial_job.h"
#include "data/general_settings.h"
#include "data/host.h"
#include "data/record_factory.h"
#include "data/server_user.h"
#include "jobs/job_peers.h"
#include "jobs/job_records.h"
#include "jobs/job_table.h"
#include "jobs/job_xml.h"
#include "threads/message.h"
#include "threads/thread_ids.h"
#include "threads/trace.h"

namespace {

constexpr const char* kTargetNumber = "targetnumber";
constexpr const char* kTraceName = "CVyIMSGJobDataDial::StateMachineServer()";
// The known elements of the node: the four peer fields and the target number.
constexpr const char* kElements[] = {"loginname", "hostname", "hostip", "portnumber", kTargetNumber};

std::atomic<VyRootGeneralFn> g_rootGeneral{nullptr};

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::size_t CountKnownElements(const CVyXMLDataList& nodes) {
    for (const CVyXMLData* node : nodes) {
        if (node == nullptr || node->GetName() != K_VYJOBDIAL_ELEMENT) continue;
        std::size_t count = 0;
        const CVyXMLDataList* children = node->GetChildList();
        if (children == nullptr) return 0;
        for (const CVyXMLData* child : *children) {
            if (child == nullptr) continue;
            for (const char* name : kElements) count += child->GetName() == name;
        }
        return count;
    }
    return 0;
}

}  // namespace

void VySetRootGeneralAccess(VyRootGeneralFn access) {
    g_rootGeneral.store(access);
}

VyResult VyApplyDialNumberRules(std::string& number, bool isSource, bool automaticLine,
                                const CVyDiallingRules& rules) {
    number = Trimmed(number);
    const bool intern = rules.MatchesIntern(number) != 0;
    const bool externPair = !intern && rules.MatchesExtern(number) != 0;
    bool stripped = true;
    if (isSource) {
        if (automaticLine) {
            if (externPair) {
                stripped = rules.StripExtern(number) != 0;
            } else if (!intern) {
                rules.AddIntern(number);
            }
        } else if (intern) {
            stripped = rules.StripIntern(number) != 0;
        }
    } else if (automaticLine) {
        if (externPair) stripped = rules.StripExtern(number) != 0;
    } else if (intern) {
        stripped = rules.StripIntern(number) != 0;
    } else if (!externPair) {
        rules.AddExtern(number);
    }
    return stripped ? K_VYRES_OK : K_VYRES_FAIL;
}

CVyIMSGJobDataDial::CVyIMSGJobDataDial() : CVyIMSGJobData(K_VYJBDT_TP_DIAL) {
    SetIdSource(0);
    TimerSet1().CreateTimer(K_VYJOB_TIMER_REPLY, K_VYJOBDIAL_ACCEPT_SECONDS, 0);
}

bool CVyIMSGJobDataDial::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != K_VYJBDT_TP_DIAL) return false;
    const auto& other = static_cast<const CVyIMSGJobDataDial&>(source);
    CopyBaseFrom(other);
    m_automaticLine = other.m_automaticLine;
    m_internPrefix = other.m_internPrefix;
    m_internSuffix = other.m_internSuffix;
    m_externPrefix = other.m_externPrefix;
    m_externSuffix = other.m_externSuffix;
    m_sourceNumber = other.m_sourceNumber;
    m_isdnCardNumber = other.m_isdnCardNumber;
    m_targetNumber = other.m_targetNumber;
    other.m_call.CopyTo(&m_call);
    m_numberPlan.Copy(other.m_numberPlan);
    m_reportedCall = other.m_reportedCall;
    return true;
}

std::string CVyIMSGJobDataDial::DuplicateKey() const {
    return m_call.GetLastName() + "," + m_call.GetFirstName() + "," + m_call.GetCompanyName() + "," + m_targetNumber;
}

VyResult CVyIMSGJobDataDial::ReadFromXML(const CVyXMLDataList& nodes) {
    std::string number = m_targetNumber;
    const VyResult result = VyJobReadNode(nodes, K_VYJOBDIAL_ELEMENT, *this, kTargetNumber, number);
    m_targetNumber = Trimmed(number);
    m_call.RemoteNumber().SetNumber(m_targetNumber);
    if (VyFailed(result)) return result;
    return CountKnownElements(nodes) == 5 ? K_VYRES_OK : K_VYRES_FAIL;
}

VyResult CVyIMSGJobDataDial::WriteToXML(CVyXMLData* parent) {
    return VyJobWriteNode(Document(), parent, K_VYJOBDIAL_ELEMENT, *this, kTargetNumber, m_targetNumber);
}

std::int32_t CVyIMSGJobDataDial::CodeOf(const CVyMessage& message) {
    const CVyIMSGJobData* carried = VyJobOfMessage(&message);
    return carried != nullptr ? carried->GetAttribute() : message.GetCode();
}

// ---- requesting side

VyResult CVyIMSGJobDataDial::StateMachineClient() {
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING: return ClientPending();
        case K_VYJOBSTATE_INITIATE: return ClientInitiate();
        case K_VYJOBSTATE_WAITFORCONFIRMATION: return ClientWaitForConfirmation();
        case K_VYJOBSTATE_RUN: return ClientRun();
        case K_VYJOBSTATE_SHUTDOWN:
            if (GetPeerDialId() != 0) {
                SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_SHUTDOWN);
                SendToPeer();
            }
            SetState(K_VYJOBSTATE_CLEANUP);
            return GetLastResult();
        case K_VYJOBSTATE_CLEANUP:
            MessageQueue().ReleaseAll();
            Report(7);
            SetState(K_VYJOBSTATE_ENDED);
            return GetLastResult();
        default: return SetLastResult(K_VYRES_BADSTATE);
    }
}

VyResult CVyIMSGJobDataDial::ClientPending() {
    CVyMessage* carrier = GetCarryingMessage();
    if (carrier != nullptr && CVyMessage::IsLive(carrier)) {
        CVyMessage* header = nullptr;
        if (carrier->CloneHeader(header) == K_VYRES_OK) m_carrierHeader.reset(header);
    }
    DetachCarryingMessage();
    SetState(K_VYJOBSTATE_CLEANUP);
    CVyIMSGJobDataHandler* table = GetJobTable();
    if (table == nullptr) return SetLastResult(K_VYRES_POINTER);
    const std::uint32_t count = table->GetJobCount(K_VYJBDT_TP_DIAL);
    if (count > K_VYJOBDIAL_MAX_JOBS) return SetLastResult(K_VYRES_FULL);
    if (count >= 2) {
        if (const CVyJobMap* dials = table->GetJobsOfType(K_VYJBDT_TP_DIAL)) {
            for (const auto& entry : *dials) {
                const auto* other = static_cast<const CVyIMSGJobDataDial*>(entry.second);
                if (other != this && other->DuplicateKey() == DuplicateKey()) return SetLastResult(K_VYRES_FAIL);
            }
        }
    }
    SetState(K_VYJOBSTATE_INITIATE);
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ClientInitiate() {
    CVyIMSGJobData* client = GetJobTable() != nullptr ? GetJobTable()->GetFirstJob(K_VYJBDT_TP_CLIENT) : nullptr;
    if (client == nullptr) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return GetLastResult();
    }
    ClientEndpoint() = client->ClientEndpoint();
    ServerEndpoint() = client->ServerEndpoint();
    SetLoginName(client->GetLoginName());
    SetMessageHeader(K_VYMSG_KIND_REQUEST, 0, 0, GetJobId());
    if (SetLastResult(SendToPeer()) != K_VYRES_OK) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return GetLastResult();
    }
    SetWaiting(true);
    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBDIAL_ACCEPT_SECONDS, 0);
    SetState(K_VYJOBSTATE_WAITFORCONFIRMATION);
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ClientWaitForConfirmation() {
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYJBDT_TP_DIAL, false);
    if (answer != nullptr) {
        const CVyIMSGJobData* carried = VyJobOfMessage(answer);
        if (carried != nullptr && CodeOf(*answer) == K_VYMSG_CODE_ACCEPTED) {
            SetIds(carried->GetIdSource(), GetJobId());
            SetSecondWord(carried->GetIdSource());
            Report(1);
            TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBDIAL_RUN_SECONDS, 0);
            SetState(K_VYJOBSTATE_RUN);
        } else {
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    } else {
        SetWaiting(true);
    }
    return EndConfirmationWait();
}

VyResult CVyIMSGJobDataDial::EndConfirmationWait() {
    MessageQueue().ReleaseAll();
    if (GetState() == K_VYJOBSTATE_WAITFORCONFIRMATION && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY)) {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
    return GetLastResult();
}

bool CVyIMSGJobDataDial::EndsTheCall(std::int32_t code) {
    return code == K_VYMSG_CODE_REFUSED || code == K_VYMSG_CODE_ENDED || code == K_VYMSG_CODE_SHUTDOWN;
}

VyResult CVyIMSGJobDataDial::ClientRun() {
    CVyMessage* message = nullptr;
    for (bool more = MessageQueue().First(message); more; more = MessageQueue().Next(message)) {
        const std::int32_t code = CodeOf(*message);
        if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL && code == K_VYMSG_CODE_SHUTDOWN) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
        } else if (message->GetDataType() == K_VYJBDT_TP_DIAL) {
            if (EndsTheCall(code)) {
                SetSecondWord(0);
                SetState(K_VYJOBSTATE_CLEANUP);
                break;
            }
            if (code == K_VYMSG_CODE_CALL_CONNECTED) Report(6);
            if (code == K_VYMSG_CODE_CALL_ECT_ESTABLISHED) Report(2);
        }
    }
    MessageQueue().ReleaseAll();
    SetWaiting(true);
    if (GetState() == K_VYJOBSTATE_RUN && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY)) {
        SetState(K_VYJOBSTATE_SHUTDOWN);
    }
    return GetLastResult();
}

void CVyIMSGJobDataDial::Report(std::uint32_t state) {
    if (m_reportedCall == nullptr) return;
    m_reportedCall->RemoteNumber().SetState(state);
    if (m_carrierHeader == nullptr) return;
    CVyMessage* clone = nullptr;
    if (m_carrierHeader->CloneHeader(clone) != K_VYRES_OK) return;
    CVyMessagePtr report(clone);
    std::unique_ptr<CVyData> copy;
    if (m_reportedCall->Clone(copy) == 0 || copy == nullptr) return;
    report->SetData(copy.release());
    report->SetDataType(K_VYDT_TP_DTHDLR_DATACALL);
    report->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    report->SwapReferences();
    report->SetSourceRef(GetJobId());
    Post(std::move(report), m_carrierHeader->GetSenderId());
}

// ---- serving side

VyResult CVyIMSGJobDataDial::StateMachineServer() {
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING: return ServerPending();
        case K_VYJOBSTATE_WAITFORDATACOMPUTER: return ServerWaitForComputer();
        case K_VYJOBSTATE_WAITFORDATAUSER: return ServerWaitForUser();
        case K_VYJOBSTATE_INITIATE: return ServerInitiate();
        case K_VYJOBSTATE_WAITFORCONFIRMATION: return ServerWaitForConfirmation();
        case K_VYJOBSTATE_RUN: return ServerRun();
        case K_VYJOBSTATE_SHUTDOWN: return ServerShutdown();
        case K_VYJOBSTATE_CLEANUP: return ServerCleanup();
        default: return SetLastResult(K_VYRES_BADSTATE);
    }
}

void CVyIMSGJobDataDial::Answer(std::int32_t code) {
    SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, code);
    SendToPeer();
}

void CVyIMSGJobDataDial::Refuse() {
    m_refuseOnCleanup = true;
    SetState(K_VYJOBSTATE_CLEANUP);
}

VyResult CVyIMSGJobDataDial::PostToDataServer(std::int32_t dataType, CVyData* record) {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, 0, 2, 5, 0, 0, 0);
    if (message == nullptr) {
        CVyDataTypeOps ops;
        if (VyFindDataType(dataType, ops) && ops.destroy != nullptr) ops.destroy(record);
        return K_VYRES_NOMEMORY;
    }
    message->SetData(record);
    message->SetDataType(dataType);
    return Post(std::move(message), K_VYTHREAD_DATA_SERVER_ID);
}

VyResult CVyIMSGJobDataDial::ServerPending() {
    // Answers name the requesting job; this job is their source.
    SetIds(GetIdSource(), GetJobId());
    if (VyFindLoggedOnClient(*this) == nullptr) {
        Refuse();
        return GetLastResult();
    }
    auto* computer = new CVyDataComputer();
    computer->HostIdent().SetName(ClientEndpoint().GetName());
    computer->HostIdent().SetAddress(GetPeerAddress());
    if (SetLastResult(PostToDataServer(K_VYDT_TP_DTHDLR_DATACOMPUTER, computer)) != K_VYRES_OK) {
        Refuse();
        return GetLastResult();
    }
    SetWaiting(true);
    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBDIAL_ACCEPT_SECONDS, 0);
    SetState(K_VYJOBSTATE_WAITFORDATACOMPUTER);
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ServerWaitForComputer() {
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATACOMPUTER, false);
    if (answer != nullptr) {
        if (answer->GetCode() == K_VYMSG_CODE_DATA_FOUND && answer->GetData() != nullptr) {
            const auto* computer = static_cast<const CVyDataComputer*>(answer->GetData());
            m_sourceNumber = computer->GetDeviceNumber();
            if (computer->GetAcceptAllUsers() != 0) {
                TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
                SetState(K_VYJOBSTATE_INITIATE);
            } else {
                auto* user = new CVyDataServerUser();
                user->SetLoginName(GetLoginName());
                if (SetLastResult(PostToDataServer(K_VYDT_TP_DTHDLR_DATASERVERUSER, user)) != K_VYRES_OK) {
                    Refuse();
                } else {
                    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBDIAL_ACCEPT_SECONDS, 0);
                    SetWaiting(true);
                    SetState(K_VYJOBSTATE_WAITFORDATAUSER);
                }
            }
        } else {
            Refuse();
        }
    } else {
        SetWaiting(true);
    }
    MessageQueue().ReleaseAll();
    if (GetState() == K_VYJOBSTATE_WAITFORDATACOMPUTER && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY)) Refuse();
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ServerWaitForUser() {
    // The data server answers a server-user request in kind (11); a user record (1) is taken
    // as well.
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATASERVERUSER, false);
    if (answer == nullptr) answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATAUSER, false);
    if (answer != nullptr) {
        if (answer->GetCode() == K_VYMSG_CODE_DATA_FOUND) {
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            SetState(K_VYJOBSTATE_INITIATE);
        } else {
            Refuse();
        }
    } else {
        SetWaiting(true);
    }
    MessageQueue().ReleaseAll();
    if (GetState() == K_VYJOBSTATE_WAITFORDATAUSER && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY)) Refuse();
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ServerInitiate() {
    CVyIMSGJobData* root = GetJobTable() != nullptr ? GetJobTable()->GetFirstJob(K_VYJBDT_TP_ROOT) : nullptr;
    const VyRootGeneralFn access = g_rootGeneral.load();
    const CVyDataGeneral* general = root != nullptr && access != nullptr ? access(*root) : nullptr;
    if (general == nullptr) {
        SetLastResult(K_VYRES_FAIL);
        SetState(K_VYJOBSTATE_CLEANUP);
        return GetLastResult();
    }
    m_automaticLine = general->GetAutomaticLine();
    m_internPrefix = general->GetInternPrefixDigit();
    m_internSuffix = general->GetInternSuffixDigit();
    m_externPrefix = general->GetExternPrefixDigit();
    m_externSuffix = general->GetExternSuffixDigit();
    m_isdnCardNumber = general->GetIsdnCardNumber();
    m_numberPlan.SetExternPair(m_externPrefix, m_externSuffix, general->GetInternDigitsCount());
    m_numberPlan.SetInternPair(m_internPrefix, m_internSuffix);
    m_numberPlan.SetAutomaticLine(m_automaticLine ? 1 : 0);
    std::string source = m_sourceNumber;
    std::string target = m_targetNumber;
    const VyResult sourceRules = VyApplyDialNumberRules(source, true, m_automaticLine, m_numberPlan);
    const VyResult targetRules = VyApplyDialNumberRules(target, false, m_automaticLine, m_numberPlan);
    if (VyFailed(sourceRules) || VyFailed(targetRules)) {
        // Dialled all the same, with the number as it stands.
        if (VyTraceWanted(GetLogThreadId())) {
            VyPostTraceLine(GetDistributor(), GetOwnerId(), GetLogThreadId(), NextSequenceNumber(), kTraceName,
                            VyTraceFormat("number rules could not strip [%s] [%s]", source.c_str(), target.c_str()));
        }
    }
    std::string reduced;
    m_numberPlan.ApplyPairs(reduced, target, false);
    auto* dial = new CVyCAPIJobDataDial();
    dial->SetSourceNumber(source);
    dial->SetOwnNumber(m_isdnCardNumber);
    dial->SetTargetNumber(target);
    dial->SetInternalNumberFlag(m_numberPlan.IsShortNumber(reduced) != 0 ? 1 : 0);
    CVyMessagePtr message = VyNewMessage();
    if (message == nullptr) {
        delete dial;
        SetLastResult(K_VYRES_NOMEMORY);
        SetState(K_VYJOBSTATE_CLEANUP);
        return GetLastResult();
    }
    message->Init(K_VYMSG_KIND_REQUEST, VyCapiJobAsData(dial), K_VYDT_CAPI_JOBDATA_DIAL, 1, 5, 0);
    message->SetReferences(0, GetJobId(), 0);
    if (SetLastResult(Post(std::move(message), K_VYTHREAD_CAPI_JOB_RECEIVER_ID)) != K_VYRES_OK) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return GetLastResult();
    }
    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBDIAL_ACCEPT_SECONDS, 0);
    SetState(K_VYJOBSTATE_WAITFORCONFIRMATION);
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ServerWaitForConfirmation() {
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_CAPI_JOBDATA_DIAL, false);
    const bool mayAnswer = GetMessageType() == K_VYMSG_KIND_REQUEST;
    if (answer != nullptr) {
        if (answer->GetCode() == K_VYMSG_CODE_ACCEPTED) {
            SetSecondWord(answer->GetSourceRef());
            if (mayAnswer) Answer(K_VYMSG_CODE_ACCEPTED);
            SetState(K_VYJOBSTATE_RUN);
        } else {
            if (mayAnswer) Answer(K_VYMSG_CODE_REFUSED);
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    } else {
        SetWaiting(true);
    }
    return EndConfirmationWait();
}

VyResult CVyIMSGJobDataDial::ServerRun() {
    CVyMessage* message = nullptr;
    for (bool more = MessageQueue().First(message); more; more = MessageQueue().Next(message)) {
        const std::int32_t code = CodeOf(*message);
        if (message->GetDataType() == K_VYJBDT_TP_DIAL && code == K_VYMSG_CODE_SHUTDOWN) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
        } else if (message->GetDataType() == K_VYDT_CAPI_JOBDATA_DIAL) {
            if (EndsTheCall(code)) {
                Answer(code);
                SetSecondWord(0);
                SetState(K_VYJOBSTATE_CLEANUP);
                break;
            }
            if (code == K_VYMSG_CODE_CALL_CONNECTED || code == K_VYMSG_CODE_CALL_ECT_ESTABLISHED) Answer(code);
        }
    }
    MessageQueue().ReleaseAll();
    SetWaiting(true);
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ServerShutdown() {
    if (GetPeerDialId() != 0) {
        CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_INFO, 0, 1, 5, K_VYMSG_CODE_SHUTDOWN, GetPeerDialId(), 0);
        if (message == nullptr) {
            SetLastResult(K_VYRES_NOMEMORY);
        } else {
            message->SetDataType(K_VYDT_CAPI_JOBDATA_DIAL);
            Post(std::move(message), K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
        }
        SetSecondWord(0);
    }
    SetState(K_VYJOBSTATE_CLEANUP);
    return GetLastResult();
}

VyResult CVyIMSGJobDataDial::ServerCleanup() {
    if (m_refuseOnCleanup) {
        m_refuseOnCleanup = false;
        Answer(K_VYMSG_CODE_REFUSED);
    }
    MessageQueue().ReleaseAll();
    SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED);
    SetState(K_VYJOBSTATE_ENDED);
    return GetLastResult();
}
