// Check, attack and interception tests on small hand-made positions.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

using B = Board13;
using boardtest::sq;

std::unique_ptr<B> board(const char* placement) {
    auto b = boardtest::makeBoard();
    b->boardSetup(std::string(placement) + " w");
    return b;
}

int32_t mv(const char* from, const char* to, int32_t piece) { return B::moveCreate(sq(from), sq(to), piece); }

}  // namespace

TEST(MovegenAttacks, IsCheckFindsDirectDiscoveredAndBlockedChecks) {
    struct Case {
        const char* placement;
        const char* pos;
        int32_t colour;
        int32_t expected;
    } cases[] = {
        // A white pawn checks whatever colour is asked for.
        {"8/8/3k4/4P3/8/8/8/4K3", "e5", B::White, mv("e5", "d6", B::WhitePawn)},
        {"8/8/3k4/4P3/8/8/8/4K3", "e5", B::Black, mv("e5", "d6", B::WhitePawn)},
        {"8/8/8/8/8/3k4/4p3/3K4", "e2", B::White, mv("e2", "d1", B::BlackPawn)},
        {"8/8/8/4P3/3k4/8/8/4K3", "e5", B::White, 0},  // pawn beside, not in front
        // The piece on e4 went to d5: the rook behind the emptied square checks.
        {"4r2k/8/8/3N4/8/8/8/4K3", "e4", B::White, mv("e8", "e1", B::BlackRook)},
        // Emptied squares on a diagonal: the queen behind checks, an own
        // bishop does not; a knight's-jump square uncovers nothing.
        {"8/8/8/q6k/8/8/8/4K3", "d2", B::White, mv("a5", "e1", B::BlackQueen)},
        {"8/8/8/B6k/8/8/8/4K3", "d2", B::White, 0},
        {"7k/8/8/8/8/8/8/4K3", "f3", B::White, 0},
        // A bishop on e4 stands between; the rook behind it is never seen.
        {"4r2k/8/8/8/4B3/8/8/4K3", "e4", B::White, 0},
        {"7k/8/8/8/8/5n2/8/4K3", "f3", B::White, mv("f3", "e1", B::BlackKnight)},
        {"7k/8/8/8/5n2/8/8/4K3", "f4", B::White, 0},
        // Queen and bishop on a diagonal, rook-type pieces on lines.
        {"4k3/8/8/1B6/8/8/8/4K3", "b5", B::Black, mv("b5", "e8", B::WhiteBishop)},
        {"4k3/8/8/1R6/8/8/8/4K3", "b5", B::Black, 0},
        {"4k3/8/8/8/4C3/8/8/4K3", "e4", B::Black, mv("e4", "e8", B::WhiteChancellor)},
        {"4k3/8/5A2/8/8/8/8/4K3", "f6", B::Black, 0},  // knight jumps of compound pieces are not tested
        {"4k3/8/8/1q6/8/8/8/4K3", "b5", B::Black, 0},  // own queen
        // Kings side by side report 1, apart 0.
        {"8/8/8/3k4/4K3/8/8/8", "e4", B::White, 1},
        {"8/8/8/4k3/4K3/8/8/8", "e4", B::Black, 1},
        {"8/8/4k3/8/4K3/8/8/8", "e4", B::White, 0},
    };
    for (const Case& c : cases) {
        auto b = board(c.placement);
        EXPECT_EQ(b->isCheck(sq(c.pos), c.colour), c.expected) << c.placement << " " << c.pos;
    }
}

