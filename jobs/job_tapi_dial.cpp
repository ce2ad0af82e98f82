/*
 * Places one outgoing telephone call as a job that moves through its states one step per call of a
 * state machine. The job plays one of three parts: it dials on the local line, asks a server to
 * dial, or is the server's job dialling for a client. The parts share the steps for duplicates,
 * dialling rules, the call request and its answer, and a side value picks the differences. Call
 * records from the line thread are kept in m_tapiCall; the server passes them to the client's job,
 * and the requester is told through copies of the kept request header. Queued messages are read
 * before the queue is released, because the records used belong to them.
 */
#include "jobs/job_tapi_dial.h"

#include <algorithm>
#include <atomic>

#include "data/device.h"
#include "data/general_settings.h"
#include "data/host.h"
#include "data/record_xml.h"
#include "data/record_factory.h"
#include "jobs/job_peers.h"
#include "jobs/job_records.h"
#include "jobs/job_table.h"
#include "jobs/job_xml.h"
#include "threads/thread_ids.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr const char* kTargetNumber = "targetnumber";
// The child elements ReadFromXML counts. kElementCount must equal the length of this list, or a
// complete node would be rejected.
constexpr const char* kCountedElements[] = {"loginname", "hostname", "hostip", "portnumber", kTargetNumber};
constexpr std::size_t kElementCount = 5;

constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kDataSubtype = 2;
constexpr std::int32_t kSecondWord = 5;
constexpr std::uint32_t kOriginOutbound = 1;
constexpr std::uint32_t kDialJobMark = 1;
// A device entry needs at least this many comma-separated fields, because LineDialsUnchanged reads
// the fourth one.
constexpr std::size_t kDeviceFields = 4;

// Shared by the jobs of the whole process. It is atomic so that it can be set while a job thread
// loads it; while it is null, StateMachineClientStandAlone finds no preferences and ends the job.
std::atomic<VyRootPreferencesLookup> g_rootPreferences{nullptr};

// A pair whose prefix and suffix are both empty counts as not configured, so it never matches, and
// ApplyDiallingRules takes the branch for a number without that pair.
bool HasPair(const std::string& number, const std::string& prefix, const std::string& suffix) {
    return !(prefix.empty() && suffix.empty()) && CVyDiallingRules::MatchesPair(number, prefix, suffix) != 0;
}

// Keeps empty fields and returns at least one field even for empty text, so a caller may read
// fields[0] unchecked. "a,,b" gives "a", "" and "b"; "a," gives "a" and "".
std::vector<std::string> SplitAtComma(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// Returns the first node with this job's element name and a fitting kind. ReadFromXML calls it
// only after VyJobReadNode has succeeded on the same list.
const CVyXMLData* FindOwnNode(const CVyXMLDataList& nodes) {
    for (const CVyXMLData* candidate : nodes) {
        if (candidate != nullptr && candidate->GetName() == K_VYJOBTAPIDIAL_ELEMENT &&
            (candidate->GetKind() == K_VYXML_NODE || candidate->GetKind() == K_VYXML_ELEMENT)) {
            return candidate;
        }
    }
    return nullptr;
}

// The code a queued message answers with: a carried job's own attribute, else the message's.
std::int32_t AttributeOf(const CVyMessage& message) {
    const CVyIMSGJobData* job = VyJobOfMessage(&message);
    return job != nullptr ? job->GetAttribute() : message.GetCode();
}

// A drop order may arrive as a data call record or as a carried dial job. AttributeOf covers both,
// taking the job's attribute when there is one and the message code otherwise.
bool IsDropOrder(const CVyMessage& message) {
    const std::int32_t type = message.GetDataType();
    return (type == K_VYDT_TP_DTHDLR_DATACALL || type == K_VYJBDT_TP_DIAL2 || type == K_VYJBDT_TP_TAPI_DIAL) &&
           AttributeOf(message) == K_VYMSG_CODE_SHUTDOWN;
}

}  // namespace

void VySetRootPreferencesLookup(VyRootPreferencesLookup lookup) { g_rootPreferences.store(lookup); }

// The timers must exist before later steps start them. The timeouts given here are only starting
// values: the steps that wait set their own with SetTimeoutAndStart.
CVyIMSGJobDataTAPIDial::CVyIMSGJobDataTAPIDial() : CVyIMSGJobData(K_VYJBDT_TP_TAPI_DIAL) {
    TimerSet1().CreateTimer(K_VYJOB_TIMER_REPLY, K_VYJOBTAPIDIAL_SERVER_WAIT_S, 0);
    TimerSet2().CreateTimer(K_VYJOBTAPIDIAL_TIMER_CALL, 3, 0);
    Reset();
}

CVyIMSGJobDataTAPIDial::~CVyIMSGJobDataTAPIDial() = default;

// Returns the job to PENDING and clears numbers, flags, rules, call data and the peer thread. The
// kept request, m_tapiCall, the device list and the copied preferences are not touched here. The
// originating call is emptied but not deleted, and is still null when the constructor calls this.
void CVyIMSGJobDataTAPIDial::Reset() {
    SetState(K_VYJOBSTATE_PENDING);
    SetIdSource(0);
    m_ownNumber.clear();
    m_ctiSourceNumber.clear();
    m_flagTargetAutomaticLine = m_flagSourceAutomaticLine = m_flagSwapInternExtern = 0;
    if (m_originatingCall != nullptr) {
        m_originatingCall->Reset();
    }
    m_rules.Reset();
    m_jobCall.Reset();
    m_peerThreadId = 0;
    m_lineName.clear();
}

