/*
 * Plays the two servers a chat job talks to and drives the jobs in rounds against them. A job's
 * start requests reach the relay, which hands out sub-job ids; frames posted under such an id are
 * recorded and turned into a notice for the job that owns the dialled number. The data server
 * answers lookups of preferences, groups and users by filling or replacing the request's own
 * record and confirming it. Each of the two keeps its tables and logs under its own mutex and lets
 * go of it before it confirms or posts a message. A test files its jobs with AddChatJob, steps
 * them with Run or RunUntil, then reads the logs as copies.
 */
#include "chat_bench.h"

#include "capi/capi_chat_handler_job.h"
#include "capi/capi_chat_send_job.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "capi/capi_job_records.h"
#include "data/record_factory.h"
#include "data/user_group.h"
#include "pipes/pipe_records.h"
#include "threads/message.h"
#include "threads/record_types.h"

// ---- relay.

void CChatRelay::Receive(CVyMessage* message) {
    // Takes ownership at once, so the early returns below free the message; the confirm path is
    // the one that gives it away again.
    CVyMessagePtr owned(message);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_received.push_back(Describe(*message));
    const std::int32_t type = message->GetDataType();
    // CTI listen is accepted like the other two, so the job's start goes through, but no frame is
    // ever relayed from or to such a sub-job.
    const bool subJob = type == K_VYDT_CAPI_JOBDATA_CHAT_SEND || type == K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER ||
                        type == K_VYDT_CAPI_JOBDATA_CTI_LISTEN;
    if (message->GetKind() == K_VYMSG_KIND_REQUEST && subJob && message->GetData() != nullptr) {
        const bool refused = std::find(m_refused.begin(), m_refused.end(), type) != m_refused.end();
        // A refused request uses up an id as well: with the first request accepted as 500 and the
        // second refused as 501, the third gets 502, and 501 has no entry in m_subJobs.
        const std::uint32_t id = m_nextSubJob++;
        if (!refused) {
            // The own number is copied out of the record now, because the message goes back to its
            // sender below while later frames are still matched against this number.
            m_subJobs[id] = {message->GetSourceRef(), message->GetSenderId(), type,
                             VyCapiJobOf(message->GetData())->GetOwnNumber()};
        }
        message->SetCode(refused ? K_VYMSG_CODE_REFUSED : K_VYMSG_CODE_ACCEPTED);
        message->SetDestinationRef(id);
        // Unlock first, so that nothing Confirm sets off runs under m_mutex; release() then passes
        // the message on, and it must not be touched afterwards.
        lock.unlock();
        owned.release()->Confirm(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, m_distributor, true);
        return;
    }
    if (message->GetKind() != K_VYMSG_KIND_INFO || type != K_VYDT_CAPI_JOBDATA_CHAT_SEND ||
        message->GetData() == nullptr) {
        return;
    }
    // A frame names its sender by the sub-job id handed out on acceptance. One under an unknown or
    // refused id is dropped here and shows up in Received() but not in Frames().
    const auto from = m_subJobs.find(message->GetDestinationRef());
    if (from == m_subJobs.end()) return;
    const auto* send = static_cast<const CVyCAPIJobDataChatSend*>(VyCapiJobOf(message->GetData()));
    CRelayedFrame relayed;
    relayed.fromJob = from->second.jobId;
    relayed.number = send->GetDestinationNumber();
    relayed.holdMs = send->GetHoldTime();
    relayed.atMs = VyNowMs();
    CVyIMSGMessage frame;
    // The packed bytes are read back with the sending sub-job's own number, so the recorded fields
    // come from what was really sent, not from the sender's objects.
    frame.ReadPacked(send->GetPayload(), send->GetPayloadLength(), from->second.ownNumber.c_str());
    relayed.command = frame.GetCommand();
    relayed.type = frame.GetType();
    // Which field holds the sub-command depends on the command: register and notification data
    // have their own, and other commands are read through the status sub.
    relayed.sub = frame.GetCommand() == K_VYIMSG_CMD_REGISTER            ? frame.GetRegisterSub()
                  : frame.GetCommand() == K_VYIMSG_CMD_NOTIFICATION_DATA ? frame.GetDataSub()
                                                                          : frame.GetStatusSub();
    relayed.targetId = frame.GetTargetId();
    relayed.sourceId = frame.GetSourceId();
    relayed.messageNumber = frame.GetMessageNumber();
    relayed.flag = frame.GetFlag();
    relayed.text = frame.GetPackedText();
    // Finds the handler sub-job that listens on the dialled number. The loop runs to the end, so
    // with 501 and 504 on the same number the higher id, 504, gets the frame.
    const CSubJob* to = nullptr;
    for (const auto& entry : m_subJobs) {
        if (entry.second.dataType == K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER && entry.second.ownNumber == send->GetDestinationNumber()) {
            to = &entry.second;
        }
    }
    // The frame is logged before the filter is asked, so Frames() also holds frames that deliver
    // stops and those nobody owns, which keep toJob 0.
    if (to != nullptr) relayed.toJob = to->jobId;
    m_frames.push_back(relayed);
    const std::string caller = from->second.ownNumber;
    // The filter is asked just for frames that have a receiver, and an unset one lets them pass.
    // It runs with m_mutex held, so it must not call Frames(), Received() or another method that
    // locks; it has to decide from the frame it is given.
    const bool pass = to != nullptr && (!deliver || deliver(relayed));
    if (!pass) return;
    // `to` points into m_subJobs and may be used only under the lock, so the ids are copied before
    // it is released. `send` stays valid longer, since `owned` keeps the message until the return.
    const std::uint32_t toJob = to->jobId;
    const std::uint16_t toOwner = to->ownerId;
    lock.unlock();
    CVyMessagePtr notice = VyNewMessageWithData(K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER);
    auto* handler = static_cast<CVyCAPIJobDataChat2Handler*>(VyCapiJobOf(notice->GetData()));
    handler->SetPayload(send->GetPayload(), send->GetPayloadLength());
    handler->SetCallerNumber(caller);
    notice->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    notice->SetCode(K_VYMSG_CODE_NOTIFICATION);
    notice->SetReferences(toJob, 0, 0);
    VyPostOwned(std::move(notice), toOwner, K_VYTHREAD_CAPI_JOB_RECEIVER_ID, m_distributor, 0);
}

