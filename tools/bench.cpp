// obrix-bench [depth] [seed]: searches a fixed list of positions to a fixed
// depth with the engine's own search and prints the total node count, the
// engine's search signature. The same source, depth and seed give the same
// count in every build; a change that alters the count changed the search.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "board/Board13.h"
#include "platform/platform.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "search/bench_positions.h"

namespace {

int usage() {
    std::cerr << "usage: obrix-bench [depth] [seed]   (depth 1-64, default 7; seed default 1)\n";
    return 2;
}

// Succeeds only if the whole text is one number in range. "7x" yields 7 but leaves the end at the
// x, so it fails; an empty text, a space, a plus or a minus sign fails too. After trailing junk
// `out` is already overwritten, so callers must give up on false.
bool parseNumber(std::string_view text, uint64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t depth = 7, seed = 1;
    if (argc > 3) return usage();
    if (argc > 1 && (!parseNumber(argv[1], depth) || depth < 1 || depth > 64)) return usage();
    if (argc > 2 && !parseNumber(argv[2], seed)) return usage();

    // The engine speaks through platform output; the bench keeps it quiet
    // and writes its own lines to standard output.
    std::ostringstream sink;
    platform::setOutput(&sink);
    Board13 board(seed);
    HashTable6 table(4194304, 0, 0);
    Game14 game(board, table);

    const size_t total = std::size(benchpositions::positions);
    uint64_t nodes = 0;
    const int64_t start = platform::nowMillis();
    for (size_t i = 0; i < total; i++) {
        game.initGame(true);
        int32_t colour = 0;
        std::string error = board.setupFen(benchpositions::positions[i], colour);
        if (!error.empty()) {
            std::cerr << "bench position " << i + 1 << ": " << error << "\n";
            return 1;
        }
        game.turn = colour;
        // Search to the depth without a clock: no noise, no time stop.
        game.MAXMOVES = 0;
        game.debug = false;
        game.ponder = true;
        game.time = 40000000;
        game.moves = 0;
        game.depthlimit = static_cast<int32_t>(depth);
        const int64_t t0 = platform::nowMillis();
        sink.str("");
        game.search(colour);
        const int64_t ms = platform::nowMillis() - t0;
        const uint64_t n = static_cast<uint64_t>(game.counter + game.qnodes);
        nodes += n;
        std::printf("Position %2zu/%zu: %12llu nodes %7lld ms  bestmove %s\n", i + 1, total,
                    static_cast<unsigned long long>(n), static_cast<long long>(ms),
                    game.bestmove ? board.move2String(game.bestmove).c_str() : "0000");
        std::fflush(stdout);
    }
    const int64_t elapsed = platform::nowMillis() - start;
    const int64_t t = elapsed > 0 ? elapsed : 1;
    platform::setOutput(nullptr);
    std::printf("\nNodes searched: %llu\nNodes/second: %llu\nTime (ms): %lld\n",
                static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(nodes * 1000 / static_cast<uint64_t>(t)),
                static_cast<long long>(elapsed));
    return 0;
}
