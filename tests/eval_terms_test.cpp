// The evaluation's terms one by one: bit tools, pawn structure and passed
// pawns, king shelter, development, castling rights and the draw test.
// Scores are White's point of view unless a test says otherwise.
#include <bit>
#include <random>

#include "eval/bitops.h"
#include "eval/tables.h"
#include "tests/board_fixture.h"

using boardtest::makeBoard;
using bits::deBruijn;
using evalbits::dist;
using evalbits::distance;
using evalbits::isGT;
using bits::popCount;
using evalbits::select;

namespace {

std::unique_ptr<Board13> setup(const char* fen, int32_t flags = 0) {
    auto b = makeBoard();
    b->boardSetup(fen);
    b->boardflags = flags;
    return b;
}

}  // namespace

TEST(EvalBits, PopCountDeBruijnDist) {
    EXPECT_EQ(popCount(0xFFFFFFFFFFFFFFFFULL), 64);
    EXPECT_EQ(popCount(0), 0);
    EXPECT_EQ(popCount(0x00FF00000000FF00ULL), 16);
    EXPECT_EQ(popCount(0x8000000100000001ULL), 3);
    // Against the library count: sparse and dense words, every byte pattern
    // in every byte, alone and with all bits below it set.
    std::mt19937_64 rng(20240614);
    for (int i = 0; i < 20000; i++) {
        const uint64_t x = rng(), sparse = x & rng() & rng();
        ASSERT_EQ(popCount(x), std::popcount(x)) << x;
        ASSERT_EQ(popCount(sparse), std::popcount(sparse)) << sparse;
        ASSERT_EQ(popCount(~sparse), std::popcount(~sparse)) << ~sparse;
    }
    for (uint64_t v = 0; v < 256; v++)
        for (int shift = 0; shift < 64; shift += 8) {
            const uint64_t alone = v << shift, belowFull = alone | ((1ULL << shift) - 1);
            ASSERT_EQ(popCount(alone), std::popcount(alone)) << alone;
            ASSERT_EQ(popCount(belowFull), std::popcount(belowFull)) << belowFull;
        }
    // Every single bit scans back to its index.
    for (int32_t i = 0; i < 64; i++) EXPECT_EQ(deBruijn(1ULL << i), i);

    struct Case {
        int32_t a, b, d;
    } cases[] = {{0, 63, 7},  {63, 0, 7}, {36, 36, 0}, {7, 56, 7},
                 {36, 17, 3}, {52, 4, 6}, {8, 4, 4},   {1, 8, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(dist(c.a, c.b), c.d) << c.a << "-" << c.b;
        EXPECT_EQ(distance(c.a, c.b), c.d) << c.a << "-" << c.b;
    }
    // The passed-pawn terms' lookup is the arithmetic on every pair.
    for (int32_t a = 0; a < 64; a++)
        for (int32_t b = 0; b < 64; b++) ASSERT_EQ(distance(a, b), dist(a, b)) << a << "-" << b;

    // Exact over the whole range the terms use.
    for (int32_t v = -300; v <= 300; v += 7)
        for (int32_t l = -300; l <= 300; l += 11) {
            ASSERT_EQ(isGT(v, l), v > l ? 1 : 0) << v << " " << l;
            ASSERT_EQ(select(isGT(v, l), v, l), v > l ? l : v);
        }
}

TEST(EvalBits, StructureTable) {
    // Islands minus one; all eight files count as three islands' worth.
    EXPECT_EQ(evaltables::pawnstructure[0], 0);
    EXPECT_EQ(evaltables::pawnstructure[0x7F], 0);  // a-g, one island
    EXPECT_EQ(evaltables::pawnstructure[0xFF], 2);  // a-h, one island, yet 2
    EXPECT_EQ(evaltables::pawnstructure[0xDB], 2);  // ab de gh
    EXPECT_EQ(evaltables::pawnstructure[0x33], 1);  // ab ef
}

// evalPawn on small fixtures; the comment gives the terms that make up each
// figure (s structure, i isolated, k backward, c candidates, p passers).
TEST(EvalPawn, Fixtures) {
    struct Case {
        const char* fen;
        int32_t side, expected;
        const char* why;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 0, 0, "start: s 2 - 2, nothing else"},
        {"4k3/8/8/8/8/8/8/4K3 w", 0, 0, "no pawns"},
        {"4k3/ppppppp1/8/8/8/8/PPPPPPPP/4K3 w", 0, -10,
         "unbroken a-h chain: s 2 - 0 = -20; h2 candidate (g2 vs g7, no attackers) +10"},
        {"4k3/ppppppp1/8/8/8/8/PPPPPPP1/4K3 w", 0, 0, "a-g chain against a-g: all blocked, s 0"},
        {"4k3/pp6/8/8/8/8/P1P5/4K3 w", 0, -30, "a2 c2 isolated, both blocked or outnumbered: i 2"},
        {"4k3/p1p5/8/8/8/8/PP6/4K3 w", 0, 30, "mirror: Black's a7 c7 isolated"},
        {"4k3/8/8/3pp3/3P4/2P5/8/4K3 w", 0, -30,
         "c3 backward (d4 is ahead of it); e5 outnumbered by its attacker d4, not a candidate"},
        {"4k3/8/3p4/8/2PP4/8/8/4K3 w", 0, 35, "c4 candidate on rank 4 +20; d6 isolated -(-15)"},
        {"4k3/8/8/7p/6P1/7P/8/4K3 w", 0, 35, "g4 candidate, h3 defends against h5 +20; h5 isolated +15"},
        {"4k3/8/8/7p/6P1/8/7P/4K3 w", 0, 15, "h2 does not defend g4: attackers win, no candidate; +15"},
        {"4k3/8/8/6p1/7P/p7/P5P1/4K3 w", 0, 15,
         "h4 gets no defender from a2 across the board edge; a2 -15, a3 g5 isolated +30"},
        {"4k3/p5p1/P7/7p/6P1/8/8/4K3 w", 0, -15,
         "mirror: h5 gets no defender from a7 across the board edge; a7 +15, a6 g4 isolated -30"},
        {"4k3/8/8/4P3/8/8/8/4K3 w", 0, 62, "e5 passer 80 + 3 x (3 - 4); isolated -15"},
        {"3k4/8/8/4P3/8/4P3/8/K7 w", 0, 47, "doubled: only e5 counts, 80 + 3 x (3 - 4); isolated 2 x -15"},
        {"k7/8/4p3/8/4p3/8/8/7K w", 0, -47, "doubled black: only e4 counts 80 + 3 x (3 - 4); +30 isolated"},
    };
    for (const Case& c : cases) {
        auto b = setup(c.fen);
        EXPECT_EQ(b->evalPawn(c.side), c.expected) << c.fen << " (" << c.why << ")";
    }
}

