#include "sim_trace.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "sim_text.h"

namespace simphone {

namespace {

constexpr const char* kOwnUser = "100";
constexpr const char* kDomain = "pbx.local";

struct Message {
    bool sent;
    long long stampMs;
    std::string sip;
};

struct Call {
    std::string remote;
    std::string own = kOwnUser;  // the phone's user of the call's line
    int ownCSeq = 1;
    int farCSeq = 1;
    int inviteCSeq = 1;     // the CSeq number of the INVITE that set the call up
    bool outgoing = false;
    bool confirmed = false;  // answered: the dialog ends with a BYE, not with an answer to the INVITE
};

struct TraceState {
    std::mutex lock;
    bool on = false;
    long long offsetMs = 0;
    long long lastStampMs = 0;
    std::string host = "10.0.0.1";
    std::vector<Message> messages;
    std::map<std::string, Call> calls;
    unsigned counter = 0;
};

TraceState& State() {
    static TraceState state;
    return state;
}

long long WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Stamp(long long ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_s(&local, &seconds);
    return std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/" +
           std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_hour) + ":" +
           std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec) + ":" + std::to_string(ms % 1000);
}

std::string Sdp(const char* direction) {
    return std::string("v=0\r\no=- 1 1 IN IP4 127.0.0.2\r\nc=IN IP4 127.0.0.2\r\nm=audio 5004 RTP/AVP 0\r\na=") +
           direction + "\r\n";
}

// Under the lock: appends one message the phone sent or received, stamped strictly later
// than the one before.
void Add(TraceState& s, bool sent, const std::string& sip) {
    long long stamp = WallMs() + s.offsetMs;
    if (stamp <= s.lastStampMs) stamp = s.lastStampMs + 1;
    s.lastStampMs = stamp;
    s.messages.push_back({sent, stamp, sip});
}

// A body of another type than SDP, and header fields beyond the dialog's own.
struct Extra {
    std::string fields;  // each line ending with CR LF
    std::string type;
    std::string body;
};

