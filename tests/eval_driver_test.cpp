// Game14::Eval: the driver's own terms and corrections, with the generation
// by-products set by hand, and whole positions scored by hand from the rules
// with the by-products left by real generations as a search would leave them.
#include <memory>
#include <set>

#include "search/Game14.h"
#include "tests/board_fixture.h"

namespace {

struct Rig {
    std::unique_ptr<Board13> b = boardtest::makeBoard();
    std::unique_ptr<HashTable6> ht;
    std::unique_ptr<Game14> g;

    Rig() {
        boardtest::OutputCapture quiet;
        ht = std::make_unique<HashTable6>(1024);
        g = std::make_unique<Game14>(*b, *ht);
    }

    // Places a position with no generation by-products and no history.
    void place(const char* fen, int32_t flags = 0) {
        b->boardSetup(fen);
        b->boardflags = flags;
        b->whitemat = b->blackmat = b->wpawneval = b->bpawneval = 0;
        b->onlywhiteking = b->onlyblackking = false;
        g->historyindex = 0;
    }

    // The node's generation after its parent's, as a search reaches it.
    void generate(int32_t sideToMove) {
        b->generatenocapture = true;
        b->generateMovesAllPieces(sideToMove ^ 8);
        b->generateMovesAllPieces(sideToMove);
    }

    void mobility(int32_t index, int32_t grandparent, int32_t parent) {
        g->historyindex = index;
        g->setHistory(index - 2, Game14::MOBILITY, grandparent);
        g->setHistory(index - 1, Game14::MOBILITY, parent);
    }
};

// Both sides' pawns on e2 and e7 and nothing else: every term cancels.
constexpr const char* Balanced = "4k3/4p3/8/8/8/8/4P3/4K3 w";

}  // namespace

TEST(EvalDriver, BareKingsAndZero) {
    Rig r;
    r.place("4k3/8/8/8/8/8/8/4K3 w");
    r.b->onlywhiteking = r.b->onlyblackking = true;
    r.b->whitemat = 800;  // nothing else is looked at
    EXPECT_EQ(r.g->Eval(0), 0);
    EXPECT_EQ(r.g->Eval(8), 0);

    // Terms summing to 0 give 1, so that 0 stays the draw score.
    r.place(Balanced);
    EXPECT_EQ(r.g->Eval(0), 1);
    EXPECT_EQ(r.g->Eval(8), 1);
    r.place("4k3/8/8/8/8/8/8/4K3 w");
    EXPECT_EQ(r.g->Eval(0), 1);
}

