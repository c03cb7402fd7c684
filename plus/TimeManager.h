// TimeManager: how long one move may take, from the clock of the side to
// move. Two limits: the soft one, after which no new iteration starts, and
// the hard one, at which a running iteration is stopped. Both keep the
// Move Overhead in hand for the interface and the operating system.
#pragma once

#include <cstdint>

#include "plus/GoRequest.h"

struct TimeBudget {
    int64_t soft = -1, hard = -1;  // milliseconds from the start; -1: no limit
    bool fixed = false;            // a fixed time per move, spent whole
};

class TimeManager {
   public:
    // The budget of request for the side to move (0 White, 8 Black): from
    // its clock and increment and movestogo, or from movetime; none for a
    // search without either.
    static TimeBudget plan(const GoRequest& request, int32_t colour, int64_t moveOverhead);
    // Whether a new iteration may start at elapsed: the last one took about
    // a third of the next one's time, so one that cannot finish before the
    // hard limit is not begun.
    static bool mayStartIteration(const TimeBudget& budget, int64_t elapsed);
};
