// Geometry, fixed tables, construction and the key table of the board.
#include <stdlib.h>

#include "tests/board_fixture.h"

using boardtest::makeBoard;
using boardtest::sq;

// Board rows are 16 cells apart with a8 at 48, while bits are packed 8 to a row. For e4, 116 - 48
// = 68 = 4 * 16 + 4, so its bit is 4 * 8 + 4 = 36.
TEST(BoardTables, BitIndexOfCornersAndInnerSquares) {
    struct Case {
        const char* square;
        int32_t index, bit;
    } cases[] = {{"a8", 48, 0},   {"h8", 55, 7},   {"a7", 64, 8},   {"e4", 116, 36},
                 {"e2", 148, 52}, {"a1", 160, 56}, {"e1", 164, 60}, {"h1", 167, 63}};
    for (const Case& c : cases) {
        EXPECT_EQ(sq(c.square), c.index) << c.square;
        EXPECT_EQ(Board13::moveBitpos(c.index), c.bit) << c.square;
    }
    // Every playing square gets a distinct bit, rank by rank from a8.
    int32_t expected = 0;
    for (int32_t row = 0; row < Board13::Rows; row++)
        for (int32_t col = 0; col < Board13::Lines; col++)
            EXPECT_EQ(Board13::moveBitpos(Board13::FirstPos + 16 * row + col), expected++);
}

// White's forward direction is toward rank 8, which means lower bits, and black's is toward higher
// bits. Both fills include the starting square. In the expected values, (e4 << 1) - 1 keeps the
// bits up to e4 and ~(e4 - 1) keeps those from e4 upward.
TEST(BoardTables, FrontFills) {
    const uint64_t e4 = 1ULL << 36, e1 = 1ULL << 60, h1 = 1ULL << 63, a8 = 1ULL;
    const uint64_t eFile = 0x1010101010101010ULL;
    struct Case {
        uint64_t x, white, black;
    } cases[] = {
        {0, 0, 0},
        {e4, eFile & ((e4 << 1) - 1), eFile & ~(e4 - 1)},  // e4..e8 and e4..e1
        {e1, eFile, e1},
        {a8, a8, 0x0101010101010101ULL},
        {e4 | a8, (eFile & ((e4 << 1) - 1)) | a8, (eFile & ~(e4 - 1)) | 0x0101010101010101ULL},
        // The white fill shifts arithmetically: a pawn on h1 drags the sign
        // bit along, so every square from h8 to h1 fills.
        {h1, ~0x7FULL, h1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Board13::KSWhite(c.x), c.white) << std::hex << c.x;
        EXPECT_EQ(Board13::KSBlack(c.x), c.black) << std::hex << c.x;
    }
}

// An entry describes how a piece on b reaches a: 0 for no relation, 1 for a knight jump, otherwise
// the step plus 32, with 64 more for ranks and files. From a1 to a8 the step is -16, giving -16 +
// 32 + 64 = 80.
TEST(BoardTables, AttackdirEncodesStepAndKind) {
    struct Case {
        const char *a, *b;
        int32_t entry;
    } cases[] = {
        {"a1", "a1", 0},    // same square
        {"h8", "a1", 17},   // step -15 from a1 toward h8, diagonal
        {"a1", "a8", 112},  // step +16, orthogonal
        {"b3", "a1", 1},    // knight jump
        {"a1", "b3", 1},   {"h1", "a1", 97}, {"a1", "h1", 95}, {"a8", "a1", 80},
        {"a1", "h8", 47},  {"h1", "a8", 49}, {"a8", "h1", 15}, {"b1", "a4", 0},  // no relation
    };
    for (const Case& c : cases) {
        // The offset of 128 keeps the index positive, since two playing squares differ by at most
        // 119 in either direction.
        int32_t entry = tables::attackdir[static_cast<size_t>(128 + sq(c.a) - sq(c.b))];
        EXPECT_EQ(entry, c.entry) << c.a << " from " << c.b;
        // Entries 0 and 1 carry no step, so decoding them would produce a meaningless walk.
        if (entry > 1) {
            // Walking the decoded step from b reaches a.
            int32_t step = (entry & 63) - 32, s = sq(c.b);
            while (s != sq(c.a) && Board13::FirstPos <= s && s < 168) s += step;
            // The walk ends as soon as it leaves the range 48 to 167, so a wrong step shows up
            // here as a mismatch.
            EXPECT_EQ(s, sq(c.a)) << c.a << " from " << c.b;
            EXPECT_EQ(entry > 64, step == 1 || step == -1 || step == 16 || step == -16);
        }
    }
}

