// The bench tool: its node total is the search signature, so it must come
// out the same on every run and add up from the per-position lines.
#include <gtest/gtest.h>

#include <string>

#include "tests/bench_output.h"

using benchoutput::BenchRun;
using benchoutput::Pinned;
using benchoutput::Summary;

namespace {

BenchRun runBench(const std::string& args) { return benchoutput::run(OBRIX_BENCH_BINARY, args); }
using benchoutput::parse;
using benchoutput::readPinned;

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
