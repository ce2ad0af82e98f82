// The line's forward procedure (lineForward and the forwarding the server reports) and the
// line's idle step and stop.
#include <cstdio>
#include <string>

#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/call_constants.h"
#include "tsp/call_manager_win32.h"
#include "tsp/line_thread_win32.h"
#include "tsp/tapi_text_win32.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::uint32_t kTimerReply = 1;
constexpr std::uint32_t kTimerForward = 2;

// The code of a forward request that cancels forwarding (the phone answers it at once).
constexpr std::int32_t kCancelCode = K_VYMSG_CODE_LOCK;

void Answer(CVyTSPFuncData& record, LONG result) {
    record.SetResult(result);
    record.Complete();
}

// The wide text of TAPI in the system code page.
std::string AnsiOf(const std::u16string& text) {
    return VyTapiTextToAnsi(reinterpret_cast<LPCWSTR>(text.c_str()), K_VYFORWARD_MAX_TEXT * 2);
}

}  // namespace

void CVyTSPLineSNOM::Forward(CVyTSPFuncData& record) {
    if (m_forwardStep == K_FORWARD_COMPLETING) {
        // The earlier forward's completion has gone to TAPI already: only the TSP manager's
        // receipt of it is outstanding, which does not hold up the next request.
        GetTimers().Stop(kTimerReply);
        m_forwardStep = K_FORWARD_NONE;
    }
    if (m_forwardStep != K_FORWARD_NONE) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_RESOURCEUNAVAIL));
        return;
    }
    std::vector<CVyForwardEntry> entries;
    VyResult read = K_VYRES_FAIL;
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen()) {
            read = VyReadForwardList(record.lpForwardList, entries);
        }
    }
    if (VyFailed(read)) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_INVALPARAM));
        return;
    }
    if (m_stopping) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
        return;
    }
    m_forwardAsked.swap(entries);
    m_forwardRings = record.dwNumRingsNoAnswer;
    m_forwardRequestId = record.dwRequestID;
    if (VyFailed(PostForwardRequest())) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
        return;
    }
    // The request went: the entry point gets its request id, the completion follows once.
    Answer(record, static_cast<LONG>(m_forwardRequestId));
    m_forwardStep = K_FORWARD_AWAIT_SERVER;
    GetTimers().Start(kTimerForward);
}

VyResult CVyTSPLineSNOM::PostForwardRequest() {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CTI_PHONENUMBER_HANDLER)) {
        return K_VYRES_NOMEMORY;
    }
    auto* numbers = VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData());
    numbers->SetIdentifier(m_phoneKey);
    numbers->SetData(std::to_string(m_forwardRings));
    unsigned index = 0;
    for (const CVyForwardEntry& entry : m_forwardAsked) {
        // Two digits, so that the list's walk (by identifier) keeps TAPI's order.
        char identifier[8];
        std::snprintf(identifier, sizeof(identifier), "%02u", ++index);
        CVyCTIPhoneNumber* number = nullptr;
        if (VySucceeded(numbers->CreateAndAdd(number, std::string(identifier)))) {
            number->SetNumber(AnsiOf(entry.destAddress));
            // The phone keeps the kind of forwarding in the dial count (1, 16, 256).
            number->SetDialCount(entry.mode);
        }
    }
    // Once posted, the message is the server thread's, which may release it before the post
    // has returned here (a request it does not confirm): the line keeps its own copy.
    const CVyCTIPhoneNumberHandler sent(*numbers);
    const std::int32_t code = m_forwardAsked.empty() ? kCancelCode : 0;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CTI_PHONENUMBER_HANDLER, 1, 5, code);
    const VyResult posted = message->Post(m_serverId, GetMessageId(), GetDistributor(),
                                          static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
    if (VySucceeded(posted)) {
        TakeForwardNumbers(sent);
    }
    return posted;
}

