// Cost of one static evaluation on a handful of positions, with the
// generation by-products in place as the search leaves them.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "platform/platform.h"
#include "search/Game14.h"

namespace {

// `side` is 0 or 8 and must agree with the letter that ends the FEN.
struct Position {
    const char* fen;
    int32_t side, flags;
};

constexpr Position positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 0, 63},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w", 0, 3},
    {"6kq/5ppp/1P6/8/8/2p5/4PP2/R3K3 w", 0, 0},
    {"2r3k1/pp3ppp/4p3/3pP3/1P1P4/P4N2/5PPP/2R3K1 b", 8, 0},
    {"8/6pp/3k4/8/P7/8/6PP/5K2 w", 0, 0},
};

struct Rig {
    std::unique_ptr<Board13> b = std::make_unique<Board13>(20240611);
    std::unique_ptr<HashTable6> ht;
    std::unique_ptr<Game14> g;

    // The sink is local, so output is detached before the constructor returns.
    explicit Rig(const Position& p) {
        std::ostringstream sink;
        platform::setOutput(&sink);
        ht = std::make_unique<HashTable6>(1024);
        g = std::make_unique<Game14>(*b, *ht);
        platform::setOutput(nullptr);
        b->boardSetup(p.fen);
        b->boardflags = p.flags;
        b->generatenocapture = true;
        // The other side goes first (0 ^ 8 = 8, 8 ^ 8 = 0), leaving the side to move as the last
        // one generated.
        b->generateMovesAllPieces(p.side ^ 8);
        b->generateMovesAllPieces(p.side);
        // Fills the two history entries just below the current index.
        g->historyindex = 4;
        g->setHistory(2, Game14::MOBILITY, 90);
        g->setHistory(3, Game14::MOBILITY, 70);
    }
};

void BM_Eval(benchmark::State& state) {
    const Position& p = positions[state.range(0)];
    // Built outside the loop, so setup is not timed.
    Rig rig(p);
    for (auto _ : state) {
        // Keeps the compiler from dropping a call whose result is unused.
        benchmark::DoNotOptimize(rig.g->Eval(p.side));
        benchmark::ClobberMemory();
    }
    state.SetLabel(p.fen);
}
// DenseRange includes both ends, hence the - 1: five positions run as 0 to 4.
BENCHMARK(BM_Eval)->DenseRange(0, static_cast<int>(std::size(positions)) - 1);

}  // namespace

BENCHMARK_MAIN();
