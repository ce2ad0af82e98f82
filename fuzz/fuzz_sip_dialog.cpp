// Fuzz target of the SIP dialog state machine: sequences of the messages of one dialog.
//
// Every two input bytes make one message: who sent it, which request or response, its CSeq
// number and its SDP direction. Messages arrive in groups between the machine's steps, the
// test clock moves between them. The machine never crashes, every report carries the
// dialog's Call-ID, at most one message is consumed per step, and a machine sent to its
// closing state is closed after one more step.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/clock.h"
#include "phone/sip/sip_dialog_machine.h"

namespace {

const char* const kStartLines[] = {
    "INVITE sip:200@pbx SIP/2.0", "ACK sip:200@pbx SIP/2.0",   "BYE sip:200@pbx SIP/2.0",
    "CANCEL sip:200@pbx SIP/2.0", "REGISTER sip:pbx SIP/2.0", "NOTIFY sip:100@pc SIP/2.0",
    "SIP/2.0 100 Trying",         "SIP/2.0 180 Ringing",       "SIP/2.0 200 OK",
    "SIP/2.0 302 Moved",          "SIP/2.0 401 Unauthorized",  "SIP/2.0 407 Proxy Authentication Required",
    "SIP/2.0 408 Request Timeout", "SIP/2.0 422 Too Small",    "SIP/2.0 481 No Transaction",
    "SIP/2.0 486 Busy Here",      "SIP/2.0 487 Terminated",    "SIP/2.0 491 Request Pending",
    "SIP/2.0",                    "MESSAGE sip:100@pc SIP/2.0"};
const char* const kMethods[] = {"INVITE", "ACK", "BYE", "CANCEL", "MESSAGE", "OPTIONS", "REGISTER", "INVITE"};
const char* const kDirections[] = {"", "a=sendrecv", "a=sendonly", "a=recvonly"};

constexpr const char* kCallId = "fuzz-call";

class CCheckingOwner : public IVySIPDialogOwner {
public:
    VyResult ReportCall(std::unique_ptr<CVyDataCall> call) override {
        if (!call || call->GetComment() != kCallId) {
            std::fprintf(stderr, "a report without the dialog's Call-ID\n");
            std::abort();
        }
        return K_VYRES_OK;
    }
    bool ConfirmPendingMakeCall(const std::string&) override {
        const bool was = pending;
        pending = false;
        return was;
    }
    bool pending = true;
};

std::unique_ptr<CVySIPHeader> MakeMessage(std::uint8_t a, std::uint8_t b) {
    const std::string sdp = kDirections[b & 3];
    const std::string text = std::string(kStartLines[a % 20]) + "\r\nFrom: <sip:100@pbx>;tag=x\r\nCall-ID: " +
                             kCallId + "\r\nCSeq: " + std::to_string((b >> 2) & 3) + " " + kMethods[(b >> 4) & 7] +
                             "\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    CVySIPHeaderAndBody collector;
    collector.AddData(text);
    auto message = std::make_unique<CVySIPHeader>();
    message->CopyFrom(collector.GetHeader());
    message->SetBody(collector.GetBuffer());
    message->SetDirection((a & 0x80) != 0 ? K_VYSIP_SENT_BY_PHONE : K_VYSIP_RECEIVED_BY_PHONE);
    return message;
}

std::size_t CountConsumed(const CVySIPMessageList& list) {
    std::size_t count = 0;
    for (const auto& message : list) count += message->GetProcessed() != 0 ? 1 : 0;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CVyManualClock clock(1000);
    CVyScopedClock scoped(clock);
    CCheckingOwner owner;
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine machine(kCallId, &owner, 1);
    CVySIPMessageList list;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        list.push_back(MakeMessage(data[i], data[i + 1]));
        // Some messages arrive together; the clock moves now and then.
        if ((data[i] & 0x40) != 0) continue;
        if ((data[i + 1] & 0xC0) == 0xC0) clock.Advance(61000);
        const std::size_t before = CountConsumed(list);
        machine.AdvanceSipDialogState(list);
        if (CountConsumed(list) > before + 1 && machine.GetState() != K_VYSIPDLG_CLOSED) {
            std::fprintf(stderr, "more than one message consumed in a step\n");
            std::abort();
        }
        if (machine.GetState() == K_VYSIPDLG_CLOSED) break;
    }
    machine.SetState(K_VYSIPDLG_CLOSING);
    machine.AdvanceSipDialogState(list);
    if (machine.GetState() != K_VYSIPDLG_CLOSED || CountConsumed(list) != list.size()) {
        std::fprintf(stderr, "closing did not close the dialog\n");
        std::abort();
    }
    return 0;
}
