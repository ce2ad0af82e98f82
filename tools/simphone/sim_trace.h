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
//   unanswered <number>       INVITE received, 180, CANCEL received, 487
//   hangup <Call-ID>          BYE sent, 200 received
//   far-hangup <Call-ID>      BYE received, 200 sent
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
// The trace page's answer to a GET or POST of "/trace.htm": a POST with the cleartrace field
// empties the list first; the messages go below the page's form.
void ServeTrace(const Request& request, std::string& page);

}  // namespace simphone
