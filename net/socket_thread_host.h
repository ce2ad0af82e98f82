// What a socket worker thread needs of the object that created it (the socket-thread handler
// of the connection manager): the posting context, the lock table for its send queue, the
// filing of connections that a listening thread accepted, and the local ports an outgoing
// connection may bind to.
//
// Socket threads call these from their own threads: an implementation must be safe for
// concurrent calls (the sequence counter behind PostToOwner is incremented atomically, and
// AdoptAcceptedThread hands the thread over to the host's own thread rather than touch the
// host's maps from the listener's thread). A host that goes away while a thread still runs
// first cuts that thread off (CVyWThrdSocket::DetachHost): no call reaches it after that.
//
// Platform-free header.
#pragma once

#include <cstdint>

#include "result/result_codes.h"

class CVyLockTable;
class CVyMapPort;
class CVyMessage;
class CVyMsgDistributor;
class CVyWThrdSocket;

class IVySocketThreadHost {
public:
    virtual ~IVySocketThreadHost() = default;

    // The distributor through which socket threads post (given to every new thread).
    virtual CVyMsgDistributor* GetDistributor() const = 0;
    // The table every socket thread's send queue takes its lock from.
    virtual CVyLockTable* GetLockTable() const = 0;
    // Posts the message to receiverId from senderId with the next sequence number; the
    // message is released when the post fails. The post's result.
    virtual VyResult PostToOwner(std::uint16_t receiverId, std::uint16_t senderId, CVyMessage* message) = 0;
    // A listening thread accepted a connection and started its thread, complete with
    // socket, end points and owner. The host takes the thread in every case: it files it, or
    // (when it cannot) asks it to shut down and deletes it once it has ended. 0 when filed.
    virtual VyResult AdoptAcceptedThread(CVyWThrdSocket* thread) = 0;
    // Adds the local TCP ports an outgoing connection may bind to, in the order to try.
    virtual void GetClientPorts(CVyMapPort& ports) = 0;
};