void CChatRelay::EndChatSend(std::uint32_t jobId) {
    std::uint16_t ownerId = 0;
    std::uint32_t subId = 0;
    {
        // The job needs an accepted chat send before this call; without one both ids stay 0. The
        // entry is left in the map, so frames sent under the id afterwards are still relayed.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_subJobs) {
            if (entry.second.jobId == jobId && entry.second.dataType == K_VYDT_CAPI_JOBDATA_CHAT_SEND) {
                ownerId = entry.second.ownerId;
                subId = entry.first;
            }
        }
    }
    CVyMessagePtr ended = VyNewMessageWithData(K_VYDT_CAPI_JOBDATA_CHAT_SEND);
    ended->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    ended->SetCode(K_VYMSG_CODE_ENDED);
    ended->SetReferences(jobId, subId, 0);
    VyPostOwned(std::move(ended), ownerId, K_VYTHREAD_CAPI_JOB_RECEIVER_ID, m_distributor, 0);
}

void CChatRelay::Inject(std::uint32_t jobId, const std::uint8_t* bytes, std::size_t length, const std::string& caller) {
    std::uint16_t ownerId = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Any sub-job of the job will do here, as it is needed only to learn which owner thread
        // the job lives on.
        for (const auto& entry : m_subJobs) {
            if (entry.second.jobId == jobId) ownerId = entry.second.ownerId;
        }
    }
    CVyMessagePtr notice = VyNewMessageWithData(K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER);
    auto* handler = static_cast<CVyCAPIJobDataChat2Handler*>(VyCapiJobOf(notice->GetData()));
    // The bytes go in as they are, without being read as a frame, so a test can send malformed
    // ones. Neither the log nor the deliver filter sees them.
    handler->SetPayload(bytes, length);
    handler->SetCallerNumber(caller);
    notice->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    notice->SetCode(K_VYMSG_CODE_NOTIFICATION);
    notice->SetReferences(jobId, 0, 0);
    VyPostOwned(std::move(notice), ownerId, K_VYTHREAD_CAPI_JOB_RECEIVER_ID, m_distributor, 0);
}

