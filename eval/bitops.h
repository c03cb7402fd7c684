// Bit tools of the evaluation: population count, bit scan, king distance
// and the branch-free comparisons the terms are written with.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/bits.h"
#include "board/tables.h"

namespace evalbits {

// Number of set bits: the CPU's instruction where the build targets one,
// else the SWAR method, the byte sums added up by one multiplication.
constexpr int32_t popCount(uint64_t b) {
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    uint64_t a = b - ((b >> 1) & tables::m1);
    uint64_t c = (a & tables::m2) + ((a >> 2) & tables::m2);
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

// Bit index of a set with exactly one bit.
constexpr int32_t deBruijn(uint64_t v) { return tables::magictable[(v * tables::magic) >> 58]; }

// 1 when value > limit, else 0; exact for differences in [-65536, 65535].
constexpr int32_t isGT(int32_t value, int32_t limit) {
    return bits::sar32(bits::sub32(limit, value), 16) & 1;
}

// x when s is 0, y when s is 1.
constexpr int32_t select(int32_t s, int32_t x, int32_t y) {
    int32_t m = bits::sub32(s, 1);
    return bits::add32(m & x, ~m & y);
}

// King distance of two bit indices (larger of row and file distance).
constexpr int32_t dist(int32_t a, int32_t b) {
    int32_t r = bits::sar32((a & 248) - (b & 248), 3);
    int32_t f = (a & 7) - (b & 7);
    r = select(isGT(0, r), r, -r);
    f = select(isGT(0, f), f, -f);
    return select(isGT(f, r), r, f);
}

// dist of every pair of bit indices: the passed-pawn terms ask for five
// distances a passer, and a lookup is a fraction of the arithmetic.
inline constexpr std::array<std::array<uint8_t, 64>, 64> distances = [] {
    std::array<std::array<uint8_t, 64>, 64> t{};
    for (int32_t a = 0; a < 64; a++)
        for (int32_t b = 0; b < 64; b++) t[a][b] = static_cast<uint8_t>(dist(a, b));
    return t;
}();
constexpr int32_t distance(int32_t a, int32_t b) { return distances[a & 63][b & 63]; }

static_assert(popCount(0) == 0 && popCount(0xFFFFFFFFFFFFFFFFULL) == 64 &&
              popCount(0x8000000000000001ULL) == 2 && popCount(0x00FF00000000FF00ULL) == 16);
static_assert(sparseCount(0) == 0 && sparseCount(0x8000000000000001ULL) == 2 && sparseCount(~0ULL) == 64);
static_assert(deBruijn(1) == 0 && deBruijn(1ULL << 63) == 63 && deBruijn(1ULL << 36) == 36);
static_assert(isGT(5, 4) == 1 && isGT(4, 4) == 0 && isGT(-3, 2) == 0 && isGT(65535, 0) == 1);
static_assert(select(0, 7, -9) == 7 && select(1, 7, -9) == -9);
// a8 = 0, h1 = 63, e4 = 36, b6 = 17.
static_assert(dist(0, 63) == 7 && dist(36, 36) == 0 && dist(36, 17) == 3 && dist(17, 36) == 3 &&
              dist(7, 56) == 7);

}  // namespace evalbits
