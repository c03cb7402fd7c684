// The move list: cursor walks, removal, the cursor contract of the move
// selector, the accumulator rules of the add operations and the capacity
// of a ply region.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "movegen/perft.h"

namespace {

using B = Board13;
using boardtest::sq;

std::unique_ptr<B> position(const char* fen, int32_t& colour) {
    auto b = boardtest::makeBoard();
    EXPECT_EQ(b->setupFen(fen, colour), "") << fen;
    return b;
}

std::vector<int32_t> walkFromLast(B& b) {
    std::vector<int32_t> out;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) out.push_back(m);
    return out;
}

}  // namespace

TEST(MovegenMoveList, WalksHandOutCapturesThenQuietMovesInOrderOfAdding) {
    int32_t colour;
    // One capture (exd5) and the rest quiet.
    auto b = position("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", colour);
    b->generatenocapture = true;
    b->generateMovesAllPieces(colour);
    const int32_t base = b->regionBase();
    const std::vector<int32_t> all = walkFromLast(*b);
    ASSERT_EQ(all.size(), 7u);  // exd5, e4e5, five king moves
    EXPECT_EQ(b->move2String(all[0]), "e4d5");
    EXPECT_EQ(b->move2String(all[1]), "e4e5");
    EXPECT_EQ(b->movelist[base], base + 1 + 2 * 6);  // L: the quiet end marker

    b->moveFirst();
    std::vector<int32_t> quiet;
    for (int32_t m = b->moveNext(); m != 0; m = b->moveNext()) quiet.push_back(m);
    EXPECT_EQ(quiet, std::vector<int32_t>(all.begin() + 1, all.end()));

    b->moveLast();
    EXPECT_EQ(b->moveNextCapture(), all[0]);
    EXPECT_EQ(b->moveNextCapture(), 0);

    // No captures at all: the walk from the capture side turns at once.
    auto s = position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", colour);
    s->generateMovesAllPieces(colour);
    EXPECT_EQ(s->move2String(walkFromLast(*s).front()), "a2a3");
    // No quiet moves: the quiet end marker is the first slot.
    s->generatenocapture = false;
    s->generateMovesAllPieces(colour);
    EXPECT_EQ(s->movelist[s->regionBase()], s->regionBase() + 1);
    s->moveFirst();
    EXPECT_EQ(s->moveNext(), 0);
    EXPECT_TRUE(walkFromLast(*s).empty());
}

TEST(MovegenMoveList, CursorContractAndRemoval) {
    int32_t colour;
    auto b = position("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", colour);
    b->generateMovesAllPieces(colour);
    const int32_t base = b->regionBase();
    b->moveLast();
    const int32_t capture = b->moveNext();
    EXPECT_EQ(b->movelist[b->cursor() + 2], capture);
    EXPECT_EQ(b->movelist[b->cursor() + 1], B::moveMvvLva(capture));
    // The walk turns to the quiet side: the quiet entry is behind the cursor.
    const int32_t first = b->moveNext();
    EXPECT_EQ(b->cursor(), base + 3);
    EXPECT_EQ(b->movelist[b->cursor() - 2], first);
    b->moveRemove();
    EXPECT_EQ(b->movelist[base + 1], 1);
    b->moveNext();
    b->moveRemove();  // a quiet entry in the middle

    b->moveLast();
    b->moveNextCapture();
    b->moveRemove();  // the capture
    const std::vector<int32_t> left = walkFromLast(*b);
    EXPECT_EQ(left.size(), 4u);
    for (int32_t m : left) EXPECT_FALSE(m == capture || m == first);

    // Remove the rest: nothing is handed out any more.
    b->moveLast();
    while (b->moveNext() != 0) b->moveRemove();
    EXPECT_TRUE(walkFromLast(*b).empty());
    b->moveLast();
    EXPECT_EQ(b->moveNextCapture(), 0);
}

TEST(MovegenMoveList, ValuesAreHistoryForQuietAndMvvLvaForCaptures) {
    int32_t colour;
    auto b = position("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", colour);
    b->history[B::WhitePawn][B::moveBitpos(sq("e5"))] = 77;
    b->generateMovesAllPieces(colour);
    const int32_t base = b->regionBase();
    EXPECT_EQ(b->movelist[base + 2], 77);
    EXPECT_EQ(b->movelist[base + Board13::Maxmoves - 2], 2048 + 7);  // pawn takes pawn
}