// The index is the larger board index minus the smaller, and bit 0 stands for the smaller square.
// A board step of 15, 16 or 17 becomes 7, 8 or 9 bits, so 105 = 7 * 15 sets bits 0, 7 and so on up
// to 49. Distances that no line joins, such as 14, give an empty mask. For c1 and g5 the distance
// is 162 - 102 = 60, four steps of 15, and the mask is shifted by g5's bit, 30.
TEST(BoardTables, SlidemaskCoversBothEnds) {
    auto bitsOf = [](std::initializer_list<int> list) {
        uint64_t m = 0;
        for (int b : list) m |= 1ULL << b;
        return m;
    };
    struct Case {
        int32_t d;
        uint64_t mask;
    } cases[] = {
        {1, bitsOf({0, 1})},
        {7, 0xFF},
        {15, bitsOf({0, 7})},
        {105, bitsOf({0, 7, 14, 21, 28, 35, 42, 49})},
        {16, bitsOf({0, 8})},
        {32, bitsOf({0, 8, 16})},
        {112, bitsOf({0, 8, 16, 24, 32, 40, 48, 56})},
        {17, bitsOf({0, 9})},
        {119, bitsOf({0, 9, 18, 27, 36, 45, 54, 63})},
        {14, 0},
        {0, 0},
        {127, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tables::slidemask[static_cast<size_t>(c.d)], c.mask) << "d=" << c.d;
    // Shifted to the lower square it spans c1..g5 exactly.
    uint64_t segment = tables::slidemask[static_cast<size_t>(sq("c1") - sq("g5"))]
                       << Board13::moveBitpos(sq("g5"));
    uint64_t expected = 0;
    for (const char* s : {"c1", "d2", "e3", "f4", "g5"}) expected |= 1ULL << Board13::moveBitpos(sq(s));
    EXPECT_EQ(segment, expected);
}

// The position of a character doubles as its piece code for the first 16 entries. Because find
// returns the first match, 'a', 'b' and 'c' yield the black piece codes 11, 10 and 13, while 'd'
// is found among the later letters at 29. Code that turns file letters into columns must allow for
// this.
TEST(BoardTables, FigureCodeLookups) {
    struct Case {
        char c;
        size_t position;
    } cases[] = {{'P', 0},  {'K', 7},  {'p', 8},  {'a', 11}, {'b', 10}, {'c', 13}, {'k', 15},
                 {'1', 16}, {'9', 24}, {'0', 25}, {'d', 29}, {'j', 35}, {'/', 36}};
    for (const Case& c : cases) EXPECT_EQ(tables::figureCode.find(c.c), c.position) << c.c;
    EXPECT_EQ(tables::figureCode.find('x'), std::string_view::npos);
    EXPECT_EQ(tables::figureCode.find('E'), std::string_view::npos);
    EXPECT_EQ(Board13::figval(Board13::BlackQueen), -945);
    EXPECT_EQ(Board13::figval(Board13::WhiteArchbishop), 0);
    EXPECT_EQ(Board13::figval(Board13::EmptySquare), 0);
}

TEST(BoardConstruction, StartsEmptyWithIntactBorder) {
    auto b = makeBoard();
    boardtest::expectBorderIntact(*b);
    for (int32_t row = 0; row < 8; row++)
        for (int32_t col = 0; col < 8; col++)
            EXPECT_EQ(b->squares[48 + 16 * row + col], Board13::EmptySquare);
    EXPECT_EQ(b->hashLow, 0);
    EXPECT_EQ(b->hashHigh, 0);
    EXPECT_EQ(b->material, 0);
    EXPECT_EQ(b->whitepieces, 0);
    EXPECT_EQ(b->blackpieces, 0);
    EXPECT_EQ(b->whitepawns, 0u);
    EXPECT_EQ(b->blackpawns, 0u);
    EXPECT_EQ(b->ply, 0);
    EXPECT_EQ(b->epsquare, 0);
    EXPECT_EQ(b->ghostking, 0);
    EXPECT_TRUE(b->generatenocapture);
    EXPECT_FALSE(b->mate);
    for (auto& row : b->history)
        for (int32_t h : row) ASSERT_EQ(h, 0);
    for (int32_t m : b->movelist) ASSERT_EQ(m, 0);
    for (int32_t m : b->movepointers) ASSERT_EQ(m, 0);
}

// Clearing empties the squares and the values derived from them, but the king positions then point
// at empty cells. The flags and counters are set to distinct nonzero values first, so a reset of
// any of them would be noticed.
TEST(BoardConstruction, BoardClearKeepsKingSquaresAndCounters) {
    auto b = makeBoard();
    b->boardSetup(boardtest::StartFen);
    b->boardflags = 63;
    b->fifty = 9;
    b->ply = 2;
    b->epsquare = 132;
    b->boardClear();
    boardtest::expectBorderIntact(*b);
    boardtest::expectSummariesMatchSquares(*b);
    EXPECT_EQ(b->material, 0);
    EXPECT_EQ(b->hashLow, 0);
    EXPECT_EQ(b->squares[sq("e1")], Board13::EmptySquare);
    EXPECT_EQ(b->whitekingpos, sq("e1"));
    EXPECT_EQ(b->blackkingpos, sq("e8"));
    EXPECT_EQ(b->boardflags, 63);
    EXPECT_EQ(b->fifty, 9);
    EXPECT_EQ(b->ply, 2);
    EXPECT_EQ(b->epsquare, 132);
}

// Ageing shifts right by two, which rounds toward minus infinity where division would round toward
// zero: -5 becomes -2 and -3 becomes -1.
TEST(BoardConstruction, HistoryAgeShiftsArithmetically) {
    auto b = makeBoard();
    struct Case {
        int32_t before, after;
    } cases[] = {{7, 1},
                 {-3, -1},
                 {-4, -1},
                 {-5, -2},
                 {4, 1},
                 {3, 0},
                 {0, 0},
                 {INT32_MIN, INT32_MIN / 4},
                 {INT32_MAX, INT32_MAX / 4}};
    const int n = static_cast<int>(std::size(cases));
    // Each case gets its own row and column, so no case overwrites another.
    for (int k = 0; k < n; k++) b->history[k][60 - k] = cases[k].before;
    b->history[15][63] = -1;
    b->historyAge();
    for (int k = 0; k < n; k++) EXPECT_EQ(b->history[k][60 - k], cases[k].after) << cases[k].before;
    // A score of -1 stays at -1 however often it is aged; only historyClear brings it to zero.
    EXPECT_EQ(b->history[15][63], -1);
    b->historyClear();
    for (auto& row : b->history)
        for (int32_t h : row) ASSERT_EQ(h, 0);
}

TEST(BoardKeys, DrawnByTheSeededGeneratorRowByRow) {
    // The generator's state steps are those of the C library's 48-bit
    // family, whose nrand48 yields the top 31 bits of each new state.
    const uint64_t seed = 987654321;
    auto b = makeBoard(seed);
    // The seed is scrambled by XOR with the multiplier and cut to 48 bits before the first step,
    // and nrand48 expects that state as three 16-bit words, lowest first.
    uint64_t s = (seed ^ 0x5DEECE66DULL) & ((1ULL << 48) - 1);
    unsigned short x[3] = {static_cast<unsigned short>(s), static_cast<unsigned short>(s >> 16),
                           static_cast<unsigned short>(s >> 32)};
    for (int p = 0; p < 16; p++)
        for (int j = 0; j < 128; j++) {
            // Each key uses two draws, and their order matters: the first gives the upper 26 bits
            // (31 - 5) and the second the lower 27 (31 - 4). Together they form a 53-bit integer,
            // which division by 2^53 turns into a fraction below 1.
            int64_t hi = nrand48(x) >> 5, lo = nrand48(x) >> 4;
            double u = static_cast<double>((hi << 27) + lo) / 9007199254740992.0;
            ASSERT_EQ(b->hashcodes[p][j], static_cast<int32_t>(u * 2147483647.0)) << p << "," << j;
        }
    // A fixed point of the generator: seed 42 draws 0.7275636800328681 first.
    EXPECT_EQ(makeBoard(42)->hashcodes[0][0], 1562431105);
}

TEST(BoardKeys, NonNegativeRepeatableAndSeedDependent) {
    auto a = makeBoard(1), again = makeBoard(1), other = makeBoard(2);
    int differing = 0;
    for (int p = 0; p < 16; p++)
        for (int j = 0; j < 128; j++) {
            // The fraction lies in [0, 1) and is scaled by 2147483647, so the truncated key fits a
            // signed 32-bit integer and cannot be negative.
            ASSERT_GE(a->hashcodes[p][j], 0);  // bit 31 clear
            ASSERT_EQ(a->hashcodes[p][j], again->hashcodes[p][j]);
            differing += a->hashcodes[p][j] != other->hashcodes[p][j];
        }
    // The table has 16 * 128 = 2048 keys, so the bound leaves room for a few chance matches
    // between two seeds.
    EXPECT_GT(differing, 2000);
    // The side-to-move keys of the table come from columns 0 of rows 3 and 5.
    EXPECT_NE(a->hashcodes[Board13::WhiteArchbishop][0], a->hashcodes[Board13::WhiteChancellor][0]);
}
