/*
 * Records each asynchronous completion that arrives as a request, optionally passes it to a
 * completion procedure, and then either confirms the message or quietly releases it. The test's
 * settings and the record are changed inside Change, while readers get a copy of the record.
 */
#include "tools/tsp_manager_stand_in_win32.h"

#include "threads/message.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

CVyTSPManagerStandIn::CVyTSPManagerStandIn(CVyMsgDistributor* distributor, std::uint16_t id)
    : CVyStandInThread(distributor, id, "TSP_MANAGER_STAND_IN") {}

void CVyTSPManagerStandIn::SetCompletionProc(ASYNC_COMPLETION completionProc) {
    Change([&] { m_completionProc = completionProc; });
}

void CVyTSPManagerStandIn::SetConfirming(bool confirming) {
    Change([&] { m_confirming = confirming; });
}

std::vector<CVyCompletionSeen> CVyTSPManagerStandIn::Completions() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_completions;
}

// Counts over a copy. Completions locks m_mutex, a plain std::mutex, so the caller must not
// already hold it.
std::size_t CVyTSPManagerStandIn::CountFor(DRV_REQUESTID requestId) {
    std::size_t count = 0;
    for (const CVyCompletionSeen& seen : Completions()) {
        count += seen.requestId == requestId ? 1 : 0;
    }
    return count;
}

// The count covers the object's whole life, not just what arrives after this call.
bool CVyTSPManagerStandIn::WaitCompletions(std::size_t count, DWORD milliseconds) {
    return WaitFor([&] { return m_completions.size() >= count; }, milliseconds);
}

VyResult CVyTSPManagerStandIn::OnVyMsgRequest(CVyMessage* message) {
    if (message->GetDataType() != K_VYDT_TSP_ASYNC_COMPLETION || message->GetData() == nullptr) {
        return ReleaseNotHandled(message);
    }
    auto* completion = VyRecordAs<CVyTSPAsyncCompletion>(message->GetData());
    ASYNC_COMPLETION completionProc = nullptr;
    bool confirming = true;
    // Recording and reading both settings happen in one step, and Send runs only after it. A
    // completion can therefore be counted before its procedure has run.
    Change([&] {
        CVyCompletionSeen seen;
        seen.requestId = completion->dwRequestID;
        seen.result = completion->result;
        seen.sender = message->GetSenderId();
        seen.order = m_completions.size();
        m_completions.push_back(seen);
        completionProc = m_completionProc;
        confirming = m_confirming;
    });
    std::int32_t code = K_VYMSG_CODE_SUCCEEDED;
    if (completionProc != nullptr && VyFailed(completion->Send(completionProc))) {
        code = K_VYMSG_CODE_FAILED;
    }
    // Without a confirmation the message has to be released here; the procedure has been called
    // all the same.
    if (!confirming) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    message->SetCode(code);
    return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}