// Copies from a job of the same type only; false means nothing was changed. The kept request, peer
// thread, device list and preferences are not copied by the lines here.
bool CVyIMSGJobDataTAPIDial::CopyFrom(const CVyIMSGJobData& base) {
    if (base.GetJobType() != GetJobType()) {
        return false;
    }
    const auto& source = static_cast<const CVyIMSGJobDataTAPIDial&>(base);
    // The one step that can fail runs first, so a failed clone leaves this job as it was. Without
    // an originating call in the source the clone stays null, and the reset below drops the one
    // held here.
    std::unique_ptr<CVyData> clone;
    if (source.m_originatingCall != nullptr && source.m_originatingCall->Clone(clone) == 0) {
        return false;
    }
    CopyBaseFrom(source);
    m_ownNumber = source.m_ownNumber;
    m_ctiSourceNumber = source.m_ctiSourceNumber;
    SetTargetNumber(source.GetTargetNumber());
    m_flagTargetAutomaticLine = source.m_flagTargetAutomaticLine;
    m_flagSourceAutomaticLine = source.m_flagSourceAutomaticLine;
    m_flagSwapInternExtern = source.m_flagSwapInternExtern;
    m_rules.Copy(source.m_rules);
    // The cast holds because the clone was made from a CVyDataCall. Ownership passes from the
    // generic pointer to the member.
    m_originatingCall.reset(static_cast<CVyDataCall*>(clone.release()));
    m_lineName = source.m_lineName;
    TimerSet1().SetTimeout(K_VYJOB_TIMER_REPLY, K_VYJOB_TIMER_REPLY_DEFAULT_S, 0);
    return true;
}

// ---- XML.

VyResult CVyIMSGJobDataTAPIDial::WriteToXML(CVyXMLData* parent) {
    if (IsXMLWritingSuppressed()) {
        return K_VYRES_OK;
    }
    VyResult result = VyJobWriteNode(Document(), parent, K_VYJOBTAPIDIAL_ELEMENT, *this, kTargetNumber,
                                     GetTargetNumber());
    if (VyFailed(result)) {
        return result;
    }
    // The call record belongs inside the node just written, which is expected as the last child of
    // the parent. The name check keeps the record from being written into some other element.
    const CVyXMLDataList* children = parent->GetChildList();
    CVyXMLData* node = children != nullptr && !children->empty() ? children->back() : nullptr;
    if (node == nullptr || node->GetName() != K_VYJOBTAPIDIAL_ELEMENT) {
        return K_VYRES_POINTER;
    }
    return m_tapiCall.WriteToXML(&Document(), node);
}

// Succeeds only if the base node was read, the five counted elements were found and a call
// element, if present, was read without failure. Fields read before a failure stay changed.
VyResult CVyIMSGJobDataTAPIDial::ReadFromXML(const CVyXMLDataList& nodes) {
    // The current number is the starting value, so it is still there afterwards if VyJobReadNode
    // leaves the variable alone.
    std::string number = GetTargetNumber();
    VyResult result = VyJobReadNode(nodes, K_VYJOBTAPIDIAL_ELEMENT, *this, kTargetNumber, number);
    SetTargetNumber(number);
    if (VyFailed(result)) {
        return result;
    }
    const CVyXMLDataList* children = FindOwnNode(nodes)->GetChildList();
    std::size_t counted = 0;
    for (const CVyXMLData* child : children != nullptr ? *children : CVyXMLDataList{}) {
        if (child == nullptr) {
            return K_VYRES_POINTER;
        }
        if (child->GetName() == K_VYTAPICALL_ELEMENT) {
            // A failure here does not stop the loop, but it is kept in result and returned if the
            // element count is right. A missing call element is no error.
            result = m_tapiCall.ReadFromXML(child);
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) {
            continue;
        }
        for (const char* name : kCountedElements) {
            counted += child->GetName() == name ? 1 : 0;
        }
    }
    // The check is on the number of matches: with four of the five elements the read fails even
    // though the base node was accepted.
    return counted == kElementCount ? result : K_VYRES_FAIL;
}

// ---- shared operations.

std::string CVyIMSGJobDataTAPIDial::DuplicateKey() const {
    // Pending treats two jobs with equal keys as the same call. The commas keep the fields apart:
    // last name "ab" with first name "c" gives "ab,c,", while "a" with "bc" gives "a,bc,".
    return m_jobCall.GetLastName() + "," + m_jobCall.GetFirstName() + "," + m_jobCall.GetCompanyName() + "," +
           GetTargetNumber();
}

// Rewrites the own number and then the target number from the prefix and suffix pairs, the
// internal digit count and three flags. RequestCall runs it just before the number goes into the
// call record, so what is stored is the number as dialled.
void CVyIMSGJobDataTAPIDial::ApplyDiallingRules() {
    const std::string& ip = m_rules.GetInternPrefix();
    const std::string& is = m_rules.GetInternSuffix();
    const std::string& ep = m_rules.GetExternPrefix();
    const std::string& es = m_rules.GetExternSuffix();
    std::string own = m_ownNumber;
    // Without an automatic source line the own number ends up bare. With one it must carry the
    // internal pair: a number that has it is kept, another loses the external pair and gains the
    // internal one.
    if (m_flagSourceAutomaticLine == 0) {
        if (HasPair(own, ip, is)) m_rules.StripIntern(own);
        if (HasPair(own, ep, es)) m_rules.StripExtern(own);
    } else if (!HasPair(own, ip, is)) {
        m_rules.StripExtern(own);
        m_rules.AddIntern(own);
    }
    m_ownNumber = own;

    const std::string original = GetTargetNumber();
    std::string number = original;
    const bool swap = m_flagSwapInternExtern != 0;
    const bool target = m_flagTargetAutomaticLine != 0;
    // A negative count is raised to 0 first, because converting it straight to an unsigned size
    // would give a huge number and make each target look internal.
    const std::size_t digits = static_cast<std::size_t>(std::max(0, m_rules.GetInternDigitsCount()));
    // The target already carries the internal pair, so its length is judged without it. If the
    // rest fits the internal digit count, it stays bare without an automatic target line; with one
    // it gets the internal pair again when swapping, or its original form when not. A longer rest
    // gets the external pair only when both flags are off.
    if (HasPair(number, ip, is)) {
        m_rules.StripIntern(number);
        if (digits >= number.size()) {
            if (swap && target) m_rules.AddIntern(number);
            if (!swap && target) number = original;
        } else if (!swap && !target) {
            m_rules.AddExtern(number);
        }
    } else if (digits < number.size()) {
        if (swap == target) m_rules.AddExtern(number);
    } else if (swap != target) {
        m_rules.AddIntern(number);
    }
    SetTargetNumber(number);
}

