// The UI events of the owner-drawn controls: an information message carrying a name/value
// record (INFODATA), posted through the message distributor to the owner dialog's own id,
// which receives it as a window message whose number is that id (wParam the message kind,
// lParam the message, which the receiver releases).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

class CVyMsgDistributor;

// Where a control's events go: the distributor, the owner dialog's id and the id the
// control sends as, with the count of events sent.
struct VyUIEventTarget {
    CVyMsgDistributor* endpoint = nullptr;
    std::uint16_t receiverId = 0;
    std::uint16_t senderId = 0;
    std::int32_t sequence = 0;
};

// Posts the event name with value (kind INFO, command 1, subcommand 5, the numbers of the
// record 0) to the target's receiver with the next sequence number. Nothing is sent while
// the receiver id is 0 or the endpoint is missing (K_VYRES_FAIL). K_VYRES_NOMEMORY when the
// message cannot be made; the post's result otherwise (a message that is not delivered is
// released).
VyResult VyRaiseUIEvent(VyUIEventTarget& target, const std::string& name, const std::string& value);

// The framework's header values of a UI event.
constexpr std::int32_t K_VYUIEVENT_COMMAND = 1;
constexpr std::int32_t K_VYUIEVENT_SUBCOMMAND = 5;
