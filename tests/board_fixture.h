// Shared helpers of the board tests: a heap board with a fixed seed, a
// snapshot of everything placement keeps incrementally, and a recount of
// those summaries from the squares alone.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>

#include "board/Board13.h"
#include "platform/platform.h"

namespace boardtest {

inline constexpr uint64_t Seed = 20240611;
inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";

// Starting points of the random-walk tests: the usual perft positions, with
// castling, en passant and promotions, and one with archbishops and
// chancellors.
inline constexpr const char* WalkFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r1a1k2r/pp1cpppp/8/2pP4/8/8/PPPP1PPP/R1C1KA1R w KQkq c6 0 1",
};

inline std::unique_ptr<Board13> makeBoard(uint64_t seed = Seed) { return std::make_unique<Board13>(seed); }

// Square of a coordinate such as "e4".
inline int32_t sq(const char* name) { return Board13::FirstPos + 16 * ('8' - name[1]) + (name[0] - 'a'); }

struct Snapshot {
    std::array<int8_t, 256> squares;
    int32_t whitekingpos, blackkingpos, hashLow, hashHigh, material, whitepieces, blackpieces, ply;
    uint64_t whitepawns, blackpawns;

    explicit Snapshot(const Board13& b)
        : whitekingpos(b.whitekingpos),
          blackkingpos(b.blackkingpos),
          hashLow(b.hashLow),
          hashHigh(b.hashHigh),
          material(b.material),
          whitepieces(b.whitepieces),
          blackpieces(b.blackpieces),
          ply(b.ply),
          whitepawns(b.whitepawns),
          blackpawns(b.blackpawns) {
        std::copy(std::begin(b.squares), std::end(b.squares), squares.begin());
    }
    bool operator==(const Snapshot&) const = default;
};

// The summaries as they must be for the pieces on the board, computed from
// scratch, so a drift in the incremental updates shows.
inline void expectSummariesMatchSquares(const Board13& b) {
    int32_t low = 0, high = 0, material = 0, counts[2] = {0, 0};
    uint64_t pawns[2] = {0, 0}, occupied[2] = {0, 0}, rooks[2] = {0, 0};
    int32_t advance[2] = {0, 0};
    for (int32_t s = 0; s < 256; s++) {
        int32_t p = b.squares[s];
        if (p == Board13::EmptySquare || p == Board13::Border) continue;
        int32_t bit = Board13::moveBitpos(s);
        int32_t side = p >> 3, t = p & 7;
        low ^= b.hashcodes[p][bit];
        high ^= b.hashcodes[p][64 + bit];
        material += tables::figureValue[p];
        occupied[side] |= 1ULL << bit;
        if (t == 4) rooks[side] |= 1ULL << bit;
        if (t == 0) {
            counts[side] += 1;
            pawns[side] |= 1ULL << bit;
            const int32_t rank = 8 - (bit >> 3);
            advance[side] += side == 0 ? rank - 2 : 7 - rank;
        } else if (t != 7) {
            counts[side] += 1 << (2 * t + 2);
        }
    }
    EXPECT_EQ(b.hashLow, low);
    EXPECT_EQ(b.hashHigh, high);
    EXPECT_EQ(b.material, material);
    EXPECT_EQ(b.whitepieces, counts[0]);
    EXPECT_EQ(b.blackpieces, counts[1]);
    EXPECT_EQ(b.whitepawns, pawns[0]);
    EXPECT_EQ(b.blackpawns, pawns[1]);
    EXPECT_EQ(b.whiteoccupied, occupied[0]);
    EXPECT_EQ(b.blackoccupied, occupied[1]);
    EXPECT_EQ(b.whiterooks, rooks[0]);
    EXPECT_EQ(b.blackrooks, rooks[1]);
    EXPECT_EQ(b.wpawnadvance, advance[0]);
    EXPECT_EQ(b.bpawnadvance, advance[1]);
}

// Every cell outside the 8 x 8 playing area must still be Border.
inline void expectBorderIntact(const Board13& b) {
    for (int32_t s = 0; s < 256; s++) {
        bool playing = (s >> 4) >= 3 && (s >> 4) <= 10 && (s & 15) < 8;
        if (!playing) {
            ASSERT_EQ(b.squares[s], Board13::Border) << "cell " << s;
        }
    }
}

// Captures everything the engine prints while alive.
class OutputCapture {
   public:
    OutputCapture() { platform::setOutput(&out); }
    ~OutputCapture() { platform::setOutput(nullptr); }
    std::string text() const { return out.str(); }

   private:
    std::ostringstream out;
};

}  // namespace boardtest
