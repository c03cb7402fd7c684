// The interpreter in process, fed from memory: what each command line sets,
// the tokeniser's quirks, and the polling loop's behaviour during a search.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "board/Board13.h"
#include "frontend/UCI9.h"
#include "platform/platform.h"
#include "search/Game14.h"
#include "search/HashTable6.h"

namespace {

constexpr uint64_t Seed = 1122334455;

class UciInterpreterTest : public ::testing::Test {
   protected:
    // Where the probes of the tests put what they found.
    HashTable6::Probe probe;
    void SetUp() override {
        platform::setOutput(&out);
        board = std::make_unique<Board13>(Seed);
        table = std::make_unique<HashTable6>(1 << 12);
        game = std::make_unique<Game14>(*board, *table);
        input = std::make_unique<platform::StringSource>("");
        uci = std::make_unique<UCI9>(*game, input.get());
        out.str("");
    }
    void TearDown() override { platform::setOutput(nullptr); }

    // Interprets lines as the idle loop does, ending with "quit".
    std::string runLines(const std::string& lines) {
        out.str("");
        input->append(lines + "quit\n");
        uci->run();
        return out.str();
    }

    std::ostringstream out;
    std::unique_ptr<platform::StringSource> input;
    std::unique_ptr<Board13> board;
    std::unique_ptr<HashTable6> table;
    std::unique_ptr<Game14> game;
    std::unique_ptr<UCI9> uci;
};

TEST_F(UciInterpreterTest, ConstructionRegistersWithTheController) {
    EXPECT_EQ(game->uci, uci.get());
    EXPECT_EQ(uci->state, UCI9::FORCED);
}

TEST_F(UciInterpreterTest, SettingsReadFixedTokenPositions) {
    EXPECT_EQ(runLines("setoption name debugdepth value 300\nsetoption name Maxmoves value -7\n"
                       "setoption name debug value true\n"),
              "");
    EXPECT_EQ(game->debugdepth, 44);  // truncated to 8 bits
    EXPECT_EQ(game->MAXMOVES, -7);
    EXPECT_TRUE(game->debug);
    // Tokens 1 and 3 are not looked at; "True" is not "true".
    runLines(
        "setoption x debugdepth y -3\nsetoption name debug value True\nsetoption name Maxmoves value "
        "2147483647\n");
    EXPECT_EQ(game->debugdepth, -3);
    EXPECT_FALSE(game->debug);
    EXPECT_EQ(game->MAXMOVES, 2147483647);
}

TEST_F(UciInterpreterTest, TurnOfInterpreterAndController) {
    struct Case {
        const char* line;
        int32_t interpreterTurn, controllerTurn;
    };
    const Case cases[] = {
        {"position startpos moves e2e4 e7e5", 0, 0},
        {"position startpos moves e2e4", 8, 8},
        // An illegal text flips only the interpreter's side.
        {"position startpos moves x e2e4", 0, 8},
        {"position fen 7k/8/8/8/8/8/8/K7 b - - 0 1", 8, 8},
        {"position fen 7k/8/8/8/8/8/8/K7 w - - 0 1 moves a1a2", 8, 8},
        {"position fen 7k/8/8/8/8/8/8/K7 W - - 0 1", 8, 8},  // anything but "w" is Black
        // Two blanks: token 1 is empty, neither form matches.
        {"position  startpos moves e2e4", 8, 8},
        // Token 2 is empty, so the moves are not read; trailing blanks vanish.
        {"position startpos  moves e2e4", 0, 0},
        {"position startpos moves e2e4   ", 8, 8},
    };
    for (const Case& c : cases) {
        runLines(std::string(c.line) + "\n");
        EXPECT_EQ(uci->turn, c.interpreterTurn) << c.line;
        EXPECT_EQ(game->turn, c.controllerTurn) << c.line;
    }
}

TEST_F(UciInterpreterTest, PrivateSideCommandsAndNewGameLeaveInterpreterTurn) {
    runLines("position startpos moves e2e4\nwhite\n");
    EXPECT_EQ(game->turn, 0);
    EXPECT_EQ(uci->turn, 8);
    runLines("black\nucinewgame\n");
    EXPECT_EQ(game->turn, 0);  // the new game sets White to move
    EXPECT_EQ(uci->turn, 8);
    runLines("black\n");
    EXPECT_EQ(game->turn, 8);
}

TEST_F(UciInterpreterTest, FenPositionHasNoCastlingRights) {
    runLines("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\n");
    EXPECT_EQ(board->boardflags, 0);
    runLines("position startpos\n");
    EXPECT_EQ(board->boardflags, 63);
}

TEST_F(UciInterpreterTest, FailuresPropagateOutOfTheLoop) {
    const char* lines[] = {" \n",
                           "\r\n",
                           "position\n",
                           "go\n",
                           "setoption name Maxmoves value 0x10\n",
                           "go wtime 1 btime 2 winc - binc 0\n"};
    for (const char* line : lines) {
        SetUp();
        input->append(line);
        EXPECT_THROW(uci->run(), std::exception) << line;
    }
}

// During a search the loop drains what is ready and returns; commands that
// would change the position or the settings under the search are dropped.
TEST_F(UciInterpreterTest, PollDuringSearchAnswersAndReturns) {
    uci->analyzeCommand("position startpos");
    uci->analyzeCommand("setoption name Maxmoves value 5");
    const int32_t low = board->hashLow, high = board->hashHigh;
    table->hashStore(low, high, Board13::moveCreate(148, 116, 0), 33, 3, HashTable6::EXACT, 0, 1);
    uci->state = UCI9::SEARCH;
    out.str("");
    input->append(
        "isready\nposition startpos moves e2e4\nucinewgame\nsetoption name Maxmoves value "
        "9\nprint\nponderhit\n"
        "black\nuci\nsto");
    game->ponder = true;
    uci->run();
    EXPECT_EQ(out.str(), "readyok\nid name Obrix 4v18\nid author the Obrix developers\nuciok\n");
    EXPECT_EQ(board->hashLow, low);
    EXPECT_TRUE(table->hashRead(low, high, 0, -32000, 32000, 0, probe));  // no "ucinewgame"
    EXPECT_EQ(game->MAXMOVES, 5);
    EXPECT_FALSE(game->ponder);
    EXPECT_EQ(game->turn, 8);
    EXPECT_FALSE(game->stopflag);
    EXPECT_FALSE(uci->stop);

    // The half line survives until its end arrives at a later poll.
    input->append("p\n");
    uci->run();
    EXPECT_TRUE(game->stopflag);
}

// The last line read during a search is performed once more when the
// search has ended: a "print" skipped during the search prints after
// "bestmove", and only a last one does.
TEST_F(UciInterpreterTest, LastLineOfASearchIsPerformedAfterBestmove) {
    const auto boardsAfterBestmove = [this](const std::string& duringSearch) {
        SetUp();
        uci->analyzeCommand("position startpos");
        uci->analyzeCommand("setoption name Maxmoves value 30000");
        input->append(duringSearch);
        out.str("");
        uci->analyzeCommand("go infinite");
        const std::string text = out.str();
        const size_t best = text.find("bestmove ");
        EXPECT_NE(best, std::string::npos) << text;
        EXPECT_EQ(text.find("info string The board:"), text.rfind("info string The board:")) << text;
        return best != std::string::npos && text.find("info string The board:") > best &&
               text.find("info string The board:") != std::string::npos;
    };
    EXPECT_TRUE(boardsAfterBestmove("print\n"));
    EXPECT_FALSE(boardsAfterBestmove("print\nisready\n"));
}

TEST_F(UciInterpreterTest, QuitDuringSearchStopsItAndEndsReading) {
    uci->state = UCI9::SEARCH;
    input->append("quit\nisready\n");
    uci->run();
    EXPECT_TRUE(uci->stop);
    EXPECT_TRUE(game->stopflag);
    EXPECT_EQ(out.str(), "");
    // Later polls of the same search read nothing more.
    uci->run();
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(input->ready());
}

TEST_F(UciInterpreterTest, GoReadsItsFixedShapes) {
    struct Case {
        const char* position;
        const char* go;
        int32_t time, inc, moves;
        bool ponder;
    };
    // time and inc keep their earlier values (here 300 and 0) unless set.
    const Case cases[] = {
        {"position startpos", "go wtime 100 btime 200", 100, 0, 0, false},
        {"position startpos moves e2e4", "go wtime 100 btime 200", 200, 0, 0, false},
        {"position startpos moves e2e4", "go btime 200 wtime 100", 300, 0, 0, false},
        {"position startpos", "go wtime 100 btime 200 winc 7 binc 9", 100, 7, 0, false},
        {"position startpos", "go wtime 100 btime 200 movestogo 5", 100, 0, 0, false},
        {"position startpos", "go wtime 100 btime 200 winc 3 binc 4 movestogo 5", 100, 3, 5, false},
        {"position startpos", "go ponder wtime 50 btime 60 winc 1 binc 2 movestogo 9", 50, 1, 9, true},
        {"position startpos", "go wtime -40 btime 5", -40, 0, 0, false},
        {"position startpos", "go infinite", 40000000, 0, 0, true},
        {"position startpos", "go infinite wtime x", 40000000, 0, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // A one-ply search in debug mode: the test is about the fields.
        game->debug = true;
        game->debugdepth = 1;
        runLines(std::string(c.position) + "\n" + c.go + "\n");
        EXPECT_EQ(game->time, c.time) << c.go;
        EXPECT_EQ(game->inc, c.inc) << c.go;
        EXPECT_EQ(game->moves, c.moves) << c.go;
        EXPECT_EQ(game->ponder, c.ponder) << c.go;
        EXPECT_EQ(uci->state, UCI9::FORCED) << c.go;
    }
}

}  // namespace
