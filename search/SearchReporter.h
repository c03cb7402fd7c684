// SearchReporter: every line a search prints goes through here, so that
// each front end writes the lines its controllers read. The classic
// engine's lines are ClassicReporter's; helper searches print nothing.
#pragma once

#include <cstdint>
#include <string>

class Game14;

class SearchReporter {
   public:
    virtual ~SearchReporter() = default;
    // A root move is the answer before its value is exact: the first move
    // below the window, a fail high, or a scout that beat alpha (always set
    // for the last, which is re-searched next).
    virtual void rootBound(Game14& g, int32_t move, int32_t depth, int32_t value, bool always) = 0;
    // A new best root move with an exact value; g.pv holds its line.
    virtual void rootBest(Game14& g, int32_t depth, int32_t value) = 0;
    // The periodic line of a poll, about every 100 polls.
    virtual void periodic(Game14& g, int64_t elapsed) = 0;
    // An iteration finished; g.pv holds its line (in a multi-line search,
    // g.rootlines holds every line, best first).
    virtual void iterationDone(Game14& g, int32_t depth, int32_t value, int64_t elapsed) = 0;
    // The search ended (after its last iteration or a stop), before the
    // answer: the summary lines.
    virtual void searchDone(Game14& g, int32_t value, int64_t elapsed) = 0;
    // The answer, legal in the position searched; ponder is 0 when there
    // is none, answer 0 when there is no legal move.
    virtual void bestMove(Game14& g, int32_t answer, int32_t ponder) = 0;
};

// The classic lines: progress lines once the first poll has run (or in
// debug mode), the hash-full lines, the move counters and "bestmove".
class ClassicReporter final : public SearchReporter {
   public:
    void rootBound(Game14& g, int32_t move, int32_t depth, int32_t value, bool always) override;
    void rootBest(Game14& g, int32_t depth, int32_t value) override;
    void periodic(Game14& g, int64_t elapsed) override;
    void iterationDone(Game14& g, int32_t depth, int32_t value, int64_t elapsed) override;
    void searchDone(Game14& g, int32_t value, int64_t elapsed) override;
    void bestMove(Game14& g, int32_t answer, int32_t ponder) override;
};

// Nothing at all: the lines of a search that only helps another one.
class SilentReporter final : public SearchReporter {
   public:
    void rootBound(Game14&, int32_t, int32_t, int32_t, bool) override {}
    void rootBest(Game14&, int32_t, int32_t) override {}
    void periodic(Game14&, int64_t) override {}
    void iterationDone(Game14&, int32_t, int32_t, int64_t) override {}
    void searchDone(Game14&, int32_t, int64_t) override {}
    void bestMove(Game14&, int32_t, int32_t) override {}
};
