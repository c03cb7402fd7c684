// obrix-plus's "go" reader and time manager.
#include <gtest/gtest.h>

#include "plus/GoRequest.h"
#include "plus/TimeManager.h"

namespace {

// Splits on spaces and drops empty pieces, so a doubled space gives no empty word. The last word
// has no space after it, so it ends at the line's size. "go" itself stays as the first word handed
// to parseGo.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// An empty string from parseGo means the line was accepted. A refusal is recorded as a failure but
// doesn't stop the test, so the caller still gets whatever was read up to then.
GoRequest parsed(const std::string& line) {
    GoRequest r;
    EXPECT_EQ(parseGo(words(line), r), "") << line;
    return r;
}

}  // namespace

TEST(PlusGo, KeywordsInAnyOrder) {
    // PyChess writes each side's increment after its time.
    const GoRequest a = parsed("go wtime 27721 winc 1000 btime 26992 binc 900");
    const GoRequest b = parsed("go btime 26992 binc 900 wtime 27721 winc 1000");
    for (const GoRequest* r : {&a, &b}) {
        EXPECT_EQ(r->wtime, 27721);
        EXPECT_EQ(r->btime, 26992);
        EXPECT_EQ(r->winc, 1000);
        EXPECT_EQ(r->binc, 900);
        // Colours are 0 for White and 8 for Black, as in the engine's move generation.
        EXPECT_TRUE(r->hasClock(0) && r->hasClock(8));
    }
    const GoRequest c = parsed("go depth 4 wtime 300000 btime 300000 winc 1000 binc 1000 movestogo 12");
    EXPECT_EQ(c.depth, 4);
    EXPECT_EQ(c.movestogo, 12);
    const GoRequest d = parsed("go ponder searchmoves e2e4 d2d4 movetime 500 nodes 20000 mate 3");
    EXPECT_TRUE(d.ponder);
    // The move list has no count: it runs until the next keyword, here movetime.
    EXPECT_EQ(d.searchmoves, (std::vector<std::string>{"e2e4", "d2d4"}));
    EXPECT_EQ(d.movetime, 500);
    EXPECT_EQ(d.nodes, 20000);
    EXPECT_EQ(d.mate, 3);
    EXPECT_TRUE(parsed("go infinite").infinite);
    // A clock belongs to one side, so Black's time alone gives White none.
    EXPECT_FALSE(parsed("go").hasClock(0));
    EXPECT_FALSE(parsed("go btime 1000").hasClock(0));
}

TEST(PlusGo, ValuesClampedOrRefused) {
    // Out of range: clamped, as interfaces expect.
    EXPECT_EQ(parsed("go wtime -50 btime 10").wtime, 0);
    EXPECT_EQ(parsed("go depth 0").depth, 1);
    EXPECT_EQ(parsed("go depth 1000").depth, 64);
    // The number doesn't fit in 64 bits; it must saturate rather than wrap or be refused.
    EXPECT_EQ(parsed("go nodes 99999999999999999999999").nodes, INT64_MAX);
    EXPECT_EQ(parsed("go movetime 0").movetime, 1);
    // Missing or malformed: refused with a reason.
    struct Case {
        const char* line;
        // Only a part of the message, so the rest of its wording may change. In "go searchmoves
        // depth 3" the word depth ends the list before any move is read.
        const char* reason;
    } cases[] = {
        {"go wtime", "wtime needs a number"},  {"go wtime abc", "not \"abc\""},
        {"go depth 3x", "not \"3x\""},         {"go nodes", "nodes needs a number"},
        {"go searchmoves", "at least one move"}, {"go searchmoves depth 3", "at least one move"},
        {"go fast", "unknown go keyword"},     {"go movetime 1.5", "not \"1.5\""},
    };
    for (const Case& c : cases) {
        GoRequest r;
        const std::string error = parseGo(words(c.line), r);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " gave \"" << error << '"';
    }
}

