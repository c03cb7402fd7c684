// Game moves as the controller receives them: castling texts, promotion
// letters, the illegal-move report, the history and the repetition marks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board13.h"
#include "board_fixture.h"
#include "platform/platform.h"
#include "search/Game14.h"
#include "search/HashTable6.h"

namespace {

// Plays move texts through Game14 on a real board and hash table and compares the squares, keys,
// history index and printed text with what each move should leave. Each test gets fresh objects
// from the fixture and begins with initGame or setup before it calls move. Engine output is
// redirected into a string stream, so an empty stream shows that no move was reported as illegal.
// The board seed is fixed, which lets a second board built from it serve as the reference for the
// keys.
constexpr uint64_t Seed = 987654321;

using boardtest::sq;

class GameMoveTest : public ::testing::Test {
   protected:
    // Where the probes of the tests put what they found.
    HashTable6::Probe probe;
    void SetUp() override {
        // Redirected before the objects are built, so whatever they print while being constructed
        // lands in the stream and is dropped by the last line of SetUp.
        platform::setOutput(&out);
        board = std::make_unique<Board13>(Seed);
        table = std::make_unique<HashTable6>(1 << 12);
        game = std::make_unique<Game14>(*board, *table);
        out.str("");
    }
    // The stream is a member of the fixture and dies with it; the platform layer must not keep a
    // pointer to it after the test.
    void TearDown() override { platform::setOutput(nullptr); }

    void play(const std::vector<std::string>& moves) {
        for (const auto& m : moves) game->move(m);
    }
    // A set-up position as "position fen" leaves it: no castling rights.
    void setup(const std::string& fen, int32_t turn) {
        // The reset comes first because it puts its own position, turn and flags in place; the
        // text, the cleared rights and the turn then replace them. The caller's turn (0 White, 8
        // Black) has to agree with the side letter in the text.
        game->initGame(true);
        board->boardSetup(fen);
        board->boardflags = 0;
        game->turn = turn;
    }

