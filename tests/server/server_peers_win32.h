// Stand-ins of the provider server thread's neighbours, for the server's thread tests:
//
//   CServerPeer       a registered thread under a fixed id that keeps a plain copy of every
//                     message it receives (CSeen) and posts what a test gives it from its id:
//                     as the TSP manager (2136) it sees the line sets and call states and sends
//                     call requests; as a phone worker (0x4000, ...) it sends profile reports
//                     and call records, sees the hang-ups and commands and answers make-call
//                     records as it is told (at once or when the test says); as the
//                     phone-worker pool (2164)
//                     it sees the stop and start messages of a settings change.
//   CNotifyAppStandIn the client application that serves the notify pipe, on plain Win32 pipe
//                     calls (test_notify_app_win32.h).
//
// Windows only.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "data/call.h"
#include "data/phone_profile.h"
#include "data/record_factory.h"
#include "foundation/cstring.h"
#include "foundation/phone_number.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/win_thread.h"
#include "tsp/tapi_call.h"
#include "tsp/tapi_line_data.h"
#include "tsp/tsp_record_types.h"

// Generous: a wait only takes this long when something is wrong.
constexpr int kPeerWaitMs = 15000;

// A call request of the TSP core as the TSP manager sends it: the TSP core's handle in hcall,
// the server's in foreignhandle (null when no record could be made).
inline CVyMessage* NewTapiCallRequest(std::uint32_t function, std::uint32_t tspHandle, std::uint32_t serverHandle,
                                      const std::string& number, const std::string& lineName,
                                      std::uint32_t related = 0, std::uint32_t transferMode = 0) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_CALL)) return nullptr;
    CVyTAPICall* record = VyRecordAs<CVyTAPICall>(message->GetData());
    record->hCall = tspHandle;
    record->foreignHandle = serverHandle;
    record->function = function;
    record->calledNumber = number;
    record->lineName = lineName;
    record->relatedHandle = related;
    record->notifyTargetId = transferMode;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TAPI_CALL, 1, 5, 0);
    return message;
}

struct CSeen {
    std::int32_t kind = 0;
    std::int32_t type = 0;
    std::int32_t command = 0;
    std::int32_t code = 0;
    std::uint16_t sender = 0;
    std::uint32_t sequence = 0;
    std::uint32_t destinationRef = 0;
    CVyTAPICall call;                   // a TAPI_CALL record
    std::vector<std::string> lineNames; // a line set's names, in key order
    std::vector<std::uint32_t> lineHandles;
    std::uint32_t phoneState = 0;       // a DATACALL record
    std::uint32_t linkNumber = 0;
    std::uint32_t idNumber = 0;
    std::int32_t callOut = 0;
    std::string number;
    std::string name;                   // a VYCSTRING's name, a number list's identifier
    std::string text;                   // a VYCSTRING's text, a profile's identifier
    std::vector<std::string> numbers;   // a number list's numbers
};

class CServerPeer : public CVyWinThread {
public:
    CServerPeer(CVyMsgDistributor* distributor, std::uint16_t id) : CVyWinThread(distributor, id, "SERVER_PEER", FALSE) {
        SetIdRouting(TRUE);
    }
    ~CServerPeer() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), 10000);
        }
        for (CVyMessage* message : m_heldDials) CVyMessage::ReleaseMessage(message);
    }

    bool Start() {
        if (!CreateThread()) return false;
        return WaitFor([this] { return m_started; }, kPeerWaitMs);
    }

    // The next count profile requests are confirmed REFUSED.
    void RefuseProfiles(int count) {
        Change([&] { m_refusals = count; });
    }
    // Call-record requests (make calls) are confirmed with code, the phone's call id and CSTA
    // handle; code 0 leaves them unanswered.
    void AnswerDials(std::int32_t code, const std::string& callId, const std::string& cstaHandle) {
        Change([&] {
            m_dialCode = code;
            m_dialCallId = callId;
            m_dialCsta = cstaHandle;
        });
    }
    // Call-record requests (make calls) are kept unanswered until AnswerHeldDials, as a worker
    // holds one behind a page read of its phone and then waits for the phone's callback.
    void HoldDials() {
        Change([&] { m_holdDials = true; });
    }
    // Answers the make calls held so far as AnswerDials would have; how many there were.
    std::size_t AnswerHeldDials(std::int32_t code, const std::string& callId, const std::string& cstaHandle) {
        std::vector<CVyMessage*> held;
        Change([&] { held.swap(m_heldDials); });
        for (CVyMessage* message : held) {
            CVyDataCall* call = VyRecordAs<CVyDataCall>(message->GetData());
            call->SetComment(callId);
            call->SetCompanyName(cstaHandle);
            message->SetCode(code);
            message->Confirm(GetMessageId(), GetDistributor(), true);
        }
        return held.size();
    }
    // The texts of the string commands seen, "name:text", in order.
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const CSeen& seen : SeenOf(K_VYDT_VYCSTRING)) out.push_back(seen.name + ":" + seen.text);
        return out;
    }

    std::vector<CSeen> Seen() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen;
    }
    // The messages seen of the data type (and kind, when not 0).
    std::vector<CSeen> SeenOf(std::int32_t type, std::int32_t kind = 0) {
        std::vector<CSeen> of;
        for (const CSeen& seen : Seen()) {
            if (seen.type == type && (kind == 0 || seen.kind == kind)) of.push_back(seen);
        }
        return of;
    }
    bool WaitFor(std::int32_t type, std::size_t count, std::int32_t kind = 0, int milliseconds = kPeerWaitMs) {
        return WaitFor([&] {
            std::size_t n = 0;
            for (const CSeen& seen : m_seen) n += seen.type == type && (kind == 0 || seen.kind == kind) ? 1 : 0;
            return n >= count;
        }, milliseconds);
    }

    // Waits until condition holds for what has been seen (looked at under the lock).
    bool WaitSeen(const std::function<bool(const std::vector<CSeen>&)>& condition, int milliseconds) {
        return WaitFor([&] { return condition(m_seen); }, milliseconds);
    }

    // Posts message from this peer to receiver (the message is the receiver's then).
    VyResult Send(CVyMessage* message, std::uint16_t receiver) {
        return message->Post(receiver, GetMessageId(), GetDistributor(),
                             static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
    }

    bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), condition);
    }