// A SIP message of the call: request or response, from the caller's side.
std::string Sip(const std::string& startLine, const std::string& callId, const Call& call, int cseq,
                const char* method, const char* sdp, const Extra& extra = Extra()) {
    const std::string own = "<sip:" + call.own + "@" + kDomain + ">";
    const std::string far = "<sip:" + call.remote + "@" + kDomain + ">";
    const std::string from = call.outgoing ? own + ";tag=p" + callId : "\"Caller\" " + far + ";tag=r" + callId;
    const std::string to = call.outgoing ? far : own;
    std::string text = startLine + "\r\nVia: SIP/2.0/UDP 127.0.0.2:5060;branch=z9hG4bK" + callId +
                       "\r\nFrom: " + from + "\r\nTo: " + to + "\r\nCall-ID: " + callId + "\r\nCSeq: " +
                       std::to_string(cseq) + " " + method + "\r\n" + extra.fields;
    const std::string body = sdp != nullptr ? Sdp(sdp) : extra.body;
    if (!body.empty()) text += "Content-Type: " + (sdp != nullptr ? std::string("application/sdp") : extra.type) + "\r\n";
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string RequestLine(const char* method, const std::string& target) {
    return std::string(method) + " sip:" + target + "@" + kDomain + " SIP/2.0";
}

std::string NewCall(TraceState& s, const std::string& remote, const std::string& own, bool outgoing) {
    const std::string callId = "sim" + std::to_string(++s.counter) + "-" + std::to_string(WallMs() % 100000);
    Call call;
    call.remote = remote;
    call.own = own.empty() ? std::string(kOwnUser) : own;
    call.outgoing = outgoing;
    s.calls[callId] = call;
    return callId;
}

// The phone dials: INVITE, the challenge (407, or 422 without it), ACK, the INVITE again
// (CSeq 2), 100 after a challenge, 180. The far end has not answered yet.
std::string DialOut(TraceState& s, const std::string& number, const std::string& own, bool challenge) {
    const std::string id = NewCall(s, number, own, true);
    Call& c = s.calls[id];
    Add(s, true, Sip(RequestLine("INVITE", number), id, c, 1, "INVITE", "sendrecv"));
    if (challenge) {
        Add(s, false, Sip("SIP/2.0 407 Proxy Authentication Required", id, c, 1, "INVITE", nullptr));
    } else {
        Add(s, false, Sip("SIP/2.0 422 Session Interval Too Small", id, c, 1, "INVITE", nullptr));
    }
    Add(s, true, Sip(RequestLine("ACK", number), id, c, 1, "ACK", nullptr));
    c.ownCSeq = 2;
    c.inviteCSeq = 2;
    Add(s, true, Sip(RequestLine("INVITE", number), id, c, 2, "INVITE", "sendrecv"));
    if (challenge) Add(s, false, Sip("SIP/2.0 100 Trying", id, c, 2, "INVITE", nullptr));
    Add(s, false, Sip("SIP/2.0 180 Ringing", id, c, 2, "INVITE", nullptr));
    return id;
}

// A call comes in: INVITE received, 180 sent. It rings until it is answered or ended.
std::string RingIn(TraceState& s, const std::string& number, const std::string& own) {
    const std::string id = NewCall(s, number, own, false);
    Call& c = s.calls[id];
    Add(s, false, Sip(RequestLine("INVITE", c.own), id, c, 1, "INVITE", "sendrecv"));
    Add(s, true, Sip("SIP/2.0 180 Ringing", id, c, 1, "INVITE", nullptr));
    return id;
}

// The ringing call is answered: by the phone (200 sent, ACK received) for an incoming call,
// by the far end (200 received, ACK sent) for a dialled one. false once answered.
bool Answer(TraceState& s, const std::string& id) {
    Call& c = s.calls[id];
    if (c.confirmed) return false;
    const std::string target = c.outgoing ? c.remote : c.own;
    Add(s, !c.outgoing, Sip("SIP/2.0 200 OK", id, c, c.inviteCSeq, "INVITE", "sendrecv"));
    Add(s, c.outgoing, Sip(RequestLine("ACK", target), id, c, c.inviteCSeq, "ACK", nullptr));
    c.confirmed = true;
    return true;
}

// The final answer to the INVITE of a call not answered, and its ACK from the caller.
void EndEarly(TraceState& s, const std::string& id, const std::string& status, const Extra& extra = Extra()) {
    Call& c = s.calls[id];
    Add(s, !c.outgoing, Sip(status, id, c, c.inviteCSeq, "INVITE", nullptr, extra));
    Add(s, c.outgoing, Sip(RequestLine("ACK", c.outgoing ? c.remote : c.own), id, c, c.inviteCSeq, "ACK", nullptr));
}

// The caller gives up on a call not answered: CANCEL, its 200, 487 to the INVITE, ACK.
void Cancel(TraceState& s, const std::string& id) {
    Call& c = s.calls[id];
    Add(s, c.outgoing, Sip(RequestLine("CANCEL", c.outgoing ? c.remote : c.own), id, c, c.inviteCSeq, "CANCEL", nullptr));
    Add(s, !c.outgoing, Sip("SIP/2.0 200 OK", id, c, c.inviteCSeq, "CANCEL", nullptr));
    EndEarly(s, id, "SIP/2.0 487 Request Terminated");
}

// A re-INVITE, BYE or REFER of a known call, sent by the phone or received; the answer comes back.
void InDialog(TraceState& s, const std::string& id, bool bySide, const char* method, const char* offer,
              const std::string& answer, const char* answerSdp, const Extra& extra = Extra()) {
    Call& c = s.calls[id];
    // The phone's requests carry its own CSeq, the far end's theirs.
    int& cseq = bySide ? c.ownCSeq : c.farCSeq;
    ++cseq;
    const std::string target = bySide ? c.remote : c.own;
    Add(s, bySide, Sip(RequestLine(method, target), id, c, cseq, method, offer, extra));
    Add(s, !bySide, Sip(answer, id, c, cseq, method, answerSdp));
}

// The call ends: a BYE once answered; before, the phone declines (486) or the far end gives
// up (CANCEL) on an incoming call, and on a dialled one the phone gives up or the far end
// declines. The call is forgotten.
void HangUp(TraceState& s, const std::string& id, bool byPhone) {
    Call& c = s.calls[id];
    if (c.confirmed) {
        InDialog(s, id, byPhone, "BYE", nullptr, "SIP/2.0 200 OK", nullptr);
    } else if (byPhone == c.outgoing) {
        Cancel(s, id);
    } else {
        EndEarly(s, id, "SIP/2.0 486 Busy Here");
    }
    s.calls.erase(id);
}

// The phone passes the call on: an answered call by REFER (202, the far end's NOTIFY that the
// transfer worked, its 200) and then BYE; a ringing one by 302 to the number.
void PassOn(TraceState& s, const std::string& id, const std::string& number) {
    Call& c = s.calls[id];
    const std::string to = "<sip:" + number + "@" + kDomain + ">";
    if (!c.confirmed) {
        EndEarly(s, id, "SIP/2.0 302 Moved Temporarily", Extra{"Contact: " + to + "\r\n", "", ""});
        s.calls.erase(id);
        return;
    }
    InDialog(s, id, true, "REFER", nullptr, "SIP/2.0 202 Accepted", nullptr, Extra{"Refer-To: " + to + "\r\n", "", ""});
    InDialog(s, id, false, "NOTIFY", nullptr, "SIP/2.0 200 OK", nullptr,
             Extra{"Event: refer\r\n", "message/sipfrag", "SIP/2.0 200 OK\r\n"});
    HangUp(s, id, true);
}

void Noise(TraceState& s) {
    const std::string reg = "reg" + std::to_string(++s.counter);
    Call c;
    c.remote = kOwnUser;
    c.outgoing = true;
    Add(s, true, Sip(std::string("REGISTER sip:") + kDomain + " SIP/2.0", reg, c, 1, "REGISTER", nullptr));
    Add(s, false, Sip("SIP/2.0 200 OK", reg, c, 1, "REGISTER", nullptr));
    const std::string notify = "ntf" + std::to_string(++s.counter);
    Add(s, false, Sip(RequestLine("NOTIFY", kOwnUser), notify, c, 1, "NOTIFY", nullptr));
    Add(s, true, Sip("SIP/2.0 200 OK", notify, c, 1, "NOTIFY", nullptr));
}

std::string Paragraph(const TraceState& s, const Message& m) {
    std::string text;
    std::size_t start = 0;
    while (start < m.sip.size()) {
        std::size_t end = m.sip.find('\n', start);
        if (end == std::string::npos) end = m.sip.size();
        std::string line = m.sip.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += EscapeHtml(line) + "<br>\n";
        start = end + 1;
    }
    return std::string("<p>") + (m.sent ? "Sent to udp:" : "Received from udp:") + s.host + ":5060 at " +
           Stamp(m.stampMs) + "</p>\n<p class=\"text4\">" + text + "</p>\n";
}

}  // namespace