// Tells whether the preferences exempt the current line from the dialling rules. For line "L1" the
// entry "L1,x,y,TRUE" says yes; "L1,x,y" is too short and says no. The comparison is exact, so
// "true" does not count.
bool CVyIMSGJobDataTAPIDial::LineDialsUnchanged() const {
    bool unchanged = false;
    CVyCStringHandler::Position position;
    CVyCString* entry = nullptr;
    if (m_preferences.Devices().GetStartPosition(position) == 0) {
        return false;
    }
    while (m_preferences.Devices().GetNext(position, entry) != 0) {
        if (entry == nullptr) continue;
        const std::vector<std::string> fields = SplitAtComma(entry->GetData());
        if (fields[0] == m_lineName) {
            // The walk goes on after a match, so with several entries for one line the last
            // decides.
            unchanged = fields.size() >= kDeviceFields && fields[kDeviceFields - 1] == "TRUE";
        }
    }
    return unchanged;
}

// The first state that gets here fixes the start; later ones do not move it. After a ringback that
// set it, the connected state leaves it alone.
void CVyIMSGJobDataTAPIDial::StartTimeRule(const CVyTAPICall& call) {
    if (m_jobCall.StartTime().IsZero()) m_jobCall.StartTime() = call.stateTime;
}

// The end is set once, and only for a call that has a start. A disconnect followed by idle keeps
// the time of the disconnect, and a call that never started gets no end.
void CVyIMSGJobDataTAPIDial::StopTimeRule(const CVyTAPICall& call) {
    if (!m_jobCall.StartTime().IsZero() && m_jobCall.EndTime().IsZero()) m_jobCall.EndTime() = call.stateTime;
}

// Answers to the requester are built on a copy, so the kept header can serve for several reports.
// Null means there is no request to answer or the copy failed, and callers then send nothing.
CVyMessagePtr CVyIMSGJobDataTAPIDial::CopyOfRequestHeader() const {
    CVyMessage* header = nullptr;
    if (m_request == nullptr || VyFailed(m_request->CloneHeader(header)) || header == nullptr) {
        return CVyMessagePtr();
    }
    return CVyMessagePtr(header);
}

// Writes the state and both times into the originating call and sends a clone of it to the
// requester. The time rules must therefore run before this. Nothing is returned: a report that
// cannot be made or posted does not stop the job.
void CVyIMSGJobDataTAPIDial::ReportCallState(std::uint32_t state) {
    if (m_originatingCall == nullptr) {
        return;
    }
    m_originatingCall->RemoteNumber().SetState(state);
    m_originatingCall->StartTime() = m_jobCall.StartTime();
    m_originatingCall->EndTime() = m_jobCall.EndTime();
    CVyMessagePtr report = CopyOfRequestHeader();
    std::unique_ptr<CVyData> record;
    // The message takes ownership of the record it carries, so it gets a clone and the job keeps
    // its own for the next report.
    if (report == nullptr || m_originatingCall->Clone(record) == 0) {
        return;
    }
    report->SetKindCommand(K_VYMSG_KIND_INFO, kInfoSubtype, kSecondWord);
    report->SetData(record.release());
    report->SetDataType(K_VYDT_TP_DTHDLR_DATACALL);
    report->SwapReferences();
    // Set after the swap, so that this job's id is what stands as the source reference when the
    // report goes out.
    report->SetSourceRef(GetJobId());
    Post(std::move(report), m_request->GetSenderId());
}

// Accepts the kept request under its own sequence number. Without a record an empty one is made,
// so the confirmation carries a data call in either case. If no request was kept, the record is
// simply deleted.
void CVyIMSGJobDataTAPIDial::ConfirmRequest(std::unique_ptr<CVyDataCall> record) {
    CVyMessagePtr confirmation = CopyOfRequestHeader();
    if (confirmation == nullptr) {
        return;
    }
    if (record == nullptr) {
        record = std::make_unique<CVyDataCall>();
    }
    confirmation->SetKind(K_VYMSG_KIND_CONFIRMATION);
    confirmation->SetCode(K_VYMSG_CODE_ACCEPTED);
    confirmation->SetData(record.release());
    confirmation->SetDataType(K_VYDT_TP_DTHDLR_DATACALL);
    VyPostOwned(std::move(confirmation), m_request->GetSenderId(), GetOwnerId(), GetDistributor(),
                m_request->GetSequenceNumber());
}

// Asks the line thread that answered the call request to end the call. It fails without sending
// until WaitForCall has stored both the peer thread and a call handle, so a job that ends earlier
// gets a failure here.
VyResult CVyIMSGJobDataTAPIDial::Drop() {
    if (m_peerThreadId == 0 || m_tapiCall.hCall == 0) {
        return K_VYRES_FAIL;
    }
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_TAPI_CALL, kInfoSubtype, kSecondWord, 0, 0, 0);
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVyTAPICall* call = VyRecordAs<CVyTAPICall>(message->GetData());
    *call = m_tapiCall;
    // Set after the copy, which would otherwise overwrite it with the function of the last
    // received record.
    call->function = K_VYTAPIFUNC_DROP;
    return Post(std::move(message), m_peerThreadId);
}