TEST(MovegenMoveList, AccumulatorRulesOfTheAdds) {
    int32_t colour;
    // Black knight on c6 may take on d4 (covered by the e5 pawn) or b4 (not).
    auto b = position("4k3/8/2n5/4p3/1P1P4/8/8/4K3 b - - 0 1", colour);
    b->moveListClear();
    b->whitemat = 0;
    b->moveAddCapture(B::moveCreateCapture(sq("c6"), sq("d4"), B::BlackKnight, B::WhitePawn));
    EXPECT_EQ(b->whitemat, 0);
    b->moveAddCapture(B::moveCreateCapture(sq("c6"), sq("b4"), B::BlackKnight, B::WhitePawn));
    EXPECT_EQ(b->whitemat, 16);
    EXPECT_FALSE(b->mate);

    // A quiet white move next to the black king (e8) counts 24, farther 4.
    b->whitemat = 0;
    b->moveAdd(B::moveCreate(sq("a7"), sq("d7"), B::WhiteRook));
    EXPECT_EQ(b->whitemat, 24);
    b->moveAdd(B::moveCreate(sq("a6"), sq("d6"), B::WhiteRook));
    EXPECT_EQ(b->whitemat, 28);
    b->moveAddVirtual(sq("f8"), B::WhiteRook);
    EXPECT_EQ(b->whitemat, 52);

    // A castling word "takes" its own king without setting mate; a real
    // king capture does, and so does any move onto the ghost square.
    b->moveAddCapture(B::moveCreateCapture(sq("h1"), sq("e1"), B::WhiteRook, B::WhiteKing) |
                      B::shortcastlemask);
    EXPECT_FALSE(b->mate);
    b->moveAddCapture(B::moveCreateCapture(sq("e5"), sq("e8"), B::WhiteRook, B::BlackKing));
    EXPECT_TRUE(b->mate);
    b->mate = false;
    b->ghostking = sq("f1");
    b->moveAddVirtual(sq("f1"), B::BlackBishop);
    EXPECT_TRUE(b->mate);
}

TEST(MovegenMoveList, TheLargestLegalPositionIsListedWhole) {
    int32_t colour;
    auto b = position("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", colour);
    b->generateMovesAllPieces(colour);
    EXPECT_EQ(walkFromLast(*b).size(), 218u);
    EXPECT_EQ(perft::count(*b, colour, 1), 218u);
    EXPECT_EQ(perft::count(*b, colour, 2), 99u);  // only the black king can answer
}

// More adds than a region holds: the excess is dropped, the two sides keep
// their order and their end markers, and no other ply's slots change.
TEST(MovegenMoveList, ExcessEntriesAreDroppedInsideTheRegion) {
    auto b = boardtest::makeBoard();
    b->boardSetup("4k3/8/8/8/8/8/8/4K3 w");
    for (int32_t& slot : b->movelist) slot = 12345;
    b->ply = 5;
    b->moveListClear();
    const int32_t quiet = B::moveCreate(boardtest::sq("e1"), boardtest::sq("e2"), B::WhiteKing);
    for (int i = 0; i < 300; i++) {
        b->moveAdd(quiet);
        b->moveAddCapture(
            B::moveCreateCapture(boardtest::sq("a1"), boardtest::sq("a8"), B::WhiteRook, B::BlackRook));
    }
    EXPECT_EQ(b->whitemat, 300 * 4);  // dropped entries still count
    // Close the list as the generator does.
    b->movelist[b->moveindex + 1] = 0;
    b->moveindex++;
    b->movelist[b->captureindex - 1] = 0;
    b->captureindex--;
    b->movelist[b->regionBase()] = b->moveindex;
    EXPECT_LT(b->moveindex, b->captureindex);
    const int32_t base = b->regionBase();
    for (int32_t i = 0; i < B::Maxply * B::Maxmoves; i++) {
        if (i < base || i >= base + B::Maxmoves) {
            ASSERT_EQ(b->movelist[i], 12345) << "slot " << i;
        }
    }
    const std::vector<int32_t> all = walkFromLast(*b);
    ASSERT_EQ(all.size(), static_cast<size_t>((B::Maxmoves - 4) / 2));
    EXPECT_TRUE(B::moveIsCapture(all.front()));
    EXPECT_EQ(all.back(), quiet);
}

// Fifteen queens and compound pieces on both sides: more moves than a
// region holds for White.
TEST(MovegenMoveList, AbsurdPositionRunsCleanAndDropsItsExcess) {
    const char* placement = "c1CQAQ1K/1Q5Q/Q3Q3/6Q1/Q6C/c1Q4Q/Q4Q1A/aQkQ3Q";
    for (int32_t colour : {B::White, B::Black}) {
        auto b = boardtest::makeBoard();
        b->boardSetup(std::string(placement) + " w");
        for (int32_t& slot : b->movelist) slot = 12345;
        b->ply = 3;
        b->generatenocapture = true;
        b->generateMovesAllPieces(colour);
        const int32_t base = b->regionBase();
        for (int32_t i = 0; i < B::Maxply * B::Maxmoves; i++) {
            if (i < base || i >= base + B::Maxmoves) {
                ASSERT_EQ(b->movelist[i], 12345) << "slot " << i;
            }
        }
        const std::vector<int32_t> moves = walkFromLast(*b);
        if (colour == B::White) {
            EXPECT_EQ(moves.size(), static_cast<size_t>((B::Maxmoves - 4) / 2));  // 258 generated
        }
        for (int32_t m : moves) EXPECT_EQ(B::movePiece(m) & B::Black, colour);
        // Queens stand next to the black king; the flag survives the dropping.
        if (colour == B::White) {
            EXPECT_TRUE(b->mate);
        }
    }
}
