// The blocking direct send of the jobs (CVyIMSGJobData::SendDirect): open a TCP connection,
// send one payload, close.
//
// The jobs send through IVyDirectSender, so their choice of host, port and payload is tested
// without sockets. The product sender (direct_sender_win32.cpp with Winsock,
// direct_sender_native.cpp with POSIX sockets) resolves a host name when the host is no
// dotted address, connects with a bounded time-out instead of the system's (about 21 s,
// during which the job-owning thread would stand still), sends the payload in one send and
// closes.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// The longest a direct connect may take.
constexpr std::uint32_t K_VYDIRECTSEND_CONNECT_TIMEOUT_MS = 5000;

class IVyDirectSender {
public:
    virtual ~IVyDirectSender() = default;
    // Connects to host:port (a dotted address or a name), sends payload in one send and
    // closes. K_VYRES_FAIL for an empty host, port 0 or above 65535, or a host name that does
    // not resolve; K_VYRES_NOSOCKET when no socket can be had; K_VYRES_CONNECTFAILED when the
    // connection is refused or not made within connectTimeoutMs; K_VYRES_SENDFAILED when fewer
    // bytes than the payload were sent; else 0.
    virtual VyResult Send(const std::string& host, std::uint32_t port, const std::string& payload,
                          std::uint32_t connectTimeoutMs) = 0;
};

// The sockets of the system; lives for the whole process and may be used from any thread.
IVyDirectSender& VySystemDirectSender();
// The sender the jobs use: the system's unless a test installed another one.
IVyDirectSender& VyGetDirectSender();
// Installs sender as the one the jobs use; null restores the system's. The sender must
// outlive its installation.
void VySetDirectSender(IVyDirectSender* sender);