std::vector<CRelayedFrame> CChatRelay::Frames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<CRelayedFrame> CChatRelay::FramesTo(std::uint32_t jobId) const {
    std::vector<CRelayedFrame> to;
    // Frames() takes the lock and returns a copy, so this method must not lock m_mutex itself. Job
    // id 0 selects the frames whose number nobody owned.
    for (const CRelayedFrame& frame : Frames()) {
        if (frame.toJob == jobId) to.push_back(frame);
    }
    return to;
}

std::vector<CReceived> CChatRelay::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<std::uint32_t> CChatRelay::SubJobsOf(std::uint32_t jobId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::uint32_t> ids;
    // The map is ordered by id and ids only grow, so the result is in the order of the accepted
    // requests, for example 500 then 501. Refused ones are absent.
    for (const auto& entry : m_subJobs) {
        if (entry.second.jobId == jobId) ids.push_back(entry.first);
    }
    return ids;
}

// ---- data server.

CChatDataServer::CChatDataServer(CVyMsgDistributor* distributor) : m_distributor(distributor) {
    m_users.Init(K_VYDT_TP_DTHDLR_DATAUSER, 1, 100, "USERS", m_context.AsOwner());
    // The user table is registered with the same context that Receive gives as owner to the groups
    // it builds.
    m_context.SetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, &m_users);
}

void CChatDataServer::SetPreferences(std::uint32_t jobId, const CVyDataPreferences& preferences) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keeps a copy, so the caller's object may go away; a second call for the same job id replaces
    // the first.
    auto copy = std::make_unique<CVyDataPreferences>();
    preferences.CopyTo(copy.get());
    m_preferences[jobId] = std::move(copy);
}

void CChatDataServer::SetGroup(const std::string& name, const std::vector<std::string>& screenNames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the names are stored. They are looked up among the users when the group is requested,
    // so AddUser may come after SetGroup.
    m_groups[name] = screenNames;
}

void CChatDataServer::AddUser(const CVyDataUser& user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::unique_ptr<CVyData> copy(new CVyDataUser);
    user.CopyTo(copy.get());
    m_users.Add(std::move(copy));
}

void CChatDataServer::Receive(CVyMessage* message) {
    CVyMessagePtr owned(message);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Logged before anything is changed, so Received() shows the request as it arrived, not the
    // answer.
    m_received.push_back(Describe(*message));
    if (message->GetKind() != K_VYMSG_KIND_REQUEST) return;
    const std::int32_t type = message->GetDataType();
    CVyData* record = message->GetData();
    if (type == K_VYDT_DTHDLR_DATAUSER_LIST) {
        m_userLists.push_back(message->GetSenderId());
        return;
    }
    if (type == K_VYDT_TP_DTHDLR_DATAPREFERENCES && record != nullptr) {
        // Preferences are found by the job id in the request's source reference. A job without an
        // entry gets no answer at all, unlike an unknown group or user, which is answered with
        // DATA_NOT_FOUND.
        const auto found = m_preferences.find(message->GetSourceRef());
        if (found == m_preferences.end()) return;
        found->second->CopyTo(record);
        message->SetCode(K_VYMSG_CODE_DATA_FOUND);
    } else if (type == K_VYDT_TP_DTHDLR_DATAUSERGROUP && record != nullptr) {
        // Has to be a copy of the name, since the record it comes from is deleted below.
        const std::string name = VyRecordAs<CVyDataUserGroup>(record)->GetName();
        const auto found = m_groups.find(name);
        if (found == m_groups.end()) {
            message->SetCode(K_VYMSG_CODE_DATA_NOT_FOUND);
        } else {
            auto* group = new CVyDataUserGroup(m_context.AsOwner(), 0);
            group->SetName(name);
            std::string list;
            // Builds the comma-separated identifiers in the order given to SetGroup and skips
            // names that are not known: identifiers 7 and 9 around an unknown name give "7,9".
            for (const std::string& user : found->second) {
                CVyData* held = nullptr;
                // GetFirst and GetNext share one position inside m_users, so two walks must not be
                // interleaved; m_mutex keeps other threads out.
                for (CVyData* u = m_users.GetFirst(); u != nullptr; u = m_users.GetNext()) {
                    if (VyRecordAs<CVyDataUser>(u)->GetScreenName() == user) held = u;
                }
                if (held != nullptr) list += (list.empty() ? "" : ",") + held->GetIdentifier();
            }
            group->SetIdentifierList(list);
            group->ResolveMembers();
            // The request's empty group is freed by hand and the new one takes its place, owned by
            // the message from here on.
            delete VyRecordAs<CVyDataUserGroup>(record);
            message->SetData(group);
            message->SetCode(K_VYMSG_CODE_DATA_FOUND);
        }
    } else if (type == K_VYDT_TP_DTHDLR_DATAUSER && record != nullptr) {
        auto* user = VyRecordAs<CVyDataUser>(record);
        // Command 1 is a status report: it is logged with its sender and gets no reply. Any other
        // command counts as a request for the record.
        if (message->GetCommand() == 1) {
            m_reports.push_back({user->GetScreenName(), VyChatContact::Status(*user), message->GetSenderId()});
            return;
        }
        // Logged before the check for silenced names, so a test can count the requests that were
        // left without an answer, such as repeats.
        m_recordRequests.push_back(user->GetScreenName());
        if (std::find(m_silenced.begin(), m_silenced.end(), user->GetScreenName()) != m_silenced.end()) return;
        CVyData* known = nullptr;
        for (CVyData* u = m_users.GetFirst(); u != nullptr; u = m_users.GetNext()) {
            if (VyRecordAs<CVyDataUser>(u)->GetScreenName() == user->GetScreenName()) known = u;
        }
        if (known != nullptr) {
            // Fills the requester's own record, which travels back with the confirm; when the user
            // is unknown the record goes back unchanged.
            known->CopyTo(user);
            message->SetCode(K_VYMSG_CODE_DATA_FOUND);
        } else {
            message->SetCode(K_VYMSG_CODE_DATA_NOT_FOUND);
        }
    } else {
        return;
    }
    lock.unlock();
    owned.release()->Confirm(K_VYTHREAD_DATA_SERVER_ID, m_distributor, true);
}

