// The two short-lived threads that find this computer's address for a requester, and the
// Windows form of the address source.
//
// CVyConMgrThrdWrkThrdGetIP serves the connection manager's local-address requests (an
// identity only) and answers from the connection manager's id; CVyWThrdGetIPs serves the
// phone workers (an identity or a list) and answers with the request's own sender id. Each
// does its whole work in VyInitInstance: fill the record (net/local_address.h), confirm the
// request ("SUCCEEDED" or "FAILED"), pause, and end. Both delete themselves when they end.
// The creator calls SetDistributor (its distributor, id 0) and starts the thread; a thread
// that cannot be started is deleted by its creator, which releases the request with it.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>

#include "net/local_address.h"
#include "threads/win_thread.h"

class CVyMessage;

// The platform's facts: gethostname, the interface table (GetIpAddrTable, sized by a first
// query), gethostbyname. Each call starts Winsock for its own time. Lives for the process.
IVyLocalAddressSource& VyDefaultLocalAddressSource();

// The common work of both threads.
class CVyLocalAddressThread : public CVyWinThread {
public:
    ~CVyLocalAddressThread() override;

    // How long the thread waits after answering before it ends (tests shorten it).
    void SetFinishPause(DWORD milliseconds) { m_finishPause = milliseconds; }
    // The source of the facts; null means VyDefaultLocalAddressSource. Before the start.
    void SetSource(IVyLocalAddressSource* source) { m_source = source; }

protected:
    CVyLocalAddressThread(CVyMessage* request, const char* name, BOOL listsAllowed, DWORD finishPause);

    // Fills the request's record (unless canFill is false: then it fails), confirms it from
    // confirmSender, pauses; always FALSE so that the thread ends at once.
    BOOL AnswerRequest(std::uint16_t confirmSender, bool canFill = true);
    CVyMessage* GetRequest() const { return m_request; }

private:
    CVyMessage* m_request;
    IVyLocalAddressSource* m_source = nullptr;
    BOOL m_listsAllowed;
    DWORD m_finishPause;
};

class CVyConMgrThrdWrkThrdGetIP : public CVyLocalAddressThread {
public:
    explicit CVyConMgrThrdWrkThrdGetIP(CVyMessage* request);

protected:
    BOOL VyInitInstance() override;
};

class CVyWThrdGetIPs : public CVyLocalAddressThread {
public:
    explicit CVyWThrdGetIPs(CVyMessage* request);

protected:
    BOOL VyInitInstance() override;
};
