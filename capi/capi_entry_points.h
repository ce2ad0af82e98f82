// The CAPI 2.0 entry points, as the Windows interface of the standard declares them, and the
// table of them that the CAPI manager holds.
//
// Nothing in this system loads a CAPI library: whoever owns the manager fills the table
// (with the exports of a CAPI DLL, or with a stand-in). The argument order and the return
// codes are those of the standard; 0 is success. The table is for 64-bit processes, where
// Windows has one calling convention.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

using VyCAPIRegisterFn = std::uint32_t (*)(std::uint32_t messageBufferSize, std::uint32_t maxLogicalConnection,
                                           std::uint32_t maxBDataBlocks, std::uint32_t maxBDataLen,
                                           std::uint32_t* applId);
using VyCAPIReleaseFn = std::uint32_t (*)(std::uint32_t applId);
using VyCAPIPutMessageFn = std::uint32_t (*)(std::uint32_t applId, void* message);
// The message handed out stays valid until the next call for the same application.
using VyCAPIGetMessageFn = std::uint32_t (*)(std::uint32_t applId, void** message);
// Fills a 64-byte buffer with the zero-terminated manufacturer name.
using VyCAPIGetManufacturerFn = std::uint32_t (*)(char* buffer);
using VyCAPIGetVersionFn = std::uint32_t (*)(std::uint32_t* capiMajor, std::uint32_t* capiMinor,
                                             std::uint32_t* manufacturerMajor, std::uint32_t* manufacturerMinor);
// Fills an 8-byte buffer with the zero-terminated serial number.
using VyCAPIGetSerialNumberFn = std::uint32_t (*)(char* buffer);
// Fills a 64-byte buffer with the profile of controller (controller 0: the number of
// controllers in the first 16-bit word).
using VyCAPIGetProfileFn = std::uint32_t (*)(void* buffer, std::uint32_t controller);
using VyCAPIInstalledFn = std::uint32_t (*)();

struct CVyCAPIEntryPoints {
    VyCAPIPutMessageFn putMessage = nullptr;
    VyCAPIGetMessageFn getMessage = nullptr;
    VyCAPIRegisterFn registerApplication = nullptr;
    VyCAPIReleaseFn release = nullptr;
    VyCAPIGetManufacturerFn getManufacturer = nullptr;
    VyCAPIGetVersionFn getVersion = nullptr;
    VyCAPIGetSerialNumberFn getSerialNumber = nullptr;
    VyCAPIGetProfileFn getProfile = nullptr;
    VyCAPIInstalledFn installed = nullptr;
};
