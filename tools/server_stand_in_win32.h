// CVyServerStandIn: a stand-in for the provider server thread (2165) as the TSP core's call
// threads see it.
//
// It takes every command a call sends (a VYTAPICALL REQUEST whose function code is the
// command number), keeps a copy with its sender, and answers it as a CONFIRMATION with the
// code the test set for that command (SUCCEEDED unless set; REFUSED, FAILED or any other
// code), or not at all (K_SILENT). Like the real server it hands the record back with the
// TSP core's handle in hcall. On the test's word it sends a call's state as a VYTAPICALL
// INFO, the way the server reports the phone's states.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "threads/thread_ids.h"
#include "tools/stand_in_thread_win32.h"
#include "tsp/tapi_call.h"

struct CVyServerCommand {
    std::uint16_t sender = 0;
    CVyTAPICall record;
};

class CVyServerStandIn : public CVyStandInThread {
public:
    static constexpr std::int32_t K_SILENT = -1;

    // id: the provider server thread's id unless given.
    explicit CVyServerStandIn(CVyMsgDistributor* distributor, std::uint16_t id = K_VYTHREAD_TSP_SERVER_ID);

    // The code of the confirmation of a command; K_SILENT for none.
    void SetReply(std::uint32_t command, std::int32_t code);
    // The code for every command without one of its own (SUCCEEDED at first).
    void SetDefaultReply(std::int32_t code);

    // The commands received so far, in order.
    std::vector<CVyServerCommand> Commands();
    // The function codes of the commands received so far, in order.
    std::vector<std::uint32_t> CommandNumbers();
    // Waits until count commands have come (at most milliseconds): TRUE when they have.
    bool WaitCommands(std::size_t count, DWORD milliseconds = K_WAIT_MS);

    // Sends record as the server's state report of a call: an INFO of type TAPI_CALL
    // (command 1) from the stand-in's id to receiverId. 0 or the post's failure.
    VyResult SendState(std::uint16_t receiverId, const CVyTAPICall& record);
    // The same for the call with the TSP core's handle hCall in the state.
    VyResult SendState(std::uint16_t receiverId, std::uint32_t hCall, std::uint32_t state);

protected:
    VyResult OnVyMsgRequest(CVyMessage* message) override;

private:
    std::int32_t ReplyCode(std::uint32_t command);

    std::map<std::uint32_t, std::int32_t> m_replies;
    std::int32_t m_defaultReply;
    std::vector<CVyServerCommand> m_commands;
};