void CVyTSPLineSNOM::OnForwardConfirmed(const CVyCTIPhoneNumberHandler& numbers, std::int32_t code) {
    if (m_forwardStep != K_FORWARD_AWAIT_SERVER || numbers.GetIdentifier() != m_phoneKey) {
        return;
    }
    GetTimers().Stop(kTimerForward);
    EndForward(code == K_VYMSG_CODE_SUCCEEDED ? 0 : static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
}

void CVyTSPLineSNOM::EndForward(LONG result) {
    m_forwardStep = K_FORWARD_NONE;
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TSP_ASYNC_COMPLETION)) {
        return;
    }
    auto* completion = VyRecordAs<CVyTSPAsyncCompletion>(message->GetData());
    completion->dwRequestID = m_forwardRequestId;
    completion->result = result;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TSP_ASYNC_COMPLETION, 1, 5, 0);
    if (VySucceeded(message->Post(K_VYTHREAD_TSP_MANAGER_ID, GetMessageId(), GetDistributor(),
                                  static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false))) {
        m_forwardStep = K_FORWARD_COMPLETING;
        GetTimers().Start(kTimerReply);
    }
}

void CVyTSPLineSNOM::OnCompletionConfirmed(DRV_REQUESTID requestId) {
    if (m_forwardStep == K_FORWARD_COMPLETING && requestId == m_forwardRequestId) {
        GetTimers().Stop(kTimerReply);
        m_forwardStep = K_FORWARD_NONE;
    }
}

void CVyTSPLineSNOM::StepForward() {
    CVyTimerHandler& timers = GetTimers();
    if (m_forwardStep == K_FORWARD_AWAIT_SERVER && timers.HasExpired(kTimerForward) != 0) {
        EndForward(static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
    } else if (m_forwardStep == K_FORWARD_COMPLETING && timers.HasExpired(kTimerReply) != 0) {
        // The TSP manager never confirmed: nothing more can be done for this request.
        m_forwardStep = K_FORWARD_NONE;
    }
}

void CVyTSPLineSNOM::TakeForwardNumbers(const CVyCTIPhoneNumberHandler& numbers) {
    m_forwardNumbers.CopyFrom(numbers);
}

std::vector<CVyForwardEntry> CVyTSPLineSNOM::ForwardEntries() {
    std::vector<CVyForwardEntry> entries;
    CVyCTIPhoneNumberHandler::Position position;
    if (m_forwardNumbers.GetStartPosition(position) == 0) {
        return entries;
    }
    CVyCTIPhoneNumber* number = nullptr;
    while (entries.size() < K_VYFORWARD_MAX_ENTRIES && m_forwardNumbers.GetNext(position, number) != 0 &&
           number != nullptr) {
        CVyForwardEntry entry;
        entry.mode = number->GetDialCount();
        entry.destAddress = VyAnsiToTapiText(number->GetNumber());
        entries.push_back(entry);
    }
    return entries;
}

// ---- the idle step and the stop

VyResult CVyTSPLineSNOM::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
    if (m_stopping || m_quitting) {
        return SetLastResult(K_VYRES_OK);
    }
    m_stopping = true;
    // A forward still waiting for the server is over: its completion goes before the line ends.
    if (m_forwardStep == K_FORWARD_AWAIT_SERVER) {
        GetTimers().Stop(kTimerForward);
        EndForward(static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
    }
    if (m_calls) {
        m_calls->KillAllEnded();
        m_calls->InitateKillAll();
    }
    SetRunState(K_VYRUNSTATE_STOPPING);
    StepStopping();
    return SetLastResult(K_VYRES_OK);
}

bool CVyTSPLineSNOM::StepStopping() {
    if (m_calls) {
        m_calls->KillAllEnded();
        if (m_calls->GetWorkerCount() != 0) {
            return false;
        }
    }
    if (m_forwardStep != K_FORWARD_NONE) {
        return false;
    }
    Quit();
    return true;
}

void CVyTSPLineSNOM::Quit() {
    if (m_quitting) {
        return;
    }
    m_quitting = true;
    if (m_tickTimer != 0) {
        ::KillTimer(nullptr, m_tickTimer);
        m_tickTimer = 0;
    }
    SetRunState(K_VYRUNSTATE_QUITTING);
    PostQuit(0);
}

BOOL CVyTSPLineSNOM::RunDoSomething() {
    if (m_quitting) {
        return FALSE;
    }
    StepForward();
    if (m_stopping) {
        StepStopping();
    } else if (m_calls) {
        m_calls->KillAllEnded();
    }
    return FALSE;
}
