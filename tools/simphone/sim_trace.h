// The simulated phone's SIP trace: in trace mode every call writes the SIP messages the
// phone sent and received into a list that "/trace.htm" serves below its form, and the
// clear POST empties it. Standard library only.
//
// Each message is two paragraphs, as the phone writes them: the head
//   <p>Sent to udp:<host>:5060 at D/M/YYYY H:M:S:mmm</p>   (or "Received from")
// in the phone's local time (this computer's local time moved by the clock offset), strictly
// rising unless the clock is stepped back, and the text
//   <p class="text4">one SIP line per "<br>" and line feed</p>
// with "<", ">" and "&" as entities.
//
// Control lines (after "trace"), each answered "OK" or "OK <Call-ID>" or "ERR <why>":
//   on | off                  trace mode (the phone sends no callbacks in trace mode)
//   clock <ms>                the phone's clock runs ms ahead (negative: behind)
//   step-back <ms>            the phone's clock jumps back by ms
//   host <text>               the peer host of the head lines
//   outgoing <number>         INVITE, 407, ACK, INVITE (CSeq 2), 100, 180, 200 (sendrecv), ACK
//   outgoing-422 <number>     INVITE, 422, ACK, INVITE (CSeq 2), 180, 200 (sendrecv), ACK
//   incoming <number>         INVITE received, 180, 200, ACK
//   unanswered <number>       INVITE received, 180, CANCEL received, 200, 487, ACK
// A call in steps, as the phone's own calls go (the user part of the phone's URI is the
// own user, "100" unless given):
//   ring <number> [<own user>]  INVITE received, 180 sent: the call rings
//   dial <number> [<own user>]  INVITE, 407, ACK, INVITE (CSeq 2), 100, 180: the far end rings
//   answer <Call-ID>            a ringing call answered: 200 and ACK (sent and received as the
//                               call's direction asks)
//   hangup <Call-ID>          the phone ends the call: BYE sent, 200 received once answered;
//                             before: 486 to a ringing call, CANCEL (200, 487, ACK) of a dialled one
//   far-hangup <Call-ID>      the far end ends it: BYE received, 200 sent once answered; before:
//                             CANCEL received (200, 487, ACK), or 486 received to a dialled call
//   pass <number> <Call-ID>   the phone passes the call on: once answered REFER (202), the far
//                             end's NOTIFY (200), then BYE; a ringing call gets 302 to the number
//   hold <Call-ID>            re-INVITE sent (sendonly), 200 received (recvonly)
//   retrieve <Call-ID>        re-INVITE sent (sendrecv), 200 received (sendrecv)
//   held <Call-ID>            re-INVITE received (sendonly), 200 sent (recvonly)
//   hold-fail <Call-ID>       re-INVITE sent (sendonly), 491 received
//   noise                     a REGISTER and a NOTIFY dialog, two messages each
//   fill <count>              count single NOTIFY messages
//   count                     "OK <number of messages in the list>"
#pragma once

#include <string>

#include "sim_text.h"

namespace simphone {

// One control line after "trace": the answer line.
std::string TraceCommand(const std::string& line);
// Whether trace mode is on (no callbacks then).
bool TraceModeOn();
// The messages as paragraphs, oldest first.
std::string TraceParagraphs();
// The clear button's POST: empties the list.
void ClearTrace();
// A restart: the list and every call go; the mode, clock and host stay.
void RestartTrace();
// The trace page's answer to a GET or POST of "/trace.htm": a POST with the cleartrace field
// empties the list first; the messages go below the page's form.
void ServeTrace(const Request& request, std::string& page);

}  // namespace simphone
