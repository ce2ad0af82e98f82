// The simulated phone's web interface: what it serves, how it frames its replies, and the
// log of every request it received.
//
// One thread accepts connections on the phone's address; each connection gets a thread of
// its own that reads requests, logs them and answers them as the settings say. The control
// channel (simphone_win32.cpp) changes the settings and reads the log; both are guarded by
// one lock.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim_calls.h"
#include "sim_csta_win32.h"
#include "sim_pages.h"
#include "sim_sip_win32.h"
#include "sim_text.h"

namespace simphone {

// One logged request.
struct LogEntry {
    unsigned long long arrivalMs = 0;  // GetTickCount64 when its first byte arrived
    // The same moment on the performance counter, in microseconds: the monotonic clock every
    // process of the machine shares, finer than GetTickCount64 (whose steps under wine are
    // 16 ms).
    unsigned long long arrivalUs = 0;
    std::string sourceAddress;
    unsigned sourcePort = 0;
    std::string head;
    std::string body;
    std::vector<std::pair<std::string, std::string>> form;  // in order, duplicates kept
    // An Authorization field came while the phone has no user set.
    bool unexpectedAuthorization = false;
};

// How a post to one of the call pages is answered: the page of a target (as for a GET), or
// a status, type and body of its own.
struct Outcome {
    std::string pageTarget;
    int status = 0;
    std::string reason;
    std::string contentType;
    std::string body;
};

// A POST /csta body as the XML reader saw it.
struct CstaParse {
    bool parsed = false;
    CstaRequest request;
    std::string error;
};

class Phone {
public:
    // Listens on the address and port (0: any free); false when the socket cannot be made.
    bool Listen(const std::string& address, unsigned port, bool reuse = false);
    unsigned GetPort() const { return m_port; }
    // Accepts connections on a thread of its own until the process ends.
    void Serve();

    // The settings and the log, under the lock.
    template <typename Change>
    void Configure(Change change) {
        std::lock_guard<std::mutex> lock(m_lock);
        change(m_settings);
    }
    std::vector<LogEntry> GetLog();
    void ClearLog();
    // Connections accepted and not closed yet.
    int CountOpenConnections() const { return m_open.load(); }

    // The control lines of the calls (ring, far-answer, far-hangup, connect-delay, calls,
    // events, messages, retransmissions, sip): TRUE when the command is one of them; the answer
    // lines go to lines (one "OK" or "ERR <why>" unless the command lists).
    bool ObeyCallCommand(const std::string& command, const std::string& rest, std::vector<std::string>& lines);
    // Empties the request log, the event list and the SIP message list.
    void ClearAll();
    // The phone goes off: its HTTP and SIP ports close, its connections end, its calls and
    // pending callbacks are gone; everything it stored (settings, action URLs, prefs, the
    // logs) stays. On again: it listens on the same address and port. FALSE when it already
    // was off (on) or cannot listen again.
    bool PowerDown();
    bool PowerUp();
    // Waits until an event that begins with prefix stands at or after position from: TRUE
    // with from just past it; FALSE when none came within the time.
    bool WaitForEvent(const std::string& prefix, std::size_t& from, unsigned long milliseconds);
    // The id of the newest call, or empty.
    std::string NewestCallId();

private:
    void ServeConnection(SOCKET peer);
    // Reads one request; false when the connection ended or sent too much first.
    bool ReadRequest(SOCKET peer, std::string& pending, Request& request, LogEntry& entry);
    // Answers a request as the settings say: false when the connection is to be closed.
    bool Answer(SOCKET peer, const Request& request, const Settings& settings, const Outcome& outcome);
    // Status, reason and page for a request.
    void Choose(const Request& request, const Settings& settings, const Outcome& outcome, int& status,
                std::string& reason, std::string& page, std::vector<std::string>& extraFields);
    // The next hidden tag: every page handed out carries a new one.
    std::string NextTag();
    // Under the lock: what a post to /index.htm, /command.htm, /csta or /prefs.htm does, and
    // how it is answered; FALSE for any other request.
    bool HandleCallPost(const Request& request, const std::vector<std::pair<std::string, std::string>>& form,
                        const CstaParse& csta, Outcome& outcome, std::vector<Effect>& effects);
    bool IsCurrentTag(const std::string& tag) const;
    // Under the lock: one line of the event list.
    void Note(const std::string& text) {
        m_events.push_back(text);
        m_eventAdded.notify_all();
    }
    // Queues callbacks for their due times; a thread of their own sends them in that order.
    void Schedule(const std::vector<Effect>& effects);
    void SendCallbacks();
    // Under the lock, in trace mode: the SIP messages of a call event go into the trace.
    void TraceEvent(const Effect& effect);

    SOCKET m_listener = INVALID_SOCKET;
    // The accepting thread closes the listener itself once told to stop: under wine a
    // listener closed while another thread waits in accept() goes on taking connections.
    std::atomic<bool> m_acceptStop{false};
    HANDLE m_acceptEnded = nullptr;
    unsigned m_port = 0;
    std::mutex m_lock;
    Settings m_settings;
    std::vector<LogEntry> m_log;
    unsigned m_tagCounter = 1000;
    std::deque<std::string> m_recentTags;
    std::atomic<int> m_open{0};
    std::string m_address;
    CallBook m_book;
    std::vector<std::string> m_events;
    std::multimap<unsigned long long, Effect> m_due;
    std::condition_variable m_dueChanged;
    bool m_sending = false;
    SipPort m_sip;
    bool m_sipWanted = false;
    std::atomic<bool> m_up{false};
    std::mutex m_powerLock;
    std::mutex m_peerLock;
    std::set<SOCKET> m_peers;
    std::condition_variable m_eventAdded;
    std::map<std::string, std::string> m_traceIds;  // call id -> the trace's Call-ID
};

}  // namespace simphone
