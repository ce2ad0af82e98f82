/*
 * Runs the phone on sockets: an accepting thread starts a thread for each connection, which reads
 * requests, logs and applies them, answers, and then queues the callbacks they caused. One sender
 * thread takes those from the queue when they fall due. m_lock guards the call book, settings, log
 * and queue, m_peerLock the set of open sockets, and m_powerLock keeps power changes from
 * overlapping. Listen has to succeed before Serve; after PowerDown, PowerUp does both again on the
 * same address and port. ObeyCallCommand works on the same call book from the control side.
 */
#include "sim_phone_win32.h"

#include "sim_actions.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sim_trace.h"

namespace simphone {

namespace {

// Hidden tags the phone still takes: the ones it handed out last.
constexpr std::size_t kRecentTags = 8;

// Notes when a request's first byte arrived, on both clocks of the log.
void StampArrival(LogEntry& entry) {
    entry.arrivalMs = ::GetTickCount64();
    LARGE_INTEGER frequency, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    // Whole seconds and the remainder are scaled apart, because the full counter times 1000000
    // could overflow. At a frequency of 10000000 a counter of 25000001 gives 2000000 + 500000 =
    // 2500000 microseconds.
    entry.arrivalUs = static_cast<unsigned long long>(now.QuadPart / frequency.QuadPart * 1000000 +
                                                      now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

// A request larger than this ends its connection.
constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
constexpr DWORD kNoReplyCloseMs = 3000;
// Pauses between the pieces of a split reply, in turn.
constexpr DWORD kPauseMs[] = {20, 35, 50, 27, 42};

// send may take only part of the bytes, so the loop goes on from where it stopped. FALSE means the
// connection failed or ended midway; an empty text succeeds without a send.
bool SendAll(SOCKET peer, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(peer, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Ends the sending side first, so the peer sees an orderly end after the last bytes of the reply.
void CloseConnection(SOCKET peer) {
    ::shutdown(peer, SD_SEND);
    ::closesocket(peer);
}

std::string StatusLine(int status, const std::string& reason) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
}

// The pieces of a split reply: the head cut inside its first field line, the body in up to
// four pieces.
std::vector<std::string> SplitPieces(const std::string& head, const std::string& body) {
    std::vector<std::string> pieces;
    const std::size_t firstLineEnd = head.find('\n');
    // For a head starting "HTTP/1.1 200 OK" the line feed is at 16 and the cut at 22: the first
    // piece ends in "Serve", the second begins with "r: simphone".
    const std::size_t cut = firstLineEnd + 6 < head.size() ? firstLineEnd + 6 : head.size() / 2;
    pieces.push_back(head.substr(0, cut));
    pieces.push_back(head.substr(cut));
    // The + 1 keeps the step above zero and the count at four or less: 100 bytes go as 26, 26, 26
    // and 22. An empty body adds no piece.
    const std::size_t size = body.size() / 4 + 1;
    for (std::size_t pos = 0; pos < body.size(); pos += size) pieces.push_back(body.substr(pos, size));
    return pieces;
}

// Each chunk is its size in hex, a line end, the data and a line end; a chunk of size 0 closes the
// body. 250 bytes go out as chunks 64, 64 and 32, then 0.
std::string Chunked(const std::string& body) {
    std::string out;
    constexpr std::size_t kChunk = 100;
    for (std::size_t pos = 0; pos < body.size(); pos += kChunk) {
        const std::string piece = body.substr(pos, kChunk);
        char size[16];
        std::snprintf(size, sizeof(size), "%X", static_cast<unsigned>(piece.size()));
        out += std::string(size) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

const char* StateName(CallState state) {
    switch (state) {
        case CallState::Ringing:
            return "ringing";
        case CallState::Dialling:
            return "dialling";
        case CallState::Connected:
            return "connected";
        case CallState::Held:
            return "held";
    }
    return "?";
}

// A form value by name, the name compared without case, the line ends of the body's end
// dropped; FALSE when the form has no such field.
bool FormValue(const std::vector<std::pair<std::string, std::string>>& form, const std::string& name,
               std::string& value) {
    // Only the field's own name is lowered, so the name asked for must be passed in lower case.
    // The first match wins, and value stays as it was when there is none.
    for (const auto& field : form) {
        if (ToLower(field.first) == name) {
            value = field.second;
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
            return true;
        }
    }
    return false;
}

// An empty user turns authorisation off. Otherwise the header must match exactly; Choose makes the
// same comparison when it writes the 401.
bool Authorized(const Request& request, const Settings& settings) {
    return settings.user.empty() ||
           FieldValue(request, "authorization") == "Basic " + Base64(settings.user + ":" + settings.password);
}

}  // namespace

bool Phone::Listen(const std::string& address, unsigned port, bool reuse) {
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    BOOL on = TRUE;
    // Has to come before bind, which is where the option takes effect.
    if (reuse) ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on));
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        ::closesocket(listener);
        return false;
    }
    // The members change only once the socket listens, so a failed attempt leaves the earlier
    // address and port for the next try.
    m_address = address;
    int length = sizeof(local);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
    // The port is read back from the socket: when 0 was asked for, the system chose one, and
    // PowerUp must listen on that same port again.
    m_port = ntohs(local.sin_port);
    m_listener = listener;
    return true;
}

// Needs the listener that Listen stored. The threads started here are detached and use this
// object, so it has to outlive them.
void Phone::Serve() {
    // The sender thread is started once and runs on through power cycles, while the accepting
    // thread is new after each PowerUp.
    if (!m_sending) {
        m_sending = true;
        std::thread([this] { SendCallbacks(); }).detach();
    }
    m_up = true;
    // The thread works on its own copies of the listener and the event, since PowerDown resets the
    // members.
    const SOCKET listener = m_listener;
    m_acceptStop = false;
    const HANDLE ended = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_acceptEnded = ended;
    std::thread([this, listener, ended] {
        // select returns after 100 ms at the latest, so a stop is noticed even when nobody
        // connects.
        constexpr long kStopCheckUs = 100000;
        while (!m_acceptStop) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener, &readable);
            timeval wait{0, kStopCheckUs};
            const int ready = ::select(0, &readable, nullptr, nullptr, &wait);
            if (ready < 0) break;
            if (ready == 0 || m_acceptStop) continue;
            const SOCKET peer = ::accept(listener, nullptr, nullptr);
            if (peer == INVALID_SOCKET) continue;
            // Each write of a split reply leaves as a piece of its own.
            BOOL noDelay = TRUE;
            ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
            {
                // The socket is entered before its thread starts, so PowerDown finds it from the
                // first moment; ServeConnection takes it out again.
                std::lock_guard<std::mutex> lock(m_peerLock);
                m_peers.insert(peer);
            }
            std::thread([this, peer] { ServeConnection(peer); }).detach();
        }
        ::closesocket(listener);
        // Signalled only after the listener is closed: PowerDown takes it as the sign that no
        // further connection is accepted.
        if (ended != nullptr) ::SetEvent(ended);
    }).detach();
}

// Order matters: stop accepting, end the open connections, close SIP, and only then forget the
// calls. FALSE when the phone is already off.
bool Phone::PowerDown() {
    std::lock_guard<std::mutex> power(m_powerLock);
    if (!m_up) return false;
    // Cleared first, so that Schedule drops the callbacks of requests still being handled.
    m_up = false;
    // Once the accepting thread has closed the listener, no connection comes any more.
    constexpr DWORD kAcceptEndWaitMs = 5000;
    m_acceptStop = true;
    if (m_acceptEnded != nullptr) {
        // A thread that never ended would still set it: then the handle is left open.
        if (::WaitForSingleObject(m_acceptEnded, kAcceptEndWaitMs) == WAIT_OBJECT_0) ::CloseHandle(m_acceptEnded);
        m_acceptEnded = nullptr;
    }
    m_listener = INVALID_SOCKET;
    {
        // The connection threads see their sockets end and close them.
        std::lock_guard<std::mutex> lock(m_peerLock);
        // Only shut down, not closed: a thread blocked in recv wakes up, leaves its loop and
        // closes the socket it owns.
        for (const SOCKET peer : m_peers) ::shutdown(peer, SD_BOTH);
    }
    // Remembered so that PowerUp opens SIP again only when it was open before.
    m_sipWanted = m_sip.IsOpen();
    m_sip.Close();
    std::lock_guard<std::mutex> lock(m_lock);
    // Calls, callbacks on their way, hidden tags and the admin session go; the settings stay.
    m_book.Reset();
    // The sender may be asleep until one of these was due; when it wakes it looks at the queue
    // afresh and waits on.
    m_due.clear();
    m_recentTags.clear();
    m_traceIds.clear();
    // The phone's SIP trace lives in its memory: a restart empties it.
    RestartTrace();
    m_settings.adminLoggedIn = false;
    Note("power off");
    return true;
}

bool Phone::PowerUp() {
    std::lock_guard<std::mutex> power(m_powerLock);
    if (m_up) return false;
    // The port may stay taken for a moment after the close.
    constexpr int kBindAttempts = 50;
    // Fifty attempts with this pause: PowerUp gives up after about five seconds of pauses.
    constexpr DWORD kBindPauseMs = 100;
    for (int attempt = 0; attempt < kBindAttempts && !Listen(m_address, m_port, true); ++attempt) {
        ::Sleep(kBindPauseMs);
    }
    // PowerDown left the listener invalid and only a successful Listen sets it, so this tells
    // whether any attempt worked.
    if (m_listener == INVALID_SOCKET) return false;
    if (m_sipWanted) m_sip.Open(m_address);
    Serve();
    std::lock_guard<std::mutex> lock(m_lock);
    Note("power on");
    return true;
}

// from is the caller's place in the event list. After a match it stands just behind it, so the
// next call finds a later event: a match at index 1 leaves 2. Without a match it stands at the end
// of the list.
bool Phone::WaitForEvent(const std::string& prefix, std::size_t& from, unsigned long milliseconds) {
    std::unique_lock<std::mutex> lock(m_lock);
    // A fixed point in time, so that events which do not match cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        for (; from < m_events.size(); ++from) {
            if (m_events[from].compare(0, prefix.size(), prefix) == 0) {
                ++from;
                return true;
            }
        }
        // An event may arrive together with the timeout; the wait fails only when nothing is left
        // to look at.
        if (m_eventAdded.wait_until(lock, deadline) == std::cv_status::timeout && from >= m_events.size()) return false;
    }
}

