#include "tsp/call_rules.h"

#include <initializer_list>

#include "tsp/call_constants.h"
#include "tsp/tsp_func_data.h"

namespace {

bool IsOneOf(std::uint32_t state, std::initializer_list<std::uint32_t> states) {
    for (std::uint32_t candidate : states) {
        if (state == candidate) {
            return true;
        }
    }
    return false;
}

bool IsActiveForTransfer(std::uint32_t state) {
    return IsOneOf(state, {K_VYLINECALLSTATE_CONNECTED, K_VYLINECALLSTATE_RINGBACK, K_VYLINECALLSTATE_BUSY,
                           K_VYLINECALLSTATE_PROCEEDING});
}

CVyCallRequestDecision Take(teVyCallWork work) {
    CVyCallRequestDecision decision;
    decision.action = K_VYCALLREQ_TAKE;
    decision.work = work;
    return decision;
}

CVyCallRequestDecision Refuse(std::uint32_t result) {
    CVyCallRequestDecision decision;
    decision.action = K_VYCALLREQ_REFUSE;
    decision.result = result;
    return decision;
}

CVyCallRequestDecision Answer(teVyCallRequestAction action) {
    CVyCallRequestDecision decision;
    decision.action = action;
    return decision;
}

// A request whose state condition holds is taken, else refused.
CVyCallRequestDecision TakeIf(bool condition, teVyCallWork work) {
    return condition ? Take(work) : Refuse(K_VYLINEERR_INVALCALLSTATE);
}

}  // namespace

CVyCallRequestDecision VyDecideCallRequest(std::int32_t functionId, teVyCallWork work, std::uint32_t tapiState,
                                           std::uint32_t transferMode) {
    constexpr std::uint32_t kConferenceMode = 2;  // LINETRANSFERMODE_CONFERENCE
    switch (functionId) {
        case K_VYTSPFN_LINEGETCALLINFO:
            return Answer(K_VYCALLREQ_ANSWER_INFO);
        case K_VYTSPFN_LINEGETCALLSTATUS:
            return Answer(K_VYCALLREQ_ANSWER_STATUS);
        case K_VYTSPFN_LINEDROP:
            if (work == K_VYCALLWORK_DROP || VyIsHeldCallState(tapiState)) {
                return Refuse(K_VYLINEERR_INVALCALLSTATE);
            }
            break;
        case K_VYTSPFN_LINECLOSECALL:
        case K_VYTSPFN_LINEANSWER:
        case K_VYTSPFN_LINEREDIRECT:
        case K_VYTSPFN_LINEBLINDTRANSFER:
        case K_VYTSPFN_LINEHOLD:
        case K_VYTSPFN_LINEUNHOLD:
        case K_VYTSPFN_LINESWAPHOLD:
        case K_VYTSPFN_LINECOMPLETETRANSFER:
        case K_VYTSPFN_LINEDIAL:
            break;
        default:
            return Refuse(K_VYLINEERR_OPERATIONUNAVAIL);
    }
    if (work != K_VYCALLWORK_NONE) {
        return CVyCallRequestDecision();
    }
    switch (functionId) {
        case K_VYTSPFN_LINEDROP:
            return Take(K_VYCALLWORK_DROP);
        case K_VYTSPFN_LINECLOSECALL:
            return Take(K_VYCALLWORK_CLOSE);
        case K_VYTSPFN_LINEANSWER:
            // Only an offered call can be answered: anything else would complete as done
            // while nothing happened.
            return TakeIf(IsOneOf(tapiState, {K_VYLINECALLSTATE_OFFERING, K_VYLINECALLSTATE_ACCEPTED}),
                          K_VYCALLWORK_ANSWER);
        case K_VYTSPFN_LINEREDIRECT:
            return TakeIf(tapiState == K_VYLINECALLSTATE_OFFERING, K_VYCALLWORK_REDIRECT);
        case K_VYTSPFN_LINEBLINDTRANSFER:
            return TakeIf(tapiState == K_VYLINECALLSTATE_CONNECTED, K_VYCALLWORK_BLINDTRANSFER);
        case K_VYTSPFN_LINEHOLD:
            return Take(K_VYCALLWORK_HOLD);
        case K_VYTSPFN_LINEUNHOLD:
            return Take(K_VYCALLWORK_UNHOLD);
        case K_VYTSPFN_LINESWAPHOLD:
            return TakeIf(tapiState == K_VYLINECALLSTATE_ONHOLD, K_VYCALLWORK_SWAPHOLD);
        case K_VYTSPFN_LINECOMPLETETRANSFER:
            return TakeIf(IsActiveForTransfer(tapiState) || transferMode == kConferenceMode,
                          K_VYCALLWORK_COMPLETETRANSFER);
        default:  // lineDial
            return TakeIf(tapiState == K_VYLINECALLSTATE_DIALTONE, K_VYCALLWORK_DIAL);
    }
}

