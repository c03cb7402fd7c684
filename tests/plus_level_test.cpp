// obrix-plus at a playing level, as an interface drives it: the options,
// the limits a level's search keeps, the lowest level's moves, and that
// switching the level off leaves the full-strength search as it was. The
// engine runs in the test's process (these tests also run under
// ThreadSanitizer) or as the real binary over pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "movegen/legality.h"
#include "plus/ObrixPlus.h"
#include "tests/board_fixture.h"
#include "tests/engine_pipe.h"

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The number after key in line, or -1.
int64_t number(const std::string& line, const std::string& key) {
    const std::vector<std::string> w = words(line);
    for (size_t i = 0; i + 1 < w.size(); i++)
        if (w[i] == key) return std::stoll(w[i + 1]);
    return -1;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// An engine in the test's process at a level; each search's lines.
struct Rig {
    boardtest::OutputCapture out;
    ObrixPlus engine;
    size_t seen = 0;

    explicit Rig(uint64_t seed, int32_t elo) : engine(seed) {
        engine.command("setoption name UCI_LimitStrength value true");
        engine.command("setoption name UCI_Elo value " + std::to_string(elo));
        engine.command("ucinewgame");
    }
    // The lines of one search, its bestmove last.
    std::vector<std::string> search(const std::string& position, const std::string& go) {
        engine.command(position);
        engine.command(go);
        engine.waitForSearch();
        const std::string all = out.text();
        std::vector<std::string> lines = linesOf(all.substr(seen));
        seen = all.size();
        return lines;
    }
};

std::string bestmoveOf(const std::vector<std::string>& lines) {
    return lines.empty() || lines.back().rfind("bestmove ", 0) != 0 ? std::string() : words(lines.back())[1];
}

}  // namespace

TEST(PlusEngine, LevelOptionsAreReadAndClamped) {
    boardtest::OutputCapture out;
    ObrixPlus engine(1);
    EXPECT_FALSE(engine.skill().limited);
    EXPECT_EQ(engine.skill().elo, Skill::DefaultElo);
    struct Case {
        const char* line;
        bool limited;
        int32_t elo;
    };
    const Case cases[] = {
        {"setoption name UCI_LimitStrength value true", true, Skill::DefaultElo},
        {"setoption name uci_elo value 1234", true, 1234},
        {"setoption name UCI_Elo value 100", true, Skill::MinElo},
        {"setoption name UCI_Elo value 99999", true, Skill::MaxElo},
        {"setoption name UCI_Elo value strong", true, Skill::MaxElo},
        {"setoption name UCI_LimitStrength value maybe", true, Skill::MaxElo},
        {"setoption name UCI_LimitStrength value FALSE", false, Skill::MaxElo},
    };
    for (const Case& c : cases) {
        engine.command(c.line);
        EXPECT_EQ(engine.skill().limited, c.limited) << c.line;
        EXPECT_EQ(engine.skill().elo, c.elo) << c.line;
    }
    // The two refused values got one line each.
    const std::string text = out.text();
    EXPECT_NE(text.find("UCI_Elo needs a number"), std::string::npos) << text;
    EXPECT_NE(text.find("UCI_LimitStrength needs true or false"), std::string::npos) << text;
}

// A level's search stays inside its depth and node limits, also when the
// clock would allow far more, and shows only the lines asked for.
TEST(PlusEngine, LevelSearchKeepsItsBudget) {
    const char* positions[] = {
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
        "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9",
        "position fen 8/5pk1/6p1/3R4/5P2/6PK/r7/8 b - - 0 45",
    };
    for (int32_t elo : {1000, 1300, 1700}) {
        const Skill::Level level = Skill::levelOf(elo);
        for (int32_t multipv : {1, 2}) {
            Rig r(7, elo);
            r.engine.command("setoption name MultiPV value " + std::to_string(multipv));
            for (const char* position : positions) {
                const std::vector<std::string> lines = r.search(position, "go wtime 20000 btime 20000");
                ASSERT_FALSE(bestmoveOf(lines).empty()) << position;
                int32_t depthLines = 0;
                for (const std::string& l : lines) {
                    if (l.rfind("info depth ", 0) != 0) continue;
                    depthLines++;
                    const int64_t depth = number(l, "depth"), nodes = number(l, "nodes");
                    EXPECT_LE(depth, level.depth) << elo << ": " << l;
                    // Past the first iteration the level's node limit holds,
                    // give or take the quiescence between two polls.
                    if (depth > 1) {
                        EXPECT_LE(nodes, level.nodes + level.nodes / 10 + 2000) << elo << ": " << l;
                    }
                    EXPECT_LE(number(l, "multipv"), multipv) << l;
                }
                EXPECT_GT(depthLines, 0) << position;
            }
        }
    }
}