std::string Phone::NewestCallId() {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto& calls = m_book.Calls();
    // Goes by creation order rather than by the position in the list.
    const auto newest = std::max_element(calls.begin(), calls.end(),
                                         [](const SimCall& a, const SimCall& b) { return a.order < b.order; });
    return newest == calls.end() ? std::string() : newest->id;
}

std::vector<LogEntry> Phone::GetLog() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_log;
}

void Phone::ClearLog() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_log.clear();
}

// Unlike ClearLog this empties the events and SIP messages too. An index kept for WaitForEvent has
// to start from 0 again, or it would pass over new events.
void Phone::ClearAll() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.clear();
        m_events.clear();
    }
    m_sip.Clear();
}

// Reads the tags without locking; the caller holds m_lock.
bool Phone::IsCurrentTag(const std::string& tag) const {
    return std::find(m_recentTags.begin(), m_recentTags.end(), tag) != m_recentTags.end();
}

// Called with m_lock held. FALSE means the target is not handled here and Choose decides alone;
// TRUE means outcome tells Choose what to serve, except for a refused authorisation, where it
// stays empty. Effects are only collected here, and the caller queues them after the answer.
bool Phone::HandleCallPost(const Request& request, const std::vector<std::pair<std::string, std::string>>& form,
                           const CstaParse& csta, Outcome& outcome, std::vector<Effect>& effects) {
    const std::string& target = request.target;
    if (target != "/index.htm" && target != "/command.htm" && target != "/csta" && target != "/prefs.htm") {
        return false;
    }
    // A post without the right authorisation is answered 401 and does nothing.
    if (!Authorized(request, m_settings)) return true;
    const unsigned long long now = ::GetTickCount64();
    std::string tag;
    // Only the two forms carry a tag; key and CSTA requests pass without one. With a missing or
    // outdated tag the calls are left alone and the expired page is served.
    if ((target == "/index.htm" || target == "/prefs.htm") && m_settings.hiddenTags &&
        !(FormValue(form, "hidden_tag", tag) && IsCurrentTag(tag))) {
        Note("stale-tag " + target + " " + tag);
        outcome.pageTarget = "/expired";
        return true;
    }
    if (target == "/index.htm") {
        std::string number;
        std::string button;
        std::string lineText;
        FormValue(form, "number", number);
        const unsigned long line =
            FormValue(form, "active_line", lineText) ? std::strtoul(lineText.c_str(), nullptr, 10) : 0;
        const unsigned lineNumber = line == 0 ? 1 : static_cast<unsigned>(line);
        // The presence of the button's field counts, not its value. Dial is looked at first, and
        // an empty number dials nothing but still gets the index page.
        if (FormValue(form, "dial", button)) {
            number = Trim(number);
            if (!number.empty()) {
                m_book.Dial(number, lineNumber, now, effects);
                Note("dial " + number + " line=" + std::to_string(lineNumber) + " call=" + m_book.Calls().back().id);
            }
        } else if (FormValue(form, "hangup", button)) {
            const bool ended = m_book.HangUp(lineNumber, now, effects);
            Note("hangup line=" + std::to_string(lineNumber) + (ended ? " call=" + effects.back().callId : " none"));
        }
        outcome.pageTarget = "/";
        return true;
    }
    // The list of transfers keeps growing, so its size before the request marks where the new
    // entries start; the loop at the end notes only those.
    const std::size_t transfers = m_book.Transfers().size();
    if (target == "/command.htm") {
        std::string key;
        if (FormValue(form, "key", key)) {
            Note("key " + key);
            m_book.Key(key, now, effects);
        }
        outcome.pageTarget = "/command.htm";
    } else if (target == "/csta") {
        outcome.contentType = "text/xml";
        if (!csta.parsed) {
            Note("csta-error " + csta.error);
            outcome.status = 400;
            outcome.reason = "Bad Request";
            outcome.body = CstaAnswer(std::string(), "invalidXml");
            return true;
        }
        std::string text = "csta " + csta.request.name;
        for (const auto& value : csta.request.values) text += " " + value.first + "=" + value.second;
        Note(text);
        const std::string error = m_book.Csta(csta.request.name, csta.request.values, now, effects);
        if (!error.empty()) Note("csta-refused " + error);
        // A refused request is still answered 200, with the CSTA error in the body; 400 is kept
        // for a body that could not be parsed.
        outcome.status = 200;
        outcome.reason = "OK";
        outcome.body = CstaAnswer(csta.request.name, error);
    } else {
        // The prefs form: every value stored in the order it first came.
        for (const auto& field : form) {
            // The tag and the button are part of the form but no settings.
            if (field.first == "hidden_tag" || field.first == "Settings") continue;
            std::string value;
            // Goes through FormValue to drop trailing line ends. The name is lowered because
            // FormValue expects that; the value is stored under the spelling that was posted.
            FormValue({field}, ToLower(field.first), value);
            auto stored = std::find_if(m_settings.prefsValues.begin(), m_settings.prefsValues.end(),
                                       [&](const std::pair<std::string, std::string>& v) { return v.first == field.first; });
            if (stored == m_settings.prefsValues.end()) {
                m_settings.prefsValues.emplace_back(field.first, value);
            } else {
                stored->second = value;
            }
        }
        // Worked out from the stored values, so a field that this post left out keeps counting. In
        // the old form "busy" gives ForwardOn and "none" ForwardOff; the callback is queued even
        // when nothing changed.
        bool on = false;
        if (m_settings.newPrefsForm) {
            for (const char* name : {"redirect_allways", "redirect_on_busy", "redirect_on_timeout"}) {
                on = on || StoredValue(m_settings.prefsValues, name, "off") == "on";
            }
        } else {
            on = StoredValue(m_settings.prefsValues, "redirect_event", "none") != "none";
        }
        Effect forward;
        forward.event = on ? "ForwardOn" : "ForwardOff";
        forward.dueMs = now;
        effects.push_back(forward);
        Note(std::string("prefs ") + forward.event);
        outcome.pageTarget = "/prefs.htm";
    }
    for (std::size_t i = transfers; i < m_book.Transfers().size(); ++i) Note(m_book.Transfers()[i]);
    return true;
}