std::uint32_t VyCallWorkCommand(teVyCallWork work) {
    switch (work) {
        case K_VYCALLWORK_DIAL:
        case K_VYCALLWORK_DIAL_CONSULTATION:
        case K_VYCALLWORK_DIAL_CONSULTATION2:
        case K_VYCALLWORK_DIAL_CONFERENCE:
            return 3;
        case K_VYCALLWORK_DROP:
            return 5;
        case K_VYCALLWORK_CLOSE:
            return 13;
        case K_VYCALLWORK_ANSWER:
            return 10;
        case K_VYCALLWORK_REDIRECT:
            return 7;
        case K_VYCALLWORK_BLINDTRANSFER:
            return 8;
        case K_VYCALLWORK_HOLD:
            return 1;
        case K_VYCALLWORK_UNHOLD:
            return 2;
        case K_VYCALLWORK_SWAPHOLD:
            return 11;
        case K_VYCALLWORK_COMPLETETRANSFER:
            return 6;
        default:
            return 0;
    }
}

bool VyCallCommandAllowed(teVyCallWork work, std::uint32_t tapiState) {
    switch (work) {
        case K_VYCALLWORK_ANSWER:
        case K_VYCALLWORK_REDIRECT:
            return IsOneOf(tapiState, {K_VYLINECALLSTATE_OFFERING, K_VYLINECALLSTATE_ACCEPTED});
        case K_VYCALLWORK_BLINDTRANSFER:
            return IsOneOf(tapiState,
                           {K_VYLINECALLSTATE_OFFERING, K_VYLINECALLSTATE_ACCEPTED, K_VYLINECALLSTATE_CONNECTED});
        case K_VYCALLWORK_SWAPHOLD:
            return tapiState == K_VYLINECALLSTATE_ONHOLD;
        case K_VYCALLWORK_UNHOLD:
            return VyIsHeldCallState(tapiState);
        case K_VYCALLWORK_COMPLETETRANSFER:
            return IsActiveForTransfer(tapiState);
        default:
            return true;
    }
}

void VyFallbackCallFeatures(std::uint32_t tapiState, std::uint32_t kind, bool hasPhoneCallText,
                            std::uint32_t& features, std::uint32_t& features2) {
    constexpr std::uint32_t kDrop = K_VYLINECALLFEATURE_DROP;
    if (kind == K_VYCALLKIND_CONFERENCE) {
        features = tapiState == K_VYLINECALLSTATE_IDLE ? 0 : kDrop;
        return;
    }
    std::uint32_t named = 0;
    std::uint32_t unnamed = 0;
    switch (tapiState) {
        case K_VYLINECALLSTATE_IDLE:
            break;
        case K_VYLINECALLSTATE_OFFERING:
            named = K_VYLINECALLFEATURE_ANSWER | kDrop | K_VYLINECALLFEATURE_REDIRECT;
            unnamed = K_VYLINECALLFEATURE_ANSWER | kDrop;
            break;
        case K_VYLINECALLSTATE_RINGBACK:
            named = kDrop | K_VYLINECALLFEATURE_REDIRECT;
            unnamed = kDrop;
            break;
        case K_VYLINECALLSTATE_CONNECTED:
            named = kDrop | K_VYLINECALLFEATURE_HOLD;
            unnamed = kDrop;
            break;
        case K_VYLINECALLSTATE_ONHOLD:
            named = K_VYLINECALLFEATURE_COMPLETETRANSF | K_VYLINECALLFEATURE_SWAPHOLD | K_VYLINECALLFEATURE_UNHOLD;
            unnamed = K_VYLINECALLFEATURE_COMPLETETRANSF;
            break;
        case K_VYLINECALLSTATE_ACCEPTED:
        case K_VYLINECALLSTATE_DIALTONE:
        case K_VYLINECALLSTATE_DIALING:
        case K_VYLINECALLSTATE_BUSY:
        case K_VYLINECALLSTATE_SPECIALINFO:
        case K_VYLINECALLSTATE_PROCEEDING:
        case K_VYLINECALLSTATE_CONFERENCED:
        case K_VYLINECALLSTATE_ONHOLDPENDCONF:
        case K_VYLINECALLSTATE_ONHOLDPENDTRANSFER:
        case K_VYLINECALLSTATE_DISCONNECTED:
        case K_VYLINECALLSTATE_UNKNOWN:
            named = kDrop;
            unnamed = kDrop;
            break;
        default:
            return;
    }
    features2 = K_VYLINECALLFEATURE2_TRANSFERNORM;
    features = hasPhoneCallText ? named : unnamed;
}

std::vector<std::uint32_t> VyCallStatesFromServer(std::uint32_t serverState, std::uint32_t currentState) {
    const bool singleState = serverState != 0 && (serverState & (serverState - 1)) == 0 &&
                             serverState <= K_VYLINECALLSTATE_UNKNOWN;
    if (!singleState || serverState == currentState) {
        return {};
    }
    if (serverState == K_VYLINECALLSTATE_IDLE && currentState != K_VYLINECALLSTATE_DISCONNECTED) {
        return {K_VYLINECALLSTATE_DISCONNECTED, K_VYLINECALLSTATE_IDLE};
    }
    return {serverState};
}
