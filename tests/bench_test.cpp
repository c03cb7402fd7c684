// The bench tool: its node total is the search signature, so it must come
// out the same on every run and add up from the per-position lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BenchRun {
    int status = -1;
    std::string out;
};

BenchRun runBench(const std::string& args) {
    BenchRun r;
    const std::string cmd = std::string("\"") + OBRIX_BENCH_BINARY + "\" " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

struct Summary {
    std::vector<unsigned long long> perPosition;
    unsigned long long total = 0;
    bool hasRate = false, hasTime = false;
};

// A line "Position  7/40:   123456 nodes   42 ms  bestmove e2e4": its node
// count, or false when the line has another shape.
bool positionLine(const std::string& line, unsigned long long& nodes) {
    std::istringstream in(line);
    std::string word, count, unit, ms, msUnit, label, move, rest;
    if (!(in >> word >> count >> nodes >> unit >> ms >> msUnit >> label >> move) || in >> rest) return false;
    return word == "Position" && count.size() > 4 && count.substr(count.size() - 4) == "/40:" &&
           unit == "nodes" && msUnit == "ms" && label == "bestmove";
}

Summary parse(const std::string& out) {
    Summary s;
    std::istringstream lines(out);
    std::string line;
    const std::string total = "Nodes searched: ";
    while (std::getline(lines, line)) {
        unsigned long long n = 0;
        if (positionLine(line, n)) s.perPosition.push_back(n);
        if (line.rfind(total, 0) == 0) s.total = std::stoull(line.substr(total.size()));
        if (line.rfind("Nodes/second: ", 0) == 0) s.hasRate = true;
        if (line.rfind("Time (ms): ", 0) == 0) s.hasTime = true;
    }
    return s;
}

// The pinned signature: depth, seed and node total read from its file.
struct Pinned {
    std::string depth, seed;
    unsigned long long nodes = 0;
};

Pinned readPinned(const std::string& path) {
    Pinned p;
    std::ifstream in(path);
    std::string key;
    while (in >> key) {
        if (key[0] == '#') {
            std::getline(in, key);
            continue;
        }
        if (key == "depth")
            in >> p.depth;
        else if (key == "seed")
            in >> p.seed;
        else if (key == "nodes")
            in >> p.nodes;
    }
    return p;
}

}  // namespace

// Any change to generation, evaluation, ordering, pruning or the table's use
// moves this number; refactoring and speed work must leave it alone.
TEST(BenchTool, SignatureMatchesThePinnedNumber) {
    const std::string file = std::string(OBRIX_SOURCE_DIR) + "/tests/data/bench-signature";
    const Pinned pinned = readPinned(file);
    ASSERT_FALSE(pinned.depth.empty() || pinned.seed.empty() || pinned.nodes == 0) << "unreadable " << file;
    const BenchRun run = runBench(pinned.depth + " " + pinned.seed);
    ASSERT_EQ(run.status, 0) << run.out;
    const unsigned long long now = parse(run.out).total;
    EXPECT_EQ(now, pinned.nodes)
        << "bench signature at depth " << pinned.depth << " seed " << pinned.seed << ": pinned "
        << pinned.nodes << ", now " << now
        << ".\nA change of behaviour updates tests/data/bench-signature in the same commit and"
        << " says why in its message; a refactor or a speed change must not move it.";
}

TEST(BenchTool, SignatureRepeatsAndAddsUpOverTheForty) {
    const BenchRun first = runBench("3");
    const BenchRun second = runBench("3");
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(second.status, 0) << second.out;
    const Summary a = parse(first.out), b = parse(second.out);
    ASSERT_EQ(a.perPosition.size(), 40u) << first.out;
    ASSERT_TRUE(a.hasRate && a.hasTime) << first.out;
    unsigned long long sum = 0;
    for (unsigned long long n : a.perPosition) sum += n;
    EXPECT_EQ(sum, a.total);
    EXPECT_GT(a.total, 40u);
    // The signature, and each position's share of it, is the same on a rerun.
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.perPosition, b.perPosition);
    // "Nodes searched" closes the totals, after the position lines.
    EXPECT_LT(first.out.rfind("Position 40/40"), first.out.find("Nodes searched: "));
}

TEST(BenchTool, DeeperSearchCountsMoreNodes) {
    const Summary one = parse(runBench("1").out), two = parse(runBench("2").out);
    ASSERT_EQ(one.perPosition.size(), 40u);
    ASSERT_EQ(two.perPosition.size(), 40u);
    EXPECT_LT(one.total, two.total);
}

TEST(BenchTool, RejectsBadArguments) {
    for (const char* args : {"0", "65", "x", "3x", "-1", "3 1 9", "3 seed"}) {
        const BenchRun r = runBench(args);
        EXPECT_EQ(r.status, 2) << "args: " << args;
        EXPECT_NE(r.out.find("usage: obrix-bench"), std::string::npos) << "args: " << args;
        EXPECT_EQ(r.out.find("Nodes searched"), std::string::npos) << "args: " << args;
    }
}
