// CVyServerStandIn: a stand-in for the provider server thread (2165) as the TSP core's call
// threads see it.
//
// It takes every command a call sends (a VYTAPICALL REQUEST whose function code is the
// command number), keeps a copy with its sender, and answers it as a CONFIRMATION with the
// code the test set for that command (SUCCEEDED unless set; REFUSED, FAILED or any other
// code), or not at all (K_SILENT). Like the real server it hands the record back with the
// TSP core's handle in hcall. On the test's word it sends a call's state as a VYTAPICALL
// INFO, the way the server reports the phone's states, or an incoming call.
//
// Forward requests (a CTI_PHONENUMBER_HANDLER REQUEST from a line) are kept as well and
// confirmed with the code the test set (SUCCEEDED unless set) or not at all.
//
// For the TSP manager it sends, on the test's word, a complete line set (an INFO of type
// TAPI_LINEDATA_MANAGER, as the server does on each phone's report) and call records as a
// REQUEST; it keeps every INFO and CONFIRMATION it receives.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "threads/thread_ids.h"
#include "foundation/phone_number.h"
#include "tools/stand_in_thread_win32.h"
#include "tsp/tapi_call.h"
#include "tsp/tapi_line_data.h"

struct CVyServerCommand {
    std::uint16_t sender = 0;
    CVyTAPICall record;
};

// An INFO the stand-in received: the TSP manager's stop notice (a VYCSTRING) or its
// generic-dialog notice (command 8, no record).
struct CVyServerInfo {
    std::uint16_t sender = 0;
    std::int32_t command = 0;
    std::int32_t dataType = 0;
    std::string identifier;  // of a VYCSTRING
    std::string data;
};

// A CONFIRMATION the stand-in received (a call record the TSP manager sent back).
struct CVyServerConfirmation {
    std::uint16_t sender = 0;
    std::int32_t code = 0;
    std::int32_t dataType = 0;
    CVyTAPICall record;
};

struct CVyServerForward {
    std::uint16_t sender = 0;
    std::int32_t code = 0;  // the request's code: 17 (LOCK) when it cancels forwarding
    CVyCTIPhoneNumberHandler numbers;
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

    // The code of the confirmation of a forward request; K_SILENT for none.
    void SetForwardReply(std::int32_t code);
    std::vector<CVyServerForward> Forwards();
    bool WaitForwards(std::size_t count, DWORD milliseconds = K_WAIT_MS);

    // Sends an incoming call as the server announces one: a VYTAPICALL INFO with function
    // code function (14 for a new call), no TSP core's handle yet, the server's own handle in
    // foreignhandle, the calling number, the line name and the state OFFERING.
    VyResult SendIncomingCall(std::uint16_t receiverId, std::uint32_t serverHandle, const std::string& callingNumber,
                              const std::string& lineName, std::uint32_t function = 14);
    // Sends a phone-number list (forwarding as the phone has it) as an INFO.
    VyResult SendPhoneNumbers(std::uint16_t receiverId, const CVyCTIPhoneNumberHandler& numbers);

    // Sends record as the server's state report of a call: an INFO of type TAPI_CALL
    // (command 1) from the stand-in's id to receiverId. 0 or the post's failure.
    VyResult SendState(std::uint16_t receiverId, const CVyTAPICall& record);
    // The same for the call with the TSP core's handle hCall in the state.
    VyResult SendState(std::uint16_t receiverId, std::uint32_t hCall, std::uint32_t state);

    // Sends the line set as an INFO (command 1) of type TAPI_LINEDATA_MANAGER.
    VyResult SendLineSet(std::uint16_t receiverId, const CVyTAPILineDataManager& lines);
    // Sends record as a REQUEST of type TAPI_CALL (a call request to the TSP core).
    VyResult SendCallRequest(std::uint16_t receiverId, const CVyTAPICall& record);

    std::vector<CVyServerInfo> Infos();
    bool WaitInfos(std::size_t count, DWORD milliseconds = K_WAIT_MS);
    std::vector<CVyServerConfirmation> Confirmations();
    bool WaitConfirmations(std::size_t count, DWORD milliseconds = K_WAIT_MS);

protected:
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;

private:
    std::int32_t ReplyCode(std::uint32_t command);
    VyResult OnForwardRequest(CVyMessage* message);
    VyResult Send(std::uint16_t receiverId, CVyMessage* message);

    std::map<std::uint32_t, std::int32_t> m_replies;
    std::int32_t m_defaultReply;
    std::vector<CVyServerCommand> m_commands;
    std::int32_t m_forwardReply;
    std::vector<CVyServerForward> m_forwards;
    std::vector<CVyServerInfo> m_infos;
    std::vector<CVyServerConfirmation> m_confirmations;
};
