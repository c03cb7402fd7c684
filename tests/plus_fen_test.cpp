// obrix-plus's FEN reader: what it accepts, what it refuses and why, and
// what it keeps of the rights and the en passant square.
#include <gtest/gtest.h>

#include "plus/PlusFen.h"
#include "tests/board_fixture.h"

namespace {

using B = Board13;
// Joins the four castling bits into one mask, so a test can compare the rights exactly while
// ignoring whatever else boardflags holds.
constexpr int32_t AllRights = B::WhiteCanCastleLong | B::WhiteCanCastleShort | B::BlackCanCastleLong |
                              B::BlackCanCastleShort;

}  // namespace

// Colour is 0 for White and 8 for Black, and an ep of 0 means no square was kept. A row may name
// an en passant square and still expect 0: with the king on a5, pawns on b5 and c5 and the rook on
// h5, b5xc6 empties both b5 and c5 and opens the fifth rank onto the king.
TEST(PlusFen, AcceptedTextsAndWhatTheyKeep) {
    struct Case {
        const char* fen;
        int32_t colour, rights, ep, halfmoves;
        const char* why;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, AllRights, 0, 0, "start position"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 30", 8, B::WhiteCanCastleShort | B::BlackCanCastleLong, 0, 7,
         "two of four rights, counters read"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 250 400", 0, 0, 0, 100, "the fifty-move count stops at 100"},
        {"4k3/8/8/8/8/8/8/4K3 b", 8, 0, 0, 0, "counters and rights may be left out"},
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, 0, 0, "four fields"},
        // After 1.e4 d5 2.e5 f5: the capture exf6 is legal, the square stays.
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0, AllRights, boardtest::sq("f6"), 0,
         "en passant capture possible"},
        // After 1.e4: no black pawn can take on e3, so the square is dropped.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 8, AllRights, 0, 0,
         "no capture onto the square"},
        // The capture would expose the king on the fifth rank: dropped too.
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 0, 0, 0, 0, "the only capture is illegal"},
    };
    // Each row gets a fresh board and Setup, so nothing a previous text set can satisfy a later
    // row.
    for (const Case& c : cases) {
        auto b = boardtest::makeBoard();
        plusfen::Setup s;
        // An empty string means the text was accepted. A refusal ends the whole test here, since
        // the values compared below would mean nothing.
        ASSERT_EQ(plusfen::setup(*b, c.fen, s), "") << c.fen << " (" << c.why << ")";
        EXPECT_EQ(s.colour, c.colour) << c.why;
        // An exact match catches an extra right as well as a missing one: "Kq" must give those two
        // bits and no others.
        EXPECT_EQ(b->boardflags & AllRights, c.rights) << c.why;
        EXPECT_EQ(b->epsquare, c.ep) << c.why;
        // The count is checked on the board and in the Setup, so both must hold the limited value:
        // 250 in the text becomes 100 in each.
        EXPECT_EQ(b->fifty, c.halfmoves) << c.why;
        EXPECT_EQ(s.halfmoves, c.halfmoves) << c.why;
    }
}

// The reason pins down which check answers. With White to move, e3 is on the wrong side's rank, e6
// fits but has no black pawn on e5, and e4 is no en passant square at all.
TEST(PlusFen, RefusedTextsSayWhy) {
    struct Case {
        const char* fen;
        const char* reason;  // a part of the message
    } cases[] = {
        {"", "at least the placement"},
        {"4k3/8/8/8/8/8/8/4K3", "at least the placement"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", "at most six fields"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "exactly one king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "exactly one king"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "side to move"},
        {"4k3/8/8/8/8/8/8/4K3 w - - a 1", "non-negative integers"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -3 1", "non-negative integers"},
        {"4k3/8/8/9/8/8/8/4K3 w - - 0 1", "unexpected character"},
        {"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", "castling right Q"},
        {"4k3/8/8/8/8/8/8/R4K1R w K - 0 1", "castling right K"},
        {"r3k3/8/8/8/8/8/8/4K3 w k - 0 1", "castling right k"},
        {"4k3/8/8/8/8/8/8/4K3 w X - 0 1", "castling field"},
        {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", "does not fit the side to move"},
        {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "no pawn can just have passed"},
        {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", "en passant field"},
        {"4k3/8/8/8/8/8/3q4/4K3 b - - 0 1", "not to move is in check"},
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "first or last rank"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "first or last rank"},
        {"4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - - 0 1", "more than 8 pawns"},
        {"4k3/8/8/8/QQQQQQQQ/QQQQQQQQ/Q7/4K3 w - - 0 1", "more than 16 pieces"},
    };
    for (const Case& c : cases) {
        auto b = boardtest::makeBoard();
        plusfen::Setup s;
        const std::string error = plusfen::setup(*b, c.fen, s);
        // An accepted text fails here too, because no reason can be found in an empty message. The
        // remaining rows still run after a failure.
        EXPECT_NE(error.find(c.reason), std::string::npos) << '"' << c.fen << "\" gave \"" << error << '"';
    }
}