// Takes over a new call state and returns true only when the call has become idle. RunLocal stops
// reading its queue then; RunViaServer goes on, since a later message may still carry the server's
// end.
bool CVyIMSGJobDataTAPIDial::HandleCallState(const CVyTAPICall& call, Side side) {
    m_tapiCall = call;
    if (m_originatingCall != nullptr) {
        m_originatingCall->SetLinkNumber(call.hCall);
    }
    switch (call.state) {
        case K_VYLINECALLSTATE_IDLE:
            StopTimeRule(call);
            SetWaiting(false);
            // A local job has nobody left to inform and goes straight to CLEANUP. A client's job
            // goes through SHUTDOWN and keeps its peer reference, because that step sends the
            // order that ends the server's job.
            if (side == Side::Local) {
                SetPeerReference(0);
                SetState(K_VYJOBSTATE_CLEANUP);
            } else {
                SetState(K_VYJOBSTATE_SHUTDOWN);
            }
            return true;
        case K_VYLINECALLSTATE_RINGBACK:
            // Via a server the time runs from the ringback; a local call starts counting only when
            // connected or put on hold.
            if (side != Side::Local) StartTimeRule(call);
            ReportCallState(K_VYJOBTAPIDIAL_REPORT_ALERTING);
            return false;
        case K_VYLINECALLSTATE_CONNECTED:
            StartTimeRule(call);
            ReportCallState(K_VYJOBTAPIDIAL_REPORT_CONNECTED);
            return false;
        case K_VYLINECALLSTATE_ONHOLD:
            StartTimeRule(call);
            return false;
        case K_VYLINECALLSTATE_DISCONNECTED:
            StopTimeRule(call);
            return false;
        default:
            return false;
    }
}

// First step of the local and client parts. It keeps the request header for later answers, checks
// the job limit and duplicates, and moves to the given state or to CLEANUP.
VyResult CVyIMSGJobDataTAPIDial::Pending(std::int32_t next) {
    CVyMessage* carrier = GetCarryingMessage();
    // The header must be copied before the carrying message is detached below. A request that is
    // already kept is not replaced.
    if (carrier != nullptr && CVyMessage::IsLive(carrier) && m_request == nullptr) {
        CVyMessage* header = nullptr;
        if (VySucceeded(carrier->CloneHeader(header))) {
            m_request.reset(header);
        }
    }
    DetachCarryingMessage();
    VyResult result = K_VYRES_OK;
    const CVyJobMap* jobs = GetJobTable() != nullptr ? GetJobTable()->GetJobsOfType(K_VYJBDT_TP_TAPI_DIAL) : nullptr;
    if (jobs == nullptr) {
        result = K_VYRES_POINTER;
    } else if (jobs->size() > K_VYJOBTAPIDIAL_MAX_JOBS) {
        result = K_VYRES_FULL;
    } else if (jobs->size() > 1) {
        const std::string key = DuplicateKey();
        for (const auto& [id, job] : *jobs) {
            // The cast relies on the sub-table holding only jobs of this type. On a match it is
            // this newer check that gives way: this job goes to CLEANUP and the other one runs on.
            if (job != this && static_cast<const CVyIMSGJobDataTAPIDial*>(job)->DuplicateKey() == key) {
                SetState(K_VYJOBSTATE_CLEANUP);
            }
        }
    }
    if (VySucceeded(result)) {
        // A duplicate has already left PENDING, so it fails here and is not moved on to the next
        // state.
        if (GetState() == K_VYJOBSTATE_PENDING) {
            SetState(next);
        } else {
            result = K_VYRES_FAIL;
        }
    }
    if (VyFailed(result)) {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
    return result;
}

// Applies the dialling rules, posts the make-call request to the line thread and starts the wait
// for its answer. The message is made first, so running out of memory leaves the target number
// unchanged.
VyResult CVyIMSGJobDataTAPIDial::RequestCall(Side side) {
    CVyMessagePtr message =
        NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TAPI_CALL, kInfoSubtype, kSecondWord, 0, 0, 0);
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    if (side != Side::Local) {
        ApplyDiallingRules();
    } else if (GetTargetNumber().find('@') == std::string::npos && !LineDialsUnchanged()) {
        ApplyDiallingRules();
    }
    CVyTAPICall* call = VyRecordAs<CVyTAPICall>(message->GetData());
    call->function = K_VYTAPIFUNC_MAKECALL;
    call->calledNumber = GetTargetNumber();
    call->lineName = m_lineName;
    call->origin.SetStyleValue(kOriginOutbound);
    call->skip = kDialJobMark;
    if (side == Side::Local && m_originatingCall != nullptr) {
        call->hLine = m_originatingCall->GetLinkNumber();
    }
    const VyResult result = Post(std::move(message), K_VYTHREAD_TAPI_LINE_RECEIVER_ID);
    if (VyFailed(result)) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    TimerSet2().SetTimeoutAndStart(K_VYJOBTAPIDIAL_TIMER_CALL, K_VYJOBTAPIDIAL_CALL_WAIT_S, 0);
    SetState(K_VYJOBSTATE_WAITFORCONFIRMATION);
    return K_VYRES_OK;
}

// Handles the line thread's answer. Acceptance leads to RUN, any other answer to CLEANUP, and no
// answer keeps the job waiting until the call timer expires.
VyResult CVyIMSGJobDataTAPIDial::WaitForCall(Side side) {
    const CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TAPI_CALL, false);
    if (answer == nullptr) {
        SetWaiting(true);
    } else if (answer->GetCode() == K_VYMSG_CODE_ACCEPTED && answer->GetData() != nullptr) {
        const CVyTAPICall* call = VyRecordAs<CVyTAPICall>(answer->GetData());
        TimerSet2().Stop(K_VYJOBTAPIDIAL_TIMER_CALL);
        if (side == Side::Local) {
            auto record = std::make_unique<CVyDataCall>();
            // The requester gets the call handle as the link number of the confirmation, before
            // the first idle report is sent.
            record->SetLinkNumber(call->hCall);
            ConfirmRequest(std::move(record));
            m_tapiCall.hCall = call->hCall;
            // Drop needs this thread id and the handle stored above; from here on the call can be
            // ended.
            m_peerThreadId = answer->GetSenderId();
            SetPeerReference(answer->GetSourceRef());
            ReportCallState(K_VYJOBTAPIDIAL_REPORT_IDLE);
        } else {
            ConfirmRequest(nullptr);
            // The old source id is passed first, as in Refuse, so that the confirmation below
            // reaches the job that asked.
            SetIds(GetIdSource(), GetIdTarget());
            m_tapiCall = *call;
            m_peerThreadId = answer->GetSenderId();
            SetPeerReference(answer->GetSourceRef());
        }
        SetState(K_VYJOBSTATE_RUN);
    } else {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
    // The message type is still REQUEST only while the client has had no answer; the next line
    // changes it, so the acceptance goes out once.
    if (side == Side::Server && GetState() == K_VYJOBSTATE_RUN && GetMessageType() == K_VYMSG_KIND_REQUEST) {
        // The peer learns of the call addressed to its own job: the ids are swapped first.
        SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ACCEPTED);
        SendToPeer();
    }
    // The answer and its call record belong to the queue, so this must stay below their last use.
    MessageQueue().ReleaseAll();
    // Checked after the answer, so an answer that arrives together with the expiry still counts.
    if (GetState() == K_VYJOBSTATE_WAITFORCONFIRMATION && TimerSet2().HasExpired(K_VYJOBTAPIDIAL_TIMER_CALL) != 0) {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
    return K_VYRES_OK;
}

