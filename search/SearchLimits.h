// SearchLimits: what the search asks while it runs about when to stop: at
// the start (where its first polls fall), at each open poll gate, and after
// each finished iteration. The classic engine's rules (ClassicLimits) are
// the controller's own clock fields and its input poll; another front end
// brings its own limits (a clock of its own, node and depth limits, a stop
// flag set by another thread).
#pragma once

#include <cstdint>

class Game14;

class SearchLimits {
   public:
    virtual ~SearchLimits() = default;
    // Start of a search: sets the controller's first poll gates (limit for
    // the counted moves, qlimit for the quiescence moves).
    virtual void start(Game14& g) = 0;
    // At a poll whose gate has opened (outside debug mode): true when the
    // search must stop now. Otherwise it sets the next gates.
    virtual bool stopNow(Game14& g, bool countedGate) = 0;
    // After iteration depth finished with value (the root side's score) at
    // elapsed milliseconds: true when no further iteration starts.
    virtual bool iterationEnds(Game14& g, int32_t depth, int32_t value, int64_t elapsed) = 0;
    // The iterations are over (ended or stopped), before the summary and
    // the answer: a front end whose helper threads search beside this one
    // stops them here.
    virtual void finish(Game14&) {}
};

// The classic rules: the first poll after 25,000 counted moves and then
// every 2,000, the fixed shares of the clock, the input read from inside
// the search, and the iteration breaks for a mate, the budget and a single
// legal move.
class ClassicLimits final : public SearchLimits {
   public:
    void start(Game14& g) override;
    bool stopNow(Game14& g, bool countedGate) override;
    bool iterationEnds(Game14& g, int32_t depth, int32_t value, int64_t elapsed) override;
};
