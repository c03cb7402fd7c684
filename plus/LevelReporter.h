// LevelReporter: a search of obrix-plus at a playing level. It narrows the
// search's plan to the level, shows the lines the interface asked for (the
// search runs more, the candidates), and after the search plays the pick
// among the candidates, when the clock allows not before a believable
// share of the time has passed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "plus/PlusLimits.h"
#include "plus/PlusReporter.h"
#include "plus/Skill.h"
#include "search/SearchReporter.h"

class LevelReporter final : public SearchReporter {
   public:
    static constexpr size_t MaxLines = 256;

    LevelReporter(PlusReporter& shown, PlusLimits& searchLimits) : inner(shown), limits(searchLimits) {}

    // Reader thread, before the search: plan (the full-strength one) is
    // narrowed to level; seed fixes the pick and lastMove is the game move
    // before the root.
    void arm(PlusLimits::Plan& plan, const Skill::Level& level, uint64_t seed, int32_t lastMove);
    // The least time the answer waits for, in milliseconds of its clock.
    int64_t thinkMillis() const { return think; }

    void rootBound(Game14& g, int32_t move, int32_t depth, int32_t value, bool always) override;
    void rootBest(Game14& g, int32_t depth, int32_t value) override;
    void periodic(Game14& g, int64_t elapsed) override;
    void iterationDone(Game14& g, int32_t depth, int32_t value, int64_t elapsed) override;
    void searchDone(Game14& g, int32_t value, int64_t elapsed) override;
    void bestMove(Game14& g, int32_t answer, int32_t ponder) override;

   private:
    PlusReporter& inner;
    PlusLimits& limits;
    Skill::Level level;
    uint64_t seed = 0;
    int32_t lastMove = 0;
    int64_t think = 0;
    // The candidates of the last finished iteration, best first, and their
    // lines (strings kept between searches, so their storage is reused).
    std::array<Skill::Candidate, MaxLines> candidates{};
    std::array<std::string, MaxLines> lines;
    size_t count = 0;
    int32_t depthDone = 0;
};
