// The one-line helpers records use on their 32-bit members: store a value, count on, and
// compare two values. They take signed and unsigned 32-bit words alike.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <type_traits>

namespace vy_detail {

template <typename T>
constexpr bool IsWord = std::is_integral<T>::value && sizeof(T) == sizeof(std::uint32_t);

}  // namespace vy_detail

// Stores value into word and hands word back.
template <typename T>
T& VyStoreDword(T& word, T value) {
    static_assert(vy_detail::IsWord<T>, "a 32-bit integer word");
    word = value;
    return word;
}

// Counts counter on by one and hands it back; it wraps from the largest value to the
// smallest (0xFFFFFFFF to 0, 0x7FFFFFFF to -0x80000000) instead of overflowing.
template <typename T>
T& VyIncrementCounter(T& counter) {
    static_assert(vy_detail::IsWord<T>, "a 32-bit integer word");
    counter = static_cast<T>(static_cast<std::uint32_t>(counter) + 1u);
    return counter;
}

// 1 when both values are equal, else 0.
template <typename T>
int VyIsEqualDword(T first, T second) {
    static_assert(vy_detail::IsWord<T>, "a 32-bit integer word");
    return first == second ? 1 : 0;
}
