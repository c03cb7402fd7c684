// Fixed target sets by bit index (a8 = 0, h1 = 63) for the capture-side
// generation, which needs only how many quiet targets a piece has, not the
// targets one by one: the knight and king squares of each square, each
// sliding direction's ray to the edge, and the squares next to a king.
#pragma once

#include <array>
#include <cstdint>

#include "board/tables.h"

namespace movegen {

// Sliding directions on the 16 x 16 board in the generator's order: the
// rook's four, then the bishop's. The first two of each four raise the
// bit index, the last two lower it.
inline constexpr int32_t slideDirs[8] = {1, 16, -1, -16, 15, 17, -15, -17};

struct TargetSets {
    uint64_t knight[64], king[64];
    uint64_t ray[8][64];  // by index into slideDirs, the start square excluded
    // By board cell of the king (any of the 256): the playing squares one
    // king step away.
    uint64_t nextTo[256];
};

namespace detail {
constexpr bool playing(int32_t s) {
    return s >= 0 && s < 256 && (s >> 4) >= 3 && (s >> 4) <= 10 && (s & 15) < 8;
}
constexpr uint64_t bitOf(int32_t s) { return 1ULL << (((s >> 4) - 3) * 8 + (s & 7)); }
}  // namespace detail

inline constexpr TargetSets targetSets = [] {
    using namespace detail;
    using tables::kingSteps;
    using tables::knightJumps;
    TargetSets t{};
    for (int32_t bit = 0; bit < 64; bit++) {
        const int32_t s = tables::cellOfBit[bit];
        for (int32_t d : kingSteps)
            if (playing(s + d)) t.king[bit] |= bitOf(s + d);
        for (int32_t d : knightJumps)
            if (playing(s + d)) t.knight[bit] |= bitOf(s + d);
        for (int32_t i = 0; i < 8; i++)
            for (int32_t to = s + slideDirs[i]; playing(to); to += slideDirs[i]) t.ray[i][bit] |= bitOf(to);
    }
    for (int32_t k = 0; k < 256; k++)
        for (int32_t d : kingSteps)
            if (playing(k + d)) t.nextTo[k] |= bitOf(k + d);
    return t;
}();

static_assert(targetSets.knight[0] == 0x20400 && targetSets.king[63] == 0x40C0000000000000ULL);
static_assert(targetSets.ray[0][0] == 0xFE && targetSets.ray[1][0] == 0x0101010101010100ULL &&
              targetSets.ray[5][0] == 0x8040201008040200ULL && targetSets.ray[2][0] == 0);
static_assert(targetSets.nextTo[0] == 0 && targetSets.nextTo[48] == 0x302);

}  // namespace movegen
