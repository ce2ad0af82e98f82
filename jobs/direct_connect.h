// The platform half of the system's direct sender (direct_sender.cpp holds the rest): one
// TCP connection to an address, one send, close. Winsock in direct_connect_win32.cpp, POSIX
// sockets in direct_connect_native.cpp.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// Connects to address:port (host byte order) within timeoutMs, sends payload in one send and
// closes. K_VYRES_NOSOCKET when no socket can be had (or the socket library cannot start);
// K_VYRES_CONNECTFAILED when the connection is refused or not made in time;
// K_VYRES_SENDFAILED when fewer bytes than the payload went out; else 0.
VyResult VyConnectAndSend(std::uint32_t address, std::uint16_t port, const std::string& payload,
                          std::uint32_t timeoutMs);

// A dotted IPv4 text of exactly four decimal fields 0..255 ("127.0.0.1"): true with the
// address (host byte order); false for anything else.
bool VyParseDottedAddress(const std::string& text, std::uint32_t& address);
