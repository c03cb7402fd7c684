// The move word, its text forms and the coordinate parser.
#include "tests/board_fixture.h"

using B = Board13;
using boardtest::makeBoard;
using boardtest::sq;

// Bits 0-7 of the word hold the from square, 8-15 the to square, 16-19 the piece and 20-23 the
// captured piece. 29844 is 0x7494: 0x94 = 148 (e2), 0x74 = 116 (e4) and piece 0, the white pawn.
// Captures also set bit 27.
TEST(BoardMoveWord, ExamplesWithNumbersAndTexts) {
    // Castling is stored as the rook taking its own king, so h1 to e1 has to be printed as the
    // king's move e1g1. The debug text shows the same squares but keeps the rook letter and the
    // captured king.
    struct Case {
        int32_t word, number;
        const char *protocol, *debug;
    } cases[] = {
        {B::moveCreate(148, 116, B::WhitePawn), 29844, "e2e4", "Pe2e4"},
        {B::moveCreate(161, 130, B::WhiteKnight), 98977, "b1c3", "Nb1c3"},
        {B::moveCreate(54, 85, B::BlackKnight), 611638, "g8f6", "ng8f6"},
        {B::moveCreateCapture(116, 99, B::WhitePawn, B::BlackPawn), 142631796, "e4d5", "Pe4d5(p)"},
        {B::moveCreateCapture(100, 83, B::WhitePawn, B::BlackPawn) | B::epmask, 159404900, "e5d6",
         "Pe5d6(p)ep"},
        {B::moveCreate(68, 52, B::WhitePawn) | B::promotionmask, 536884292, "e7e8q", "Pe7e8qq"},
        {B::moveCreateCapture(167, 164, B::WhiteRook, B::WhiteKing) | B::shortcastlemask, 208970919, "e1g1",
         "Re1g1(K)(O-O)"},
        {B::moveCreateCapture(48, 52, B::BlackRook, B::BlackKing) | B::longcastlemask, 184300592, "e8c8",
         "re8c8(k)(O-O-O)"},
        {B::moveCreateCapture(160, 164, B::WhiteRook, B::WhiteKing) | B::longcastlemask, 175416480, "e1c1",
         "Re1c1(K)(O-O-O)"},
        {B::moveCreateCapture(55, 52, B::BlackRook, B::BlackKing) | B::shortcastlemask, 217855031, "e8g8",
         "re8g8(k)(O-O)"},
        // Without a castling flag the rook's word is left as it is.
        {B::moveCreate(160, 164, B::WhiteRook), 304288, "a1e1", "Ra1e1"},
        {B::moveCreateCapture(99, 148, B::BlackQueen, B::WhitePawn) | B::promotionmask, 672044131, "d5e2q",
         "qd5e2q(P)q"},
        {0, 0, "aaaa", "null"},
    };
    auto b = makeBoard();
    for (const Case& c : cases) {
        EXPECT_EQ(c.word, c.number) << c.debug;
        EXPECT_EQ(b->move2String(c.word), c.protocol);
        EXPECT_EQ(b->movePrint(c.word), c.debug);
    }
}

TEST(BoardMoveWord, AccessorsOfTheCastlingWord) {
    const int32_t w = 208970919;
    EXPECT_EQ(B::moveFrom(w), 167);
    EXPECT_EQ(B::moveTo(w), 164);
    EXPECT_EQ(B::movePiece(w), B::WhiteRook);
    EXPECT_EQ(B::moveCapturedPiece(w), B::WhiteKing);
    EXPECT_TRUE(B::moveIsCapture(w));
    // The mask covers bits 24 to 30. This word is 0xC74A4A7, so bits 26 (short castling) and 27
    // (capture) are set.
    EXPECT_NE(w & 0x7F000000, 0);
    EXPECT_EQ(B::moveCreate(148, 116, B::WhitePawn) & 0x7F000000, 0);  // plain
}

