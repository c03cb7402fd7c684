// The limits of a helper thread's search.
#include "plus/HelperLimits.h"
#include "search/Game14.h"

namespace {
// Polls every 1,000 counted or 20,000 quiescence moves: well under a
// millisecond between two looks at the stop flag.
constexpr int64_t CountedGap = 1000, QuiescenceGap = 20000;

void setGates(Game14& g) {
    g.limit = g.counter + CountedGap;
    g.qlimit = g.qnodes + QuiescenceGap;
}
}  // namespace

void HelperLimits::publish(const Game14& g) { nodes.store(g.counter + g.qnodes, std::memory_order_relaxed); }

void HelperLimits::start(Game14& g) { setGates(g); }

bool HelperLimits::stopNow(Game14& g, bool) {
    publish(g);
    if (stop.load(std::memory_order_relaxed)) return true;
    setGates(g);
    return false;
}

bool HelperLimits::iterationEnds(Game14& g, int32_t, int32_t, int64_t) {
    publish(g);
    return stop.load(std::memory_order_relaxed);
}
