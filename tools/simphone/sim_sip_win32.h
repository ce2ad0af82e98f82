// The simulated phone's SIP port: UDP 5060 on the phone's address. It logs the MESSAGE
// requests that arrive and answers each "200 OK" as a phone's SIP stack does; a datagram
// that repeats the Call-ID, CSeq and Via branch of an earlier one is a retransmission: it is
// answered again but not logged as a new message.
#pragma once

#include <winsock2.h>

#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace simphone {

struct SipMessage {
    unsigned long long arrivalMs = 0;
    std::string sourceAddress;
    unsigned sourcePort = 0;
    std::string data;
};

class SipPort {
public:
    // Binds UDP port 5060 (or the port given) on the address and starts reading; FALSE when
    // the port is taken.
    bool Open(const std::string& address, unsigned port = 5060);
    // Stops reading and frees the port (a reboot); Open may follow.
    void Close();
    bool IsOpen() const { return m_socket != INVALID_SOCKET; }

    std::vector<SipMessage> Messages();
    unsigned CountRetransmissions();
    void Clear();

private:
    void Read(SOCKET s);

    SOCKET m_socket = INVALID_SOCKET;
    std::mutex m_lock;
    std::vector<SipMessage> m_messages;
    std::set<std::tuple<std::string, std::string, std::string>> m_seen;
    unsigned m_retransmissions = 0;
};

}  // namespace simphone