TEST(PlusTime, BudgetsStayInsideTheClock) {
    struct Case {
        const char* line;
        int32_t colour;
        int64_t overhead;
    } cases[] = {
        {"go wtime 10000 btime 10000 winc 100 binc 100", 0, 30},
        {"go wtime 60000 btime 60000", 8, 30},
        {"go wtime 600 btime 300000 winc 100 binc 100", 0, 30},
        {"go wtime 50 btime 50", 0, 30},
        {"go wtime 0 btime 0 winc 100 binc 100", 8, 30},
        {"go wtime 90000 btime 90000 movestogo 1", 0, 100},
        {"go wtime 90000 btime 90000 movestogo 40", 8, 100},
        {"go wtime 3600000 btime 3600000 winc 30000 binc 30000", 0, 0},
    };
    for (const Case& c : cases) {
        const GoRequest r = parsed(c.line);
        const TimeBudget t = TimeManager::plan(r, c.colour, c.overhead);
        // The same choice of clock the plan must make: White's for 0, otherwise Black's.
        const int64_t left = c.colour == 0 ? r.wtime : r.btime;
        // At least 1 ms even on an empty clock. With 0 ms left and 30 overhead the cap below is
        // max(1, -30) = 1, so soft and hard must both be exactly 1; with 50 ms left the cap is 20.
        ASSERT_GE(t.soft, 1) << c.line;
        EXPECT_LE(t.soft, t.hard) << c.line;
        // The hard limit keeps the overhead and a margin in hand.
        EXPECT_LE(t.hard, std::max<int64_t>(1, left - c.overhead)) << c.line;
        EXPECT_FALSE(t.fixed) << c.line;
    }
}

TEST(PlusTime, ShapesOfTheBudget) {
    // White to move unless told otherwise, with 30 ms of overhead; the exact figures below depend
    // on that 30.
    const auto plan = [](const std::string& line, int32_t colour = 0) {
        return TimeManager::plan(parsed(line), colour, 30);
    };
    // The side to move's clock counts, not the other.
    EXPECT_LT(plan("go wtime 5000 btime 100000", 0).soft, plan("go wtime 5000 btime 100000", 8).soft);
    // An increment buys time; few moves to the control buy more.
    EXPECT_GT(plan("go wtime 10000 btime 10000 winc 500 binc 500").soft, plan("go wtime 10000 btime 10000").soft);
    EXPECT_GT(plan("go wtime 10000 btime 10000 movestogo 2").soft, plan("go wtime 10000 btime 10000").soft);
    // Without an increment the clock never refills: a longer game is planned.
    EXPECT_LT(plan("go wtime 60000 btime 60000").soft, plan("go wtime 60000 btime 60000 winc 1 binc 1").soft);
    // The overhead comes off first: 60030 - 30 = 60000, spread over 50 moves, gives 1200 ms.
    EXPECT_EQ(plan("go wtime 60030 btime 60030").soft, 60000 / 50);
    // A fixed time per move is spent whole, less the overhead.
    const TimeBudget m = plan("go movetime 1000");
    EXPECT_TRUE(m.fixed);
    EXPECT_EQ(m.hard, 970);
    // 10 - 30 is negative, so the limit is raised to 1; a negative value would read as no limit.
    EXPECT_EQ(plan("go movetime 10").hard, 1);
    // movetime with a clock: the tighter of the two.
    EXPECT_LE(plan("go movetime 5000 wtime 2000 btime 2000").hard, 2000);
    // No clock and no movetime: no limit.
    EXPECT_EQ(plan("go depth 5").hard, -1);
    // Black is to move and only White's time was sent, so nothing limits the search.
    EXPECT_EQ(plan("go wtime 1000", 8).hard, -1);
}

TEST(PlusTime, IterationsStopBeforeTheyCannotFinish) {
    TimeBudget clock{400, 2000, false};
    EXPECT_TRUE(TimeManager::mayStartIteration(clock, 100));
    // Refused at 250 although the soft limit is 400: on a clock the cut-off comes well before the
    // soft limit, since a new iteration would probably not finish.
    EXPECT_FALSE(TimeManager::mayStartIteration(clock, 250));
    TimeBudget fixed{970, 970, true};
    // A fixed time has no later move to save for, so an iteration may start at 900 of 970 ms, and
    // is refused only once the time is used up.
    EXPECT_TRUE(TimeManager::mayStartIteration(fixed, 900));
    EXPECT_FALSE(TimeManager::mayStartIteration(fixed, 970));
    // A default budget sets no limit, so elapsed time never refuses an iteration.
    EXPECT_TRUE(TimeManager::mayStartIteration(TimeBudget{}, 1000000));
}