// Runs with m_lock held, which also covers m_traceIds.
void Phone::TraceEvent(const Effect& effect) {
    // The SIP messages of the event in the trace list, under the trace's own Call-ID: the
    // far end's user part of the remote URI, the phone's user of the call's line.
    std::string number = effect.remote;
    for (const char* scheme : {"sip:", "sips:", "tel:"}) {
        if (ToLower(number.substr(0, std::strlen(scheme))) == scheme) number.erase(0, std::strlen(scheme));
    }
    number = number.substr(0, number.find('@'));
    const auto& identities = m_settings.identities;
    // Lines count from 1, identities from 0. A line without an identity uses 100.
    const std::string own = effect.line >= 1 && effect.line <= identities.size() ? identities[effect.line - 1].user
                                                                                  : std::string("100");
    const auto known = m_traceIds.find(effect.callId);
    if (effect.event == "IncomingCall" || effect.event == "OutgoingCall") {
        const std::string answer = TraceCommand((effect.event == "IncomingCall" ? "ring " : "dial ") + number + " " + own);
        // The rest of an "OK " answer is the trace's own identifier. After any other answer the
        // call stays unknown, and its later events are skipped.
        if (answer.compare(0, 3, "OK ") == 0) m_traceIds[effect.callId] = answer.substr(3);
        return;
    }
    // A call the trace never saw start has nothing to add to.
    if (known == m_traceIds.end()) return;
    const std::string& id = known->second;
    if (effect.event == "ConnectedCall") {
        TraceCommand("answer " + id);
    } else if (effect.event == "HoldCall") {
        TraceCommand("hold " + id);
    } else if (effect.event == "UnholdCall") {
        TraceCommand("retrieve " + id);
    } else if (effect.event == "DisConnectedCall") {
        if (effect.how == "pass") {
            TraceCommand("pass " + effect.passedTo + " " + id);
        } else {
            TraceCommand((effect.how == "far" ? "far-hangup " : "hangup ") + id);
        }
        // id refers to text inside this entry, so the entry may go only after the last command has
        // used it.
        m_traceIds.erase(known);
    }
}

