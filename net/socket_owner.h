// What a socket tells the thread that owns it.
//
// The socket wrappers (net/socket_win32.h) do no protocol work: in each notification they
// read what there is to read and hand the outcome to their owner through this interface.
// The socket worker thread implements it; tests hand in a recorder. Every call is made on the
// owning thread, from inside the socket's notification handler: an owner must not delete the
// socket from inside these calls (CVyAsyncSocket::Destroy defers it), and it normally only
// posts itself a message and returns.
//
// Platform-free header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"
#include "threads/thread_ids.h"

class IVySocketOwner {
public:
    virtual ~IVySocketOwner() = default;

    // A one-word socket event (a message code: 9 DATA_REQUEST, 19 SHUTDOWN, 21 CONNECT,
    // 22 DISCONNECT, 29 CLOSE) for the owner to handle after the notification has returned.
    virtual VyResult PostSocketEvent(std::int32_t code) = 0;
    // Bytes received on a stream, with their count (they may hold zero bytes; a zero byte
    // follows them in the buffer, which is the socket's and is reused after the call).
    virtual VyResult ReportReceivedData(std::uint16_t receiverId, const char* data, std::uint32_t length) = 0;
    // One datagram and its sender.
    virtual VyResult ReportReceivedDatagram(std::uint16_t receiverId, const char* data, std::uint32_t length,
                                            const std::string& senderAddress, std::uint32_t senderPort) = 0;
    // A listening socket has a connection waiting: the owner accepts it (or leaves it).
    virtual VyResult AcceptConnection() = 0;
};
