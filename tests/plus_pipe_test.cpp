// obrix-plus as an interface meets it: the real binary over pipes. Each
// test asserts on what it prints; timeouts are generous.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "tests/engine_pipe.h"

namespace {

using enginepipe::EnginePipe;

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The value after key in an info line, or "" when the key is missing.
std::string field(const std::string& line, const std::string& key) {
    const std::vector<std::string> w = words(line);
    for (size_t i = 0; i + 1 < w.size(); i++)
        if (w[i] == key) return w[i + 1];
    return {};
}

// The line's principal variation, or "".
std::string pvOf(const std::string& line) {
    const size_t at = line.find(" pv ");
    return at == std::string::npos ? std::string() : line.substr(at + 4);
}

struct Engine {
    EnginePipe pipe{OBRIX_PLUS_BINARY};

    void send(const std::string& line) { ASSERT_TRUE(pipe.send(line)) << line; }
    // Everything up to and including the bestmove line.
    std::vector<std::string> search(const std::string& go, int timeoutMs = 60000) {
        pipe.send(go);
        return pipe.readUntilPrefix("bestmove", timeoutMs);
    }
    // Sends isready and returns the lines before readyok.
    std::vector<std::string> sync() {
        pipe.send("isready");
        std::vector<std::string> lines = pipe.readUntilLine("readyok", 30000);
        EXPECT_FALSE(lines.empty() || lines.back() != "readyok") << "no readyok";
        if (!lines.empty()) lines.pop_back();
        return lines;
    }
    std::string bestmove(const std::vector<std::string>& lines) {
        return lines.empty() || !startsWith(lines.back(), "bestmove") ? std::string() : words(lines.back())[1];
    }
};

std::vector<std::string> depthLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (startsWith(l, "info depth ") && l.find(" pv ") != std::string::npos) out.push_back(l);
    return out;
}

// Every line a search prints has one of the shapes an interface reads.
void expectProtocolShapes(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        const bool ok = startsWith(l, "info ") || startsWith(l, "bestmove ");
        EXPECT_TRUE(ok) << l;
        EXPECT_EQ(l.find("error"), std::string::npos) << l;
        if (startsWith(l, "info depth ") && l.find(" pv ") != std::string::npos) {
            for (const char* key : {"seldepth", "multipv", "score", "nodes", "nps", "hashfull", "time"})
                EXPECT_FALSE(field(l, key).empty()) << key << " missing: " << l;
            const std::string kind = field(l, "score");
            EXPECT_TRUE(kind == "cp" || kind == "mate") << l;
        }
    }
}

// A mate in one for White: Qh5xf7 with the bishop on c4.
constexpr const char* MateInOne = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";

}  // namespace

TEST(PlusPipe, IdentifiesItselfAndAnnouncesItsOptions) {
    Engine e;
    e.send("uci");
    const std::vector<std::string> lines = e.pipe.readUntilLine("uciok");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "uciok");
    EXPECT_TRUE(startsWith(lines[0], "id name Obrix Plus")) << lines[0];
    const std::string all = [&] {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }();
    for (const char* option : {"option name Threads type spin default 1 min 1 max 1024",
                               "option name Hash type spin default 128 min 1 max 32768",
                               "option name Clear Hash type button", "option name Ponder type check default false",
                               "option name MultiPV type spin default 1 min 1 max ",
                               "option name Move Overhead type spin default ",
                               "option name UCI_LimitStrength type check default false",
                               "option name UCI_Elo type spin default 1500 min 800 max 2000"})
        EXPECT_NE(all.find(option), std::string::npos) << option;
    // No line before "uci" is answered: the engine prints nothing on its own.
    EXPECT_EQ(all.find("info string"), std::string::npos);
}

