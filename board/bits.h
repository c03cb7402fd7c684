// Two's-complement helpers. The board and the evaluation are written in
// terms of wrap-around arithmetic, arithmetic right shifts of signed values
// and shift counts taken modulo the width; these helpers say so explicitly
// so that nothing relies on undefined behaviour.
#pragma once

#include <cstdint>

namespace bits {

// C++20 defines these on signed values: >> of a negative value shifts in
// sign bits, and << wraps modulo 2^N. The counts are reduced here, since a
// count at or above the width would still be undefined.

// Arithmetic right shift of a signed 32-bit value, count modulo 32.
constexpr int32_t sar32(int32_t v, int n) { return v >> (n & 31); }

// Arithmetic right shift of a signed 64-bit value, count modulo 64.
constexpr int64_t sar64(int64_t v, int n) { return v >> (n & 63); }

// Left shift of a 32-bit value with wrap-around, count modulo 32.
constexpr int32_t shl32(int32_t v, int n) { return v << (n & 31); }

// Wrapping 32-bit addition and subtraction.
constexpr int32_t add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Truncation to a signed 8-bit value (300 -> 44, 128 -> -128).
constexpr int8_t toInt8(int32_t v) {
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF));
}

// Signed 8-bit increment that wraps from 127 to -128.
constexpr int8_t inc8(int8_t v) { return toInt8(static_cast<int32_t>(v) + 1); }

static_assert(sar32(-3, 2) == -1 && sar32(7, 2) == 1 && sar32(-1, 33) == -1);
static_assert(sar64(INT64_MIN, 63) == -1 && sar64(8, 3) == 1);
static_assert(shl32(1, 31) == INT32_MIN && shl32(1, 32) == 1 && shl32(1, 33) == 2);
static_assert(toInt8(300) == 44 && inc8(127) == -128);

}  // namespace bits