// Takes m_lock itself, so the caller must have let go of it.
void Phone::Schedule(const std::vector<Effect>& effects) {
    if (effects.empty()) return;
    std::lock_guard<std::mutex> lock(m_lock);
    // A phone that is off calls nobody back.
    if (!m_up) return;
    for (const Effect& effect : effects) m_due.emplace(effect.dueMs, effect);
    // The sender may be sleeping towards a later callback than the one just added, so it has to
    // look again.
    m_dueChanged.notify_all();
}

void Phone::SendCallbacks() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_due.empty()) {
            m_dueChanged.wait(lock);
            continue;
        }
        const unsigned long long now = ::GetTickCount64();
        const auto first = m_due.begin();
        if (first->first > now) {
            // After this wait the queue is looked at anew, since an earlier callback may have come
            // in or a power-off may have emptied it.
            m_dueChanged.wait_for(lock, std::chrono::milliseconds(first->first - now));
            continue;
        }
        const Effect effect = first->second;
        m_due.erase(first);
        // The far end's answer takes effect here, at its due time. When the call no longer dials,
        // the callback is dropped without a note.
        if (effect.connect && !m_book.Connect(effect.callId)) continue;
        // A copy, so the callback can go out without the lock; a slow receiver then holds up
        // neither the connections nor the control commands.
        const Settings settings = m_settings;
        lock.unlock();
        std::string error;
        const bool trace = TraceModeOn();
        // In trace mode nothing is sent over HTTP: the event goes into the SIP trace instead, once
        // the lock is held again.
        const bool sent = !trace && SendEventCallback(settings, effect.event, effect.callId, effect.remote,
                                                      effect.csta, error);
        lock.lock();
        if (trace) TraceEvent(effect);
        Note("callback " + effect.event + (effect.callId.empty() ? std::string() : " " + effect.callId) +
             (sent ? std::string() : " not sent: " + (error.empty() ? std::string("trace mode") : error)));
    }
}

