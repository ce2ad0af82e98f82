// The simulated phone's web interface: what it serves, how it frames its replies, and the
// log of every request it received.
//
// One thread accepts connections on the phone's address; each connection gets a thread of
// its own that reads requests, logs them and answers them as the settings say. The control
// channel (simphone_win32.cpp) changes the settings and reads the log; both are guarded by
// one lock.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sim_pages.h"
#include "sim_text.h"

namespace simphone {

// One logged request.
struct LogEntry {
    unsigned long long arrivalMs = 0;  // GetTickCount64 when its first byte arrived
    std::string sourceAddress;
    unsigned sourcePort = 0;
    std::string head;
    std::string body;
    std::vector<std::pair<std::string, std::string>> form;  // in order, duplicates kept
    // An Authorization field came while the phone has no user set.
    bool unexpectedAuthorization = false;
};

class Phone {
public:
    // Listens on the address and port (0: any free); false when the socket cannot be made.
    bool Listen(const std::string& address, unsigned port);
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

private:
    void ServeConnection(SOCKET peer);
    // Reads one request; false when the connection ended or sent too much first.
    bool ReadRequest(SOCKET peer, std::string& pending, Request& request, LogEntry& entry);
    // Answers a request as the settings say: false when the connection is to be closed.
    bool Answer(SOCKET peer, const Request& request, const Settings& settings);
    // Status, reason and page for a request.
    void Choose(const Request& request, const Settings& settings, int& status, std::string& reason,
                std::string& page, std::vector<std::string>& extraFields);
    // The next hidden tag: every page handed out carries a new one.
    std::string NextTag();

    SOCKET m_listener = INVALID_SOCKET;
    unsigned m_port = 0;
    std::mutex m_lock;
    Settings m_settings;
    std::vector<LogEntry> m_log;
    unsigned m_tagCounter = 1000;
};

}  // namespace simphone
