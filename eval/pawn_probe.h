// The pawn-structure cache's probe and the passers' king steps. Inline: the
// evaluation's common path reads a cached entry without a call, and
// eval/pawns.cpp uses the same probe for its full term.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "board/Board13.h"
#include "eval/bitops.h"

namespace pawnprobe {

// Slot of a pair of pawn sets in the structure cache: the top bits of the
// products, the only ones every pawn square reaches.
inline size_t slotOf(uint64_t whitepawns, uint64_t blackpawns) {
    static_assert(std::has_single_bit(Board13::PawnEntries));
    constexpr int32_t shift = 64 - std::countr_zero(Board13::PawnEntries);
    const uint64_t h = whitepawns * 0x9E3779B97F4A7C15ULL ^ blackpawns * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<size_t>(h >> shift);
}

// The slot of the board's pawn sets, and whether it holds their entry.
inline Board13::PawnEntry& slotFor(const Board13& b) {
    return b.pawncache[slotOf(b.whitepawns, b.blackpawns)];
}
inline bool holds(const Board13::PawnEntry& e, const Board13& b) {
    return e.white == b.whitepawns && e.black == b.blackpawns;
}

// 3 for each step the black king is farther from a passer of either side
// than the white king.
inline int32_t kingSteps(const Board13& b, uint64_t passers) {
    const int32_t wk = tables::bitOfSquare[b.whitekingpos & 255] & 63;
    const int32_t bk = tables::bitOfSquare[b.blackkingpos & 255] & 63;
    int32_t steps = 0;
    for (uint64_t p = passers; p; p &= p - 1) {
        const int32_t q = std::countr_zero(p);  // p is not 0: one bit-scan instruction
        steps += evalbits::distances[bk][q] - evalbits::distances[wk][q];
    }
    return 3 * steps;
}

// kingSteps of the entry's passers, kept in the entry for the last pair of
// king squares: the kings move in few of the lines that meet a structure.
inline int32_t kingSteps(const Board13& b, Board13::PawnEntry& e) {
    const auto kings = static_cast<uint16_t>((b.whitekingpos & 255) | (b.blackkingpos & 255) << 8);
    if (e.kings != kings) {
        e.kings = kings;
        e.kingSteps = static_cast<int16_t>(kingSteps(b, e.passers));
    }
    return e.kingSteps;
}

}  // namespace pawnprobe