// FALSE for a command not known here. Listing and query commands fill lines and return at once;
// the others set error and share the end, which queues their effects and answers OK or ERR.
bool Phone::ObeyCallCommand(const std::string& command, const std::string& rest, std::vector<std::string>& lines) {
    std::vector<std::string> words;
    // Runs of blanks count as one separator: "c1  200 2" gives three words.
    for (std::size_t pos = 0; pos < rest.size();) {
        const std::size_t start = rest.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        const std::size_t end = rest.find(' ', start);
        words.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        pos = end == std::string::npos ? rest.size() : end;
    }
    std::vector<Effect> effects;
    std::string error;
    const unsigned long long now = ::GetTickCount64();
    if (command == "connect-delay") {
        if (words.size() != 1) {
            error = "connect-delay <ms>|never";
        } else {
            const long long delay = words[0] == "never" ? -1 : std::strtoll(words[0].c_str(), nullptr, 10);
            std::lock_guard<std::mutex> lock(m_lock);
            // The delay is kept in the settings and also handed to the call book, which times the
            // calls; both have to change together.
            m_settings.connectDelayMs = delay;
            m_book.SetConnectDelay(delay);
        }
    } else if ((command == "ring" || command == "far-answer" || command == "far-hangup") && !m_up) {
        error = "the phone is off";
    } else if (command == "ring") {
        if (words.size() < 2) {
            error = "ring <call id> <remote> [line]";
        } else {
            const unsigned long line = words.size() > 2 ? std::strtoul(words[2].c_str(), nullptr, 10) : 1;
            std::lock_guard<std::mutex> lock(m_lock);
            m_book.Ring(words[0], words[1], line == 0 ? 1 : static_cast<unsigned>(line), now, effects);
            Note("ring " + words[0] + " " + words[1]);
        }
    } else if (command == "far-answer" || command == "far-hangup") {
        std::lock_guard<std::mutex> lock(m_lock);
        // The test for an empty list comes first, as words[0] must exist for either call.
        const bool known = !words.empty() && (command == "far-answer" ? m_book.FarAnswer(words[0], now, effects)
                                                                      : m_book.FarHangUp(words[0], now, effects));
        if (known) {
            Note(command + " " + words[0]);
        } else {
            error = "no such call";
        }
    } else if (command == "calls") {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const SimCall& call : m_book.Calls()) {
            lines.push_back("CALL " + call.id + " " + StateName(call.state) + " " + call.remote + " line=" +
                            std::to_string(call.line) + " csta=" + call.csta + " out=" + (call.outgoing ? "1" : "0"));
        }
        // The END line with the count tells the reader that the list is complete.
        lines.push_back("END " + std::to_string(m_book.Calls().size()));
        return true;
    } else if (command == "events") {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const std::string& event : m_events) lines.push_back("EVENT " + event);
        lines.push_back("END " + std::to_string(m_events.size()));
        return true;
    } else if (command == "messages") {
        const std::vector<SipMessage> messages = m_sip.Messages();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // The data goes in hex because a SIP message holds line breaks, which would tear this
            // one-line record apart.
            lines.push_back("MSG " + std::to_string(i) + " t=" + std::to_string(messages[i].arrivalMs) +
                            " src=" + messages[i].sourceAddress + ":" + std::to_string(messages[i].sourcePort) +
                            " data=" + Hex(messages[i].data));
        }
        lines.push_back("END " + std::to_string(messages.size()));
        return true;
    } else if (command == "sip") {
        if (rest == "on") {
            lines.push_back(m_sip.Open(m_address) ? "OK" : "ERR taken");
        } else if (rest == "off") {
            m_sip.Close();
            lines.push_back("OK");
        } else {
            lines.push_back("ERR on or off");
        }
        return true;
    } else if (command == "retransmissions") {
        lines.push_back("OK " + std::to_string(m_sip.CountRetransmissions()));
        return true;
    } else if (command == "power") {
        if (rest.empty()) {
            lines.push_back(m_up ? "OK on" : "OK off");
            return true;
        }
        if (rest == "off") {
            if (!PowerDown()) error = "already off";
        } else if (rest == "on") {
            // PowerUp fails for two reasons, and m_up tells them apart: still set, the phone was
            // on already; clear, the port could not be taken.
            if (!PowerUp()) error = m_up ? "already on" : "cannot listen again";
        } else {
            error = "power [on|off]";
        }
    } else if (command == "reboot") {
        // Without a number the phone stays off for two seconds.
        const long long down = rest.empty() ? 2000 : std::strtoll(rest.c_str(), nullptr, 10);
        if (down < 0 || !m_up) {
            error = "reboot [<ms off>], while on";
        } else {
            // Answered at once; the phone goes off now and comes back after the pause.
            PowerDown();
            std::thread([this, down] {
                ::Sleep(static_cast<DWORD>(down));
                PowerUp();
            }).detach();
        }
    } else {
        return false;
    }
    // Placed after the branches because their locks are released by now, and Schedule takes the
    // same lock.
    Schedule(effects);
    lines.push_back(error.empty() ? "OK" : "ERR " + error);
    return true;
}

