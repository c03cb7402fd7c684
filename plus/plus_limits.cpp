// The limits of obrix-plus's searches.
#include <algorithm>
#include <chrono>

#include "platform/platform.h"
#include "plus/PlusLimits.h"
#include "search/Game14.h"

namespace {
// Polls: the first after 25,000 counted moves, then every 2,000, and at
// least every 100,000 quiescence moves; closer before a node limit.
constexpr int64_t FirstGate = 25000, CountedGap = 2000, QuiescenceGap = 100000;
}  // namespace

void PlusLimits::arm(const Plan& p, int64_t startMillis) {
    const std::lock_guard<std::mutex> lock(mutex);
    plan = p;
    clockStart.store(startMillis);
    stopRequested.store(false);
    pondering.store(p.ponder);
}

void PlusLimits::requestStop() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopRequested.store(true);
    }
    released.notify_all();
}

void PlusLimits::ponderhit() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (pondering.load()) {
            // The clock runs for us from now on.
            clockStart.store(platform::nowMillis());
            pondering.store(false);
        }
    }
    released.notify_all();
}

bool PlusLimits::holdsAnswer() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return !stopRequested.load() && (plan.infinite || pondering.load());
}

void PlusLimits::waitForRelease() {
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [this] { return stopRequested.load() || (!plan.infinite && !pondering.load()); });
}

void PlusLimits::waitForClock(int64_t millis) {
    waitForRelease();
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopRequested.load()) {
        const int64_t left = millis - clockElapsed();
        if (left <= 0) return;
        released.wait_for(lock, std::chrono::milliseconds(left));
    }
}

int64_t PlusLimits::nodesOf(const Game14& g) const {
    return g.counter + g.qnodes + (helpers != nullptr ? helpers->nodes() : 0);
}

int64_t PlusLimits::clockElapsed() const { return platform::nowMillis() - clockStart.load(); }

void PlusLimits::setGates(Game14& g) const {
    int64_t counted = CountedGap, quiet = QuiescenceGap;
    int64_t cap = plan.nodes;
    if (plan.levelNodes > 0 && (cap == 0 || plan.levelNodes < cap)) cap = plan.levelNodes;
    if (cap > 0) {
        // Both gates together stay inside what is left, so the count runs
        // past the limit by at most the quiescence between two polls.
        const int64_t left = std::max<int64_t>(2, cap - nodesOf(g));
        counted = std::min(counted, left / 2);
        quiet = std::min(quiet, left / 2);
    }
    g.limit = g.counter + counted - 1;
    g.qlimit = g.qnodes + quiet - 1;
}

void PlusLimits::start(Game14& g) {
    // A playing level searches alone: its node limits were measured so.
    if (helpers != nullptr && plan.levelNodes == 0) helpers->start(g);
    setGates(g);
    if (g.counter == 0 && plan.nodes == 0 && plan.levelNodes == 0) g.limit = FirstGate;
}

void PlusLimits::finish(Game14&) {
    if (helpers != nullptr) helpers->stop();
}

bool PlusLimits::stopNow(Game14& g, bool) {
    if (stopRequested.load(std::memory_order_relaxed)) return true;
    if (plan.nodes > 0 && nodesOf(g) >= plan.nodes) return true;
    if (plan.levelNodes > 0 && g.depth > 1 && nodesOf(g) >= plan.levelNodes) return true;
    if (!pondering.load(std::memory_order_relaxed) && plan.budget.hard >= 0 && clockElapsed() >= plan.budget.hard)
        return true;
    setGates(g);
    return false;
}

bool PlusLimits::iterationEnds(Game14& g, int32_t d, int32_t v, int64_t) {
    (void)g;
    if (d >= plan.depth) return true;
    if (plan.mate > 0 && v >= 32000 - 2 * plan.mate) return true;
    // A mate proven inside the horizon, either way, ends the iterations:
    // deeper ones only meet the mate's bounds again. An infinite or
    // pondering search still holds its answer until it is told.
    if (v >= 32000 - 2 * d || v <= -32000 + 2 * d) return true;
    if (plan.infinite || pondering.load()) return false;
    if (plan.singleReply && plan.budget.soft >= 0 && !plan.budget.fixed) return true;
    return !TimeManager::mayStartIteration(plan.budget, clockElapsed());
}
