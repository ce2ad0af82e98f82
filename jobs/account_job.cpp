/*
 * Gives account jobs their common steps for requesting records from the data server thread,
 * waiting for the answers and keeping a running connection alive. RequestUserAndWait posts a
 * request with LOCK, starts the reply timer and sets the wait state. Later passes through
 * WaitForLockedUser take the answer from the job's queue, show the record to a callback and post
 * it back. The job's state, timers and queue are shared by these steps, so a state change made in
 * a callback also decides whether a wait's timers still count.
 */
#include "jobs/account_job.h"

#include "data/host.h"
#include "data/record_factory.h"
#include "data/server_user.h"
#include "jobs/direct_connect.h"
#include "jobs/job_records.h"
#include "threads/message.h"
#include "threads/thread_ids.h"

namespace {

constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kSecondWord = 5;
constexpr std::int32_t kDataRequestSubtype = 2;

bool Matches(const CVyComputerIdent& ident, std::uint32_t address, std::uint32_t port, bool withPort) {
    return ident.GetAddress() == address && (!withPort || ident.GetPort() == port);
}

}  // namespace

// Address 0 means no address and is not found, even if an entry holds 0. The port counts only with
// withPort.
bool VyIdentListHasAddress(const CVyComputerIdentList& list, std::uint32_t address, std::uint32_t port,
                           bool withPort) {
    CVyComputerIdentList::Position position;
    CVyComputerIdent* ident = nullptr;
    if (address == 0 || list.GetHeadPosition(position) == 0) {
        return false;
    }
    while (list.GetNext(ident, position) != 0) {
        if (Matches(*ident, address, port, withPort)) {
            return true;
        }
    }
    return false;
}

// Returns the number of entries removed; address and port must both match. For a list A, B, A the
// first walk removes the first A, the second passes B and removes the other A, and the third finds
// nothing and ends the loop with 2.
int VyIdentListRemoveAddress(CVyComputerIdentList& list, std::uint32_t address, std::uint32_t port) {
    int removed = 0;
    for (bool again = true; again;) {
        again = false;
        CVyComputerIdentList::Position position;
        CVyComputerIdent* ident = nullptr;
        if (list.GetHeadPosition(position) == 0) {
            break;
        }
        while (list.GetNext(ident, position) != 0) {
            if (Matches(*ident, address, port, true)) {
                // The walk must not go on over a changed list: start again.
                list.RemoveAndDelete(ident);
                ++removed;
                again = true;
                break;
            }
        }
    }
    return removed;
}

// Equal endpoint addresses mean that both ends are on one machine, which is then reached over
// loopback.
std::string CVyIMSGJobDataAccount::ServerHost() const {
    if (ServerEndpoint().GetAddress() == ClientEndpoint().GetAddress()) {
        return "127.0.0.1";
    }
    return ServerEndpoint().GetAddressText();
}

// An answer that did not come over the network passes without comparison. Otherwise the sender
// must equal ServerHost, so with a server on the same machine it must be the loopback address, not
// the endpoint's. The port is not compared.
bool CVyIMSGJobDataAccount::IsFromServer(const CVyIMSGJobData& answer) const {
    if (!answer.IsFromNetwork()) {
        return true;
    }
    std::uint32_t server = 0;
    return VyParseDottedAddress(ServerHost(), server) && answer.GetRemoteAddress() == server;
}

// An existing timer keeps its seconds: a second call with another value changes nothing.
void CVyIMSGJobDataAccount::EnsureTimer(std::uint32_t id, std::uint32_t seconds) {
    if (TimerSet1().Find(id) == nullptr) {
        TimerSet1().CreateTimer(id, seconds, 0);
    }
}

// Only posts the request; state and timers are left to the caller. The name comes from the client
// endpoint, the address from the peer.
VyResult CVyIMSGJobDataAccount::RequestComputer() {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATACOMPUTER, kDataRequestSubtype,
                                          kSecondWord, 0, 0, GetJobId());
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVyDataComputer* computer = VyRecordAs<CVyDataComputer>(message->GetData());
    computer->HostIdent().SetName(ClientEndpoint().GetName());
    computer->HostIdent().SetAddress(GetPeerAddress());
    return Post(std::move(message), K_VYTHREAD_DATA_SERVER_ID);
}

VyResult CVyIMSGJobDataAccount::RequestUser(std::int32_t code, std::int32_t notifyCalls, std::uint32_t thirdValue) {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_TP_DTHDLR_DATASERVERUSER, kDataRequestSubtype,
                                          kSecondWord, code, 0, thirdValue);
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVyDataServerUser* user = VyRecordAs<CVyDataServerUser>(message->GetData());
    user->SetLoginName(GetLoginName());
    user->SetNotifyCalls(notifyCalls);
    return Post(std::move(message), K_VYTHREAD_DATA_SERVER_ID);
}

// The answer message itself travels back as INFO, so changes a callback made to its record go with
// it.
VyResult CVyIMSGJobDataAccount::WriteBack(CVyMessagePtr answer) {
    if (answer == nullptr) {
        return K_VYRES_POINTER;
    }
    answer->SetKindCommand(K_VYMSG_KIND_INFO, kInfoSubtype, kSecondWord);
    answer->SetReferences(0, GetJobId(), 0);
    return Post(std::move(answer), K_VYTHREAD_DATA_SERVER_ID);
}

// Ownership is taken only after the queue has given the message up; otherwise it would have two
// owners.
CVyMessagePtr CVyIMSGJobDataAccount::TakeFromQueue(CVyMessage* message) {
    if (message == nullptr || !MessageQueue().Remove(message)) {
        return CVyMessagePtr();
    }
    return CVyMessagePtr(message);
}

