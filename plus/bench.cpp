// obrix-plus's bench: the positions of the engine's bench, searched to a
// fixed depth through this front end's limits, with the lines testing
// frameworks read at the end. The positions are set up as the classic
// bench sets them up, so the two counts agree at the same depth.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "plus/ObrixPlus.h"
#include "search/bench_positions.h"

int ObrixPlus::bench(int32_t depth, int32_t threads) {
    // The search's own lines are kept out of the bench's.
    std::ostringstream sink;
    std::ostream* const previous = platform::output();
    platform::setOutput(&sink);
    ObrixPlus engine(1);
    Game14& g = engine.game();
    Board13& b = engine.board();
    if (threads > 1) engine.setThreads(threads);

    const size_t total = std::size(benchpositions::positions);
    uint64_t nodes = 0;
    const int64_t start = platform::nowMillis();
    int status = 0;
    for (size_t i = 0; i < total; i++) {
        g.initGame(true);
        int32_t colour = 0;
        if (std::string e = b.setupFen(benchpositions::positions[i], colour); !e.empty()) {
            std::cerr << "bench position " << i + 1 << ": " << e << "\n";
            status = 1;
            break;
        }
        g.turn = colour;
        engine.turn = colour;
        PlusLimits::Plan plan;
        plan.depth = depth;
        engine.limits.arm(plan, platform::nowMillis());
        engine.reporter.reset();
        g.depthlimit = depth;
        g.multipv = 1;
        g.rootfilter = false;
        const int64_t t0 = platform::nowMillis();
        sink.str("");
        g.search(colour);
        const int64_t ms = platform::nowMillis() - t0;
        const uint64_t n = static_cast<uint64_t>(engine.limits.nodesOf(g));
        nodes += n;
        std::printf("Position %2zu/%zu: %12llu nodes %7lld ms  bestmove %s\n", i + 1, total,
                    static_cast<unsigned long long>(n), static_cast<long long>(ms),
                    g.bestmove ? b.move2String(g.bestmove).c_str() : "0000");
        std::fflush(stdout);
    }
    platform::setOutput(previous);
    if (status != 0) return status;
    const int64_t elapsed = platform::nowMillis() - start;
    const uint64_t nps = nodes * 1000 / static_cast<uint64_t>(elapsed > 0 ? elapsed : 1);
    std::printf("\nNodes searched: %llu\nNodes/second: %llu\nTime (ms): %lld\n%llu nodes %llu nps\n",
                static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(nps),
                static_cast<long long>(elapsed), static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(nps));
    std::fflush(stdout);
    return 0;
}
