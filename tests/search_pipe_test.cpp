// "go" against the real binary: clocks, infinite analysis, pondering, input
// read during a search (also in a tree of quiescence moves), the node limit,
// and the key check over a suite of searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_pipe.h"

namespace {

using enginepipe::EnginePipe;
using enginepipe::steadyMillis;

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool isBestmove(const std::string& l) { return startsWith(l, "bestmove "); }

int countWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return startsWith(l, prefix); }));
}

// The value after a keyword of an "info" line, or -1.
long long field(const std::string& line, const std::string& key) {
    const std::string k = " " + key + " ";
    const size_t at = line.find(k);
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + k.size()));
}

// An engine past its start-up line.
struct Engine {
    Engine() { EXPECT_TRUE(pipe.readUntilPrefix("info string Hash size = ").size() == 1); }
    // Sends "go ..." and returns the milliseconds until "bestmove" and the lines.
    std::pair<int64_t, std::vector<std::string>> go(const std::string& line, int timeoutMs = 60000) {
        const int64_t start = steadyMillis();
        pipe.send(line);
        std::vector<std::string> lines = pipe.readUntil(isBestmove, timeoutMs);
        return {steadyMillis() - start, lines};
    }
    EnginePipe pipe;
};

TEST(SearchPipe, ClockOfThreeSecondsEndsWellInsideTheHardLimit) {
    Engine e;
    e.pipe.send("position startpos moves e2e4 e7e5");
    auto [ms, lines] = e.go("go wtime 3000 btime 3000");
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(isBestmove(lines.back()));
    // Budget 3000 / 40 / 5 = 15 ms; the hard limit is a sixth, 500 ms.
    EXPECT_LT(ms, 500);
}

TEST(SearchPipe, MovesToGoAppliesTheThird) {
    Engine e;
    e.pipe.send("position startpos");
    // Budget (6000 / 1) / 5 = 1200 ms, hard limit 2000 ms; a sixth (1000)
    // does not apply with moves to go.
    auto [ms, lines] = e.go("go wtime 6000 btime 6000 winc 0 binc 0 movestogo 1");
    ASSERT_TRUE(!lines.empty() && isBestmove(lines.back()));
    EXPECT_GT(ms, 1000);
    EXPECT_LT(ms, 2600);
}

TEST(SearchPipe, SingleLegalMoveStopsByDepthFour) {
    Engine e;
    // Only Kxg2: the white pawns are blocked.
    e.pipe.send("position fen 7k/8/8/p1p5/P1P5/8/6q1/7K w - - 0 1");
    auto [ms, lines] = e.go("go wtime 100000 btime 100000");
    ASSERT_TRUE(!lines.empty());
    EXPECT_TRUE(startsWith(lines.back(), "bestmove h1g2")) << lines.back();
    long long deepest = 0;
    for (const std::string& l : lines)
        if (startsWith(l, "info depth ")) deepest = std::max(deepest, field(l, "depth"));
    EXPECT_EQ(deepest, 4);
    EXPECT_LT(ms, 2500);  // the budget alone would allow 2500 ms
}

TEST(SearchPipe, InfiniteRunsUntilStopAndAnswersReadyWhileSearching) {
    Engine e;
    e.pipe.send("position startpos moves d2d4");
    e.pipe.send("go infinite");
    // Nothing ends the search on its own within a second and a half.
    std::vector<std::string> early = e.pipe.readUntil(isBestmove, 1500);
    EXPECT_EQ(countWith(early, "bestmove "), 0);
    e.pipe.send("isready");
    std::vector<std::string> ready =
        e.pipe.readUntil([](const std::string& l) { return l == "readyok" || isBestmove(l); }, 10000);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back(), "readyok");
    // Still searching after the reply.
    EXPECT_EQ(countWith(e.pipe.readUntil(isBestmove, 500), "bestmove "), 0);
    const int64_t stop = steadyMillis();
    e.pipe.send("stop");
    std::vector<std::string> tail = e.pipe.readUntil(isBestmove, 10000);
    ASSERT_FALSE(tail.empty());
    EXPECT_TRUE(isBestmove(tail.back()));
    EXPECT_LT(steadyMillis() - stop, 1000);
    EXPECT_EQ(countWith(tail, "info string Move counters: "), 1);
}

// Both sides promote on every move: the tree below the first root move is
// almost all quiescence moves, which the counted-move gate never sees.
const std::vector<std::string> PromotionRaces = {
    "position fen K7/PPPPPPP1/8/8/8/8/ppppppp1/k7 w - - 0 1",
    "position fen K7/PPPPPPPP/8/8/8/8/pppppppp/k7 w - - 0 1",
};

TEST(SearchPipe, QuiescenceTreeStillReadsTheClock) {
    for (const std::string& p : PromotionRaces) {
        Engine e;
        e.pipe.send(p);
        // A sixth of the clock is 167 ms; without a poll it took minutes.
        auto [ms, lines] = e.go("go wtime 1000 btime 1000");
        ASSERT_TRUE(!lines.empty() && isBestmove(lines.back())) << p;
        EXPECT_LT(ms, 5000) << p;
    }
}