// The lowest level plays only legal moves, and a free queen is still taken
// now and then (over several seeds).
TEST(PlusEngine, LowestLevelPlaysLegallyAndTakesAFreeQueen) {
    int32_t taken = 0;
    for (uint64_t seed = 1; seed <= 6; seed++) {
        Rig r(seed, Skill::MinElo);
        // A queen en prise to a rook, among other moves that win nothing.
        const std::vector<std::string> lines =
            r.search("position fen 4k3/pp6/8/3q4/8/8/3R1PPP/6K1 w - - 0 1", "go wtime 1000 btime 1000");
        taken += bestmoveOf(lines) == "d2d5";

        // A short game against itself from the start position: every answer
        // is legal where it is played.
        std::string moves;
        for (int32_t ply = 0; ply < 30; ply++) {
            const std::string position = "position startpos" + (moves.empty() ? "" : " moves" + moves);
            const std::vector<std::string> game = r.search(position, "go wtime 1000 btime 1000");
            const std::string answer = bestmoveOf(game);
            r.engine.command(position);
            const std::vector<std::string> legal =
                legality::legalMoves(r.engine.board(), r.engine.game().turn);
            if (legal.empty()) break;
            ASSERT_NE(std::find(legal.begin(), legal.end(), answer), legal.end())
                << "seed " << seed << ": " << answer << " after" << moves;
            moves += " " + answer;
        }
    }
    EXPECT_GT(taken, 0);
}

// Switching the level off leaves the full-strength search as it was: after
// a search at a level, the same lines and the same answer as before the
// options were ever set (one process: the same position keys).
TEST(PlusPipe, LimitStrengthFalseSearchesAsNeverSet) {
    enginepipe::EnginePipe e(OBRIX_PLUS_BINARY);
    const std::string position = "position startpos moves d2d4 g8f6 c2c4 e7e6 b1c3";
    const auto search = [&](const std::string& go) {
        e.send("ucinewgame");
        e.send(position);
        e.send(go);
        // Each iteration's line (the last one of its depth: a slow machine
        // adds lines within an iteration) and the answer. Times and speeds
        // vary from run to run; nothing else may.
        std::vector<std::string> out;
        int64_t depth = -1;
        for (const std::string& l : e.readUntilPrefix("bestmove", 120000)) {
            if (l.rfind("info depth ", 0) == 0 && l.find(" pv ") == std::string::npos) continue;
            std::vector<std::string> w = words(l);
            for (size_t i = 0; i + 1 < w.size(); i++)
                if (w[i] == "nps" || w[i] == "time") w[i + 1] = "-";
            std::string kept;
            for (const std::string& x : w) kept += x + " ";
            if (number(l, "depth") == depth && !out.empty()) out.pop_back();
            depth = number(l, "depth");
            out.push_back(kept);
        }
        return out;
    };
    const std::vector<std::string> never = search("go depth 9");
    ASSERT_FALSE(never.empty());
    EXPECT_EQ(never.back().rfind("bestmove ", 0), 0u) << never.back();
    e.send("setoption name UCI_LimitStrength value true");
    e.send("setoption name UCI_Elo value 900");
    EXPECT_FALSE(search("go wtime 2000 btime 2000").empty());
    e.send("setoption name UCI_LimitStrength value false");
    EXPECT_EQ(search("go depth 9"), never);
}