// ---- local machine.

VyResult CVyIMSGJobDataTAPIDial::TakePreferences() {
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                                  K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    if (VySucceeded(result) && reply == nullptr) {
        return K_VYRES_OK;  // still waiting
    }
    if (VyFailed(result)) {
        result = K_VYRES_FAIL;
    } else if (reply->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
        result = K_VYRES_FAIL;
    } else if (reply->GetData() == nullptr) {
        result = K_VYRES_POINTER;
    } else {
        const CVyDataPreferences* preferences = VyRecordAs<CVyDataPreferences>(reply->GetData());
        // The whole record is kept as well, because LineDialsUnchanged later needs its device
        // list.
        preferences->CopyTo(&m_preferences);
        m_ownNumber = preferences->GetPhoneNumberOut();
        m_ctiSourceNumber = preferences->GetPhoneNumberCtiSource();
        m_rules.SetExternPair(preferences->GetPhoneNumberExternPrefix(), preferences->GetPhoneNumberExternSuffix(),
                              static_cast<std::int32_t>(preferences->GetNumberInternDigitsCount()));
        m_rules.SetInternPair(preferences->GetPhoneNumberInternPrefix(), preferences->GetPhoneNumberInternSuffix());
        m_flagTargetAutomaticLine = preferences->FlagCtiTargetAutomaticLine().GetValue();
        m_flagSourceAutomaticLine = preferences->FlagSourceAutomaticLine().GetValue();
        m_rules.SetAutomaticLine(m_flagSourceAutomaticLine);
        m_flagSwapInternExtern = preferences->FlagSecondCallSwapInternExtern().GetValue();
        m_rules.SetCityCode(preferences->GetCityAreaCode());
    }
    SetState(VySucceeded(result) ? K_VYJOBSTATE_INITIATE : K_VYJOBSTATE_CLEANUP);
    return result;
}

// Works through drop orders and call states while the local call is up. Messages behind an idle
// state are released unread, since the job is over by then.
VyResult CVyIMSGJobDataTAPIDial::RunLocal() {
    CVyMessageList& queue = MessageQueue();
    if (queue.GetCount() == 0) {
        SetWaiting(true);
        return K_VYRES_OK;
    }
    VyResult result = K_VYRES_OK;
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        if (IsDropOrder(*message)) {
            VyKeepFirstFailure(result, Drop());
        } else if (message->GetDataType() == K_VYDT_TAPI_CALL && message->GetData() != nullptr) {
            if (HandleCallState(*VyRecordAs<CVyTAPICall>(message->GetData()), Side::Local)) {
                break;
            }
        }
    }
    queue.ReleaseAll();
    // Only a job still in RUN is moved, so a CLEANUP set by an idle call is not undone. In
    // SHUTDOWN the drop is tried once more.
    if (VyFailed(result) && GetState() == K_VYJOBSTATE_RUN) {
        SetState(K_VYJOBSTATE_SHUTDOWN);
    }
    return result;
}

// The normal path is PENDING, WAITFORDATAPREFERENCES, INITIATE, WAITFORCONFIRMATION, RUN, CLEANUP,
// ENDED. SHUTDOWN is entered after a failed drop or from outside, such as by the table's
// MarkAllForShutdown.
VyResult CVyIMSGJobDataTAPIDial::LocalStep() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return Pending(K_VYJOBSTATE_WAITFORDATAPREFERENCES);
        case K_VYJOBSTATE_WAITFORDATAPREFERENCES:
            return TakePreferences();
        case K_VYJOBSTATE_INITIATE:
            if (GetOwnerThread() == nullptr) {
                SetState(K_VYJOBSTATE_CLEANUP);
                return K_VYRES_POINTER;
            }
            return RequestCall(Side::Local);
        case K_VYJOBSTATE_WAITFORCONFIRMATION:
            return WaitForCall(Side::Local);
        case K_VYJOBSTATE_RUN:
            return RunLocal();
        case K_VYJOBSTATE_SHUTDOWN: {
            // The result is passed on but does not hold the job back: it goes to CLEANUP even when
            // there was no call to drop.
            const VyResult result = Drop();
            SetState(K_VYJOBSTATE_CLEANUP);
            return result;
        }
        case K_VYJOBSTATE_CLEANUP:
            return EndReportingDisconnected();
        default:
            return K_VYRES_BADSTATE;
    }
}

// Common end of the local and client parts. The requester hears of the disconnect before the job
// becomes ENDED, the state in which the table's owner may delete it.
VyResult CVyIMSGJobDataTAPIDial::EndReportingDisconnected() {
    MessageQueue().ReleaseAll();
    ReportCallState(K_VYJOBTAPIDIAL_REPORT_DISCONNECTED);
    SetState(K_VYJOBSTATE_ENDED);
    return K_VYRES_OK;
}

