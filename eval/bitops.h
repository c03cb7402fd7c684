// Bit tools of the evaluation: king distance and the branch-free
// comparisons the terms are written with (the bit counts and the bit scan
// are the board's, in board/bits.h).
#pragma once

#include <array>
#include <cstdint>

#include "board/bits.h"

namespace evalbits {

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

static_assert(isGT(5, 4) == 1 && isGT(4, 4) == 0 && isGT(-3, 2) == 0 && isGT(65535, 0) == 1);
static_assert(select(0, 7, -9) == 7 && select(1, 7, -9) == -9);
// a8 = 0, h1 = 63, e4 = 36, b6 = 17.
static_assert(dist(0, 63) == 7 && dist(36, 36) == 0 && dist(36, 17) == 3 && dist(17, 36) == 3 &&
              dist(7, 56) == 7);

}  // namespace evalbits