TEST(MovegenAttacks, InterceptionCoversTheCheckingSegment) {
    auto b = board("4k3/8/8/1B6/8/8/8/4K3");
    const int32_t check = b->isCheck(sq("b5"), B::Black);
    ASSERT_NE(check, 0);
    for (const char* to : {"c6", "d7", "b5"})
        EXPECT_TRUE(b->moveInterception(mv("a1", to, B::BlackQueen), check)) << to;
    for (const char* to : {"a6", "e7", "c4", "f7"})
        EXPECT_FALSE(b->moveInterception(mv("a1", to, B::BlackQueen), check)) << to;

    // A knight check has no segment: only capturing the knight answers it.
    auto k = board("7k/8/8/8/8/5n2/8/4K3");
    const int32_t jump = k->isCheck(sq("f3"), B::White);
    for (const char* to : {"f3", "e2", "f2", "d2"})
        EXPECT_FALSE(k->moveInterception(mv("a4", to, B::WhiteRook), jump));

    // Pawn checks: the segment is the pawn and the king.
    auto p = board("8/8/3k4/4P3/8/8/8/4K3");
    const int32_t pawn = p->isCheck(sq("e5"), B::Black);
    EXPECT_TRUE(p->moveInterception(mv("a5", "e5", B::BlackRook), pawn));
    EXPECT_FALSE(p->moveInterception(mv("a6", "e6", B::BlackRook), pawn));
}

TEST(MovegenAttacks, IsAttackByPieceKind) {
    struct Case {
        const char* placement;
        const char* pos;
        const char* to;
        bool expected;
    } cases[] = {
        {"4k3/8/8/8/8/8/3p4/4K3", "d2", "e1", true},
        {"4k3/8/8/8/8/8/3p4/4K3", "d2", "d1", false},
        {"4k3/8/8/3P4/8/8/8/4K3", "d5", "e6", true},
        {"4k3/8/8/3P4/8/8/8/4K3", "d5", "d6", false},
        {"4k3/8/8/8/8/5n2/8/4K3", "f3", "e1", true},
        {"4k3/8/8/8/8/5n2/8/4K3", "f3", "f1", false},
        {"4k3/8/8/8/8/8/8/r3K3", "a1", "e1", true},
        {"4k3/8/8/8/8/8/8/r1N1K3", "a1", "e1", false},  // blocked
        {"4k3/8/8/8/8/8/8/b3K3", "a1", "e1", false},    // wrong kind of line
        {"8/8/8/8/8/8/3K4/4k3", "d2", "e1", false},     // a king never attacks
        // With an empty target only black line pieces count on the walk.
        {"4k3/8/8/8/8/8/8/r3K3", "a1", "b1", true},
        {"4k3/8/8/8/8/8/8/R3K3", "a1", "b1", false},
    };
    for (const Case& c : cases) {
        auto b = board(c.placement);
        EXPECT_EQ(b->isAttack(sq(c.pos), sq(c.to)), c.expected) << c.placement << " " << c.pos << "-" << c.to;
    }
}

