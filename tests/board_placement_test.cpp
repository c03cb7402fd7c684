// addPiece and delPiece: the key pair and every summary follow each change.
#include "tests/board_fixture.h"

using boardtest::makeBoard;
using boardtest::Snapshot;
using boardtest::sq;

// The board already holds pieces, so every check measures a change, not a total. Material is white
// minus black. The piece counts are packed into one integer per side: pawns in the low four bits,
// then two bits for each further type, which gives the steps 1, 16, 64, 256, 1024, 4096 and 16384.
// Kings change material but no count; archbishops and chancellors change a count but no material.
TEST(BoardPlacement, AddThenDeleteRestoresEverySummary) {
    struct Case {
        int32_t piece;
        const char* square;
        int32_t materialDelta, whiteDelta, blackDelta;
    } cases[] = {
        {Board13::WhitePawn, "e4", 90, 1, 0},         {Board13::WhiteKnight, "c3", 325, 16, 0},
        {Board13::WhiteBishop, "c1", 325, 64, 0},     {Board13::WhiteArchbishop, "e3", 0, 256, 0},
        {Board13::WhiteRook, "d5", 500, 1024, 0},     {Board13::WhiteChancellor, "c7", 0, 4096, 0},
        {Board13::WhiteQueen, "e2", 945, 16384, 0},   {Board13::BlackPawn, "d6", -90, 0, 1},
        {Board13::BlackKnight, "f6", -325, 0, 16},    {Board13::BlackBishop, "g8", -325, 0, 64},
        {Board13::BlackArchbishop, "e5", 0, 0, 256},  {Board13::BlackRook, "b8", -500, 0, 1024},
        {Board13::BlackChancellor, "c2", 0, 0, 4096}, {Board13::BlackQueen, "d1", -945, 0, 16384},
        {Board13::WhiteKing, "b4", 9000, 0, 0},       {Board13::BlackKing, "g5", -9000, 0, 0},
    };
    auto b = makeBoard();
    b->boardSetup("r3k2r/pp3ppp/8/8/8/8/PP3PPP/R3K2R w");  // the target squares are empty
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        const Snapshot before(*b);
        const int32_t s = sq(c.square), bit = Board13::moveBitpos(s);
        ASSERT_EQ(b->squares[s], Board13::EmptySquare);
        b->addPiece(c.piece, s);
        EXPECT_EQ(b->squares[s], c.piece);
        EXPECT_EQ(b->material - before.material, c.materialDelta);
        EXPECT_EQ(b->whitepieces - before.whitepieces, c.whiteDelta);
        EXPECT_EQ(b->blackpieces - before.blackpieces, c.blackDelta);
        // Each piece row has 128 keys: the first 64 feed the low hash and the next 64 the high
        // one, both indexed by the square's bit. Because keys are combined by XOR, delPiece
        // cancels them by applying the same pair again.
        EXPECT_EQ(b->hashLow ^ before.hashLow, b->hashcodes[c.piece][bit]);
        EXPECT_EQ(b->hashHigh ^ before.hashHigh, b->hashcodes[c.piece][64 + bit]);
        EXPECT_EQ(b->whitepawns ^ before.whitepawns, c.piece == Board13::WhitePawn ? 1ULL << bit : 0);
        EXPECT_EQ(b->blackpawns ^ before.blackpawns, c.piece == Board13::BlackPawn ? 1ULL << bit : 0);
        if (c.piece == Board13::WhiteKing) {
            EXPECT_EQ(b->whitekingpos, s);
        }
        if (c.piece == Board13::BlackKing) {
            EXPECT_EQ(b->blackkingpos, s);
        }
        boardtest::expectSummariesMatchSquares(*b);
        b->delPiece(c.piece, s);
        // Removing a king leaves its square pointing at the emptied cell.
        Snapshot restored = before;
        // These cases put a second king on the board, so addPiece has overwritten the position of
        // the first, and delPiece does not bring it back.
        if (c.piece == Board13::WhiteKing) restored.whitekingpos = s;
        if (c.piece == Board13::BlackKing) restored.blackkingpos = s;
        EXPECT_TRUE(Snapshot(*b) == restored);
    }
}

// e1 is bit 60 and e8 is bit 4, so the high keys sit at 64 + 60 = 124 and 64 + 4 = 68. The
// material cancels as 9000 - 9000.
TEST(BoardPlacement, TwoKingsOnly) {
    auto b = makeBoard();
    b->addPiece(Board13::WhiteKing, sq("e1"));
    b->addPiece(Board13::BlackKing, sq("e8"));
    EXPECT_EQ(b->material, 0);
    EXPECT_EQ(b->whitepieces, 0);
    EXPECT_EQ(b->blackpieces, 0);
    EXPECT_EQ(b->whitepawns | b->blackpawns, 0u);
    EXPECT_EQ(b->hashLow, b->hashcodes[7][60] ^ b->hashcodes[15][4]);
    EXPECT_EQ(b->hashHigh, b->hashcodes[7][124] ^ b->hashcodes[15][68]);
    EXPECT_EQ(b->whitekingpos, 164);
    EXPECT_EQ(b->blackkingpos, 52);
}

TEST(BoardPlacement, PackedCountsCarryIntoTheNextField) {
    auto b = makeBoard();
    // A knight adds 16 and its field has two bits, so it holds at most three: 4 * 16 = 64 is
    // exactly one bishop.
    for (const char* s : {"a1", "b1", "c1", "d1"}) b->addPiece(Board13::WhiteKnight, sq(s));
    EXPECT_EQ(b->whitepieces, 64);  // reads as one bishop
    // Masking with -16 clears the four pawn bits, so a nonzero result means that something other
    // than pawns and king is counted.
    EXPECT_EQ(b->whitepieces & -16, 64);
    b->addPiece(Board13::BlackPawn, sq("a7"));
    EXPECT_EQ(b->blackpieces & -16, 0);  // pawns only
}

// The report gives the ply, A for add or D for delete, the piece letter and the board index. It
// does not stop the change: the pieces are still placed and removed, so the summaries agree at the
// end.
TEST(BoardPlacement, NegativePlyIsReported) {
    auto b = makeBoard();
    boardtest::OutputCapture out;
    b->addPiece(Board13::WhiteKnight, 100);  // no report at ply 0
    b->ply = -1;
    b->addPiece(Board13::BlackQueen, 52);
    b->delPiece(Board13::WhiteKnight, 100);
    b->ply = -3;
    b->delPiece(Board13::BlackQueen, 52);
    EXPECT_EQ(out.text(),
              "info string Ply: -1, A:q,52\n"
              "info string Ply: -1, D:N,100\n"
              "info string Ply: -3, D:q,52\n");
    boardtest::expectSummariesMatchSquares(*b);
    EXPECT_EQ(b->material, 0);
}