TEST(SearchPipe, QuiescenceTreeStillReadsTheInput) {
    for (const std::string& p : PromotionRaces) {
        Engine e;
        e.pipe.send(p);
        e.pipe.send("go infinite");
        EXPECT_EQ(countWith(e.pipe.readUntil(isBestmove, 500), "bestmove "), 0) << p;
        const std::pair<std::string, std::string> exchanges[] = {{"isready", "readyok"},
                                                                 {"stop", "bestmove "}};
        for (const auto& [command, answer] : exchanges) {
            const int64_t sent = steadyMillis();
            e.pipe.send(command);
            std::vector<std::string> lines = e.pipe.readUntilPrefix(answer, 30000);
            ASSERT_FALSE(lines.empty()) << p << " " << command;
            EXPECT_TRUE(startsWith(lines.back(), answer)) << p << " " << command;
            // About a quarter of a second in Release; generous for sanitizers.
            EXPECT_LT(steadyMillis() - sent, 5000) << p << " " << command;
        }
    }
}

TEST(SearchPipe, PonderhitStopsByTheClock) {
    Engine e;
    e.pipe.send("position startpos moves e2e4");
    e.pipe.send("go ponder wtime 3000 btime 3000");
    // Pondering ignores the clock: a sixth of it (500 ms) passes.
    EXPECT_EQ(countWith(e.pipe.readUntil(isBestmove, 1200), "bestmove "), 0);
    const int64_t hit = steadyMillis();
    e.pipe.send("ponderhit");
    std::vector<std::string> tail = e.pipe.readUntil(isBestmove, 10000);
    ASSERT_FALSE(tail.empty());
    EXPECT_TRUE(isBestmove(tail.back()));
    // The limits count from the start of the search, so it ends at once.
    EXPECT_LT(steadyMillis() - hit, 1000);
}

TEST(SearchPipe, QuitDuringSearchEndsAfterBestmove) {
    Engine e;
    e.pipe.send("position startpos");
    e.pipe.send("go infinite");
    e.pipe.readUntil(isBestmove, 500);
    e.pipe.send("quit");
    std::vector<std::string> rest = e.pipe.readAll(10000);
    ASSERT_FALSE(rest.empty());
    EXPECT_TRUE(isBestmove(rest.back()));
    EXPECT_EQ(e.pipe.waitExit(5000), 0);
}

TEST(SearchPipe, NodeLimitEndsTheSearchSoonAfterIt) {
    for (const char* mode : {"false", "true"}) {
        Engine e;
        e.pipe.send(std::string("setoption name debug value ") + mode);
        e.pipe.send("setoption name debugdepth value 60");
        e.pipe.send("setoption name Maxmoves value 1000");
        e.pipe.send("position startpos moves g1f3");
        auto [ms, lines] = e.go("go wtime 100000 btime 100000");
        ASSERT_TRUE(!lines.empty() && isBestmove(lines.back())) << mode;
        const std::string counters = lines[lines.size() - 2];
        ASSERT_TRUE(startsWith(counters, "info string Move counters: ")) << counters;
        const long long nodes = std::stoll(counters.substr(27));
        EXPECT_GT(nodes, 1000) << mode;
        EXPECT_LE(nodes, 1100) << mode;
        EXPECT_LT(ms, 10000) << mode;
    }
}

// With the knights' round trip in the game, the root's first move repeats a
// position and scores a draw at once, so each of these searches leaves the
// root stored a ply deeper than the one before. The same position reached
// without the round trip then searches its first unanswered iteration some
// forty plies deep with little stored below the root: the clock or "stop"
// must still end it, and not after that whole tree. The engine's keys and
// noise differ from run to run, so most runs reach that state, not all;
// SearchOutput.DeepTableRootStillStopsSoonAfterTheLimit builds it for sure.
TEST(SearchPipe, RootStoredDeepByEarlierSearchesStillStops) {
    struct Case {
        const char* name;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"clock", {"go wtime 3000 btime 3000"}},  // a sixth of it is 500 ms
        {"stop", {"go infinite", "stop"}},        // read at the first poll
    };
    for (const Case& c : cases) {
        Engine e;
        e.pipe.send("setoption name Maxmoves value 1000");
        for (int i = 0; i < 40; i++) {
            e.pipe.send("position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3");
            const std::vector<std::string> lines = e.go("go wtime 100000 btime 100000").second;
            ASSERT_TRUE(!lines.empty() && isBestmove(lines.back())) << c.name << " " << i;
        }
        e.pipe.send("setoption name Maxmoves value 0");
        e.pipe.send("position startpos moves g1f3");
        const int64_t start = steadyMillis();
        for (const std::string& command : c.commands) e.pipe.send(command);
        const std::vector<std::string> lines = e.pipe.readUntil(isBestmove, 60000);
        ASSERT_TRUE(!lines.empty() && isBestmove(lines.back())) << c.name;
        EXPECT_LT(steadyMillis() - start, 3000) << c.name;
    }
}

TEST(SearchPipe, KeysComeBackOverASuiteOfSearches) {
    Engine e;
    const std::vector<std::string> positions = {
        "position startpos",
        "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7",
        "position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8",
        "position startpos moves e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 c7c6",
        "position startpos moves e2e4 e7e6 d2d4 d7d5 e4e5 c7c5 c2c3 b8c6 g1f3 d8b6",
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "position fen 8/P7/8/8/8/8/6kp/K7 w - - 0 1",
        "position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "position startpos moves e2e4 d7d5 e4e5 f7f5",
    };
    for (const std::string& p : positions) {
        e.pipe.send("ucinewgame");
        e.pipe.send(p);
        auto [ms, lines] = e.go("go wtime 4000 btime 4000");
        ASSERT_TRUE(!lines.empty() && isBestmove(lines.back())) << p;
        EXPECT_EQ(countWith(lines, "info string HASH ERROR!"), 0) << p;
        EXPECT_EQ(countWith(lines, "info string Hash error line: "), 0) << p;
    }
}

}  // namespace