TEST(MovegenAttacks, SquareAttackedByOneColourSeesEveryPiece) {
    struct Case {
        const char* placement;
        const char* square;
        int32_t colour;
        bool expected;
        const char* vacated = nullptr;  // taken as empty by the slides
    } cases[] = {
        // Pawns take forward and aside only, each colour its own way.
        {"4k3/8/8/8/4P3/8/8/4K3", "d5", B::White, true},
        {"4k3/8/8/8/4P3/8/8/4K3", "f5", B::White, true},
        {"4k3/8/8/8/4P3/8/8/4K3", "e5", B::White, false},  // the push square
        {"4k3/8/8/8/4P3/8/8/4K3", "d3", B::White, false},  // backwards
        {"4k3/8/8/8/4P3/8/8/4K3", "d5", B::Black, false},  // wrong colour
        {"4k3/8/8/3p4/8/8/8/4K3", "e4", B::Black, true},
        {"4k3/8/8/3p4/8/8/8/4K3", "c6", B::Black, false},
        {"4k3/8/8/8/8/8/P7/4K3", "b3", B::White, true},  // a-file pawn: one side only
        // Knights, also from the corner.
        {"4k3/8/8/8/8/5n2/8/4K3", "e1", B::Black, true},
        {"4k3/8/8/8/8/5n2/8/4K3", "f1", B::Black, false},
        {"N3k3/8/8/8/8/8/8/4K3", "b6", B::White, true},
        {"N3k3/8/8/8/8/8/8/4K3", "c7", B::White, true},
        {"N3k3/8/8/8/8/8/8/4K3", "b7", B::White, false},
        // Bishops: open and blocked diagonals, diagonals only.
        {"4k3/8/8/8/8/8/8/b3K3", "e5", B::Black, true},
        {"4k3/8/8/8/8/2P5/8/b3K3", "e5", B::Black, false},
        {"4k3/8/8/8/8/8/8/b3K3", "c1", B::Black, false},
        // Rooks: the whole file across the board, stopped by any piece.
        {"4k3/8/8/8/8/8/8/R3K3", "a8", B::White, true},
        {"4k3/8/8/8/n7/8/8/R3K3", "a8", B::White, false},
        {"4k3/8/8/8/n7/8/8/R3K3", "a4", B::White, true},  // whatever stands there
        {"4k3/8/8/8/8/8/8/R3K3", "h1", B::White, false},  // behind the king
        {"4k3/8/8/8/8/8/8/R3K3", "b2", B::White, false},
        // Queens: both kinds of line; the long diagonal corner to corner.
        {"7Q/8/8/8/8/8/8/k3K3", "a1", B::White, true},
        {"7Q/8/8/8/8/8/8/k3K3", "h1", B::White, true},
        {"7Q/8/8/8/8/8/1p6/k3K3", "a1", B::White, false},
        {"7Q/8/8/8/8/8/8/k3K3", "g6", B::White, false},
        // Kings: one step in every direction, no further.
        {"8/8/8/3k4/8/8/8/4K3", "e4", B::Black, true},
        {"8/8/8/3k4/8/8/8/4K3", "d6", B::Black, true},
        {"8/8/8/3k4/8/8/8/4K3", "d3", B::Black, false},
        {"8/8/8/3k4/8/8/8/4K3", "f2", B::White, true},
        {"8/8/8/3k4/8/8/8/7K", "g2", B::White, true},  // from the corner
        {"8/8/8/3k4/8/8/8/7K", "g3", B::White, false},
        // The archbishop jumps and slides on diagonals, not on lines.
        {"4k3/8/8/8/3A4/8/8/4K3", "e6", B::White, true},
        {"4k3/8/8/8/3A4/8/8/4K3", "h8", B::White, true},
        {"4k3/8/8/8/3A4/8/8/4K3", "d8", B::White, false},
        {"4k3/8/5p2/8/3A4/8/8/4K3", "h8", B::White, false},
        // The chancellor jumps and slides on lines, not on diagonals.
        {"4k3/8/8/8/3c4/8/8/4K3", "e2", B::Black, true},
        {"4k3/8/8/8/3c4/8/8/4K3", "d1", B::Black, true},
        {"4k3/8/8/8/3c4/8/8/4K3", "a4", B::Black, true},
        {"4k3/8/8/8/3c4/8/8/4K3", "e5", B::Black, false},
        {"4k3/8/8/8/3c4/8/8/4K3", "c2", B::Black, true},
        {"4k3/8/8/8/3c4/8/8/4K3", "c2", B::White, false},
        // Nothing on the lines: the slides end on the border.
        {"7k/8/8/8/8/8/8/K7", "d4", B::White, false},
        {"7k/8/8/8/8/8/8/K7", "d4", B::Black, false},
        // A vacated square opens the lines through it (a king stepping away
        // along a line stays on it), and nothing else.
        {"4k3/8/8/8/8/8/8/r3K3", "f1", B::Black, true, "e1"},
        {"4k3/8/8/8/8/8/8/r3K3", "f1", B::Black, false, "d1"},
        {"4k3/8/8/8/8/8/8/r2NK3", "f1", B::Black, false, "e1"},  // a second blocker still stops it
        {"4k3/8/8/8/8/8/4P3/3bK3", "f3", B::Black, true, "e2"},
        {"4k3/8/8/8/8/8/4P3/3bK3", "f3", B::Black, false, "d1"},
    };
    for (const Case& c : cases) {
        auto b = board(c.placement);
        EXPECT_EQ(b->isSquareAttacked(sq(c.square), c.colour, c.vacated ? sq(c.vacated) : 0), c.expected)
            << c.placement << " " << c.square << " by " << (c.colour == B::White ? "White" : "Black")
            << (c.vacated ? std::string(" with ") + c.vacated + " vacated" : "");
    }
}