protected:
    BOOL VyInitInstance() override {
        Change([this] { m_started = true; });
        return TRUE;
    }
    VyResult OnVyMsgRequest(CVyMessage* message) override { return Keep(message); }
    VyResult OnVyMsgConf(CVyMessage* message) override { return Keep(message); }
    VyResult OnVyMsgInfo(CVyMessage* message) override { return Keep(message); }

private:
    VyResult Keep(CVyMessage* message) {
        CSeen seen;
        seen.kind = message->GetKind();
        seen.type = message->GetDataType();
        seen.command = message->GetCommand();
        seen.code = message->GetCode();
        seen.sender = message->GetSenderId();
        seen.sequence = message->GetSequenceNumber();
        seen.destinationRef = message->GetDestinationRef();
        CVyData* data = message->GetData();
        if (data != nullptr) {
            switch (seen.type) {
                case K_VYDT_TAPI_CALL:
                    seen.call = *VyRecordAs<CVyTAPICall>(data);
                    break;
                case K_VYDT_TAPI_LINEDATA_MANAGER: {
                    const CVyTAPILineDataManager* set = VyRecordAs<CVyTAPILineDataManager>(data);
                    for (auto position = set->GetFirstPosition();;) {
                        const CVyTAPILineData* line = set->GetNextLine(position);
                        if (line == nullptr) break;
                        seen.lineNames.push_back(line->lineName);
                        seen.lineHandles.push_back(line->hLine);
                    }
                    break;
                }
                case K_VYDT_TP_DTHDLR_DATACALL: {
                    const CVyDataCall* call = VyRecordAs<CVyDataCall>(data);
                    seen.phoneState = call->RemoteNumber().GetState();
                    seen.linkNumber = call->GetLinkNumber();
                    seen.idNumber = call->GetIdNumber();
                    seen.callOut = call->GetCallOut();
                    seen.number = call->RemoteNumber().GetNumber();
                    break;
                }
                case K_VYDT_VYCSTRING:
                    seen.name = VyRecordAs<CVyCString>(data)->GetIdentifier();
                    seen.text = VyRecordAs<CVyCString>(data)->GetData();
                    break;
                case K_VYDT_CTI_PHONENUMBER_HANDLER: {
                    CVyCTIPhoneNumberHandler* list = VyRecordAs<CVyCTIPhoneNumberHandler>(data);
                    seen.name = list->GetIdentifier();
                    CVyCTIPhoneNumberHandler::Position position;
                    CVyCTIPhoneNumber* number = nullptr;
                    if (list->GetStartPosition(position) != 0) {
                        while (list->GetNext(position, number) != 0 && number != nullptr) {
                            seen.numbers.push_back(number->GetNumber());
                        }
                    }
                    break;
                }
                case static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE):
                    seen.text = VyRecordAs<CVySnomPhoneProfile>(data)->GetIdentifier();
                    break;
                default:
                    break;
            }
        }
        bool refuse = false;
        bool hold = false;
        std::int32_t dialCode = 0;
        std::string dialCallId;
        std::string dialCsta;
        Change([&] {
            if (seen.kind == K_VYMSG_KIND_REQUEST && seen.type == K_VYDT_TP_DTHDLR_DATACALL) {
                dialCode = m_dialCode;
                dialCallId = m_dialCallId;
                dialCsta = m_dialCsta;
                hold = m_holdDials;
                if (hold) m_heldDials.push_back(message);
            }
            m_seen.push_back(seen);
            refuse = seen.kind == K_VYMSG_KIND_REQUEST && m_refusals > 0 &&
                     seen.type == static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE);
            if (refuse) --m_refusals;
        });
        if (hold) return SetLastResult(K_VYRES_OK);
        if (refuse) {
            // As the pool answers a profile while the old worker of its name is still there.
            message->SetCode(K_VYMSG_CODE_REFUSED);
            return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
        }
        if (dialCode != 0) {
            // As a worker completes a make call with the phone's outgoing-call callback.
            CVyDataCall* call = VyRecordAs<CVyDataCall>(message->GetData());
            call->SetComment(dialCallId);
            call->SetCompanyName(dialCsta);
            message->SetCode(dialCode);
            return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
        }
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    void Change(const std::function<void()>& change) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            change();
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_started = false;
    int m_refusals = 0;
    std::int32_t m_dialCode = 0;
    std::string m_dialCallId;
    std::string m_dialCsta;
    bool m_holdDials = false;
    std::vector<CVyMessage*> m_heldDials;
    std::vector<CSeen> m_seen;
};
