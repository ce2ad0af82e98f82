// The process-wide running number: it numbers the framework's messages and the UI objects
// of every catalog, so a number is never handed out twice in the process.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

// The counter plus one, stored as the new counter in one atomic step (after 0xFFFFFFFF
// comes 2): unique across every thread that takes numbers.
std::uint32_t VyTakeRunningNumber();
// Sets the counter (a message distributor's construction sets it to 1).
void VySetRunningNumber(std::uint32_t value);