// Chooses on each step between dialling here and dialling via a server. The first root in id order
// that is in RUN, SHUTDOWN or CLEANUP and has preferences decides. With root 3 still in another
// state and root 5 in RUN, root 5 is asked.
VyResult CVyIMSGJobDataTAPIDial::StateMachineClientStandAlone() {
    const VyRootPreferencesLookup lookup = g_rootPreferences.load();
    CVyIMSGJobDataHandler* table = GetJobTable();
    const CVyJobMap* roots = table != nullptr ? table->GetJobsOfType(K_VYJBDT_TP_ROOT) : nullptr;
    if (roots != nullptr && lookup != nullptr) {
        for (const auto& [id, root] : *roots) {
            const std::int32_t state = root->GetState();
            const CVyDataPreferences* preferences =
                state == K_VYJOBSTATE_RUN || state == K_VYJOBSTATE_SHUTDOWN || state == K_VYJOBSTATE_CLEANUP
                    ? lookup(*root)
                    : nullptr;
            if (preferences != nullptr) {
                return preferences->FlagServerUse().GetValue() != 0 ? ClientStep(Side::ViaServer) : LocalStep();
            }
        }
    }
    SetState(K_VYJOBSTATE_CLEANUP);
    return K_VYRES_OK;
}

// ---- client machine (alone with a server, or via a server beside the local line).

VyResult CVyIMSGJobDataTAPIDial::StateMachineClient() { return ClientStep(Side::Client); }

// Runs the client part for both client kinds. The normal path is PENDING, INITIATE,
// WAITFORCONFIRMATION, RUN, SHUTDOWN, CLEANUP, ENDED, where an end reported by the server skips
// SHUTDOWN.
VyResult CVyIMSGJobDataTAPIDial::ClientStep(Side side) {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return Pending(K_VYJOBSTATE_INITIATE);
        case K_VYJOBSTATE_INITIATE: {
            const CVyIMSGJobData* client = GetJobTable() != nullptr ? GetJobTable()->GetFirstJob(K_VYJBDT_TP_CLIENT)
                                                                    : nullptr;
            // GetFirstJob leaves an enumeration open, and the table must not change during one.
            // Closing it does not affect the job already found.
            if (GetJobTable() != nullptr) GetJobTable()->ResetEnumeration();
            if (client == nullptr) {
                SetState(K_VYJOBSTATE_CLEANUP);
                return K_VYRES_OK;
            }
            if (side == Side::ViaServer && m_originatingCall != nullptr) {
                m_tapiCall.hLine = m_originatingCall->GetLinkNumber();
                // The line name travels in the call record. On the server, TakeDevice accepts only
                // a device with this line; if it is empty, the first device is used.
                m_tapiCall.lineName = m_originatingCall->GetComment();
            }
            // The request goes out under the connection and login name of the first client job,
            // the same login ServerPending looks up among the logged-on clients.
            ClientEndpoint() = client->ClientEndpoint();
            ServerEndpoint() = client->ServerEndpoint();
            SetLoginName(client->GetLoginName());
            // The server's job id is still unknown and is given as 0; WaitForServer takes it from
            // the reply.
            SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_UNSPECIFIED, 0, GetJobId());
            const VyResult result = SendToPeer();
            if (VyFailed(result)) {
                SetState(K_VYJOBSTATE_CLEANUP);
                return result;
            }
            SetWaiting(true);
            TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBTAPIDIAL_SERVER_WAIT_S, 0);
            SetState(K_VYJOBSTATE_WAITFORCONFIRMATION);
            return K_VYRES_OK;
        }
        case K_VYJOBSTATE_WAITFORCONFIRMATION:
            return WaitForServer(side);
        case K_VYJOBSTATE_RUN:
            return RunViaServer();
        case K_VYJOBSTATE_SHUTDOWN: {
            VyResult result = K_VYRES_OK;
            // Without a peer reference the server either never accepted or has already ended its
            // job, so there is nobody to tell.
            if (GetPeerReference() != 0) {
                SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_SHUTDOWN);
                result = SendToPeer();
            }
            SetState(K_VYJOBSTATE_CLEANUP);
            return result;
        }
        case K_VYJOBSTATE_CLEANUP:
            return EndReportingDisconnected();
        default:
            return K_VYRES_BADSTATE;
    }
}

// Waits for the server's reply to the dial request. Only ACCEPTED leads to RUN; a refusal or a
// message without a dial job ends this one, as does the expired reply timer.
VyResult CVyIMSGJobDataTAPIDial::WaitForServer(Side side) {
    const CVyMessage* answer = MessageQueue().FindByDataType(K_VYJBDT_TP_TAPI_DIAL, false);
    if (answer == nullptr) {
        SetWaiting(true);
    } else {
        const CVyIMSGJobData* reply = VyJobOfMessage(answer);
        if (reply == nullptr || reply->GetJobType() != K_VYJBDT_TP_TAPI_DIAL) {
            SetState(K_VYJOBSTATE_CLEANUP);
        } else if (reply->GetAttribute() == K_VYMSG_CODE_ACCEPTED) {
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            // Only the stand-alone job going via a server confirms the kept request at this point;
            // the plain client sends just the idle report.
            if (side == Side::ViaServer) {
                ConfirmRequest(nullptr);
            }
            // The server's reply names its own job as the source.
            SetIds(reply->GetIdSource(), GetJobId());
            SetPeerReference(reply->GetIdSource());
            ReportCallState(K_VYJOBTAPIDIAL_REPORT_IDLE);
            SetState(K_VYJOBSTATE_RUN);
        } else {
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    }
    MessageQueue().ReleaseAll();
    if (GetState() == K_VYJOBSTATE_WAITFORCONFIRMATION && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
    return K_VYRES_OK;
}

// Follows the call through the server's updates and watches for a drop order from the requester.
VyResult CVyIMSGJobDataTAPIDial::RunViaServer() {
    CVyMessageList& queue = MessageQueue();
    SetWaiting(true);
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        // Only a data call counts as a drop order here, unlike in IsDropOrder: a dial job with the
        // shutdown code comes from the server and means its job has ended.
        if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL && message->GetCode() == K_VYMSG_CODE_SHUTDOWN) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
            SetWaiting(false);
            continue;
        }
        const CVyIMSGJobData* carried = VyJobOfMessage(message);
        if (message->GetDataType() != K_VYJBDT_TP_TAPI_DIAL || carried == nullptr ||
            carried->GetJobType() != K_VYJBDT_TP_TAPI_DIAL) {
            continue;
        }
        const auto* update = static_cast<const CVyIMSGJobDataTAPIDial*>(carried);
        HandleCallState(update->m_tapiCall, Side::ViaServer);
        if (update->GetAttribute() == K_VYMSG_CODE_SHUTDOWN || update->GetAttribute() == K_VYMSG_CODE_ENDED) {
            // Clearing the reference records that the server's job is gone. This comes after
            // HandleCallState and replaces the SHUTDOWN an idle call may have set, so no further
            // order is sent.
            SetPeerReference(0);
            SetWaiting(false);
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    }
    queue.ReleaseAll();
    return K_VYRES_OK;
}

