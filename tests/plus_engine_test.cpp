// obrix-plus's front end in the test's process: the reader's commands
// against a search on its own thread (these tests also run under
// ThreadSanitizer), and the state a refused command must leave alone.
#include <gtest/gtest.h>

#include "tests/plus_rig.h"

namespace {

using plustest::pause;
using plustest::Rig;

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace

TEST(PlusEngine, StopPonderhitAndIsreadyReachARunningSearch) {
    Rig r;
    r.run({"position startpos", "go infinite"});
    pause(50);
    EXPECT_TRUE(r.engine.searching());
    r.run({"isready", "uci", "stop"});
    EXPECT_EQ(count(r.afterSearch(), "bestmove "), 1);
    EXPECT_EQ(count(r.out.text(), "readyok"), 1);

    r.run({"go ponder wtime 100000 btime 100000"});
    pause(50);
    EXPECT_TRUE(r.engine.searching());
    r.run({"ponderhit"});
    EXPECT_EQ(count(r.afterSearch(), "bestmove "), 2);
}

TEST(PlusEngine, CommandsThatChangeStateStopTheSearchFirst) {
    // An interface that forgets "stop" still gets one answer per "go", in order.
    Rig r;
    r.run({"position startpos", "go infinite"});
    pause(30);
    r.run({"position startpos moves e2e4", "go infinite"});
    pause(30);
    r.run({"setoption name MultiPV value 2", "go infinite"});
    pause(30);
    r.run({"ucinewgame", "go depth 3"});
    EXPECT_EQ(count(r.afterSearch(), "bestmove "), 4);
    EXPECT_EQ(r.engine.multiPV(), 2);
}

TEST(PlusEngine, QuitEndsASearchAndReturnsFalse) {
    Rig r;
    r.run({"position startpos", "go infinite"});
    pause(30);
    EXPECT_FALSE(r.engine.command("quit"));
    EXPECT_FALSE(r.engine.searching());
    EXPECT_EQ(count(r.out.text(), "bestmove "), 1);
}

TEST(PlusEngine, EndOfInputAnswersAHeldSearch) {
    Rig r;
    r.run({"position startpos", "go ponder"});
    pause(30);
    r.engine.endOfInput();
    EXPECT_EQ(count(r.out.text(), "bestmove "), 1);
}

TEST(PlusEngine, RefusedPositionLeavesTheGameAlone) {
    Rig r;
    r.run({"position startpos moves e2e4 c7c5 g1f3"});
    const int32_t low = r.engine.board().hashLow, high = r.engine.board().hashHigh;
    const int32_t index = r.engine.game().historyindex, flags = r.engine.board().boardflags;
    r.run({"position fen 4k3/8/8/8/8/8/3q4/4K3 b - - 0 1", "position fen rnbqkbnr w KQkq", "position fen"});
    EXPECT_EQ(r.engine.board().hashLow, low);
    EXPECT_EQ(r.engine.board().hashHigh, high);
    EXPECT_EQ(r.engine.game().historyindex, index);
    EXPECT_EQ(r.engine.board().boardflags, flags);
    EXPECT_EQ(count(r.out.text(), "info string position ignored"), 3);
}

TEST(PlusEngine, SettingsClampedAndKept) {
    Rig r;
    r.run({"setoption name Hash value 1", "setoption name MultiPV value 500", "setoption name Move Overhead value 99999",
           "setoption name Ponder value true", "setoption name Hash value nonsense"});
    EXPECT_EQ(r.engine.hashMiB(), 1);
    EXPECT_EQ(r.engine.game().ht.entries, 32768);  // 1 MiB of 32-byte entries
    EXPECT_EQ(r.engine.multiPV(), ObrixPlus::MaxMultiPV);
    EXPECT_EQ(r.engine.moveOverhead(), ObrixPlus::MaxMoveOverhead);
    EXPECT_TRUE(r.engine.ponderOption());
    r.run({"setoption name Hash value 3"});
    EXPECT_EQ(r.engine.game().ht.entries, 65536);  // the largest power of two that fits
}

// A new table, or a cleared one, still knows the game's positions: a
// repetition the game has made stays a draw for the search.
TEST(PlusEngine, TableChangesKeepTheGamesRepetitions) {
    for (const char* change : {"setoption name Clear Hash", "setoption name Hash value 2"}) {
        Rig r;
        r.run({"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1"});
        const int64_t marks = r.engine.game().ht.repetitionMarkCount();
        EXPECT_GT(marks, 0);
        r.run({change});
        EXPECT_EQ(r.engine.game().ht.repetitionMarkCount(), marks) << change;
    }
}
