// CVyRandomClassic: a small deterministic pseudo-random generator.
//
// NOT FOR SECRETS. The sequence follows from a seed count of at most 32 bits, and a clock
// seed has only 4096 values, so anyone can replay every sequence it can give. Use it where
// repeatable or merely varied values are wanted (test data, spreading work). An identifier
// that another party must not guess (a session or peer token, a nonce, a key) comes from
// the system's cryptographic generator instead (BCryptGenRandom on Windows), never from here.
//
// The generator is Marsaglia's multiply-with-carry "mother" generator
//     x(n) = 2111111111 x(n-4) + 1492 x(n-3) + 1776 x(n-2) + 5115 x(n-1) + carry
// over 32-bit words, started from one fixed state. The state and the multipliers are the
// same in every build, so equal seed counts give equal sequences everywhere.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "result/result_codes.h"

class CVyRandomClassic {
public:
    CVyRandomClassic();
    virtual ~CVyRandomClassic() = default;

    // Sets the seed count and resets the state.
    void Seed(std::uint32_t count);
    // Seed count = the current time in seconds, low 12 bits (0 to 4095); resets the state.
    void SeedFromClock();
    // Loads the fixed initial state, then runs as many steps as the seed count says.
    void Reset();

    // One step of the generator.
    std::uint32_t Next();
    // A value from 0 to n-1 (0 when n is 0): the high 32 bits of n × Next().
    std::uint32_t NextBelow(std::uint32_t n);

    // Resets the state, then writes count elements of width bytes (0 and 1 mean 1, else 2
    // or 4) into buffer, in the machine's byte order.
    //   unsigned: base + range × Next() / 2^32, rounded; range capped at 255 (width 1) or
    //             0xFFFF (width 2), so an element lies from base to base + range.
    //   signed:   range capped at 127, 0x7FFF or 0x7FFFFFFF; the 32-bit value taken as
    //             signed scales its magnitude over 2^31 the same way: a negative value gives
    //             -base minus the scaled magnitude, any other base plus it.
    // Sums wrap around at the element width. A null buffer gives 0x8000000D, a count of 0
    // 0x80000000 (nothing written, state untouched); any other width writes nothing and
    // returns 0.
    VyResult Fill(void* buffer, std::uint32_t width, std::size_t count, std::uint32_t range,
                  std::uint32_t base, bool isSigned);

    std::uint32_t GetSeedCount() const { return m_seedCount; }

private:
    std::uint32_t m_seedCount = 0;
    // x(n-1) .. x(n-4), their multipliers in the same order, then the carry.
    std::uint32_t m_state[9] = {};
};
