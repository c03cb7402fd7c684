// Two's-complement helpers. The board and the evaluation are written in
// terms of wrap-around arithmetic, arithmetic right shifts of signed values
// and shift counts taken modulo the width; these helpers say so explicitly
// so that nothing relies on undefined behaviour. Below them, the bit counts
// and the bit scan of 64-bit sets that generation and evaluation share.
#pragma once

#include <array>
#include <bit>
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

inline constexpr uint64_t m1 = 0x5555555555555555ULL;
inline constexpr uint64_t m2 = 0x3333333333333333ULL;

// Number of set bits: the CPU's instruction where the build targets one,
// else the SWAR method, the byte sums added up by one multiplication.
constexpr int32_t popCount(uint64_t b) {
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    uint64_t a = b - ((b >> 1) & m1);
    uint64_t c = (a & m2) + ((a >> 2) & m2);
    c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int32_t>((c * 0x0101010101010101ULL) >> 56);
#endif
}

// Number of set bits, one loop step a bit: cheaper than popCount for the
// sets of a few pawns the structure terms count.
constexpr int32_t sparseCount(uint64_t b) {
    int32_t n = 0;
    for (; b; b &= b - 1) n++;
    return n;
}

inline constexpr uint64_t magic = 0x03f79d71b4cb0a89ULL;

// De Bruijn bit-scan table for magic.
inline constexpr std::array<int8_t, 64> magictable = [] {
    std::array<int8_t, 64> t{};
    for (int i = 0; i < 64; i++) t[((1ULL << i) * magic) >> 58] = static_cast<int8_t>(i);
    return t;
}();
static_assert(magictable[((1ULL << 63) * magic) >> 58] == 63);

// Bit index of a set with exactly one bit.
constexpr int32_t deBruijn(uint64_t v) { return magictable[(v * magic) >> 58]; }

static_assert(popCount(0) == 0 && popCount(0xFFFFFFFFFFFFFFFFULL) == 64 &&
              popCount(0x8000000000000001ULL) == 2 && popCount(0x00FF00000000FF00ULL) == 16);
static_assert(sparseCount(0) == 0 && sparseCount(0x8000000000000001ULL) == 2 && sparseCount(~0ULL) == 64);
static_assert(deBruijn(1) == 0 && deBruijn(1ULL << 63) == 63 && deBruijn(1ULL << 36) == 36);
static_assert(sar32(-3, 2) == -1 && sar32(7, 2) == 1 && sar32(-1, 33) == -1);
static_assert(sar64(INT64_MIN, 63) == -1 && sar64(8, 3) == 1);
static_assert(shl32(1, 31) == INT32_MIN && shl32(1, 32) == 1 && shl32(1, 33) == 2);
static_assert(toInt8(300) == 44 && inc8(127) == -128);

}  // namespace bits
