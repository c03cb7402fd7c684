// Fixed target sets by bit index (a8 = 0, h1 = 63) for the capture-side
// generation, which needs only how many quiet targets a piece has, not the
// targets one by one: the knight and king squares of each square, each
// sliding direction's ray to the edge, the squares next to a king, and the
// tables that give a slider's reach along a line in one look-up.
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

// The squares a slider reaches along one line (a rank, a file or a
// diagonal) up to and including the first occupied square each way, by
// table: the occupancy of the line's six inner squares, gathered into the
// top six bits by one multiplication, picks a pattern that the line's mask
// cuts down to the line. Along a rank or a diagonal the pattern is the set
// of files reached, repeated on every rank; along a file it is the ranks
// reached, whole. Four look-ups a queen where walking its eight rays took
// eight blocker scans.
struct LineSets {
    static constexpr int32_t Rank = 0, File = 1, Diagonal = 2, AntiDiagonal = 3;
    // By line and bit index: the line's squares but the start square, and
    // the multiplier that gathers its inner squares.
    uint64_t mask[4][64], magic[4][64];
    // By kind (0 files along a row, 1 ranks along a file), the start
    // square's place on the line (its file, or its row) and the inner
    // occupancy.
    uint64_t pattern[2][8][64];
};

namespace detail {
// The line of slide directions d and -d through bit index bit, the start
// square excluded.
constexpr uint64_t lineThrough(int32_t bit, int32_t d) {
    const int32_t s = tables::cellOfBit[bit];
    uint64_t line = 0;
    for (int32_t dir : {d, -d})
        for (int32_t to = s + dir; playing(to); to += dir) line |= bitOf(to);
    return line;
}
constexpr uint64_t fileB = 0x0202020202020202ULL;
// Gathers rows 1 to 6 of file a into the top six bits.
constexpr uint64_t fileGather = 0x0080402010080400ULL;
}  // namespace detail

inline constexpr LineSets lineSets = [] {
    using namespace detail;
    LineSets t{};
    constexpr int32_t dirs[4] = {1, 16, 17, 15};
    for (int32_t l = 0; l < 4; l++)
        for (int32_t bit = 0; bit < 64; bit++) {
            t.mask[l][bit] = lineThrough(bit, dirs[l]);
            t.magic[l][bit] = l == LineSets::File ? fileGather >> (bit & 7) : fileB;
        }
    // The patterns are those of a whole rank or file: where a shorter
    // diagonal ends, its mask cuts them.
    for (int32_t at = 0; at < 8; at++)
        for (int32_t index = 0; index < 64; index++) {
            // Files: index bit j is file j + 1.
            uint64_t files = 0;
            for (int32_t dir : {1, -1})
                for (int32_t f = at + dir; f >= 0 && f < 8; f += dir) {
                    files |= 0x0101010101010101ULL << f;
                    if (f >= 1 && f <= 6 && ((index >> (f - 1)) & 1) != 0) break;
                }
            t.pattern[0][at][index] = files;
            // Rows: the index bit of row r is where the gather puts its square.
            uint64_t rows = 0;
            for (int32_t dir : {1, -1})
                for (int32_t r = at + dir; r >= 0 && r < 8; r += dir) {
                    rows |= 0xFFULL << (8 * r);
                    if (r >= 1 && r <= 6 && (index & (1ULL << (8 * r)) * fileGather >> 58) != 0) break;
                }
            t.pattern[1][at][index] = rows;
        }
    return t;
}();

// The reach of line L from bit through occupied.
template <int32_t L>
[[gnu::always_inline]] constexpr uint64_t lineReach(int32_t bit, uint64_t occupied) {
    const uint64_t mask = lineSets.mask[L][bit];
    const uint32_t index = static_cast<uint32_t>(((occupied & mask) * lineSets.magic[L][bit]) >> 58);
    return lineSets.pattern[L == LineSets::File][L == LineSets::File ? bit >> 3 : bit & 7][index] & mask;
}

static_assert(lineSets.mask[LineSets::Rank][0] == 0xFE &&
              lineSets.mask[LineSets::Diagonal][0] == 0x8040201008040200ULL);
// Spot checks; the tests compare the look-up with a walk for every square,
// line and occupancy of the line.
static_assert(lineReach<LineSets::Rank>(3, 0x24) == 0x34 &&
              lineReach<LineSets::File>(0, 0x0001000000000000ULL) == 0x0001010101010100ULL &&
              lineReach<LineSets::Diagonal>(63, 0) == 0x0040201008040201ULL &&
              lineReach<LineSets::AntiDiagonal>(35, 1ULL << 21) == 0x0102040010200000ULL);

static_assert(targetSets.knight[0] == 0x20400 && targetSets.king[63] == 0x40C0000000000000ULL);
static_assert(targetSets.ray[0][0] == 0xFE && targetSets.ray[1][0] == 0x0101010101010100ULL &&
              targetSets.ray[5][0] == 0x8040201008040200ULL && targetSets.ray[2][0] == 0);
static_assert(targetSets.nextTo[0] == 0 && targetSets.nextTo[48] == 0x302);

}  // namespace movegen
