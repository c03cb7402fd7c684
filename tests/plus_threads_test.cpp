// obrix-plus with helper threads: the option, what a helper may and may not
// share with the main search, and every way a search ends stopping all of
// its threads. These tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include "tests/plus_rig.h"

namespace {

using plustest::pause;
using plustest::Rig;

// The number after word in line, or -1.
int64_t field(const std::string& line, const std::string& word) {
    const std::vector<std::string> t = searchtest::tokens(line);
    for (size_t i = 0; i + 1 < t.size(); i++)
        if (t[i] == word) return std::stoll(t[i + 1]);
    return -1;
}

}  // namespace

TEST(PlusThreads, OptionAnnouncedClampedAndSet) {
    Rig r;
    r.run({"uci"});
    EXPECT_NE(r.out.text().find("option name Threads type spin default 1 min 1 max 1024\n"), std::string::npos);
    r.run({"setoption name Threads value 3"});
    EXPECT_EQ(r.engine.threads(), 3);
    EXPECT_EQ(r.engine.helperPool().size(), 2);
    r.run({"setoption name Threads value 0"});
    EXPECT_EQ(r.engine.threads(), 1);
    EXPECT_EQ(r.engine.helperPool().size(), 0);
    EXPECT_FALSE(r.engine.game().ht.isShared());
}

// White mates with Ra8. A helper whose search has that position on its
// path must not make the main search read the mate as a repetition: with
// marks of its own it cannot; marking in the shared table (the control)
// turns the mate into a draw.
TEST(PlusThreads, AHelpersPathIsNoRepetitionForTheMainSearch) {
    for (const bool ownMarks : {true, false}) {
        searchtest::Engine lead;
        lead.fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
        lead.game->depthlimit = 3;
        HashTable6 own(1 << 12, HashTable6::Quiet{});
        Board13 board(*lead.board);
        Game14 helper(board, *lead.table, ownMarks ? own : *lead.table, 7);
        helper.followGame(*lead.game);
        std::string text;
        const int32_t mate = helper.lookupMove("a1a8", text);
        ASSERT_NE(mate, 0);
        board.epsquare = board.ghostking = 0;
        board.doMove(mate);
        helper.marks.checkRepetition(board.hashLow, 0);

        lead.goTimed();
        EXPECT_EQ(lead.bestText() == "a1a8", ownMarks) << lead.bestText();
    }
}

TEST(PlusThreads, AHelperTakesBackItsLastGamesMarks) {
    searchtest::Engine lead;
    lead.startpos({"g1f3", "g8f6", "f3g1", "f6g8"});
    HashTable6 own(1 << 12, HashTable6::Quiet{});
    Board13 board(*lead.board);
    Game14 helper(board, *lead.table, own, 7);
    helper.followGame(*lead.game);
    EXPECT_EQ(own.repetitionMarkCount(), 4);
    EXPECT_EQ(helper.historyindex, 4);
    lead.startpos({"e2e4"});
    helper.followGame(*lead.game);
    EXPECT_EQ(own.repetitionMarkCount(), 1);
    EXPECT_EQ(board.hashLow, lead.board->hashLow);
}

TEST(PlusThreads, EveryEndOfASearchStopsEveryThread) {
    Rig r;
    r.run({"setoption name Threads value 4", "position startpos moves e2e4"});
    struct Case {
        std::vector<const char*> before, after;
    };
    const Case cases[] = {
        {{"go infinite"}, {"stop"}},
        {{"go ponder wtime 60000 btime 60000"}, {"ponderhit"}},
        {{"go nodes 200000"}, {}},
        {{"go depth 5"}, {}},
        {{"go movetime 200"}, {}},
        {{"go wtime 3000 btime 3000"}, {}},
    };
    for (const Case& c : cases) {
        for (const char* line : c.before) r.engine.command(line);
        if (!c.after.empty()) {
            pause(100);
            for (const char* line : c.after) r.engine.command(line);
        }
        const std::vector<std::string> lines = r.answer();
        const std::string what = c.before[0];
        ASSERT_FALSE(lines.empty()) << what;
        EXPECT_TRUE(searchtest::startsWith(lines.back(), "bestmove ")) << what;
        EXPECT_EQ(searchtest::countWith(lines, "bestmove "), 1) << what;
        EXPECT_FALSE(r.engine.helperPool().searching()) << what;
    }
}

TEST(PlusThreads, NodesCountEveryThreadAndTheLimitHolds) {
    Rig r;
    r.run({"setoption name Threads value 3", "position startpos", "go nodes 300000"});
    const std::vector<std::string> lines = r.answer();
    const std::string last = searchtest::lastWith(lines, "info depth");
    const int64_t nodes = field(last, "nodes");
    const Game14& g = r.engine.game();
    // The helpers' share is in the count, which ends near the limit.
    EXPECT_GT(nodes, g.counter + g.qnodes) << last;
    EXPECT_GE(nodes, 300000) << last;
    EXPECT_LT(nodes, 600000) << last;
    EXPECT_GE(field(last, "hashfull"), 0) << last;
}

TEST(PlusThreads, MultiPVWorksWithThreads) {
    Rig r;
    r.run({"setoption name Threads value 3", "setoption name MultiPV value 3", "position startpos", "go depth 6"});
    const std::vector<std::string> lines = r.answer();
    std::vector<std::string> firsts;
    for (const std::string& l : lines)
        if (field(l, "depth") == 6) firsts.push_back(searchtest::tokens(l.substr(l.find(" pv ")))[1]);
    ASSERT_EQ(firsts.size(), 3u);
    EXPECT_NE(firsts[0], firsts[1]);
    EXPECT_NE(firsts[1], firsts[2]);
    EXPECT_NE(firsts[0], firsts[2]);
    EXPECT_EQ(lines.back().substr(0, 9 + firsts[0].size()), "bestmove " + firsts[0]);
}

// Changing the thread count, the table or the game between searches with
// helpers: the game's own repetition marks stay, the table starts clear.
TEST(PlusThreads, TableChangesWithThreadsKeepTheGame) {
    Rig r;
    r.run({"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3", "setoption name Threads value 2", "go depth 4"});
    r.answer();
    // Four positions: the fifth move repeats the first one's.
    const int64_t marks = r.engine.game().ht.repetitionMarkCount();
    EXPECT_EQ(marks, 4);
    for (const char* change : {"setoption name Clear Hash", "setoption name Threads value 3", "setoption name Hash value 2"}) {
        r.run({change});
        EXPECT_EQ(r.engine.game().ht.repetitionMarkCount(), marks) << change;
        EXPECT_EQ(r.engine.game().ht.sampledFullPermille(), 0) << change;
        r.run({"go depth 4"});
        EXPECT_EQ(searchtest::countWith(r.answer(), "bestmove "), 1) << change;
    }
}