// e is steered with the mobility quotient (whitemat / 16) on balanced pure
// pawn endings: a lead above 50 grows by 150, a smaller one stays. One pawn
// a side, seven, or all eight (whose count reaches bit 3 of the count word
// and is still no piece).
TEST(EvalDriver, PawnEndingCorrection) {
    struct Case {
        int32_t whitemat, side, expected;
    } cases[] = {
        {800, 0, 50},   {816, 0, 201},  {-816, 0, -201}, {-800, 0, -50},
        {816, 8, -201}, {-816, 8, 201}, {480, 8, -30},   {815, 0, 50},  // 815 / 16 truncates to 50
    };
    Rig r;
    for (const char* fen : {Balanced, "4k3/ppppppp1/8/8/8/8/PPPPPPP1/4K3 w", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w"}) {
        for (const Case& c : cases) {
            r.place(fen);
            r.b->whitemat = c.whitemat;
            EXPECT_EQ(r.g->Eval(c.side), c.expected) << fen << ": " << c.whitemat << " side " << c.side;
        }
    }
}

TEST(EvalDriver, HistoryMobility) {
    // h = (entry - 2 minus entry - 1) / 2, truncating; negative indices read 0.
    struct Case {
        int32_t index, grandparent, parent, expected;
    } cases[] = {{5, 100, 41, 29}, {5, 41, 100, -29}, {1, 100, 60, -30}, {0, 100, 60, 1}, {2, 8, 8, 1}};
    Rig r;
    for (const Case& c : cases) {
        for (int32_t side : {0, 8}) {
            r.place(Balanced);
            for (int32_t i = 0; i < 8; i++) r.g->setHistory(i, Game14::MOBILITY, 0);
            r.mobility(c.index, c.grandparent, c.parent);
            EXPECT_EQ(r.g->Eval(side), c.expected) << "index " << c.index << " side " << side;
        }
    }
}

TEST(EvalDriver, EndgameRules) {
    struct Case {
        const char* fen;
        int32_t white, black;
        const char* why;
    } cases[] = {
        // A lone minor never wins against a lone pawn: +-1 towards the pawn side.
        {"4k3/4p3/8/8/8/8/8/1N2K3 w", -1, 1, "knight against pawn"},
        {"4k3/4b3/8/8/8/8/4P3/4K3 w", 1, -1, "bishop against pawn"},
        // Two pawns: no such rule. W = 50 + 145 - 37 (c7, e7 passers 32 + 35,
        // isolated +30), and 50 more for the side with a piece.
        {"4k3/2p1p3/8/8/8/8/8/1N2K3 w", 208, -208, "knight against two pawns"},
        // Pieces against pawns only: 50 for the side with pieces.
        // W = 50 + 325 = 375 (e2 and e7 cancel).
        {"4k3/4p3/8/8/8/8/4P3/4KN2 w", 425, -425, "knight and pawn against pawn"},
        // All eight pawns of each side are pawns: no king-distance term
        // (it would be k = 7 - 1 = 6, -96, with White ahead, and +16 with
        // Black ahead). W = 50 + 325 (the shields cancel).
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 375, -375, "eight pawns, White a knight up"},
        {"r1bqkbn1/ppppppp1/8/8/8/8/PPPPPPP1/RNBQKBN1 w", 375, -375, "seven pawns: no king term"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKBNR w", -375, 375, "eight pawns, Black a knight up"},
        // Bishop pair 25, n 50 for the extra piece, and no pawns: k = 7 - 1.
        {"2b1k3/8/8/8/8/8/8/2B1KB2 w", 304, -304, "W = 50 + 25 + 325 - 96"},
    };
    Rig r;
    for (const Case& c : cases) {
        r.place(c.fen);
        EXPECT_EQ(r.g->Eval(0), c.white) << c.fen << " (" << c.why << ")";
        r.place(c.fen);
        EXPECT_EQ(r.g->Eval(8), c.black) << c.fen << " (" << c.why << ")";
    }
}

TEST(EvalDriver, NoiseOnlyUnderNodeLimit) {
    Rig r;
    r.place("4k3/8/8/8/8/8/5PPP/6K1 w");
    const int32_t base = r.g->Eval(0);
    for (int i = 0; i < 50; i++) ASSERT_EQ(r.g->Eval(0), base);

    r.g->MAXMOVES = 1000;
    std::set<int32_t> seen;
    for (int i = 0; i < 600; i++) {
        int32_t e = r.g->Eval(0);
        ASSERT_GE(e, base - 3);
        ASSERT_LE(e, base + 2);
        seen.insert(e);
    }
    EXPECT_EQ(seen.size(), 6u);  // every value of [-3, 2] turns up

    // A zero score is still turned into 1, before any noise.
    r.place(Balanced);
    for (int i = 0; i < 50; i++) ASSERT_EQ(r.g->Eval(0), 1);
}

// The same pawns, both sides with a rook, the kings walking: a board whose
// structure cache has met these pawns with other kings must score each
// position as a board that sees it first. The passers (d5, a4) keep their
// king term in the cached entry for the last pair of king squares.
TEST(EvalDriver, CachedPasserTermFollowsTheKings) {
    const char* walk[] = {
        "r5k1/8/8/3P4/p7/8/8/4K2R w", "r7/6k1/8/3P4/p7/8/8/4K2R w", "r7/6k1/8/3P4/p7/8/3K4/7R w",
        "r7/8/8/2kP4/p7/8/3K4/7R w",  "r7/8/8/2kP4/p7/8/8/K6R w",   "r5k1/8/8/3P4/p7/8/8/4K2R w",
    };
    Rig warm;
    for (int32_t side : {0, 8}) {
        for (const char* fen : walk) {
            Rig cold;
            cold.place(fen);
            warm.place(fen);
            EXPECT_EQ(warm.g->Eval(side), cold.g->Eval(side)) << fen << " side " << side;
        }
    }
}
