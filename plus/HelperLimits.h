// HelperLimits: when a helper thread's search stops. A helper reads no
// clock and no input: it searches deeper and deeper until the main search
// tells the pool to stop, and at each poll it publishes its node count for
// the main search's node limit and its lines.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/SearchLimits.h"

class HelperLimits final : public SearchLimits {
   public:
    HelperLimits(const std::atomic<bool>& stopFlag, std::atomic<int64_t>& nodeCount)
        : stop(stopFlag), nodes(nodeCount) {}

    void start(Game14& g) override;
    bool stopNow(Game14& g, bool countedGate) override;
    bool iterationEnds(Game14& g, int32_t depth, int32_t value, int64_t elapsed) override;

   private:
    void publish(const Game14& g);

    const std::atomic<bool>& stop;
    std::atomic<int64_t>& nodes;
};
