// The time budget, the hard limit of the search poll, and the text of the
// lines a search prints.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "board/Board13.h"
#include "platform/platform.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "search/InputPoller.h"

namespace {

constexpr uint64_t Seed = 555;

// Stands in for the engine's input reader. A call is counted before the optional throw, so failing
// polls are counted too.
class CountingPoller final : public InputPoller {
   public:
    void run() override {
        calls++;
        if (fail) throw std::runtime_error("bad line");
    }
    int calls = 0;
    bool fail = false;
};

class GameReportingTest : public ::testing::Test {
   protected:
    // The output is redirected before the table is built because its constructor prints a size
    // line. The stream is emptied last, so the tests can compare the whole text from their first
    // line on.
    void SetUp() override {
        platform::setOutput(&out);
        board = std::make_unique<Board13>(Seed);
        table = std::make_unique<HashTable6>(1 << 12);
        game = std::make_unique<Game14>(*board, *table);
        game->uci = &poller;
        out.str("");
    }
    // The stream is a member of the fixture, so the output must let go of it before the fixture is
    // destroyed.
    void TearDown() override { platform::setOutput(nullptr); }

    std::ostringstream out;
    CountingPoller poller;
    std::unique_ptr<Board13> board;
    std::unique_ptr<HashTable6> table;
    std::unique_ptr<Game14> game;
};

TEST_F(GameReportingTest, ScoreText) {
    const std::pair<int32_t, const char*> cases[] = {
        {31998, " score mate 1"},   {31996, " score mate 2"},     {31901, " score mate 49"},
        {31900, " score cp 31900"}, {-31900, " score cp -31900"}, {-31997, " score mate -1"},
        {-31995, " score mate -2"}, {0, " score cp 0"},           {-45, " score cp -45"},
    };
    // Above 31900 a score is a mate, given in moves as half the distance to 32000, rounded down:
    // 31901 is 99 away and gives 49, -31995 is 5 away and gives -2.
    for (const auto& [v, text] : cases) EXPECT_EQ(Game14::score(v), text) << v;
}

TEST_F(GameReportingTest, TimeBudget) {
    struct Case {
        int32_t time, inc, moves, budget;
    };
    // Without moves to go, the budgets fit an 80th of the time from 60000 up and a 200th below, so
    // 60000 gives 750 and 59999 gives 299. Division truncates towards zero, which turns -500 into
    // -2.
    const Case cases[] = {
        {300000, 0, 0, 3750}, {30000, 1000, 0, 350}, {60000, 0, 0, 750}, {59999, 0, 0, 299},
        {60000, 0, 20, 1500}, {0, 0, 0, 0},          {-500, 0, 0, -2},   {10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        game->time = c.time, game->inc = c.inc, game->moves = c.moves;
        EXPECT_EQ(game->timelimit(), c.budget) << c.time << " " << c.inc << " " << c.moves;
    }
}

TEST_F(GameReportingTest, HardLimitAndInputPoll) {
    struct Case {
        int32_t time, moves;
        bool ponder;
        int64_t elapsed;
        bool expired;
    };
    // For 6000 a sixth is 1000 and a third is 2000, so 1500 elapsed tells the two limits apart.
    const Case cases[] = {
        {600, 0, false, 1000, true},     // past a sixth and a third
        {6000, 0, false, 1500, true},    // past a sixth only
        {6000, 10, false, 1500, false},  // with moves to go only the third counts
        {3000, 10, false, 1500, true},  {600, 0, true, 1000, false},  // pondering never runs out
        {600000, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        poller.calls = 0;
        game->time = c.time, game->moves = c.moves, game->ponder = c.ponder;
        // Cleared for each case, so that finding it true shows that this call set it, whether or
        // not time was up.
        game->printflag = false;
        // Moving the start into the past simulates elapsed time without waiting.
        game->starttime = Game14::now() - c.elapsed;
        EXPECT_EQ(game->checkTime(), c.expired) << c.time << " " << c.moves << " " << c.elapsed;
        EXPECT_TRUE(game->printflag);
        EXPECT_EQ(poller.calls, c.expired ? 0 : 1);  // no input read once time is up
    }
}

TEST_F(GameReportingTest, FailureWhileReadingInputDoesNotEndTheSearch) {
    poller.fail = true;
    // The clock must be far from its limit, since an expired search returns before it polls and
    // the exception would not be thrown.
    game->time = 600000;
    game->starttime = Game14::now();
    EXPECT_FALSE(game->checkTime());
    EXPECT_EQ(out.str(), "UCI error\n");
}

TEST_F(GameReportingTest, PrincipalVariationFollowsTheTable) {
    game->initGame(true);
    // Squares are numbered 16 to a rank, falling towards Black's side: e2 is 148 and e4, two ranks
    // on, is 116.
    const int32_t e4 = Board13::moveCreate(148, 116, Board13::WhitePawn);
    const int32_t e5 = Board13::moveCreate(68, 100, Board13::BlackPawn);
    const int32_t start = board->hashLow;
    table->hashStore(board->hashLow, board->hashHigh, e4, 10, 3, HashTable6::EXACT, 0, 3);
    // The reply has to be stored under the keys of the position after e4, so the move is played
    // first and taken back afterwards.
    board->doMove(e4);
    table->hashStore(board->hashLow, board->hashHigh, e5, -10, 2, HashTable6::LOW, 0, 3);
    board->undoMove(e4);
    // A marker value, checked after the walk to show that collectPV leaves the flags as it found
    // them.
    board->boardflags = 63;

    game->pvlenght = 0;
    EXPECT_EQ(game->collectPV(0), "e2e4 e7e5 ");
    EXPECT_EQ(game->pvlenght, 2);
    EXPECT_EQ(board->hashLow, start);
    EXPECT_EQ(board->ply, 0);
    EXPECT_EQ(board->boardflags, 63);
    // The other side's index finds nothing here.
    game->pvlenght = 0;
    EXPECT_EQ(game->collectPV(1), "");
}

TEST_F(GameReportingTest, PrincipalVariationStopsAtTwentyMoves) {
    game->initGame(true);
    // Knights out and back: a cycle the table would follow for ever.
    const int32_t moves[4] = {Board13::moveCreate(166, 133, Board13::WhiteKnight),
                              Board13::moveCreate(54, 85, Board13::BlackKnight),
                              Board13::moveCreate(133, 166, Board13::WhiteKnight),
                              Board13::moveCreate(85, 54, Board13::BlackKnight)};
    for (int i = 0; i < 4; i++) {
        table->hashStore(board->hashLow, board->hashHigh, moves[i], 0, 1, HashTable6::EXACT, 0, 1);
        board->doMove(moves[i]);
    }
    // Moves are taken back newest first, which returns the board to the root where the walk
    // begins.
    for (int i = 3; i >= 0; i--) board->undoMove(moves[i]);
    game->pvlenght = 0;
    const std::string pv = game->collectPV(0);
    // Five rounds of the four-move cycle make the 20 moves at which the walk must stop.
    EXPECT_EQ(pv, [] {
        std::string s;
        for (int i = 0; i < 5; i++) s += "g1f3 g8f6 f3g1 f6g8 ";
        return s;
    }());
    EXPECT_EQ(game->pvlenght, Game14::PVMAX);
}

TEST_F(GameReportingTest, ProgressAndDebugLines) {
    game->maxply = 7;
    game->counter = 12345;
    game->progressLine(5, -31995, 250, "e2e4 e7e5 ");
    // A time of 0 is printed as 1, which also keeps the division for nps defined: 12345 * 1000 /
    // 1. The line before has 12345 * 1000 / 250 = 49380.
    game->progressLine(1, 17, 0, "d2d4 ");
    game->initGame(false);
    game->move("e2e4");
    game->move("e7e5");
    // The knight move is only passed in, not played; it is printed after the two moves already
    // made.
    game->printLine(2, 40, Board13::moveCreate(166, 133, Board13::WhiteKnight), 3, -100, 100);
    EXPECT_EQ(out.str(),
              "info depth 5 seldepth 7 score mate -2 time 250 nodes 12345 nps 49380 pv e2e4 e7e5 \n"
              "info depth 1 seldepth 7 score cp 17 time 1 nodes 12345 nps 12345000 pv d2d4 \n"
              "info string Line: Depth 0, 3: Pe2e4 pe7e5 Ng1f3, Value: 40, Alpha: -100, Beta: 100\n");
}

}  // namespace
