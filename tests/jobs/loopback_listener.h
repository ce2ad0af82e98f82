// A TCP listener on 127.0.0.1 for the tests of the direct sends: the system picks a free port.
// Sockets of the platform behind it (loopback_listener_win32.cpp, loopback_listener_native.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CLoopbackListener {
public:
    // Binds 127.0.0.1 on a free port and listens; Port() is 0 when that failed.
    CLoopbackListener();
    ~CLoopbackListener();
    CLoopbackListener(const CLoopbackListener&) = delete;
    CLoopbackListener& operator=(const CLoopbackListener&) = delete;

    std::uint32_t Port() const;
    // Accepts one waiting connection and reads until the peer closes it: true with every byte.
    bool ReceiveOne(std::string& bytes);
    // Accepts one waiting connection and keeps it open, unread, until the listener goes: true
    // when one came.
    bool AcceptOne();
    // Accepts one waiting connection and reads until the bytes hold end or the peer closes
    // (each read waits at most 15 s): true with every byte once end was seen. The connection
    // stays open until the listener goes.
    bool ReceiveUntil(std::string& bytes, const std::string& end);
    // Closes the listening socket: its port refuses connections from then on.
    void Close();

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_impl;
};
