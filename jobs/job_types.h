// The numbers and names the jobs share: job types (equal to the data-type codes under which
// messages carry the jobs), job states and sub-states, and the connection modes of a job
// table.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

// Job types; each equals the data-type code of its job record.
enum eVyJobDataType : std::int32_t {
    K_VYJBDT_TP_UNSPECIFIED = 0,
    K_VYJBDT_TP_DIAL = 13,
    K_VYJBDT_TP_LISTEN = 14,
    K_VYJBDT_TP_ROOT = 15,
    K_VYJBDT_TP_NOTIFICATION = 16,
    K_VYJBDT_TP_CLIENT = 17,
    K_VYJBDT_TP_CAPISERVER = 18,
    K_VYJBDT_TP_CHAT = 19,
    K_VYJBDT_TP_CHAT2 = 20,
    K_VYJBDT_TP_CLIENT2 = 38,
    K_VYJBDT_TP_DIAL2 = 39,
    K_VYJBDT_TP_LISTEN2 = 40,
    K_VYJBDT_TP_TSPDIAL = 43,
    K_VYJBDT_TP_SYNCHRONIZE = 47,
    K_VYJBDT_TP_TAPI_DIAL = 51,
    K_VYJBDT_TP_TAPI_LISTEN = 53,
};

// Job states. Every job ends through SHUTDOWN, CLEANUP and ENDED.
enum teVyJobState : std::int32_t {
    K_VYJOBSTATE_PENDING = 0,
    K_VYJOBSTATE_WAITFORDATAGENERAL = 1,
    K_VYJOBSTATE_WAITFORDATAUSER = 2,
    K_VYJOBSTATE_WAITFORDATAUSER_2 = 3,
    K_VYJOBSTATE_WAITFORDATACOMPUTER = 4,
    K_VYJOBSTATE_WAITFORDATACLIENTGENERAL = 5,
    K_VYJOBSTATE_WAITFORDATAPREFERENCES = 6,
    K_VYJOBSTATE_INITIATE = 7,
    K_VYJOBSTATE_CLEANUP = 8,
    K_VYJOBSTATE_ENDED = 9,
    K_VYJOBSTATE_RUN = 10,
    K_VYJOBSTATE_SHUTDOWN = 11,
    K_VYJOBSTATE_SHUTDOWN_WAITFORCONFIRMATION = 12,
    K_VYJOBSTATE_WAITFORCONFIRMATION = 13,
    K_VYJOBSTATE_WAITFORCONFIRMATION_2 = 14,
    K_VYJOBSTATE_REFUSED = 15,
    K_VYJOBSTATE_GETGROUP = 16,
    K_VYJOBSTATE_CAPI_CHATSEND_START = 17,
    K_VYJOBSTATE_CAPI_CHATLISTEN_START = 18,
    K_VYJOBSTATE_CHAT2HANDLER_START = 19,
    K_VYJOBSTATE_GET_DATAPREFERENCES = 20,
    K_VYJOBSTATE_TIMEDOUT = 21,
    K_VYJOBSTATE_WAITFORDATA = 22,
    K_VYJOBSTATE_WAITFORDATADEVICE = 23,
};

// Sub-states of a request that is under way (RequestData).
enum teVyJobSubState : std::int32_t {
    K_VYJOBSUBSTATE_UNSPECIFIED = 0,
    K_VYJOBSUBSTATE_WAITFORCONFIRMATION = 1,
    K_VYJOBSUBSTATE_WAITFORDATA = 2,
};

// Connection modes of a job table and its jobs: which state machine steps them.
enum teVyJobConnectionMode : std::int32_t {
    K_VYJOBMODE_UNSET = 0,
    K_VYJOBMODE_SERVER = 1,       // StateMachineServer
    K_VYJOBMODE_CLIENT = 3,       // StateMachineClient: a client working with a server
    K_VYJOBMODE_STANDALONE = 4,   // StateMachineClientStandAlone
};

// "K_VYJBDT_TP_LISTEN" and so on for the types above, "K_VYJBDT_TP_UNSPECIFIED" for any
// other code; the notification job's 16 has no name of its own and gets that one too.
const char* VyJobTypeName(std::int32_t type);
// The type whose name equals text exactly: true with it; false and K_VYJBDT_TP_UNSPECIFIED
// for "K_VYJBDT_TP_UNSPECIFIED" and every unknown text.
bool VyParseJobTypeName(const std::string& text, std::int32_t& type);
// True for the codes of the job types above (13 to 53).
bool VyIsJobType(std::int32_t code);

// "PENDING" ... "WAITFORDATADEVICE"; "ERROR: STATE UNKNOWN" for any other value.
const char* VyJobStateName(std::int32_t state);
// "UNSPECIFIED", "WAITFORCONFIRMATION", "WAITFORDATA"; "ERROR: SUBSTATE UNKNOWN" otherwise.
const char* VyJobSubStateName(std::int32_t subState);