void Phone::ServeConnection(SOCKET peer) {
    ++m_open;
    // Takes the socket out of the set however the function is left.
    struct Forget {
        Phone& phone;
        SOCKET peer;
        ~Forget() {
            std::lock_guard<std::mutex> lock(phone.m_peerLock);
            phone.m_peers.erase(peer);
        }
    } forget{*this, peer};
    // Outlives the single request: bytes read beyond one request are the start of the next on a
    // kept connection.
    std::string pending;
    for (;;) {
        Request request;
        LogEntry entry;
        if (!ReadRequest(peer, pending, request, entry)) break;
        CstaParse csta;
        if (request.method == "POST" && request.target == "/csta") {
            // Parsed before the lock is taken, so that XML work does not keep other threads
            // waiting.
            csta.parsed = ParseCsta(request.body, csta.request, csta.error);
        }
        Settings settings;
        Outcome outcome;
        std::vector<Effect> effects;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            entry.unexpectedAuthorization = m_settings.user.empty() && !FieldValue(request, "authorization").empty();
            // Logged before anything is applied, so refused requests and those with a stale tag
            // appear as well.
            m_log.push_back(entry);
            if (request.method == "POST" && IsFormPostTarget(request.target)) ApplyPost(request.target, entry.form, m_settings);
            if (request.method == "POST") HandleCallPost(request, entry.form, csta, outcome, effects);
            // Copied after the post was applied, so the answering page shows the new values, and
            // the answer can be sent without the lock.
            settings = m_settings;
        }
        const bool keep = Answer(peer, request, settings, outcome);
        // The callbacks go after the answer, as the phone's own do.
        Schedule(effects);
        if (!keep) break;
    }
    CloseConnection(peer);
    --m_open;
}

