// CVyCAPIControllerEntry: one ISDN controller of a CAPI application with its CAPI profile.
//
// The root job fills the value and the text from the controller records it receives; the
// manager fills the profile through CAPI_GET_PROFILE.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "capi/capi_entry_points.h"

constexpr std::size_t K_CAPI_PROFILE_BYTES = 64;

class CVyCAPIControllerEntry {
public:
    // id (the controller number); profile zeroed, values 0, text empty.
    explicit CVyCAPIControllerEntry(std::uint32_t id = 0) : m_id(id) {}

    // The controller number: the key under which the controller table keeps the entry.
    std::uint32_t GetId() const { return m_id; }
    const std::array<std::uint8_t, K_CAPI_PROFILE_BYTES>& GetProfile() const { return m_profile; }

    // Calls getProfile with the profile buffer and this entry's controller number and
    // answers its CAPI return code; K_CAPI_NOTINSTALLED without an entry point.
    std::uint32_t FillProfile(VyCAPIGetProfileFn getProfile);
    // Calls getProfile with the profile buffer and controller 0 and answers its CAPI return
    // code; firstWord := the buffer's first 32-bit word (the number of installed controllers
    // in its low 16 bits). K_CAPI_NOTINSTALLED (firstWord 0) without an entry point.
    std::uint32_t CountControllers(VyCAPIGetProfileFn getProfile, std::uint32_t& firstWord);

    // Set by the root job from the controller records.
    std::uint32_t value = 0;
    std::string text;
    std::uint32_t furtherValue = 0;

private:
    std::uint32_t m_id;
    std::array<std::uint8_t, K_CAPI_PROFILE_BYTES> m_profile{};
};
