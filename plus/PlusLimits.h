// PlusLimits: when a search of obrix-plus stops. The reader thread arms it
// before a search and signals "stop" and "ponderhit" through atomics; the
// search thread asks it at its polls and after each iteration. A pondering
// or infinite search never answers on its own: its answer waits for "stop"
// or "ponderhit" (waitForRelease). With helper threads, the search starts
// them when it starts and stops them when its iterations are over, and
// the node limit counts their nodes too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "plus/HelperPool.h"
#include "plus/TimeManager.h"
#include "search/SearchLimits.h"

class PlusLimits final : public SearchLimits {
   public:
    struct Plan {
        TimeBudget budget;      // from the clock or movetime; applies after ponderhit
        int64_t nodes = 0;      // 0: none
        // A playing level's node limit: it stops iterations after the
        // first, which always finishes so that its lines can be picked from.
        int64_t levelNodes = 0;
        int32_t depth = 64;     // last iteration
        int32_t mate = 0;       // stop once a mate in this many moves is proven
        bool infinite = false;  // until "stop"
        bool ponder = false;    // until "ponderhit" (then the budget) or "stop"
        bool singleReply = false;  // one legal move: on the clock, answer at once
    };

    // Reader thread, while no search runs.
    void arm(const Plan& plan, int64_t startMillis);
    // Reader thread, while a search may run.
    void requestStop();
    void ponderhit();
    // Whether the search must wait for "stop" or "ponderhit" to answer.
    bool holdsAnswer() const;

    // The helpers that search beside the searches, if any.
    void setHelpers(HelperPool* pool) { helpers = pool; }

    // Search thread.
    void start(Game14& g) override;
    bool stopNow(Game14& g, bool countedGate) override;
    bool iterationEnds(Game14& g, int32_t depth, int32_t value, int64_t elapsed) override;
    void finish(Game14& g) override;
    // Blocks while the answer is held.
    void waitForRelease();
    // Blocks until the clock of this move has run millis, or a stop; a
    // held answer is released first.
    void waitForClock(int64_t millis);
    // Total nodes the limit counts: full-width and quiescence moves, the
    // helpers' included.
    int64_t nodesOf(const Game14& g) const;

   private:
    // Milliseconds since the clock began for this move: the start of the
    // search, or the ponderhit.
    int64_t clockElapsed() const;
    void setGates(Game14& g) const;

    Plan plan;
    HelperPool* helpers = nullptr;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> pondering{false};
    std::atomic<int64_t> clockStart{0};
    mutable std::mutex mutex;
    std::condition_variable released;
};