// Null also for a record that was found but is locked, so callers must check the code to tell the
// cases apart. The record belongs to the message and lives no longer than it.
CVyDataServerUser* CVyIMSGJobDataAccount::FoundUser(const CVyMessage* answer) {
    if (answer == nullptr || answer->GetCode() != K_VYMSG_CODE_DATA_FOUND || answer->GetData() == nullptr ||
        answer->GetDataType() != K_VYDT_TP_DTHDLR_DATASERVERUSER) {
        return nullptr;
    }
    return VyRecordAs<CVyDataServerUser>(answer->GetData());
}

// Drops all messages still queued, even when the state has already changed, so anything needed
// must be taken out before.
void CVyIMSGJobDataAccount::EndReplyWait(std::int32_t state, std::int32_t runOutState) {
    MessageQueue().ReleaseAll();
    if (GetState() != state) {
        return;
    }
    if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        SetState(runOutState);
    } else {
        SetWaiting(true);
    }
}

VyResult CVyIMSGJobDataAccount::RequestUserAndWait(std::int32_t notifyCalls, std::int32_t state) {
    const VyResult result = RequestUser(K_VYMSG_CODE_LOCK, notifyCalls, GetPeerReference());
    if (VyFailed(result)) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    SetWaiting(true);
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetState(state);
    return K_VYRES_OK;
}

// True when the reply time is over. A retry does not restart the reply timer, so repeated locks
// cannot prolong the wait, and the timer is tested first so that no request goes out after its
// end.
bool CVyIMSGJobDataAccount::UserWaitRunsOut(std::int32_t state, std::int32_t notifyCalls) {
    if (GetState() != state) {
        return false;
    }
    if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        return true;
    }
    if (TimerSet1().HasExpired(K_VYJOB_TIMER_LOCKRETRY) != 0) {
        RequestUser(K_VYMSG_CODE_LOCK, notifyCalls, GetPeerReference());
        SetWaiting(true);
    }
    return false;
}

// True tells the caller to give up: admit refused, the answer was neither found nor locked, or
// time ran out. False means still waiting or admitted.
bool CVyIMSGJobDataAccount::WaitForLockedUser(std::int32_t state, std::int32_t notifyCalls,
                                              const std::function<bool(CVyDataServerUser&)>& admit,
                                              const std::function<void()>& admitted) {
    bool over = false;
    CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATASERVERUSER, false);
    if (answer == nullptr) {
        SetWaiting(true);
    } else if (CVyDataServerUser* user = FoundUser(answer)) {
        TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        TimerSet1().Stop(K_VYJOB_TIMER_LOCKRETRY);
        // Taken out before ReleaseAll below; the user pointer stays valid until WriteBack gives
        // the message away.
        CVyMessagePtr owned = TakeFromQueue(answer);
        const bool goOn = admit(*user);
        // Back in every case: the record was asked for with LOCK.
        WriteBack(std::move(owned));
        if (!goOn) {
            over = true;
        } else if (admitted) {
            // Runs after the record went back, so it must not use it. If it sets a new state, the
            // time-out check below no longer applies.
            admitted();
        }
    } else if (answer->GetCode() == K_VYMSG_CODE_DATA_FOUND_LOCKED) {
        // The reply timer keeps running here and limits the retries.
        TimerSet1().Start(K_VYJOB_TIMER_LOCKRETRY);
    } else {
        over = true;
    }
    MessageQueue().ReleaseAll();
    return over || UserWaitRunsOut(state, notifyCalls);
}

// The callback returns false, so a found record ends the wait just as a failure does, and both
// lead to cleanup. An empty change returns the record as it was.
void CVyIMSGJobDataAccount::WaitForLogOffRecord(std::int32_t notifyCalls,
                                                const std::function<void(CVyDataServerUser&)>& change) {
    const bool ended = WaitForLockedUser(
        K_VYJOBSTATE_WAITFORDATAUSER_2, notifyCalls,
        [&change](CVyDataServerUser& user) {
            if (change) {
                change(user);
            }
            return false;
        },
        nullptr);
    if (ended) {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
}

// The alive timer triggers a request, then the reply timer limits the wait for its answer. Whoever
// handles that answer must stop the reply timer and start the alive timer again, since neither
// happens here.
VyResult CVyIMSGJobDataAccount::KeepAlive(const std::function<VyResult()>& send) {
    if (GetState() != K_VYJOBSTATE_RUN) {
        return K_VYRES_OK;
    }
    if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return K_VYRES_OK;
    }
    VyResult result = K_VYRES_OK;
    if (TimerSet1().HasExpired(K_VYJOB_TIMER_ALIVE) != 0) {
        TimerSet1().Stop(K_VYJOB_TIMER_ALIVE);
        SetMessageTypeAndAttribute(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ALIVE);
        result = send();
        TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    }
    SetWaiting(true);
    return result;
}

// The job found stays in the queue and is gone once its message is released. Null with withoutJob
// set means that a message of this type carried no matching job; the search stops there, even if a
// good one follows.
CVyIMSGJobData* CVyIMSGJobDataAccount::FindQueuedJob(std::int32_t type,
                                                     const std::function<bool(const CVyIMSGJobData&)>& accept,
                                                     bool& withoutJob) {
    withoutJob = false;
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        if (message->GetDataType() != type) {
            continue;
        }
        CVyIMSGJobData* job = VyJobOfMessage(message);
        if (job == nullptr || job->GetJobType() != type) {
            withoutJob = true;
            return nullptr;
        }
        if (accept(*job)) {
            return job;
        }
    }
    return nullptr;
}
