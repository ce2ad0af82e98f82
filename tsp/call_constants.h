// The TAPI 2.x values a call thread works with: call states, call features and the TAPI
// results it gives, under names of our own so that the platform-free call logic needs no
// TAPI header.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "tsp/tapi_call.h"
#include "tsp/tsp_ids.h"

// LINECALLSTATE_ values (OFFERING, CONNECTED, DISCONNECTED and UNKNOWN come with the call record).
constexpr std::uint32_t K_VYLINECALLSTATE_IDLE = 0x1;
constexpr std::uint32_t K_VYLINECALLSTATE_ACCEPTED = 0x4;
constexpr std::uint32_t K_VYLINECALLSTATE_DIALTONE = 0x8;
constexpr std::uint32_t K_VYLINECALLSTATE_DIALING = 0x10;
constexpr std::uint32_t K_VYLINECALLSTATE_RINGBACK = 0x20;
constexpr std::uint32_t K_VYLINECALLSTATE_BUSY = 0x40;
constexpr std::uint32_t K_VYLINECALLSTATE_SPECIALINFO = 0x80;
constexpr std::uint32_t K_VYLINECALLSTATE_PROCEEDING = 0x200;
constexpr std::uint32_t K_VYLINECALLSTATE_ONHOLD = 0x400;
constexpr std::uint32_t K_VYLINECALLSTATE_CONFERENCED = 0x800;
constexpr std::uint32_t K_VYLINECALLSTATE_ONHOLDPENDCONF = 0x1000;
constexpr std::uint32_t K_VYLINECALLSTATE_ONHOLDPENDTRANSFER = 0x2000;

// LINECALLFEATURE_ and LINECALLFEATURE2_ values.
constexpr std::uint32_t K_VYLINECALLFEATURE_ANSWER = 0x4;
constexpr std::uint32_t K_VYLINECALLFEATURE_BLINDTRANSFER = 0x8;
constexpr std::uint32_t K_VYLINECALLFEATURE_COMPLETETRANSF = 0x20;
constexpr std::uint32_t K_VYLINECALLFEATURE_DIAL = 0x40;
constexpr std::uint32_t K_VYLINECALLFEATURE_DROP = 0x80;
constexpr std::uint32_t K_VYLINECALLFEATURE_HOLD = 0x800;
constexpr std::uint32_t K_VYLINECALLFEATURE_REDIRECT = 0x20000;
constexpr std::uint32_t K_VYLINECALLFEATURE_SWAPHOLD = 0x4000000;
constexpr std::uint32_t K_VYLINECALLFEATURE_UNHOLD = 0x8000000;
constexpr std::uint32_t K_VYLINECALLFEATURE2_TRANSFERNORM = 0x40;
constexpr std::uint32_t K_VYLINECALLFEATURE2_TRANSFERCONF = 0x80;

// LINECALLORIGIN_OUTBOUND: the origin of the calls the provider places.
constexpr std::uint32_t K_VYLINECALLORIGIN_OUTBOUND = 0x1;

// LINEMEDIAMODE_INTERACTIVEVOICE: the media mode of every call.
constexpr std::uint32_t K_VYLINEMEDIAMODE_INTERACTIVEVOICE = 0x4;

// TAPI results of the call requests (LINEERR_ values).
constexpr std::uint32_t K_VYLINEERR_CALLUNAVAIL = 0x80000005;
constexpr std::uint32_t K_VYLINEERR_INVALADDRESS = 0x80000010;
constexpr std::uint32_t K_VYLINEERR_INVALCALLHANDLE = 0x80000018;
constexpr std::uint32_t K_VYLINEERR_INVALCALLSTATE = 0x8000001C;
constexpr std::uint32_t K_VYLINEERR_INVALPARAM = 0x80000032;
constexpr std::uint32_t K_VYLINEERR_NOMEM = 0x80000044;
constexpr std::uint32_t K_VYLINEERR_OPERATIONUNAVAIL = 0x80000049;
constexpr std::uint32_t K_VYLINEERR_RESOURCEUNAVAIL = 0x8000004B;
constexpr std::uint32_t K_VYLINEERR_STRUCTURETOOSMALL = 0x8000004D;

// Kinds of call: what started the call thread.
constexpr std::uint32_t K_VYCALLKIND_OUTGOING = 1;       // lineMakeCall
constexpr std::uint32_t K_VYCALLKIND_INCOMING = 4;       // a call record from the server
constexpr std::uint32_t K_VYCALLKIND_CONSULTATION = 12;  // lineSetupTransfer
constexpr std::uint32_t K_VYCALLKIND_CONSULTATION2 = 13;
constexpr std::uint32_t K_VYCALLKIND_CONFERENCE = 14;    // lineCompleteTransfer, conference mode

// True when the state is one of the held states.
inline bool VyIsHeldCallState(std::uint32_t state) {
    return state == K_VYLINECALLSTATE_ONHOLD || state == K_VYLINECALLSTATE_ONHOLDPENDCONF ||
           state == K_VYLINECALLSTATE_ONHOLDPENDTRANSFER;
}