std::vector<CChatDataServer::CReport> CChatDataServer::Reports() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

std::vector<std::string> CChatDataServer::RecordRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recordRequests;
}

std::vector<std::uint16_t> CChatDataServer::UserListSenders() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userLists;
}

std::vector<CReceived> CChatDataServer::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<std::uint8_t> PackedFrame(CVyIMSGMessage& frame) {
    std::uint8_t bytes[K_VYIMSG_BUFFER_BYTES] = {};
    std::size_t length = 0;
    frame.GetPacked(length, bytes, sizeof(bytes));
    // Cuts the fixed buffer down to the length GetPacked reported.
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

std::unique_ptr<CVyDataPreferences> ChatPreferences(const std::string& screenName, const std::string& number,
                                                    const std::string& startState, const std::string& startGroup,
                                                    std::uint32_t disconnectMs) {
    auto p = std::make_unique<CVyDataPreferences>();
    p->SetScreenName(screenName);
    p->SetFirstName(screenName + "F");
    p->SetLastName(screenName + "L");
    // Both directions get the same number, so the number a user calls from is also the one others
    // can dial.
    p->SetPhoneNumberIn(number);
    p->SetPhoneNumberOut(number);
    p->SetStartStateText(startState);
    p->SetStartGroup(startGroup);
    p->SetTimeoutDisconnected(disconnectMs, 10);
    return p;
}

std::unique_ptr<CVyDataUser> ChatUser(const std::string& screenName, const std::string& number) {
    auto user = std::make_unique<CVyDataUser>();
    user->SetScreenName(screenName);
    user->SetPhoneNumberOut(number);
    user->SetPhoneNumberIn(number);
    return user;
}

// ---- fixture.

ChatBench::ChatBench() {
    // Record types are registered before a test can create its first job or message.
    VyRegisterCapiJobRecords();
    VyRegisterPipeRecords();
    bench.Attach(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, relay);
    bench.Attach(K_VYTHREAD_DATA_SERVER_ID, dataServer);
}

// The local time a test may have set outlives the fixture object, so it is cleared here to keep it
// from reaching the next test.
ChatBench::~ChatBench() { VySetChatLocalTime(nullptr); }

CVyIMSGJobDataChat* ChatBench::AddChatJob(CJobOwnerStandIn& owner, const CVyDataPreferences& preferences) {
    // An owner is listed once however many jobs it holds, otherwise Run would step it several
    // times a round. Only the pointer is kept, so the owner must live as long as the test calls
    // Run.
    if (std::find(owners.begin(), owners.end(), &owner) == owners.end()) owners.push_back(&owner);
    CVyIMSGJobDataChat* job = owner.File(std::make_unique<CVyIMSGJobDataChat>());
    // The job id is read after filing, and the preferences must be in place before the first Run,
    // because a request that finds none stays unanswered. The owner keeps the job; the returned
    // pointer is only borrowed.
    dataServer.SetPreferences(job->GetJobId(), preferences);
    return job;
}

void ChatBench::Run(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        // All owners step before anything is pumped, so the order of owners does not let one job
        // see another's message earlier within the same round. The clock stands still here.
        for (CJobOwnerStandIn* owner : owners) owner->StepAll();
        bench.Pump();
    }
}