// The expected keys are 8192 for a promotion, plus 2048 for a capture, plus 16 times the victim's
// type, plus 7 minus the attacker's type. Pawn takes queen is 2048 + 96 + 7 = 2151, queen takes
// pawn 2048 + 0 + 1 = 2049. Castling counts as rook takes king, and the en passant flag adds
// nothing.
TEST(BoardMoveWord, MvvLvaOrdersPromotionsThenVictimsThenCheapAttackers) {
    struct Case {
        int32_t word, key;
    } cases[] = {
        {B::moveCreate(68, 52, B::WhitePawn) | B::promotionmask, 8199},
        {B::moveCreateCapture(100, 83, B::WhitePawn, B::BlackQueen), 2151},
        {B::moveCreateCapture(100, 83, B::WhiteQueen, B::BlackPawn), 2049},
        {B::moveCreateCapture(100, 83, B::WhitePawn, B::BlackPawn) | B::epmask, 2055},
        {208970919, 2163},
        {B::moveCreate(148, 116, B::WhitePawn), 7},
    };
    for (const Case& c : cases) EXPECT_EQ(B::moveMvvLva(c.word), c.key) << c.word;
}

TEST(BoardMoveParse, ReadsCoordinatesAndRejectsMalformedText) {
    auto b = makeBoard();
    b->boardSetup(boardtest::StartFen);
    // e2e4: the empty target's code 16 spills into bit 24.
    EXPECT_EQ(b->moveParse("e2e4"), 148 | 116 << 8 | 0 << 16 | 16 << 20);
    EXPECT_EQ(b->moveParse("e2e4") & 0xFFFF, 0x7494);
    // Only the low 20 bits can match, because the empty target's code lands in bit 24, which
    // moveCreate leaves clear.
    EXPECT_EQ(b->moveParse("g8f6") & 0xFFFFF, B::moveCreate(54, 85, B::BlackKnight));
    // A fifth letter is accepted but leaves no trace in the word, so the caller has to handle the
    // promotion itself.
    EXPECT_EQ(b->moveParse("e7e8q"), b->moveParse("e7e8"));
    EXPECT_EQ(b->moveParse("e7e8n"), b->moveParse("e7e8"));
    // Pawns stand on d2 and d7, so the parser evidently reads the two squares without testing
    // whether the move is possible.
    EXPECT_EQ(b->moveParse("d1d8"), B::moveCreateSpecial(163, 51, B::WhiteQueen, B::BlackQueen));
    for (const char* bad : {"", "e2", "e2e", "E2E4", "e2E4", "k2e4", "e2e-", "e9x4", " e2e4", "0000"})
        EXPECT_EQ(b->moveParse(bad), -1) << '"' << bad << '"';
}

// Each rank up subtracts 16 from rank 1 at 160, and the digit 0 counts as rank ten: a0 is 160 - 9
// * 16 = 16.
TEST(BoardMoveParse, FilesIJAndRanks9And0GiveBorderCells) {
    auto b = makeBoard();
    b->boardSetup(boardtest::StartFen);
    struct Case {
        const char* text;
        int32_t from, to;
    } cases[] = {
        {"i1a1", 168, 160}, {"j1h1", 169, 167}, {"a9a8", 32, 48},
        {"a0a8", 16, 48},   {"j0j9", 25, 41},   {"h8i8", 55, 56},
    };
    for (const Case& c : cases) {
        int32_t w = b->moveParse(c.text);
        // This must come before decoding: -1 has all bits set and would read as square 255.
        ASSERT_NE(w, -1) << c.text;
        EXPECT_EQ(B::moveFrom(w), c.from) << c.text;
        EXPECT_EQ(B::moveTo(w), c.to) << c.text;
        EXPECT_EQ(b->squares[c.from] == B::Border || b->squares[c.to] == B::Border, true) << c.text;
    }
    // A Border code fills the upper bits; the square fields stay exact.
    EXPECT_EQ(b->moveParse("i1a1"), B::moveCreateSpecial(168, 160, B::Border, B::WhiteRook));
    EXPECT_EQ(b->moveParse("i1a1") & 0xFFFF, 168 | 160 << 8);
}
