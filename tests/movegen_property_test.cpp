// Random walks over generated moves: every doMove/undoMove pair must give
// back the position, its key pair and every incremental summary exactly.
#include <gtest/gtest.h>

#include <random>

#include "board_fixture.h"

namespace {

using B = Board13;

// Walks random pseudo-legal move sequences forward from each FEN, then unwinds them move by move
// from this stack. A step holds the move, the two fields the test writes back itself after
// undoMove, and the snapshot the board must equal again.
struct Step {
    int32_t move, boardflags;
    int8_t fifty;
    boardtest::Snapshot before;
};

}  // namespace

TEST(MovegenProperty, RandomSequencesUnwindExactly) {
    std::mt19937 rng(20240611);
    int sequences = 0, moves = 0;
    for (const char* fen : boardtest::WalkFens) {
        auto b = boardtest::makeBoard();
        int32_t root;
        ASSERT_EQ(b->setupFen(fen, root), "") << fen;
        const int32_t rootEp = b->epsquare;
        for (int seq = 0; seq < 600; seq++, sequences++) {
            // The unwinding below ends with epsquare at 0, so the FEN's own en passant square has
            // to be put back before each sequence.
            b->epsquare = rootEp;
            std::vector<Step> steps;
            int32_t colour = root;
            const int length = 1 + static_cast<int>(rng() % 12);
            while (static_cast<int>(steps.size()) < length) {
                b->generatenocapture = true;
                b->generateMovesAllPieces(colour);
                std::vector<int32_t> list;
                b->moveLast();
                for (int32_t m = b->moveNext(); m != 0; m = b->moveNext()) {
                    // Illegal moves are fine to make and unmake, but a taken
                    // king would end the game model.
                    const bool takesKing = B::moveCapturedPiece(m) == 7 && !B::isCastle(m);
                    // A castling move stays in the list even if its captured-piece field reads 7.
                    if (!takesKing) list.push_back(m);
                }
                if (list.empty()) break;
                const int32_t m = list[rng() % list.size()];
                // Recorded before doMove, since the snapshot must show the position the undo
                // returns to.
                steps.push_back({m, b->boardflags, b->fifty, boardtest::Snapshot(*b)});
                b->doMove(m);
                moves++;
                colour ^= B::Black;
            }
            boardtest::expectSummariesMatchSquares(*b);
            while (!steps.empty()) {
                // s refers into the vector, so the pop comes after its last use.
                const Step& s = steps.back();
                b->undoMove(s.move);
                b->boardflags = s.boardflags;
                b->fifty = s.fifty;
                ASSERT_TRUE(boardtest::Snapshot(*b) == s.before)
                    << fen << " after undoing " << b->movePrint(s.move);
                ASSERT_EQ(b->epsquare, 0);
                ASSERT_EQ(b->ghostking, 0);
                steps.pop_back();
            }
        }
    }
    // With 600 sequences per FEN this needs at least five FENs; the move floor catches walks that
    // end too early.
    EXPECT_GE(sequences, 3000);
    EXPECT_GT(moves, 15000);
}