    std::ostringstream out;
    std::unique_ptr<Board13> board;
    std::unique_ptr<HashTable6> table;
    // Declared last so that it is destroyed first: the controller is built on references to the
    // board and the table.
    std::unique_ptr<Game14> game;
};

TEST_F(GameMoveTest, ConstructionTakesSideMasksFromTheKeyTable) {
    // The side masks are words of the board's own key table, so they change with the seed.
    EXPECT_EQ(table->WHITEHASH, board->hashcodes[3][0]);
    EXPECT_EQ(table->BLACKHASH, board->hashcodes[5][0]);
    EXPECT_NE(table->WHITEHASH, table->BLACKHASH);
    EXPECT_EQ(game->historyindex, 0);
    EXPECT_EQ(game->time, 300);
    EXPECT_EQ(game->debugdepth, 2);
}

TEST_F(GameMoveTest, CastlingTextsBecomeTheRookMove) {
    game->initGame(false);
    play({"d2d4", "d7d5", "c1f4", "c8f5", "b1c3", "b8c6", "d1d2", "d8d7", "e1c1", "g8f6", "g1f3", "e7e6",
          "e2e3", "f8e7", "f1e2", "e8g8"});
    EXPECT_EQ(out.str(), "");  // every move legal
    EXPECT_EQ(game->historyindex, 16);
    EXPECT_EQ(game->turn, Game14::WHITE);
    EXPECT_EQ(board->squares[sq("c1")], Board13::WhiteKing);
    EXPECT_EQ(board->squares[sq("d1")], Board13::WhiteRook);
    EXPECT_EQ(board->squares[sq("a1")], Board13::EmptySquare);
    EXPECT_EQ(board->squares[sq("g8")], Board13::BlackKing);
    EXPECT_EQ(board->squares[sq("f8")], Board13::BlackRook);
    EXPECT_EQ(board->squares[sq("h8")], Board13::EmptySquare);
    // History indices count plies from 0: e1c1 is the ninth text, index 8, and e8g8 the sixteenth,
    // index 15.
    EXPECT_TRUE(Board13::isLongCastle(game->getHistory(8, Game14::BEST)));
    EXPECT_TRUE(Board13::isShortCastle(game->getHistory(15, Game14::BEST)));
    EXPECT_EQ(board->ply, 0);
}

TEST_F(GameMoveTest, KingTextWithoutKingOnE1IsAPlainMove) {
    // The king stands on a1 and a rook on e1, so e1g1 has to move the rook two squares and must
    // not be rewritten as castling.
    setup("4k3/8/8/8/8/8/8/K3R3 w", Game14::WHITE);
    game->move("e1g1");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(board->squares[sq("g1")], Board13::WhiteRook);
    EXPECT_EQ(board->squares[sq("e1")], Board13::EmptySquare);
}

TEST_F(GameMoveTest, AfterAnIllegalMoveThePositionIsIntact) {
    game->initGame(false);
    // a7a6 gives the f1 bishop a capture and d7d5 allows e5xd6 en passant, so the move list
    // printed later contains both kinds of capture.
    play({"e2e4", "a7a6", "e4e5", "d7d5"});
    out.str("");
    const int32_t low = board->hashLow, high = board->hashHigh, material = board->material;
    game->move("e5e7");
    game->move("zz");
    // Castling is blocked by the pieces on f1 and g1. The text is turned into the rook move before
    // the lookup, which is why the report names h1e1.
    game->move("e1g1");
    EXPECT_EQ(game->turn, Game14::WHITE);
    EXPECT_EQ(game->historyindex, 4);
    EXPECT_EQ(board->hashLow, low);
    EXPECT_EQ(board->hashHigh, high);
    EXPECT_EQ(board->material, material);
    // A rejected text must keep the en-passant square, or the e5d6 played at the end would no
    // longer be found.
    EXPECT_EQ(board->epsquare, sq("d6"));
    const std::string report = out.str();
    EXPECT_NE(report.find("info string Illegal move: e5e7\ninfo string Movelist: "), std::string::npos);
    EXPECT_NE(report.find("info string Illegal move: zz\n"), std::string::npos);
    // The list in generation order: captures (en passant first), then the rest.
    EXPECT_NE(
        report.find("info string Illegal move: h1e1\ninfo string Movelist: Pe5d6(p)ep Bf1a6(p) Pe5e6 Pa2a3 "),
        std::string::npos);

    // The en-passant capture is still there after the reports.
    game->move("e5d6");
    EXPECT_EQ(game->historyindex, 5);
    EXPECT_EQ(board->squares[sq("d5")], Board13::EmptySquare);
    EXPECT_EQ(board->squares[sq("d6")], Board13::WhitePawn);
}

// The promoted piece, its material and its keys, compared with the same
// position set up directly on a board with the same keys.
TEST_F(GameMoveTest, PromotionLetterChoosesThePiece) {
    struct Case {
        const char* fen;
        int32_t turn;
        const char* text;
        // Only the placement matters here. The keys are built from the pieces alone, so the side
        // letter need not match the side to move after the promotion.
        const char* after;  // placement after the move
    };
    const Case cases[] = {
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7a8", "Qr5k/8/8/8/8/8/8/K7 w"},
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7a8q", "Qr5k/8/8/8/8/8/8/K7 w"},
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7a8n", "Nr5k/8/8/8/8/8/8/K7 w"},
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7a8b", "Br5k/8/8/8/8/8/8/K7 w"},
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7a8r", "Rr5k/8/8/8/8/8/8/K7 w"},
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7a8x", "Qr5k/8/8/8/8/8/8/K7 w"},   // unknown letter: queen
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7a8nn", "Qr5k/8/8/8/8/8/8/K7 w"},  // six characters: queen
        {"1r5k/P7/8/8/8/8/8/K7 w", 0, "a7b8n", "1N5k/8/8/8/8/8/8/K7 w"},   // capturing
        {"7k/8/8/8/8/8/1p6/K7 b", 8, "b2b1", "7k/8/8/8/8/8/8/Kq6 w"},
        {"7k/8/8/8/8/8/1p6/K7 b", 8, "b2b1n", "7k/8/8/8/8/8/8/Kn6 w"},
        {"7k/8/8/8/8/8/1p6/K7 b", 8, "b2b1r", "7k/8/8/8/8/8/8/Kr6 w"},
        {"7k/8/8/8/8/8/1p6/K7 b", 8, "b2b1x", "7k/8/8/8/8/8/8/Kq6 w"},  // never a king
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setup(c.fen, c.turn);
        game->move(c.text);
        // The stream is not cleared between cases, so a report from one case would also show in
        // the later ones; the assertion stops at the first.
        ASSERT_EQ(out.str(), "");
        EXPECT_EQ(game->turn, 8 - c.turn);
        Board13 expected(Seed);
        expected.boardSetup(c.after);
        // Covers all 256 cells, the frame around the 64 squares included.
        for (int32_t s = 0; s < 256; s++) ASSERT_EQ(board->squares[s], expected.squares[s]) << "cell " << s;
        EXPECT_EQ(board->hashLow, expected.hashLow);
        EXPECT_EQ(board->hashHigh, expected.hashHigh);
        EXPECT_EQ(board->material, expected.material);
        // The packed counts give each piece type its own field, so a wrong promotion piece shows
        // here: a rook, type 4, adds 1 << 10 = 1024.
        EXPECT_EQ(board->whitepieces, expected.whitepieces);
        EXPECT_EQ(board->blackpieces, expected.blackpieces);
    }
}

TEST_F(GameMoveTest, GameMovesAreMarkedForRepetition) {
    game->initGame(false);
    game->move("g1f3");
    // The key after White's move, looked up below with side 0; the start position returns after a
    // Black move and is looked up with side 1.
    const int32_t afterNf3 = board->hashLow;
    play({"g8f6", "f3g1", "f6g8"});
    // The start position came back by a Black move: it is marked for Black.
    EXPECT_TRUE(table->checkRepetition(board->hashLow, 1));
    EXPECT_TRUE(table->checkRepetition(afterNf3, 0));
    // A new start clears the marks.
    game->initGame(false);
    EXPECT_FALSE(table->checkRepetition(afterNf3, 0));
}

// A new start removes the game's marks one by one, and falls back to
// clearing every slot when some other mark is left in the table.
TEST_F(GameMoveTest, NewStartLeavesNoRepetitionMarkBehind) {
    // Counts marked slots directly from the entries, as an independent check on the table's own
    // running count.
    auto marks = [&] {
        int n = 0;
        for (int32_t i = 0; i < table->entries; i++) n += table->entry(i)[HashTable6::REPETITION] != 0;
        return n;
    };
    for (bool stray : {false, true}) {
        SCOPED_TRACE(stray ? "with a stray mark" : "game marks only");
        game->initGame(false);
        // The knights go out and back, so the position after e7e5 occurs twice, at plies 2 and 6.
        // The count must follow marked slots, not moves played.
        play({"e2e4", "e7e5", "g1f3", "b8c6", "f3g1", "c6b8"});
        // Asking about a key also marks it, so this call leaves a mark that belongs to no move in
        // the game history.
        if (stray) table->checkRepetition(0x1234567, 1);
        EXPECT_GT(marks(), 0);
        EXPECT_EQ(table->repetitionMarkCount(), marks());
        game->initGame(false);
        EXPECT_EQ(marks(), 0);
        EXPECT_EQ(table->repetitionMarkCount(), 0);
    }
}

TEST_F(GameMoveTest, NewGameResetsControllerAndChoosesWhatToClear) {
    game->initGame(true);
    play({"e2e4", "e7e5"});
    board->fifty = 9;
    board->history[3][4] = 77;
    table->hashStore(board->hashLow, board->hashHigh, Board13::moveCreate(sq("g1"), sq("f3"), 1), 15, 4,
                     HashTable6::EXACT, 0, 6);
    ASSERT_EQ(table->filled, 1);
    const int32_t low = board->hashLow, high = board->hashHigh;

    game->initGame(false);  // "position startpos": results stay, hashfull restarts
    EXPECT_EQ(table->filled, 0);
    EXPECT_TRUE(table->hashRead(low, high, 4, 0, 0, 0, probe));
    EXPECT_EQ(board->boardflags, 63);
    EXPECT_EQ(board->fifty, 0);
    EXPECT_EQ(board->history[3][4], 0);
    EXPECT_EQ(game->historyindex, 0);
    EXPECT_EQ(game->turn, Game14::WHITE);
    EXPECT_EQ(board->squares[sq("e2")], Board13::WhitePawn);

    game->initGame(true);  // "ucinewgame" and "position fen": everything goes
    EXPECT_FALSE(table->hashRead(low, high, 0, -32000, 32000, 0, probe));
}

TEST_F(GameMoveTest, FullHistoryTakesNoMoreMoves) {
    game->initGame(false);
    // Sets the index to the limit directly instead of playing that many moves. e2e4 is legal in
    // the start position, so only the full history can be the reason it is not played.
    game->historyindex = Game14::Maxgameplies;
    const int32_t low = board->hashLow;
    game->move("e2e4");
    EXPECT_EQ(board->hashLow, low);
    EXPECT_EQ(game->historyindex, Game14::Maxgameplies);
    EXPECT_EQ(game->turn, Game14::WHITE);
}

}  // namespace
