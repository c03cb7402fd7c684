// The fixed target sets of the capture side against walks on the board.
#include <gtest/gtest.h>

#include <cstdint>

#include "movegen/target_sets.h"

namespace {

using movegen::LineSets;

// The squares of the line through bit along board step d (both ways) up to
// and including the first occupied one each way, walked on the 16 x 16
// board's cells.
uint64_t walkedReach(int32_t bit, int32_t d, uint64_t occupied) {
    const auto playing = [](int32_t s) { return s >= 48 && s < 176 && (s & 15) < 8; };
    const auto bitOf = [](int32_t s) { return 1ULL << (((s >> 4) - 3) * 8 + (s & 7)); };
    uint64_t reach = 0;
    for (int32_t dir : {d, -d})
        for (int32_t to = tables::cellOfBit[bit] + dir; playing(to); to += dir) {
            reach |= bitOf(to);
            if ((occupied & bitOf(to)) != 0) break;
        }
    return reach;
}

template <int32_t L>
uint64_t lookedUp(int32_t bit, uint64_t occupied) {
    return movegen::lineReach<L>(bit, occupied);
}

}  // namespace

// Every square, every line through it and every occupancy of that line,
// with the squares off the line occupied or not: the one look-up must give
// the walk's reach, and the start square's own piece must not count.
TEST(MovegenTargetSets, LineReachIsTheWalkForEveryOccupancy) {
    struct Line {
        int32_t step;
        uint64_t (*reach)(int32_t, uint64_t);
    } lines[] = {{1, lookedUp<LineSets::Rank>},
                 {16, lookedUp<LineSets::File>},
                 {17, lookedUp<LineSets::Diagonal>},
                 {15, lookedUp<LineSets::AntiDiagonal>}};
    for (const Line& line : lines) {
        for (int32_t bit = 0; bit < 64; bit++) {
            const uint64_t through = walkedReach(bit, line.step, 0);
            uint64_t occ = 0;
            do {
                for (uint64_t off : {uint64_t{0}, ~through}) {
                    const uint64_t occupied = occ | off | 1ULL << bit;
                    ASSERT_EQ(line.reach(bit, occupied), walkedReach(bit, line.step, occupied))
                        << "step " << line.step << " bit " << bit << " occupied " << std::hex << occupied;
                }
                occ = (occ - through) & through;  // the next subset of the line
            } while (occ != 0);
        }
    }
}
