// Perft totals against published numbers, and the obrix-perft tool's output
// and errors.
#include "movegen/perft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board_fixture.h"
#include "perft_data.h"

namespace {

using B = Board13;

using perftdata::caseName;
using perftdata::loadCases;
using perftdata::PerftCase;

// Compares perft::count in process with each line of the data file, then runs the built
// command-line tool through the shell and checks its exit status, standard output and error text.
// The data lines become test parameters through this empty fixture, while a separate test checks
// their shape.
class PerftTotals : public testing::TestWithParam<PerftCase> {};

}  // namespace

// A line with fewer than two semicolons, or whose depth is not a number, arrives with depth 0 and
// fails here under its line number. A missing file gives an empty list, which the loop alone would
// let pass.
TEST(PerftData, EveryLineIsWellFormed) {
    const std::vector<PerftCase> cases = loadCases();
    ASSERT_GE(cases.size(), 20u) << "tests/data/perft.txt missing or truncated";
    for (const PerftCase& c : cases) {
        EXPECT_GT(c.depth, 0) << "line " << c.line;
        EXPECT_GT(c.nodes, 0u) << "line " << c.line;
    }
}

TEST_P(PerftTotals, MatchesThePublishedCount) {
    const PerftCase& c = GetParam();
    auto b = boardtest::makeBoard();
    int32_t colour;
    // setupFen also sets colour to the side to move, so a refused FEN must stop the test before
    // colour is used.
    ASSERT_EQ(b->setupFen(c.fen, colour), "") << c.fen;
    EXPECT_EQ(perft::count(*b, colour, c.depth), c.nodes) << c.fen << " depth " << c.depth;
    // The walk leaves the position as it found it.
    EXPECT_EQ(b->ply, 0);
    boardtest::expectSummariesMatchSquares(*b);
}

// The file is read while the tests are being registered. The line number in each name keeps two
// cases of equal depth apart.
INSTANTIATE_TEST_SUITE_P(Data, PerftTotals, testing::ValuesIn(loadCases()), caseName);

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The arguments are pasted into a shell command as they are, so callers put their own quotes
// around a FEN, which contains spaces.
ToolRun runTool(const std::string& args) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                            std::to_string(reinterpret_cast<uintptr_t>(&args));
    const auto out = dir / ("obrix-perft-out-" + tag), err = dir / ("obrix-perft-err-" + tag);
    const std::string cmd = std::string("\"") + OBRIX_PERFT_BINARY + "\" " + args + " >\"" + out.string() +
                            "\" 2>\"" + err.string() + "\"";
    // system returns only when the tool has ended, so both files are complete when read. Its
    // result is a wait status, not the exit code, and a run that did not exit normally is reported
    // as -1.
    const int raw = std::system(cmd.c_str());
    ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

}  // namespace

TEST(PerftTool, PrintsOneLinePerRootMoveThenTheTotal) {
    const ToolRun r = runTool("\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 3");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    // 20 root moves, a blank line and the total. Pawn moves come first, file by file, so e2e4 is
    // at index 9 and the knight moves start at 16.
    ASSERT_EQ(all.size(), 22u) << r.out;
    EXPECT_EQ(all[0], "a2a3: 380");
    EXPECT_EQ(all[9], "e2e4: 600");
    EXPECT_EQ(all[17], "b1c3: 440");
    EXPECT_EQ(all[20], "");
    EXPECT_EQ(all[21], "Nodes searched: 8902");
    EXPECT_NE(r.err.find("nodes per second"), std::string::npos);

    const ToolRun p = runTool("\"8/P1k5/K7/8/8/8/8/8 w - - 0 1\" 2");
    ASSERT_EQ(p.status, 0) << p.err;
    // At depth 2 each count is the number of Black's replies: the queen on a8 leaves the king on
    // c7 only d6 and d7, the rook c6 as well. The newline in each string keeps 2 from matching the
    // start of a longer number.
    for (const char* expected : {"a7a8q: 2\n", "a7a8r: 3\n", "a7a8b: 5\n", "a7a8n: 6\n"})
        EXPECT_NE(p.out.find(expected), std::string::npos) << p.out;
}

// --slow makes every move down to the leaves; the output is the same.
TEST(PerftTool, SlowGivesTheSameLines) {
    for (const char* args :
         {"\"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\" 3",
          "\"8/P1k5/K7/8/8/8/8/8 w - - 0 1\" 4", "\"8/8/8/KPp4r/8/8/8/7k w - c6 0 1\" 1"}) {
        const ToolRun bulk = runTool(args);
        // The option goes in front because the tool refuses it after the depth.
        const ToolRun slow = runTool(std::string("--slow ") + args);
        ASSERT_EQ(bulk.status, 0) << bulk.err;
        ASSERT_EQ(slow.status, 0) << slow.err;
        EXPECT_EQ(slow.out, bulk.out) << args;
        EXPECT_NE(slow.err.find("nodes per second"), std::string::npos);
    }
    // Equal outputs could still be equally wrong, so one total is also held to a fixed number.
    EXPECT_NE(runTool("\"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\" 3")
                  .out.find("Nodes searched: 97862\n"),
              std::string::npos);
}

TEST(PerftTool, MalformedInputIsOneLineAndStatus2) {
    // Missing arguments, depths that are zero, negative, followed by a letter or too large, a
    // cut-off FEN, an unknown piece letter, and options that are unknown or misplaced.
    const char* cases[] = {
        "",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 0",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" -3",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 4x",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 500",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w\" 3",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNZ w KQkq - 0 1\" 3",
        "--slow",
        "--slow \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"",
        "--slow \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 0",
        "--fast \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 3",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 3 --slow",
    };
    for (const char* args : cases) {
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        // Counting newlines makes both a silent failure and a longer message fail.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}
