// The rules of a call thread that need no thread: which work a queued TSPI request starts,
// which command each work sends to the server, when a command may go, the call features a
// call gets when its line cannot compute them, and how a state from the server becomes the
// TAPI states the call reports.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

// The work a call thread does, one at a time (0: none, the call waits for requests).
enum teVyCallWork : std::uint32_t {
    K_VYCALLWORK_NONE = 0,
    K_VYCALLWORK_DIAL = 1,
    K_VYCALLWORK_DROP = 2,
    K_VYCALLWORK_CLOSE = 3,
    K_VYCALLWORK_NEWCALL = 4,
    K_VYCALLWORK_ANSWER = 5,
    K_VYCALLWORK_REDIRECT = 6,
    K_VYCALLWORK_BLINDTRANSFER = 7,
    K_VYCALLWORK_HOLD = 8,
    K_VYCALLWORK_UNHOLD = 9,
    K_VYCALLWORK_SWAPHOLD = 10,
    K_VYCALLWORK_COMPLETETRANSFER = 11,
    K_VYCALLWORK_DIAL_CONSULTATION = 12,
    K_VYCALLWORK_DIAL_CONSULTATION2 = 13,
    K_VYCALLWORK_DIAL_CONFERENCE = 14,
};

// What to do with a queued request.
enum teVyCallRequestAction : std::uint32_t {
    K_VYCALLREQ_KEEP = 0,           // stays queued until the work in hand is done
    K_VYCALLREQ_ANSWER_INFO = 1,    // fill LINECALLINFO and answer at once
    K_VYCALLREQ_ANSWER_STATUS = 2,  // fill LINECALLSTATUS and answer at once
    K_VYCALLREQ_REFUSE = 3,         // answer at once with the result, no completion follows
    K_VYCALLREQ_TAKE = 4,           // becomes the request in work, starting the work
};

struct CVyCallRequestDecision {
    teVyCallRequestAction action = K_VYCALLREQ_KEEP;
    std::uint32_t result = 0;  // for K_VYCALLREQ_REFUSE
    teVyCallWork work = K_VYCALLWORK_NONE;  // for K_VYCALLREQ_TAKE
};

// The decision for a request of the TSPI function (its request-record function id) while
// the call does work and is in the TAPI state. Requests other than call information and
// status wait while work runs; a lineDrop during a drop or on a held call, and a request
// whose call state does not fit (lineAnswer: offered or accepted; lineRedirect: offered;
// lineBlindTransfer: connected; lineSwapHold: held; lineCompleteTransfer: ringing back,
// busy, connected or proceeding, or conference mode; lineDial: dial tone), is refused with
// LINEERR_INVALCALLSTATE; a function the call does not serve with LINEERR_OPERATIONUNAVAIL.
CVyCallRequestDecision VyDecideCallRequest(std::int32_t functionId, teVyCallWork work, std::uint32_t tapiState,
                                           std::uint32_t transferMode);

// The command number a work sends to the server (the call record's function code); 0 for
// the new-call announcement, which sends none.
std::uint32_t VyCallWorkCommand(teVyCallWork work);

// Whether the work's command may go in the TAPI state: answer and redirect on an offered or
// accepted call, blind transfer also on a connected one, swap hold and unhold on a held one,
// complete transfer on a ringing-back, busy, connected or proceeding one; every other work
// in any state.
bool VyCallCommandAllowed(teVyCallWork work, std::uint32_t tapiState);

// The call features of a call in the TAPI state when its line cannot say. A conference call
// has DROP in every state but IDLE and keeps its features 2; any other call gets features 2
// TRANSFERNORM and the features of its state, the fuller set when the phone has named the
// call (hasPhoneCallText). A state outside the table leaves both as they are.
void VyFallbackCallFeatures(std::uint32_t tapiState, std::uint32_t kind, bool hasPhoneCallText,
                            std::uint32_t& features, std::uint32_t& features2);

// The TAPI states a call reports, in order, when the server says serverState and the call
// is in currentState: none when nothing changes or serverState is no single call state; an
// IDLE of a call that was not disconnected yet goes through DISCONNECTED first.
std::vector<std::uint32_t> VyCallStatesFromServer(std::uint32_t serverState, std::uint32_t currentState);