// The passer's race against the enemy king. The king is given a tempo when
// it is its side's turn; a piece besides pawns switches the race off.
TEST(EvalPawn, UnstoppablePasser) {
    struct Case {
        const char* fen;
        int32_t side, expected;
        const char* why;
    } cases[] = {
        // a7: 125 + 3 x (dist to e8 4 - dist to e1 6) - 15 isolated = 104.
        {"4k3/P7/8/8/8/8/8/4K3 b", 8, 804, "king 4 from a8 > 1 + 1: 700"},
        {"4kn2/P7/8/8/8/8/8/4K3 b", 8, 104, "a black knight: no race"},
        // c8 king: 125 + 3 x (2 - 6) - 15 = 98.
        {"2k5/P7/8/8/8/8/8/4K3 w", 0, 798, "2 > 1 with White to move"},
        {"2k5/P7/8/8/8/8/8/4K3 b", 8, 98, "2 > 1 + 1 fails with Black to move"},
        // h2 against a king on f1: 125 + 3 x (2 - 6) = 113, +15 for isolated.
        {"4k3/8/8/8/8/8/7p/5K2 w", 0, -98, "2 > 1 + 1 fails with White to move"},
        {"4k3/8/8/8/8/8/7p/5K2 b", 8, -798, "2 + 1 > 2 with Black to move"},
        {"4k3/8/8/8/8/8/7p/3K4 w", 0, -804, "d1: 4 > 2"},
        {"4k3/8/8/8/8/8/7p/3KR3 b", 8, -104, "a white rook: no race, 125 + 3 x (4 - 6)"},
    };
    for (const Case& c : cases) {
        auto b = setup(c.fen);
        EXPECT_EQ(b->evalPawn(c.side), c.expected) << c.fen << " (" << c.why << ")";
    }
}

