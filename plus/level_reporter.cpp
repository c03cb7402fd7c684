// A search at a playing level: its plan, its lines, its pick.
#include <algorithm>

#include "movegen/legality.h"
#include "plus/LevelReporter.h"
#include "search/Game14.h"

void LevelReporter::arm(PlusLimits::Plan& plan, const Skill::Level& l, uint64_t s, int32_t last) {
    level = l;
    seed = s;
    lastMove = last;
    count = 0;
    depthDone = 0;
    plan.depth = std::min(plan.depth, level.depth);
    plan.levelNodes = level.nodes;
    // A share of what full strength would spend, never more.
    TimeBudget& budget = plan.budget;
    if (budget.soft >= 0) {
        budget.soft = std::max<int64_t>(1, budget.soft * level.share / 1000);
        budget.hard = std::max<int64_t>(budget.soft, budget.hard * level.share / 1000);
    }
    // On the clock the answer waits for half the soft limit, the least
    // that full strength spends on a move it has a choice in; a search that
    // ends at its node limit would otherwise answer in a few milliseconds.
    const bool clock = budget.soft >= 0 && !budget.fixed && !plan.infinite && !plan.singleReply;
    think = clock ? budget.soft / 2 : 0;
}

void LevelReporter::rootBound(Game14& g, int32_t move, int32_t depth, int32_t value, bool always) {
    inner.rootBound(g, move, depth, value, always);
}

void LevelReporter::rootBest(Game14& g, int32_t depth, int32_t value) { inner.rootBest(g, depth, value); }

void LevelReporter::periodic(Game14& g, int64_t elapsed) { inner.periodic(g, elapsed); }

void LevelReporter::iterationDone(Game14& g, int32_t depth, int32_t value, int64_t elapsed) {
    inner.iterationDone(g, depth, value, elapsed);
    // A single-line search (a root with one legal move) leaves no lines.
    if (g.multipv <= 1 && !g.rootfilter) return;
    count = std::min(g.rootlines.size(), MaxLines);
    for (size_t k = 0; k < count; k++) {
        const Game14::RootLine& line = g.rootlines[k];
        candidates[k] = {line.move, line.ponder, line.value};
        lines[k] = line.pv;
    }
    depthDone = depth;
}

void LevelReporter::searchDone(Game14& g, int32_t value, int64_t elapsed) { inner.searchDone(g, value, elapsed); }

void LevelReporter::bestMove(Game14& g, int32_t answer, int32_t ponder) {
    // The answer is a line of the last finished iteration, the one shown:
    // an iteration cut off by the level's node limit answers nothing.
    if (count > 0) {
        const size_t k = Skill::pick(candidates.data(), count, level, lastMove, seed);
        if (legality::isLegalMove(g.b, candidates[k].move, g.turn)) {
            answer = candidates[k].move;
            ponder = candidates[k].ponder;
            // The last line shown is the answer's.
            if (k != 0) inner.infoLine(g, depthDone, 1, candidates[k].value, "", lines[k]);
        }
    }
    limits.waitForClock(think);
    inner.bestMove(g, answer, ponder);
}