bool ChatBench::RunUntil(const std::function<bool()>& done, int maxRounds, std::uint64_t ms) {
    // The condition is tested before each round, so nothing runs if it already holds. With the
    // defaults it gives up after 400 rounds of 50 ms, that is 20 seconds on the test clock.
    for (int i = 0; i < maxRounds && !done(); ++i) {
        Run(1);
        Advance(ms);
    }
    // Asked once more to take in the effect of the last round, so done must be repeatable and free
    // of side effects.
    return done();
}

std::vector<std::string> ChatBench::DisplayLines() const {
    std::vector<std::string> lines;
    for (const CReceived& seen : display.Received()) lines.push_back(seen.text);
    return lines;
}

void ChatBench::PostText(CJobOwnerStandIn& owner, CVyIMSGJobDataChat& job, const std::string& contact,
                         std::int32_t dataSub, const std::string& text) {
    CVyMessagePtr message = VyNewMessageWithData(K_VYDT_IMSG_MESSAGE);
    auto* frame = VyRecordAs<CVyIMSGMessage>(message->GetData());
    // The status builder puts the text in; the data sub-command and the NOTIFICATION_DATA header
    // are then set over it, and the contact is added after packing.
    frame->BuildStatusInfo(0, 0, text, K_VYIMSG_SUB_IDPICTURE);
    frame->SetDataSub(dataSub);
    frame->SetHeaderAndPack(K_VYIMSG_CMD_NOTIFICATION_DATA, K_VYIMSG_TYPE_INFO, 0, 0);
    frame->SetText1(contact);
    message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    message->SetReferences(job.GetJobId(), 0, 0);
    // Posted with the display's id as sender, as if the user had typed the line there.
    VyPostOwned(std::move(message), owner.GetId(), K_VYTHREAD_CHAT_DISPLAY_ID, bench.Distributor(), 0);
}

void ChatBench::PostStatus(CJobOwnerStandIn& owner, CVyIMSGJobDataChat& job, std::uint32_t status) {
    CVyMessagePtr message = VyNewMessageWithData(K_VYJBDT_TP_CHAT);
    static_cast<CVyIMSGJobDataChat*>(VyJobOf(message->GetData()))->SetStatus(status);
    message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    message->SetCode(K_VYMSG_CODE_NOTIFICATION);
    message->SetReferences(job.GetJobId(), 0, 0);
    VyPostOwned(std::move(message), owner.GetId(), K_VYTHREAD_SERVICE_DIALOG_ID, bench.Distributor(), 0);
}

void ChatBench::PostNotice(CJobOwnerStandIn& owner, CVyIMSGJobDataChat& job, std::int32_t kind, std::int32_t code,
                           std::int32_t dataType) {
    // No record is attached, so the data type has to be set by hand; the kind is the caller's
    // choice, which allows confirms as well as infos.
    CVyMessagePtr message = VyNewMessage();
    message->SetKindCommand(kind, 1, 5);
    message->SetDataType(dataType);
    message->SetCode(code);
    message->SetReferences(job.GetJobId(), 0, 0);
    VyPostOwned(std::move(message), owner.GetId(), K_VYTHREAD_SERVICE_DIALOG_ID, bench.Distributor(), 0);
}