// The race runs against a side with nothing but pawns however many it has,
// all eight included (their count reaches bit 3 of the count word): a
// knight beside the same pawns is what takes the 700 away. White's b7
// against the king on h3, 6 > 1; Black's pawns on rank 5, files a onward.
TEST(EvalPawn, RaceAgainstAnyNumberOfPawns) {
    for (int32_t pawns = 1; pawns <= 8; pawns++) {
        const std::string rank5 = std::string(static_cast<size_t>(pawns), 'p') +
                                  (pawns < 8 ? std::to_string(8 - pawns) : std::string());
        const std::string rest = "/1P6/8/" + rank5 + "/8/7k/8/K7";
        auto bare = setup(("8" + rest).c_str());
        auto knight = setup(("7n" + rest).c_str());
        EXPECT_EQ(bare->evalPawn(0) - knight->evalPawn(0), 700) << pawns << " black pawns";
    }
}

// The pawn cache keeps the structure score and both passed sets by pair of
// pawn sets: a hit, met again with the kings elsewhere or the other side to
// move, must score as a cache that has seen nothing.
TEST(EvalPawn, CacheHitsScoreAsAFreshCache) {
    std::mt19937 rng(20240613);
    int positions = 0;
    for (const char* fen : boardtest::WalkFens) {
        auto warm = makeBoard();
        int32_t colour;
        for (int game = 0; game < 12; game++) {
            ASSERT_EQ(warm->setupFen(fen, colour), "") << fen;
            for (int ply = 0; ply < 40; ply++, positions++) {
                int32_t hit[2], cold[2];
                for (int32_t side : {0, 1}) hit[side] = warm->evalPawn(side * Board13::Black);
                std::vector<Board13::PawnEntry> kept;
                kept.swap(warm->pawncache);
                warm->pawnCacheInit();
                for (int32_t side : {0, 1}) cold[side] = warm->evalPawn(side * Board13::Black);
                warm->pawncache.swap(kept);
                ASSERT_EQ(hit[0], cold[0]) << fen << " game " << game << " ply " << ply;
                ASSERT_EQ(hit[1], cold[1]) << fen << " game " << game << " ply " << ply;
                warm->generatenocapture = true;
                warm->generateMovesAllPieces(colour);
                std::vector<int32_t> list;
                warm->moveLast();
                for (int32_t m = warm->moveNext(); m != 0; m = warm->moveNext())
                    if (Board13::moveCapturedPiece(m) != 7 || Board13::isCastle(m)) list.push_back(m);
                if (list.empty()) break;
                warm->doMove(list[rng() % list.size()]);
                colour ^= Board13::Black;
            }
        }
    }
    EXPECT_GT(positions, 2000);
}

TEST(EvalKing, Shield) {
    const int32_t blackRights = Board13::BlackCanCastleLong | Board13::BlackCanCastleShort;
    const int32_t whiteRights = Board13::WhiteCanCastleLong | Board13::WhiteCanCastleShort;
    struct Case {
        const char* fen;
        int32_t flags, expected;
        const char* why;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 15, 0, "both may castle"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 0, 0, "full shields: -10 + 10"},
        {"q3k3/8/8/8/8/8/5PPP/6K1 w", blackRights, -5, "g1 behind f2 g2 h2: a = -10"},
        {"q3k3/8/8/8/8/8/6PP/7K w", blackRights, -5, "h1: g2 h2 and the off-board square, n = 3"},
        {"q3k3/8/8/8/8/8/8/7K w", blackRights, -25, "h1 bare: only the off-board square, n = 1"},
        {"q3k3/8/8/8/8/8/PP6/K7 w", blackRights, -5, "a1 behind a2 b2 and the off-board square: n = 3"},
        {"q3k3/8/8/8/8/8/K7/8 w", blackRights, -25, "a2 bare: only the off-board square, n = 1"},
        {"K2qk3/8/8/8/8/8/8/8 w", blackRights, -5, "a8: all three squares in front are off the board"},
        {"q3k3/8/8/8/8/P6K/8/8 w", blackRights, -25, "h3: a3 is no shelter across the board edge"},
        {"q3k3/8/8/8/8/8/5PPP/6K1 w", 0, -5, "White has no queen: Black's shield not counted"},
        {"4k3/8/8/8/8/8/5PPP/6K1 w", blackRights, 0, "Black has no queen: nothing"},
        {"7k/6pp/8/8/8/8/8/Q3K3 w", whiteRights, 5, "h8 behind g7 h7 plus the off-board diagonal: m = 3"},
        {"6k1/5ppp/8/8/8/8/8/Q3K3 w", whiteRights, 5, "g8 behind f7 g7 h7"},
        {"6k1/8/8/8/8/8/8/Q3K3 w", whiteRights, 35, "g8 bare: b = 70"},
        {"7k/8/8/8/8/8/8/Q3K3 w", whiteRights, 25, "h8 bare: one off-board diagonal"},
        {"k7/8/8/8/8/8/8/Q3K3 w", whiteRights, 25, "a8 bare: one off-board diagonal"},
        {"8/7k/6pp/8/8/8/8/Q3K3 w", whiteRights, 5, "h7 behind g6 h6 plus the off-board diagonal: m = 3"},
        {"8/8/8/8/8/8/8/Q3K2k w", whiteRights, 15, "h1: only the two off-board diagonals count, m = 2"},
        {"8/8/k6p/8/8/8/8/Q3K3 w", whiteRights, 25, "a6: h6 is no shelter across the board edge"},
        {"q5k1/8/8/8/8/8/5PPP/Q5K1 w", 0, 30, "a = -10, b = 70"},
        // A fourth queen carries past bits 14-15 and still is a queen.
        {"qqqqk3/8/8/8/8/8/8/7K w", blackRights, -25, "h1 bare against four queens"},
        {"6k1/8/8/8/8/8/8/QQQQK3 w", whiteRights, 35, "g8 bare against four queens"},
        {"qqqqk3/qqq5/8/8/8/8/8/7K w", blackRights, -25, "h1 bare against seven queens"},
        {"q5k1/5ppp/8/8/8/8/8/Q5K1 w", 0, -30, "a = -70, b = 10"},
    };
    for (const Case& c : cases) {
        auto b = setup(c.fen, c.flags);
        EXPECT_EQ(b->evalKing(), c.expected) << c.fen << " (" << c.why << ")";
    }
}

