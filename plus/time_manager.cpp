// The clock as players use it: a share of what is left, most of the
// increment, more when few moves remain to the next control; never more
// than a fixed part of the clock, so a bad guess cannot lose on time.
#include <algorithm>

#include "plus/TimeManager.h"

TimeBudget TimeManager::plan(const GoRequest& r, int32_t colour, int64_t overhead) {
    TimeBudget budget;
    if (r.movetime > 0) {
        // A fixed time per move is spent whole.
        const int64_t t = std::max<int64_t>(1, r.movetime - overhead);
        budget.soft = t;
        budget.hard = t;
        budget.fixed = true;
    }
    if (!r.hasClock(colour)) return budget;
    budget.fixed = false;

    const bool white = colour == 0;
    const int64_t left = white ? r.wtime : r.btime;
    const int64_t inc = white ? r.winc : r.binc;
    // What may be spent at all: the clock less the overhead for this move
    // and, in a control of several moves, a little for each of the others.
    const int64_t togo = r.movestogo > 0 ? std::min<int64_t>(r.movestogo, 50) : 0;
    const int64_t reserve = overhead * (1 + std::min<int64_t>(togo, 10));
    const int64_t usable = std::max<int64_t>(1, left - reserve);

    int64_t soft, hard;
    if (togo == 1) {
        // The last move before the control: most of what is left.
        soft = usable / 2;
        hard = usable * 3 / 4;
    } else {
        // Sudden death without an increment is planned as some 50 moves
        // more (the engine's games often run past move 80); with one, as 30,
        // since the increment refills the clock after every move, and the
        // increment itself is spent almost whole.
        const int64_t moves = togo > 0 ? std::min<int64_t>(togo, 50) : (inc > 0 ? 30 : 50);
        soft = usable / moves + inc * 3 / 4;
        hard = std::min(soft * 5, usable / 4 + inc);
        soft = std::min(soft, usable / 5);
        hard = std::min(hard, usable * 3 / 5);
    }
    soft = std::max<int64_t>(1, soft);
    hard = std::max<int64_t>(soft, hard);
    // With movetime too, the tighter of the two holds.
    budget.soft = budget.soft >= 0 ? std::min(budget.soft, soft) : soft;
    budget.hard = budget.hard >= 0 ? std::min(budget.hard, hard) : hard;
    return budget;
}

bool TimeManager::mayStartIteration(const TimeBudget& budget, int64_t elapsed) {
    if (budget.soft < 0) return true;
    // A fixed time per move runs to its end; a clock's soft limit stops at
    // half of it, when the next iteration would likely run past the whole.
    if (budget.fixed) return elapsed < budget.hard;
    return elapsed * 2 < budget.soft;
}