// Collects bytes until pending holds a head and its whole body, then moves just that request out.
// FALSE ends the connection: the peer closed it, a read failed, the length was negative or the
// request too large.
bool Phone::ReadRequest(SOCKET peer, std::string& pending, Request& request, LogEntry& entry) {
    sockaddr_in remote{};
    int length = sizeof(remote);
    ::getpeername(peer, reinterpret_cast<sockaddr*>(&remote), &length);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &remote.sin_addr, text, sizeof(text));
    entry.sourceAddress = text;
    entry.sourcePort = ntohs(remote.sin_port);

    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    long long bodyLength = 0;
    // Bytes left from the previous read are already the start of this request, so no recv will
    // mark its arrival.
    if (!pending.empty()) StampArrival(entry);
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = FindHeadEnd(pending);
            if (headEnd != std::string::npos) {
                ParseHead(pending.substr(0, headEnd), request);
                if (ContentLength(request, bodyLength) && bodyLength < 0) return false;
            }
        }
        // With a head of 120 bytes and a body length of 30, reading goes on until 150 bytes are
        // there.
        if (headEnd != std::string::npos && pending.size() >= headEnd + static_cast<std::size_t>(bodyLength)) break;
        if (pending.size() > kMaxRequestBytes) return false;
        const int n = ::recv(peer, buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        if (pending.empty()) StampArrival(entry);
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    request.head = pending.substr(0, headEnd);
    request.body = pending.substr(headEnd, static_cast<std::size_t>(bodyLength));
    pending.erase(0, headEnd + static_cast<std::size_t>(bodyLength));
    entry.head = request.head;
    entry.body = request.body;
    // A body of another content type leaves the form empty, and the post handlers then find no
    // fields in it.
    if (ToLower(FieldValue(request, "content-type")).find("x-www-form-urlencoded") != std::string::npos) {
        entry.form = DecodeForm(request.body);
    }
    return true;
}