bool TraceModeOn() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.on;
}

std::string TraceParagraphs() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    std::string page;
    for (const Message& m : s.messages) page += Paragraph(s, m);
    return page;
}

void ServeTrace(const Request& request, std::string& page) {
    if (request.method == "POST") {
        for (const auto& field : DecodeForm(request.body)) {
            if (field.first == "cleartrace") ClearTrace();
        }
    }
    const std::size_t end = page.rfind("</body>");
    page.insert(end == std::string::npos ? page.size() : end, TraceParagraphs());
}

void ClearTrace() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.messages.clear();
}

void RestartTrace() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.messages.clear();
    s.calls.clear();
}

std::string TraceCommand(const std::string& line) {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    const std::size_t blank = line.find(' ');
    const std::string command = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : Trim(line.substr(blank + 1));
    // The first word after the command and what follows it.
    const std::size_t gap = rest.find(' ');
    const std::string first = rest.substr(0, gap);
    const std::string second = gap == std::string::npos ? std::string() : Trim(rest.substr(gap + 1));
    const bool known = s.calls.count(rest) != 0;
    if (command == "on" || command == "off") {
        s.on = command == "on";
    } else if (command == "clock") {
        s.offsetMs = std::strtoll(rest.c_str(), nullptr, 10);
    } else if (command == "step-back") {
        s.offsetMs -= std::strtoll(rest.c_str(), nullptr, 10);
        s.lastStampMs = 0;
    } else if (command == "host" && !rest.empty()) {
        s.host = rest;
    } else if ((command == "outgoing" || command == "outgoing-422") && !rest.empty()) {
        const std::string id = DialOut(s, rest, kOwnUser, command == "outgoing");
        Answer(s, id);
        return "OK " + id;
    } else if ((command == "incoming" || command == "unanswered") && !rest.empty()) {
        const std::string id = RingIn(s, rest, kOwnUser);
        if (command == "incoming") {
            Answer(s, id);
        } else {
            Cancel(s, id);
            s.calls.erase(id);
        }
        return "OK " + id;
    } else if (command == "ring" && !first.empty()) {
        return "OK " + RingIn(s, first, second);
    } else if (command == "dial" && !first.empty()) {
        return "OK " + DialOut(s, first, second, true);
    } else if (command == "answer" && known) {
        if (!Answer(s, rest)) return "ERR answered already";
    } else if ((command == "hangup" || command == "far-hangup") && known) {
        HangUp(s, rest, command == "hangup");
    } else if (command == "pass" && s.calls.count(second) != 0 && !first.empty()) {
        PassOn(s, second, first);
    } else if (command == "hold" && known) {
        InDialog(s, rest, true, "INVITE", "sendonly", "SIP/2.0 200 OK", "recvonly");
    } else if (command == "retrieve" && known) {
        InDialog(s, rest, true, "INVITE", "sendrecv", "SIP/2.0 200 OK", "sendrecv");
    } else if (command == "held" && known) {
        InDialog(s, rest, false, "INVITE", "sendonly", "SIP/2.0 200 OK", "recvonly");
    } else if (command == "hold-fail" && known) {
        InDialog(s, rest, true, "INVITE", "sendonly", "SIP/2.0 491 Request Pending", nullptr);
    } else if (command == "noise") {
        Noise(s);
    } else if (command == "fill") {
        const long count = std::strtol(rest.c_str(), nullptr, 10);
        Call c;
        c.remote = kOwnUser;
        for (long i = 0; i < count; ++i) {
            Add(s, false, Sip(RequestLine("NOTIFY", kOwnUser), "fill" + std::to_string(++s.counter), c, 1, "NOTIFY",
                              nullptr));
        }
    } else if (command == "count") {
        return "OK " + std::to_string(s.messages.size());
    } else {
        return "ERR unknown trace command or call";
    }
    return "OK";
}

}  // namespace simphone
