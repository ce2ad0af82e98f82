// Result codes of the ISDN CAPI layer beside the shared ones of result/result_codes.h, and
// the CAPI 2.0 return codes that this layer produces itself.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "result/result_codes.h"

// A CAPI 2.0 entry point answered with a non-zero return code.
constexpr VyResult K_VYRES_CAPIFAILED = 0x80000023;
// Nothing found, or nothing free (pool and lookup answers; not a failure of the caller).
constexpr VyResult K_VYRES_NONEFOUND = 0x40000000;

// CAPI 2.0 return codes (the values of the standard's Info words).
constexpr std::uint32_t K_CAPI_NOERROR = 0x0000;
// Registration could not get an operating-system resource.
constexpr std::uint32_t K_CAPI_REGOSRESOURCEERR = 0x1008;
// Not installed.
constexpr std::uint32_t K_CAPI_NOTINSTALLED = 0x1009;
// Illegal application number.
constexpr std::uint32_t K_CAPI_ILLAPPNR = 0x1101;
// Illegal command or subcommand, or a message shorter than 12 bytes.
constexpr std::uint32_t K_CAPI_ILLCMDORSUBCMDORMSGTOSMALL = 0x1102;
// The message queue is full.
constexpr std::uint32_t K_CAPI_SENDQUEUEFULL = 0x1103;
// The message queue is empty.
constexpr std::uint32_t K_CAPI_RECEIVEQUEUEEMPTY = 0x1104;
// Message exchange could not get an operating-system resource.
constexpr std::uint32_t K_CAPI_MSGOSRESOURCEERR = 0x1108;
// Illegal controller.
constexpr std::uint32_t K_CAPI_ILLCONTROLLER = 0x2002;
