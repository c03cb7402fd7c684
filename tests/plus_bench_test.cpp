// obrix-plus's bench: its pinned count, the lines testing frameworks read,
// and its agreement with the classic bench on the same positions.
#include <gtest/gtest.h>

#include <string>

#include "tests/bench_output.h"

namespace {

benchoutput::BenchRun plusBench(const std::string& args) {
    return benchoutput::run(OBRIX_PLUS_BINARY, "bench " + args);
}

}  // namespace

TEST(PlusBench, CountMatchesThePinnedNumberAndTheClassicBench) {
    const auto pinned = benchoutput::readPinned(std::string(OBRIX_SOURCE_DIR) + "/tests/data/plus-bench-count");
    const auto classic = benchoutput::readPinned(std::string(OBRIX_SOURCE_DIR) + "/tests/data/bench-signature");
    ASSERT_FALSE(pinned.depth.empty() || pinned.nodes == 0);
    const auto run = plusBench(pinned.depth);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto s = benchoutput::parse(run.out);
    EXPECT_EQ(s.total, pinned.nodes) << "obrix-plus bench " << pinned.depth << ": pinned " << pinned.nodes
                                     << ", now " << s.total
                                     << ". A change of behaviour updates tests/data/plus-bench-count.";
    EXPECT_EQ(s.frameworkNodes, s.total) << run.out;
    EXPECT_TRUE(s.hasRate) << run.out;
    // One core: the same positions to the same depth count the same.
    if (classic.depth == pinned.depth && classic.seed == "1") {
        EXPECT_EQ(pinned.nodes, classic.nodes);
    }
}

TEST(PlusBench, AddsUpOverItsPositionsAndRepeats) {
    const auto a = benchoutput::parse(plusBench("2").out), b = benchoutput::parse(plusBench("2").out);
    ASSERT_EQ(a.perPosition.size(), 40u);
    unsigned long long sum = 0;
    for (unsigned long long n : a.perPosition) sum += n;
    EXPECT_EQ(sum, a.total);
    EXPECT_EQ(a.perPosition, b.perPosition);
    // The same count as the classic bench at this depth.
    EXPECT_EQ(a.total, benchoutput::parse(benchoutput::run(OBRIX_BENCH_BINARY, "2 1").out).total);
}

TEST(PlusBench, RejectsBadDepths) {
    for (const char* args : {"0", "65", "x", "-2"}) {
        const auto r = plusBench(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find("usage: obrix-plus bench"), std::string::npos) << args;
    }
}
