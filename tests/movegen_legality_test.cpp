// The legality module: castling through attacked squares, promotions in the
// protocol list, the search's listed-and-legal test and its fallback move,
// and the state each of them must leave behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_fixture.h"
#include "movegen/legality.h"

namespace {

using B = Board13;

struct Position {
    std::unique_ptr<B> board = boardtest::makeBoard();
    int32_t colour = B::White;
    explicit Position(const char* fen) { EXPECT_EQ(board->setupFen(fen, colour), "") << fen; }

    // The generated move of the side to move whose text is text, else 0.
    int32_t move(const std::string& text) {
        B& b = *board;
        const int32_t ep = b.epsquare, gk = b.ghostking;
        b.generatenocapture = true;
        b.generateMovesAllPieces(colour);
        b.epsquare = ep;
        b.ghostking = gk;
        b.moveLast();
        for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
            if (b.move2String(m) == text) return m;
        return 0;
    }
};

// Everything a legality test could leave changed, besides the list region.
struct Trace {
    boardtest::Snapshot position;
    int32_t epsquare, ghostking, boardflags, fifty, whitemat, blackmat, wpawneval, bpawneval, cursor;
    bool onlywhiteking, onlyblackking, mate, generatenocapture;
    explicit Trace(B& b)
        : position(b),
          epsquare(b.epsquare),
          ghostking(b.ghostking),
          boardflags(b.boardflags),
          fifty(b.fifty),
          whitemat(b.whitemat),
          blackmat(b.blackmat),
          wpawneval(b.wpawneval),
          bpawneval(b.bpawneval),
          cursor(b.cursor()),
          onlywhiteking(b.onlywhiteking),
          onlyblackking(b.onlyblackking),
          mate(b.mate),
          generatenocapture(b.generatenocapture) {}
    bool operator==(const Trace&) const = default;
};

// By-products no generation of these positions produces.
void setSentinels(B& b) {
    b.whitemat = 12345;
    b.blackmat = -777;
    b.wpawneval = 91;
    b.bpawneval = 92;
    b.onlywhiteking = true;
    b.onlyblackking = true;
    b.mate = true;
    b.generatenocapture = false;
    b.cursor() = 4242;
}

}  // namespace

TEST(Legality, CastlingNeedsASafeKingAndCrossing) {
    struct Case {
        const char* fen;
        const char* castle;
        bool legal;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1g1", false},  // out of check
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1c1", false},
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1g1", false},  // across f1
        {"4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", "e1g1", false},  // into g1
        {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", "e1c1", true},   // b1 attacked does not matter
        {"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", "e1c1", false},  // across d1
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true},
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8g8", false},
        {"r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", "e8c8", false},
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", true},
    };
    for (const Case& c : cases) {
        Position p(c.fen);
        const std::vector<std::string> moves = legality::legalMoves(*p.board, p.colour);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), c.castle) == 1, c.legal) << c.fen << " " << c.castle;
        // The search's test agrees with the list.
        EXPECT_EQ(legality::isLegalMove(*p.board, p.move(c.castle), p.colour), c.legal)
            << c.fen << " " << c.castle;
    }
}

TEST(Legality, PromotionsComeFourTimesAndTheBoardIsRestored) {
    Position p("1r5k/P7/8/8/8/8/8/K7 w - - 0 1");
    const boardtest::Snapshot before(*p.board);
    const std::vector<std::string> moves = legality::legalMoves(*p.board, p.colour);
    // Capture side first; b1 and b2 lie on the rook's file.
    EXPECT_EQ(moves, (std::vector<std::string>{"a7b8q", "a7b8r", "a7b8b", "a7b8n", "a7a8q", "a7a8r", "a7a8b",
                                               "a7a8n", "a1a2"}));
    EXPECT_TRUE(boardtest::Snapshot(*p.board) == before);
}

// The search asks about table moves that may not fit the position: only a
// move generated here and legal after passes, and none leaves a trace (the
// evaluation of the next node reads the by-products).
TEST(Legality, IsLegalMoveAcceptsOnlyListedLegalMovesAndLeavesNoTrace) {
    // Black to move with an en passant capture; the knight on d4 is pinned
    // by the rook on d1.
    Position p("3k4/8/8/8/3nPp2/8/8/3RK3 b - e3 0 1");
    B& b = *p.board;
    const int32_t ep = p.move("f4e3"), pinned = p.move("d4c6"), king = p.move("d8c8");
    ASSERT_NE(ep, 0);
    ASSERT_NE(pinned, 0);
    ASSERT_NE(king, 0);
    struct Case {
        int32_t move;
        bool legal;
        const char* what;
    } cases[] = {
        {ep, true, "en passant capture, listed only while the square is set"},
        {king, true, "king step"},
        {pinned, false, "pinned knight"},
        {(king & ~B::tomask) | (boardtest::sq("c6") << B::tooffset), false, "not a generated move word"},
        {0, false, "no move"},
    };
    for (const Case& c : cases) {
        setSentinels(b);
        const Trace before(b);
        EXPECT_EQ(legality::isLegalMove(b, c.move, p.colour), c.legal) << c.what;
        EXPECT_TRUE(Trace(b) == before) << c.what;
    }
    // Without the en passant square the capture is not in the list.
    b.epsquare = 0;
    EXPECT_FALSE(legality::isLegalMove(b, ep, p.colour));
}

TEST(Legality, FirstLegalMoveIsTheFirstOfTheLegalList) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        // The captures come first, and both are illegal: one by a pinned
        // knight, one by the king onto a covered square.
        "3rr2k/8/8/8/8/6p1/4N3/3bK3 w - - 0 1",
        // In check, and only the king can move.
        "4k3/8/8/8/8/8/3P1P2/r3K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        Position p(fen);
        B& b = *p.board;
        const std::vector<std::string> legal = legality::legalMoves(b, p.colour);
        ASSERT_FALSE(legal.empty()) << fen;
        // The by-products are those of the side's own generation, not of
        // the replies that tested the moves.
        const int32_t ep = b.epsquare;
        setSentinels(b);
        b.generatenocapture = true;
        b.generateMovesAllPieces(p.colour);
        b.epsquare = ep;
        const int32_t wm = b.whitemat, bm = b.blackmat;
        setSentinels(b);
        const int32_t first = legality::firstLegalMove(b, p.colour);
        EXPECT_EQ(b.move2String(first), legal.front()) << fen;
        EXPECT_EQ(b.whitemat, wm) << fen;
        EXPECT_EQ(b.blackmat, bm) << fen;
        EXPECT_FALSE(b.mate) << fen;
    }
    Position mated("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(legality::firstLegalMove(*mated.board, mated.colour), 0);
    Position stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(legality::firstLegalMove(*stalemate.board, stalemate.colour), 0);
}

TEST(Legality, InCheckSeesEveryKindOfAttacker) {
    struct Case {
        const char* fen;
        bool check;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", true},     // rook along the rank
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", true},    // pawn
        {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", true},    // knight
        {"4k3/8/8/b7/8/8/8/4K3 w - - 0 1", true},     // bishop
        {"4k3/8/8/b7/8/2P5/8/4K3 w - - 0 1", false},  // bishop blocked
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        Position p(c.fen);
        const int32_t ep = p.board->epsquare;
        EXPECT_EQ(legality::inCheck(*p.board, p.colour), c.check) << c.fen;
        EXPECT_EQ(p.board->epsquare, ep) << c.fen;
    }
}
