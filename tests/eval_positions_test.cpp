// Whole positions scored by hand. The by-products come from real
// generations in the order a search reaches the node (the parent's side,
// then the side to move); the history MOBILITY slots are set explicitly.
// Square names below are the board's; "q" is a bit index (a8 = 0).
#include <memory>

#include "search/Game14.h"
#include "tests/board_fixture.h"

namespace {

struct Node {
    std::unique_ptr<Board13> b = boardtest::makeBoard();
    std::unique_ptr<HashTable6> ht;
    std::unique_ptr<Game14> g;

    Node(const char* fen, int32_t flags, int32_t side, int32_t index, int32_t grandparent, int32_t parent) {
        boardtest::OutputCapture quiet;
        ht = std::make_unique<HashTable6>(1024);
        g = std::make_unique<Game14>(*b, *ht);
        b->boardSetup(fen);
        b->boardflags = flags;
        b->generatenocapture = true;
        b->generateMovesAllPieces(side ^ 8);
        b->generateMovesAllPieces(side);
        g->historyindex = index;
        g->setHistory(index - 2, Game14::MOBILITY, grandparent);
        g->setHistory(index - 1, Game14::MOBILITY, parent);
    }
    void expectByProducts(int32_t whitemat, int32_t blackmat, int32_t wpawneval, int32_t bpawneval) const {
        EXPECT_EQ(b->whitemat, whitemat);
        EXPECT_EQ(b->blackmat, blackmat);
        EXPECT_EQ(b->wpawneval, wpawneval);
        EXPECT_EQ(b->bpawneval, bpawneval);
        EXPECT_FALSE(b->onlywhiteking);
        EXPECT_FALSE(b->onlyblackking);
    }
};

}  // namespace

// After 1.e4 in a new game, Black to move.
//  White's generation: 30 quiet moves (14 pawn, e5, Na3 Nc3, Nf3 Nh3 Ne2,
//  5 bishop, 4 queen, Ke2) = 120, minus 40 for each of the rooks a1 and h1
//  (pawns of both colours ahead on their files) = 40. Black's generation:
//  20 moves = 80, minus its two rooks = 0, and White's rooks once more: -40.
//  wpawneval 2 (e4).
//  Terms: material 0, no king term (both sides have pawns), pawns 0
//  (all eight files both, e4 blocked by e7), shields off (rights kept),
//  castle 0, opening -105 (d2, four minors) + 130 = 25, mobility -40 / 16 = -2
//  (truncated), pawn advance 2. W = 25.
//  h = (80 - 121) / 2 = -20. Black: e = h - W = -45.
TEST(EvalPosition, OpeningAfterE4) {
    Node n("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b", 63, 8, 3, 80, 121);
    n.expectByProducts(-40, 0, 2, 0);
    EXPECT_EQ(n.g->Eval(8), -45);
    EXPECT_EQ(n.b->boardflags, 63);  // both still have pieces at home
}

// Middlegame, no castling rights: White Ke1 Ra1, pawns b6 e2 f2; Black Kg8
// Qh8, pawns c3 f7 g7 h7. White to move.
//  Black's generation: Kf8, six pawn moves on the king's side, c2 = 8 moves,
//  32. White's: b7, e3 e4 f3 f4, rook 10, king 3 = 18 moves, 72. wpawneval 4
//  (b6), bpawneval 4 (c3). Mobility (72 - 32) / 16 = 2.
//  Pawns: structure 0 - 0; isolated b6 and c3 cancel; no backward pawns.
//  Candidates e2 (f2 against f7, no attackers) 10 and g7 (f7 h7 against f2)
//  10 cancel. Passers: b6 100 + 3 x (5 - 5) = 100; Black h7 20 + 3 x (6 - 1)
//  = 35 and c3 100 + 3 x (2 - 5) = 91; no race (both sides have a piece).
//  evalPawn = 100 - 126 = -26.
//  evalKing: White's shield e2 f2 (d2 empty) against the queen: n = 2,
//  a = -30; Black's not counted (no white queen): -15.
//  Material 770 - 1305 = -535; n 1 - 1 = 0; no bishops; no king term.
//  W = -535 - 26 - 15 + 2 + 0 = -574. h = (70 - 30) / 2 = 20. e = -554.
TEST(EvalPosition, MiddlegamePassersUncastledKing) {
    Node n("6kq/5ppp/1P6/8/8/2p5/4PP2/R3K3 w", 0, 0, 10, 70, 30);
    n.expectByProducts(72, 32, 4, 4);
    EXPECT_EQ(n.b->evalPawn(0), -26);
    EXPECT_EQ(n.b->evalKing(), -15);
    EXPECT_EQ(n.g->Eval(0), -554);
}

// Pure pawn ending: White Kf1, pawns a4 g2 h2; Black Kd6, pawns g7 h7.
//  Black's generation: king 8, pawns 4 = 48. White's: a5, g3 g4 h3 h4,
//  king 4 = 36. Mobility (36 - 48) / 16 = 0. wpawneval 2 (a4).
//  Pawns: a4 isolated -15; a4 passer 60 + 3 x (3 - 5) = 54, the king on d6
//  is in time (3 against 4). evalPawn 39. Material 90. W = 90 + 39 + 2 = 131.
//  h = (36 - 48) / 2 = -6. White to move: e = 125, above 50: 275.
//  Black to move: e = -137, below -50: -287.
TEST(EvalPosition, PawnEnding) {
    const char* fen = "8/6pp/3k4/8/P7/8/6PP/5K2 w";
    Node w(fen, 0, 0, 4, 36, 48);
    w.expectByProducts(36, 48, 2, 0);
    EXPECT_EQ(w.g->Eval(0), 275);

    Node b(fen, 0, 8, 4, 36, 48);
    b.expectByProducts(36, 48, 2, 0);
    EXPECT_EQ(b.g->Eval(8), -287);
}
