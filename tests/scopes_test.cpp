// The two guards of state a caller would otherwise restore by hand: a made
// move with its flags and fifty count, and a generation's consumed squares
// and by-products.
#include <gtest/gtest.h>

#include "board/MadeMove.h"
#include "board_fixture.h"
#include "movegen/GenerationScope.h"

namespace {

using B = Board13;

std::unique_ptr<B> setUp(const char* fen, int32_t& colour) {
    auto b = boardtest::makeBoard();
    EXPECT_EQ(b->setupFen(fen, colour), "") << fen;
    return b;
}

int32_t generated(B& b, int32_t colour, const std::string& text) {
    const GenerationScope<Keep::Squares> kept(b);
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
        if (b.move2String(m) == text) return m;
    return 0;
}

}  // namespace

// Each move changes the flags or the count (or both), which undoMove alone
// leaves as the move set them.
TEST(Scopes, MadeMovePutsBackFlagsAndFiftyCount) {
    int32_t colour;
    auto b = setUp("r3k2r/p7/8/8/8/8/P7/R3K2R w KQkq - 0 1", colour);
    const int32_t flags = b->boardflags | B::WhiteOpeningFlag;
    for (const char* text : {"e1g1", "e1c1", "h1h7", "e1f1", "a2a4"}) {
        b->boardflags = flags;
        b->fifty = 7;
        const boardtest::Snapshot before(*b);
        const int32_t m = generated(*b, colour, text);
        ASSERT_NE(m, 0) << text;
        {
            const MadeMove made(*b, m);
            EXPECT_TRUE(b->boardflags != flags || b->fifty != 7) << text;
            EXPECT_EQ(b->ply, 1) << text;
        }
        EXPECT_EQ(b->boardflags, flags) << text;
        EXPECT_EQ(b->fifty, 7) << text;
        EXPECT_TRUE(boardtest::Snapshot(*b) == before) << text;
        boardtest::expectSummariesMatchSquares(*b);
    }
    // Given the values to put back, the scope uses those.
    const int32_t m = generated(*b, colour, "e1f1");
    { const MadeMove made(*b, m, 3, 11); }
    EXPECT_EQ(b->boardflags, 3);
    EXPECT_EQ(b->fifty, 11);
}

TEST(Scopes, GenerationScopeKeepsWhatItsKindSays) {
    int32_t colour;
    // White's last move e2e4 left an en passant square; the by-products of
    // Black's generation differ from the values set below.
    auto b = setUp("4k3/8/8/8/4Pp2/8/8/R3K3 b - e3 0 1", colour);
    b->ghostking = boardtest::sq("d1");
    const auto setSentinels = [&b] {
        b->whitemat = 5000;
        b->blackmat = 5000;
        b->wpawneval = 50;
        b->bpawneval = 50;
        b->onlywhiteking = true;
        b->onlyblackking = true;
        b->mate = true;
        b->generatenocapture = false;
        b->cursor() = 99;
    };
    const auto generate = [&b, colour] {
        b->generatenocapture = true;
        b->generateMovesAllPieces(colour);
        EXPECT_EQ(b->epsquare, 0);  // consumed
    };

    // Both kinds put back the squares and the setting.
    const auto expectSquaresBack = [&b] {
        EXPECT_EQ(b->epsquare, boardtest::sq("e3"));
        EXPECT_EQ(b->ghostking, boardtest::sq("d1"));
        EXPECT_FALSE(b->generatenocapture);
    };

    setSentinels();
    {
        const GenerationScope<Keep::Squares> kept(*b);
        generate();
    }
    expectSquaresBack();
    // The by-products are the generation's.
    EXPECT_NE(b->blackmat, 5000);
    EXPECT_FALSE(b->mate);
    EXPECT_FALSE(b->onlyblackking);

    setSentinels();
    {
        const GenerationScope<Keep::Everything> kept(*b);
        generate();
    }
    expectSquaresBack();
    EXPECT_EQ(b->whitemat, 5000);
    EXPECT_EQ(b->blackmat, 5000);
    EXPECT_EQ(b->wpawneval, 50);
    EXPECT_EQ(b->bpawneval, 50);
    EXPECT_TRUE(b->onlywhiteking);
    EXPECT_TRUE(b->onlyblackking);
    EXPECT_TRUE(b->mate);
    EXPECT_EQ(b->cursor(), 99);
}