// ---- server machine.

VyResult CVyIMSGJobDataTAPIDial::Refuse() {
    VyResult result = K_VYRES_OK;
    if (GetMessageType() == K_VYMSG_KIND_REQUEST) {
        // Addressed to the requesting job, as the server's other answers are.
        SetIds(GetIdSource(), GetJobId());
        SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_REFUSED);
        result = SendToPeer();
    }
    SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
    return result;
}

VyResult CVyIMSGJobDataTAPIDial::ServerPending() {
    // The requester's login name is saved and put back around FillLocalIdentity, since the search
    // for the logged-on client below needs it.
    const std::string login = GetLoginName();
    FillLocalIdentity();
    SetLoginName(login);
    SetStates(GetState(), K_VYJOBSUBSTATE_UNSPECIFIED);
    if (VyFindLoggedOnClient(*this) == nullptr) {
        Refuse();
        return K_VYRES_FAIL;
    }
    SetState(K_VYJOBSTATE_WAITFORDATAGENERAL);
    return K_VYRES_OK;
}

// Fills the dialling rules from the general settings, then asks the data server for the computer
// the client runs on, named by its endpoint name and peer address. Any failure refuses the
// request.
VyResult CVyIMSGJobDataTAPIDial::TakeGeneral() {
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                                  K_VYDT_TP_DTHDLR_DATAGENERAL);
    if (VySucceeded(result) && reply == nullptr) {
        return K_VYRES_OK;
    }
    if (VySucceeded(result)) {
        if (reply->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
            result = K_VYRES_JOBTAPIDIAL_NODATA;
        } else if (reply->GetData() == nullptr) {
            result = K_VYRES_POINTER;
        }
    }
    if (VySucceeded(result)) {
        const CVyDataGeneral* general = VyRecordAs<CVyDataGeneral>(reply->GetData());
        m_rules.SetExternPair(general->GetExternPrefixDigit(), general->GetExternSuffixDigit(),
                              general->GetInternDigitsCount());
        m_rules.SetInternPair(general->GetInternPrefixDigit(), general->GetInternSuffixDigit());
        m_rules.SetAutomaticLine(general->GetAutomaticLine() ? 1 : 0);
        m_rules.SetCityCode(general->GetCityCode());
        CVyMessagePtr request = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATACOMPUTER, kDataSubtype,
                                              kSecondWord, 0, 0, GetJobId());
        if (request == nullptr) {
            result = K_VYRES_NOMEMORY;
        } else {
            CVyDataComputer* computer = VyRecordAs<CVyDataComputer>(request->GetData());
            computer->HostIdent().SetName(ClientEndpoint().GetName());
            computer->HostIdent().SetAddress(GetPeerAddress());
            result = Post(std::move(request), K_VYTHREAD_DATA_SERVER_ID);
        }
    }
    if (VyFailed(result)) {
        Refuse();
        return result;
    }
    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBTAPIDIAL_SERVER_WAIT_S, 0);
    SetStates(K_VYJOBSTATE_WAITFORDATACOMPUTER, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

// Asks for the next device of the computer and removes it from the list. TakeDevice comes back
// here when the line does not fit, so the search ends after the last device at the latest, with a
// refusal.
VyResult CVyIMSGJobDataTAPIDial::RequestDevice() {
    if (m_devices.empty()) {
        Refuse();
        return K_VYRES_FAIL;
    }
    CVyMessagePtr request = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATADEVICE, kDataSubtype,
                                          kSecondWord, 0, 0, GetJobId());
    if (request == nullptr) {
        Refuse();
        return K_VYRES_NOMEMORY;
    }
    // The number is read before the erase below, which removes that element.
    VyRecordAs<CVyDataDevice>(request->GetData())->SetNumber(m_devices.front());
    m_devices.erase(m_devices.begin());
    const VyResult result = Post(std::move(request), K_VYTHREAD_DATA_SERVER_ID);
    if (VyFailed(result)) {
        Refuse();
        return result;
    }
    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBTAPIDIAL_SERVER_WAIT_S, 0);
    SetStates(K_VYJOBSTATE_WAITFORDATADEVICE, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

// Null has two meanings told apart by result: success means the reply is not there yet, failure
// means it came without usable data. The message returned still belongs to the queue and must be
// read before the queue is released.
const CVyMessage* CVyIMSGJobDataTAPIDial::DataReply(std::int32_t dataType, VyResult& result) {
    result = K_VYRES_OK;
    if (MessageQueue().GetCount() == 0) {
        SetWaiting(true);
        return nullptr;
    }
    const CVyMessage* answer = MessageQueue().FindByDataType(dataType, false);
    if (answer == nullptr) {
        return nullptr;
    }
    if (answer->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
        result = K_VYRES_JOBTAPIDIAL_NODATA;
        return nullptr;
    }
    if (answer->GetData() == nullptr) {
        result = K_VYRES_POINTER;
        return nullptr;
    }
    return answer;
}

// Ends a step that got no usable reply. An expired timer refuses the request too, although the
// result returned may then be a success; the state shows the outcome.
VyResult CVyIMSGJobDataTAPIDial::EndDataWait(VyResult result) {
    MessageQueue().ReleaseAll();
    if (VyFailed(result) || TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        Refuse();
    }
    return result;
}

VyResult CVyIMSGJobDataTAPIDial::TakeComputer() {
    VyResult result = K_VYRES_OK;
    const CVyMessage* answer = DataReply(K_VYDT_TP_DTHDLR_DATACOMPUTER, result);
    if (answer == nullptr) {
        return EndDataWait(result);
    }
    TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
    const CVyDataComputer* computer = VyRecordAs<CVyDataComputer>(answer->GetData());
    // Numbers are copied into the job because the record goes away with the queue. The list is
    // emptied first so that none from an earlier reply remain.
    m_devices.clear();
    CVyStringList::Position position;
    std::string device;
    if (computer->CtiDeviceNumbers().GetHeadPosition(position) != 0) {
        while (computer->CtiDeviceNumbers().GetNext(device, position) != 0) {
            m_devices.push_back(device);
        }
    }
    MessageQueue().ReleaseAll();
    // The line is always one of the computer's devices, also when the client names one.
    return RequestDevice();
}

// Takes the device's line if it is the wanted one. With devices on lines "A" and "B" and "B"
// wanted, the first reply leads to another request and the second to INITIATE.
VyResult CVyIMSGJobDataTAPIDial::TakeDevice() {
    VyResult result = K_VYRES_OK;
    const CVyMessage* answer = DataReply(K_VYDT_TP_DTHDLR_DATADEVICE, result);
    if (answer == nullptr) {
        return EndDataWait(result);
    }
    const std::string line = VyRecordAs<CVyDataDevice>(answer->GetData())->GetTapiLine();
    MessageQueue().ReleaseAll();
    TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
    const std::string& wanted = m_tapiCall.lineName;
    if (!wanted.empty() && line != wanted) {
        return RequestDevice();  // not this device: the next one
    }
    // Reached with an empty line only if none was wanted, because an empty line never equals a
    // wanted name. Nothing can be dialled on it, so the request is refused.
    if (line.empty()) {
        Refuse();
        return K_VYRES_FAIL;
    }
    m_lineName = line;
    SetStates(K_VYJOBSTATE_INITIATE, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

// Passes call states from the line thread to the client and drops the call when the client's job
// says so. An idle call is only passed on; the client answers it with a shutdown, and that ends
// this job.
VyResult CVyIMSGJobDataTAPIDial::RunServer() {
    bool loggedOn = VyFindLoggedOnClient(*this) != nullptr;
    // Checked on each step: once the client is no longer logged on, the call must not stay up, and
    // SHUTDOWN drops it.
    if (!loggedOn) {
        SetWaiting(false);
        SetState(K_VYJOBSTATE_SHUTDOWN);
        return K_VYRES_OK;
    }
    SetWaiting(true);
    VyResult result = K_VYRES_OK;
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        const std::int32_t type = message->GetDataType();
        const std::int32_t attribute = AttributeOf(*message);
        if (type == K_VYJBDT_TP_TAPI_DIAL && (attribute == K_VYMSG_CODE_ENDED || attribute == K_VYMSG_CODE_SHUTDOWN)) {
            // The client ended the call itself, so the job goes to CLEANUP without sending an
            // ENDED message.
            VyKeepFirstFailure(result, Drop());
            SetWaiting(false);
            SetState(K_VYJOBSTATE_CLEANUP);
        } else if (type == K_VYDT_TAPI_CALL && message->GetData() != nullptr) {
            m_tapiCall = *VyRecordAs<CVyTAPICall>(message->GetData());
            SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_NOTIFICATION);
            VyKeepFirstFailure(result, SendToPeer());
        }
    }
    queue.ReleaseAll();
    // After a client's order the state is already CLEANUP and stays so; only a failed update to
    // the client gets a running job in here.
    if (VyFailed(result) && GetState() == K_VYJOBSTATE_RUN) {
        // A call that is still up is dropped on the way out.
        SetState(m_tapiCall.hCall != 0 ? K_VYJOBSTATE_SHUTDOWN : K_VYJOBSTATE_CLEANUP);
    }
    return result;
}

// The normal path is PENDING, the waits for general settings, computer and device, then INITIATE,
// WAITFORCONFIRMATION, RUN, CLEANUP, ENDED. The device wait repeats while lines do not fit.
VyResult CVyIMSGJobDataTAPIDial::StateMachineServer() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return ServerPending();
        case K_VYJOBSTATE_WAITFORDATAGENERAL:
            return TakeGeneral();
        case K_VYJOBSTATE_WAITFORDATACOMPUTER:
            return TakeComputer();
        case K_VYJOBSTATE_WAITFORDATADEVICE:
            return TakeDevice();
        case K_VYJOBSTATE_INITIATE:
            return RequestCall(Side::Server);
        case K_VYJOBSTATE_WAITFORCONFIRMATION:
            return WaitForCall(Side::Server);
        case K_VYJOBSTATE_RUN:
            return RunServer();
        case K_VYJOBSTATE_SHUTDOWN: {
            // Only a job that was running tells the client of its end. This relies on the previous
            // state being kept when a job is sent to SHUTDOWN, as MarkAllForShutdown does.
            if (GetPreviousState() == K_VYJOBSTATE_RUN) {
                SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED);
                SendToPeer();
            }
            const VyResult result = Drop();
            SetState(K_VYJOBSTATE_CLEANUP);
            return result;
        }
        case K_VYJOBSTATE_CLEANUP:
            MessageQueue().ReleaseAll();
            SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED);
            SetState(K_VYJOBSTATE_ENDED);
            return K_VYRES_OK;
        default:
            return K_VYRES_BADSTATE;
    }
}