TEST(EvalOpening, DevelopmentAndFlags) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";
    struct Case {
        const char* fen;
        int32_t flags, expected, flagsAfter;
    } cases[] = {
        {start, 63, 0, 63},                                                     // -130 + 130
        {start, 15, 0, 15},                                                     // switched off
        {start, 16 | 3, -130, 16 | 3},                                          // only White's part
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b", 63, 25, 63},        // e2 gone: -105
        {"rnbqkbnr/pppppppp/8/8/2BPP3/2N1BN2/PPP2PPP/R2QK2R w", 63, 130, 47},   // White done
        {"r2qk2r/ppp2ppp/2n1bn2/2bpp3/8/8/PPPPPPPP/RNBQKBNR w", 63, -130, 31},  // Black done
    };
    for (const Case& c : cases) {
        auto b = setup(c.fen, c.flags);
        EXPECT_EQ(b->evalOpening(), c.expected) << c.fen;
        EXPECT_EQ(b->boardflags, c.flagsAfter) << c.fen;
    }

    // Once cleared, a piece going home does not switch the term back on.
    auto b = setup("rnbqkbnr/pppppppp/8/8/2BPP3/2N1BN2/PPP2PPP/R2QK2R w", 63);
    EXPECT_EQ(b->evalOpening(), 130);
    b->delPiece(Board13::WhiteKnight, boardtest::sq("c3"));
    b->addPiece(Board13::WhiteKnight, boardtest::sq("b1"));
    EXPECT_EQ(b->evalOpening(), 130);
    EXPECT_EQ(b->boardflags & 16, 0);
}

TEST(EvalCastle, Signs) {
    struct Case {
        int32_t flags, expected;
    } cases[] = {{0, 0},       {15, 0},  {63, 0},  {1, 50},   {2, 50},
                 {3 | 16, 50}, {4, -50}, {8, -50}, {12, -50}, {2 | 4, 0}};
    auto b = setup("4k3/8/8/8/8/8/8/4K3 w");
    for (const Case& c : cases) {
        b->boardflags = c.flags;
        EXPECT_EQ(b->evalcastle(), c.expected) << "flags " << c.flags;
    }
}

TEST(EvalDraw, MaterialOnly) {
    struct Case {
        const char* fen;
        bool draw;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", true},    {"4k3/8/8/8/8/8/8/3NK3 w", true},
        {"4kb2/8/8/8/8/8/8/3BK3 w", true},  {"4kn2/8/8/8/8/8/8/3BK3 w", true},
        {"4k3/8/8/8/8/8/8/2NNK3 w", false}, {"4k3/8/8/8/8/8/8/2BNK3 w", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w", false}, {"4k3/4p3/8/8/8/8/8/3NK3 w", false},
        {"4k3/8/8/8/8/8/8/3RK3 w", false},
    };
    for (const Case& c : cases) EXPECT_EQ(setup(c.fen)->isDraw(), c.draw) << c.fen;
}