// Takes m_lock, so it must not be called with the lock held; Choose runs after ServeConnection has
// released it.
std::string Phone::NextTag() {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string tag = "HT-" + std::to_string(++m_tagCounter);
    m_recentTags.push_back(tag);
    // Once HT-9 is handed out, HT-1 is no longer taken. Choose draws a tag for each page it tries,
    // including pages that do not show it, so those age the older tags too.
    if (m_recentTags.size() > kRecentTags) m_recentTags.pop_front();
    return tag;
}

// The first match decides: missing authorisation, a finished answer from HandleCallPost, the page
// it named, the trace page, then the page of the target itself; what is left is 404.
void Phone::Choose(const Request& request, const Settings& settings, const Outcome& outcome, int& status,
                   std::string& reason, std::string& page, std::vector<std::string>& extraFields) {
    if (!settings.user.empty() &&
        FieldValue(request, "authorization") != "Basic " + Base64(settings.user + ":" + settings.password)) {
        status = 401;
        reason = "Unauthorized";
        extraFields.push_back("WWW-Authenticate: Basic realm=\"phone\"");
        page = "<html><body><h1>401 Unauthorized</h1></body></html>";
        return;
    }
    // Status 0 means that HandleCallPost prepared no answer of its own.
    if (outcome.status != 0) {
        status = outcome.status;
        reason = outcome.reason;
        page = outcome.body;
        return;
    }
    if (!outcome.pageTarget.empty() && MakePage(outcome.pageTarget, settings, NextTag(), page)) {
        status = 200;
        reason = "OK";
        return;
    }
    if (request.target == "/trace.htm" && MakePage(request.target, settings, NextTag(), page)) {
        ServeTrace(request, page);
        status = 200;
        reason = "OK";
        return;
    }
    const bool answered = request.method == "GET" || (request.method == "POST" && IsFormPostTarget(request.target));
    if (answered && MakePage(request.target, settings, NextTag(), page)) {
        status = 200;
        reason = "OK";
        return;
    }
    status = 404;
    reason = "Not Found";
    page = "<html><body><h1>404 Not Found</h1></body></html>";
}

// The result tells ServeConnection whether to read another request from this connection.
bool Phone::Answer(SOCKET peer, const Request& request, const Settings& settings, const Outcome& outcome) {
    // The wait blocks only this connection's thread.
    if (settings.framing == Framing::None) {
        ::Sleep(kNoReplyCloseMs);
        return false;
    }
    int status = 0;
    std::string reason;
    std::string page;
    std::vector<std::string> extra;
    Choose(request, settings, outcome, status, reason, page, extra);

    // Without a length only the end of the connection marks the end of the page, so this framing
    // closes whatever the setting says.
    const bool closing = settings.closeAfterReply || settings.framing == Framing::HtmlEnd;
    // The 401 page is HTML, even where the handler had set an XML type.
    const std::string type = status != 401 && !outcome.contentType.empty() ? outcome.contentType : "text/html";
    std::string head = StatusLine(status, reason) + "Server: simphone\r\nContent-Type: " + type + "\r\n";
    for (const std::string& field : extra) head += field + "\r\n";
    head += closing ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    switch (settings.framing) {
        case Framing::Length:
            SendAll(peer, head + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
            break;
        case Framing::Split: {
            head += "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n";
            std::size_t turn = 0;
            for (const std::string& piece : SplitPieces(head, page)) {
                // No pause before the first piece. A full reply of six pieces waits 35, 50, 27, 42
                // and 20 ms, 174 ms in all.
                if (turn > 0) ::Sleep(kPauseMs[turn % (sizeof(kPauseMs) / sizeof(kPauseMs[0]))]);
                SendAll(peer, piece);
                ++turn;
            }
            break;
        }
        case Framing::HtmlEnd:
            SendAll(peer, head + "\r\n" + page + "\r\n  \r\n");
            break;
        case Framing::Chunked:
            SendAll(peer, head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(page));
            break;
        case Framing::None:
            break;
    }
    return !closing;
}

}  // namespace simphone
