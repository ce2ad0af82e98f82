#include "foundation/random.h"

#include <cstring>
#include <ctime>

namespace {

// The fixed start: four value words (any values but all zero), the multipliers of
// x(n-1) .. x(n-4), and a carry of 0.
constexpr std::uint32_t K_INITIAL_STATE[9] = {
    0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,  // x(n-1) .. x(n-4)
    5115u,       1776u,       1492u,       2111111111u,  // their multipliers
    0u,                                                  // carry
};

// The scaled value of a 32-bit draw over 2^shift, rounded to the nearest integer.
std::uint32_t Scale(std::uint32_t range, std::uint32_t draw, unsigned shift) {
    const std::uint64_t product = static_cast<std::uint64_t>(range) * draw;
    return static_cast<std::uint32_t>(((product >> (shift - 1)) + 1) >> 1);
}

}  // namespace

CVyRandomClassic::CVyRandomClassic() { Reset(); }

void CVyRandomClassic::Seed(std::uint32_t count) {
    m_seedCount = count;
    Reset();
}

void CVyRandomClassic::SeedFromClock() {
    Seed(static_cast<std::uint32_t>(std::time(nullptr)) & 0x0FFFu);
}

void CVyRandomClassic::Reset() {
    std::memcpy(m_state, K_INITIAL_STATE, sizeof m_state);
    for (std::uint32_t i = 0; i < m_seedCount; ++i) Next();
}

std::uint32_t CVyRandomClassic::Next() {
    std::uint64_t sum = m_state[8];
    for (int i = 0; i < 4; ++i) sum += static_cast<std::uint64_t>(m_state[i]) * m_state[4 + i];
    m_state[3] = m_state[2];
    m_state[2] = m_state[1];
    m_state[1] = m_state[0];
    m_state[0] = static_cast<std::uint32_t>(sum);
    m_state[8] = static_cast<std::uint32_t>(sum >> 32);
    return m_state[0];
}

std::uint32_t CVyRandomClassic::NextBelow(std::uint32_t n) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * Next()) >> 32);
}

VyResult CVyRandomClassic::Fill(void* buffer, std::uint32_t width, std::size_t count, std::uint32_t range,
                                std::uint32_t base, bool isSigned) {
    if (!buffer) return K_VYRES_POINTER;
    if (count == 0) return K_VYRES_FAIL;
    if (width == 0) width = 1;
    if (width != 1 && width != 2 && width != 4) return K_VYRES_OK;
    Reset();

    std::uint32_t cap = 0xFFFFFFFFu;
    if (isSigned) {
        cap = width == 1 ? 0x7Fu : width == 2 ? 0x7FFFu : 0x7FFFFFFFu;
    } else if (width != 4) {
        cap = width == 1 ? 0xFFu : 0xFFFFu;
    }
    if (range > cap) range = cap;

    auto* out = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t draw = Next();
        std::uint32_t value;
        if (!isSigned) {
            value = base + Scale(range, draw, 32);
        } else if (draw & 0x80000000u) {
            // The magnitude of a negative 32-bit value, without the overflow of -INT32_MIN.
            value = 0u - base - Scale(range, 0u - draw, 31);
        } else {
            value = base + Scale(range, draw, 31);
        }
        if (width == 1) {
            out[i] = static_cast<unsigned char>(value);
        } else if (width == 2) {
            const auto half = static_cast<std::uint16_t>(value);
            std::memcpy(out + i * 2, &half, 2);
        } else {
            std::memcpy(out + i * 4, &value, 4);
        }
    }
    return K_VYRES_OK;
}