TEST(PlusPipe, DepthLimitAndLineShapes) {
    Engine e;
    e.send("position startpos moves e2e4 e7e5");
    const std::vector<std::string> lines = e.search("go depth 6");
    expectProtocolShapes(lines);
    const std::vector<std::string> depths = depthLines(lines);
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(field(depths.back(), "depth"), "6");
    for (const std::string& l : depths) EXPECT_LE(std::stoi(field(l, "depth")), 6) << l;
    // The answer is the first move of the last line, with its ponder move.
    const std::vector<std::string> best = words(lines.back());
    ASSERT_EQ(best.size(), 4u) << lines.back();
    EXPECT_EQ(words(pvOf(depths.back()))[0], best[1]);
    EXPECT_EQ(best[2], "ponder");
}

TEST(PlusPipe, NodeLimitStopsNearItsCount) {
    Engine e;
    e.send("position startpos");
    for (int64_t limit : {5000, 200000}) {
        e.send("ucinewgame");
        const std::vector<std::string> lines = e.search("go nodes " + std::to_string(limit));
        ASSERT_FALSE(e.bestmove(lines).empty());
        int64_t last = 0;
        for (const std::string& l : lines)
            if (!field(l, "nodes").empty()) last = std::max<int64_t>(last, std::stoll(field(l, "nodes")));
        EXPECT_LE(last, limit + limit / 10 + 2000) << "nodes " << limit;
    }
}

TEST(PlusPipe, MovetimeAnswersInItsTime) {
    Engine e;
    e.send("position startpos");
    e.sync();
    const int64_t start = enginepipe::steadyMillis();
    const std::vector<std::string> lines = e.search("go movetime 300");
    const int64_t took = enginepipe::steadyMillis() - start;
    ASSERT_FALSE(e.bestmove(lines).empty());
    EXPECT_LT(took, 300 + 2000);  // generous: the machine may be busy
    EXPECT_GT(took, 100);         // spent, not thrown away
}

TEST(PlusPipe, MateLimitAndMateScores) {
    Engine e;
    e.send(std::string("position fen ") + MateInOne);
    const std::vector<std::string> lines = e.search("go mate 1");
    EXPECT_EQ(e.bestmove(lines), "h5f7");
    const std::vector<std::string> depths = depthLines(lines);
    ASSERT_FALSE(depths.empty());
    EXPECT_NE(depths.back().find("score mate 1 "), std::string::npos) << depths.back();
    // The mated side sees its mate from its own side.
    e.send(std::string("position fen ") + MateInOne + " moves h5f7");
    const std::vector<std::string> mated = e.search("go depth 3");
    EXPECT_EQ(e.bestmove(mated), "0000");
    EXPECT_NE(mated.front().find("score mate 0"), std::string::npos) << mated.front();
}

TEST(PlusPipe, InfiniteAndPonderWaitForTheirCommand) {
    Engine e;
    e.send(std::string("position fen ") + MateInOne);
    // A mate is found at once, but an infinite search answers only on "stop".
    e.send("go infinite");
    for (const std::string& l : e.pipe.readAll(1500)) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
    // isready is answered during the search.
    e.send("isready");
    const std::vector<std::string> ready = e.pipe.readUntilLine("readyok", 5000);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back(), "readyok");
    e.send("stop");
    EXPECT_EQ(e.bestmove(e.pipe.readUntilPrefix("bestmove", 10000)), "h5f7");

    e.send("position startpos");
    e.send("go ponder wtime 2000 btime 2000");
    for (const std::string& l : e.pipe.readAll(1500)) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
    e.send("ponderhit");
    // After ponderhit the clock runs: the answer comes within the budget.
    const std::vector<std::string> after = e.pipe.readUntilPrefix("bestmove", 10000);
    EXPECT_FALSE(e.bestmove(after).empty());
}

TEST(PlusPipe, SearchmovesLimitTheRoot) {
    Engine e;
    e.send("position startpos");
    for (const std::string& moves : {std::string("a2a3"), std::string("g1h3 b1a3"), std::string("h2h4 a2a4 g2g3")}) {
        const std::vector<std::string> lines = e.search("go depth 5 searchmoves " + moves);
        const std::string best = e.bestmove(lines);
        EXPECT_NE((" " + moves + " ").find(" " + best + " "), std::string::npos) << best << " not in " << moves;
        for (const std::string& l : depthLines(lines)) {
            const std::string first = words(pvOf(l))[0];
            EXPECT_NE((" " + moves + " ").find(" " + first + " "), std::string::npos) << l;
        }
    }
    // In a FEN with castling rights, castling is a move like any other.
    e.send("position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    EXPECT_EQ(e.bestmove(e.search("go depth 3 searchmoves e1g1")), "e1g1");
    EXPECT_EQ(e.bestmove(e.search("go depth 3 searchmoves e1c1")), "e1c1");
    // En passant from the FEN's square.
    e.send("position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    EXPECT_EQ(e.bestmove(e.search("go depth 3 searchmoves e5f6")), "e5f6");
}

TEST(PlusPipe, MultiPVRanksDistinctMoves) {
    Engine e;
    e.send("setoption name MultiPV value 3");
    e.send("position startpos moves e2e4");
    const std::vector<std::string> lines = e.search("go depth 6");
    expectProtocolShapes(lines);
    std::vector<std::string> last;
    for (const std::string& l : depthLines(lines))
        if (field(l, "depth") == "6") last.push_back(l);
    ASSERT_EQ(last.size(), 3u);
    std::set<std::string> firsts;
    for (size_t k = 0; k < last.size(); k++) {
        EXPECT_EQ(field(last[k], "multipv"), std::to_string(k + 1));
        firsts.insert(words(pvOf(last[k]))[0]);
        if (k > 0 && field(last[k], "score") == "cp" && field(last[k - 1], "score") == "cp") {
            const std::string prev = last[k - 1].substr(last[k - 1].find("score cp ") + 9);
            const std::string here = last[k].substr(last[k].find("score cp ") + 9);
            EXPECT_GE(std::stoi(prev), std::stoi(here)) << "ranked";
        }
    }
    EXPECT_EQ(firsts.size(), 3u);
    EXPECT_EQ(e.bestmove(lines), words(pvOf(last[0]))[0]);
    // More lines than moves: as many lines as there are moves.
    e.send("position fen 7k/8/8/8/8/8/8/K7 w - - 0 1");
    const std::vector<std::string> king = e.search("go depth 2");
    for (const std::string& l : depthLines(king)) EXPECT_LE(std::stoi(field(l, "multipv")), 3) << l;
    e.send("setoption name MultiPV value 1");
    for (const std::string& l : depthLines(e.search("go depth 4"))) EXPECT_EQ(field(l, "multipv"), "1") << l;
}

TEST(PlusPipe, BadInputGetsOneLineAndChangesNothing) {
    Engine e;
    e.send(std::string("position fen ") + MateInOne);
    const std::string huge(1 << 20, 'x');
    const char* bad[] = {
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",          // no kings
        "position fen 4k3/8/8/8/8/8/8/3KK3 w - - 0 1",     // two white kings
        "position fen 4k3/8/8/8/8/8/3q4/4K3 b - - 0 1",    // the side not to move in check
        "position fen 4k3/8/8/8/8/8/8/4K2R w KQ - 0 1",    // impossible castling
        "position fen 4k3/8/8/8/8/8/8/4K3 w - e6 0 1",     // impossible en passant
        "position fen 4k3/8/8/8/8/8/8/4K3 w - - x 1",      // a counter that is no number
        "position fen",                                   // nothing
        "position middlegame",                            // neither startpos nor fen
        "go wtime", "go depth many", "go searchmoves e2e5", "go quickly",
        "setoption name Hash value lots", "setoption name NoSuchOption value 3", "setoption Hash",
        huge.c_str(),
    };
    for (const char* line : bad) {
        e.send(line);
        const std::vector<std::string> said = e.sync();
        ASSERT_EQ(said.size(), 1u) << std::string(line).substr(0, 60);
        EXPECT_TRUE(startsWith(said[0], "info string ")) << said[0];
    }
    // The mate in one is still on the board, and found.
    EXPECT_EQ(e.bestmove(e.search("go depth 3")), "h5f7");

    // A move list is played up to its first illegal move.
    e.send("position startpos moves e2e4 e7e5 e1e3 d7d5");
    const std::vector<std::string> said = e.sync();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("e1e3"), std::string::npos) << said[0];
    // White to move after 1.e4 e5: Black's d7d5 is refused, g1f3 searched.
    e.send("go depth 2 searchmoves d7d5");
    EXPECT_EQ(e.sync().size(), 1u);
    EXPECT_EQ(e.bestmove(e.search("go depth 2 searchmoves g1f3")), "g1f3");
    // Unknown commands are passed over; the engine still answers.
    e.send("xyzzy");
    e.send("print");
    e.sync();
    EXPECT_TRUE(e.pipe.alive());
}

TEST(PlusPipe, OptionsAreReadCaseInsensitivelyAndClamped) {
    Engine e;
    const char* good[] = {
        "setoption name hash value 16",         "setoption name Hash value 0",
        "setoption name Clear Hash",             "setoption name clear hash",
        "setoption name move overhead value 100", "setoption name Move Overhead value -5",
        "setoption name Ponder value true",      "setoption name MultiPV value 9999",
        "setoption name multipv value 0",
    };
    for (const char* line : good) {
        e.send(line);
        EXPECT_TRUE(e.sync().empty()) << line;
    }
    // MultiPV 0 was clamped to 1.
    e.send("position startpos");
    for (const std::string& l : depthLines(e.search("go depth 4"))) EXPECT_EQ(field(l, "multipv"), "1") << l;
}

TEST(PlusPipe, QuitAndEndOfInputEndTheEngine) {
    {
        Engine e;
        e.send("position startpos");
        e.send("go infinite");
        e.pipe.readAll(300);
        e.send("quit");
        EXPECT_EQ(e.pipe.waitExit(10000), std::optional<int>(0));
    }
    {
        // The interface went away during an infinite search: the engine
        // answers and ends.
        Engine e;
        e.send("position startpos");
        e.send("go infinite");
        e.pipe.closeInput();
        EXPECT_FALSE(e.bestmove(e.pipe.readUntilPrefix("bestmove", 10000)).empty());
        EXPECT_EQ(e.pipe.waitExit(10000), std::optional<int>(0));
    }
    {
        // A timed search still answers in its time after the input ended.
        Engine e;
        e.send("position startpos");
        e.send("go wtime 1000 btime 1000");
        e.pipe.closeInput();
        EXPECT_FALSE(e.bestmove(e.pipe.readUntilPrefix("bestmove", 10000)).empty());
        EXPECT_EQ(e.pipe.waitExit(10000), std::optional<int>(0));
    }
}

TEST(PlusPipe, ClockIsReadForTheSideToMove) {
    // Black on a clock in PyChess's keyword order: a budget from its own
    // time, not White's nor the classic default.
    Engine e;
    e.send("position startpos moves e2e4");
    e.sync();
    const int64_t start = enginepipe::steadyMillis();
    const std::vector<std::string> lines = e.search("go wtime 100 winc 0 btime 60000 binc 0");
    const int64_t took = enginepipe::steadyMillis() - start;
    ASSERT_FALSE(e.bestmove(lines).empty());
    EXPECT_GT(took, 100);  // a 100 ms clock would have answered in a few ms
    EXPECT_LT(took, 30000);
}

// A game with helper threads as an interface plays it: every answer legal
// in the position sent and every line in shape.
TEST(PlusPipe, ThreadsPlayAGame) {
    Engine e;
    e.send("uci");
    e.pipe.readUntilLine("uciok");
    e.send("setoption name Threads value 4");
    e.sync();
    std::string moves;
    for (int ply = 0; ply < 12; ply++) {
        e.send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
        const std::vector<std::string> lines = e.search("go wtime 2000 btime 2000 winc 20 binc 20");
        expectProtocolShapes(lines);
        const std::string move = e.bestmove(lines);
        ASSERT_EQ(move.size() >= 4, true) << "ply " << ply;
        moves += " " + move;
        // The engine itself refuses an illegal move in the list.
        e.send("position startpos moves" + moves);
        const std::vector<std::string> refused = e.sync();
        for (const std::string& l : refused) EXPECT_EQ(l.find("illegal move"), std::string::npos) << l;
    }
}
