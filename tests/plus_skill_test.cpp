// obrix-plus's playing levels without a search: the level an Elo sets, the
// plan a level narrows, and the pick among candidate lines.
#include <gtest/gtest.h>

#include <array>

#include "board/Board13.h"
#include "plus/LevelReporter.h"
#include "plus/Skill.h"

namespace {

using Candidate = Skill::Candidate;

// How often each of the candidates is picked over draws seeds.
template <size_t N>
std::array<int32_t, N> picks(const std::array<Candidate, N>& c, const Skill::Level& level, int32_t lastMove = 0) {
    std::array<int32_t, N> count{};
    for (int32_t s = 0; s < 2000; s++) count[Skill::pick(c.data(), N, level, lastMove, Skill::mix(s))]++;
    return count;
}
template <size_t N>
std::array<int32_t, N> picks(const std::array<Candidate, N>& c, int32_t elo) {
    return picks(c, Skill::levelOf(elo));
}

// A level that gives away up to weakness, with or without the guards.
Skill::Level loose(int32_t weakness, bool guards) {
    Skill::Level level;
    level.weakness = weakness;
    level.lines = Skill::Lines;
    level.guards = guards;
    return level;
}

// A move word: from, to, and the capture flag.
int32_t moveWord(int32_t from, int32_t to, bool capture) {
    return from | (to << Board13::tooffset) | (capture ? Board13::captureflag : 0);
}

}  // namespace

TEST(PlusLevel, WeakerLevelsSearchLessAndGiveMoreAway) {
    Skill::Level previous = Skill::levelOf(Skill::MinElo);
    EXPECT_GE(previous.lines, 4);
    for (int32_t elo = Skill::MinElo + 50; elo <= Skill::MaxElo; elo += 50) {
        const Skill::Level l = Skill::levelOf(elo);
        EXPECT_GE(l.depth, previous.depth) << elo;
        if (l.nodes != 0) {
            EXPECT_GE(l.nodes, previous.nodes) << elo;
        }
        EXPECT_LE(l.weakness, previous.weakness) << elo;
        EXPECT_GE(l.share, previous.share) << elo;
        EXPECT_LE(l.share, 1000) << elo;
        previous = l;
    }
    // The top is full strength, and the range is clamped to it.
    const Skill::Level top = Skill::levelOf(Skill::MaxElo + 500);
    EXPECT_EQ(top.nodes, 0);
    EXPECT_EQ(top.weakness, 0);
    EXPECT_EQ(top.lines, 1);
    EXPECT_EQ(Skill::levelOf(100).nodes, Skill::levelOf(Skill::MinElo).nodes);
    EXPECT_FALSE(Skill::levelOf(Skill::MinElo).guards);
    EXPECT_TRUE(Skill::levelOf(Skill::GuardElo).guards);
}

TEST(PlusLevel, PickFavoursSmallLossesAndWeakLevels) {
    const std::array<Candidate, 4> lines{{{1, 0, 50}, {2, 0, 20}, {3, 0, -40}, {4, 0, -400}}};
    const auto weak = picks(lines, Skill::MinElo);
    const auto middle = picks(lines, 1500);
    // The more a line loses, the less often it is played.
    EXPECT_GT(weak[0], weak[1]);
    EXPECT_GT(weak[1], weak[2]);
    EXPECT_GT(weak[2], weak[3]);
    EXPECT_GT(weak[1], 0);
    // A weaker level gives more away.
    EXPECT_GT(weak[1] + weak[2], middle[1] + middle[2]);
    EXPECT_GT(middle[0], weak[0]);
    // A line that loses far more than the weakness is never played.
    EXPECT_EQ(middle[3], 0);
    // Full strength plays the best line.
    EXPECT_EQ(picks(lines, Skill::MaxElo)[0], 2000);
}

TEST(PlusLevel, PickKeepsMatesInOneAndRecaptures) {
    // A mate in one is never given away: its score is beyond any weakness.
    const std::array<Candidate, 3> mate{{{1, 0, 31999}, {2, 0, 800}, {3, 0, 700}}};
    EXPECT_EQ(picks(mate, Skill::MinElo)[0], 2000);

    // The opponent took on square 100; the best line takes back there and
    // every other line is a piece worse, which the weakness could give away.
    const int32_t taken = moveWord(80, 100, true);
    const std::array<Candidate, 4> recapture{{{moveWord(90, 100, true), 0, 20},
                                              {moveWord(91, 70, false), 0, -230},
                                              {moveWord(92, 71, false), 0, -240},
                                              {moveWord(93, 72, false), 0, -250}}};
    EXPECT_EQ(picks(recapture, loose(400, true), taken)[0], 2000);
    // Without the guards it is missed now and then.
    EXPECT_LT(picks(recapture, loose(400, false), taken)[0], 2000);
    // Without the capture before it the same lines are an ordinary choice.
    EXPECT_LT(picks(recapture, loose(400, true))[0], 2000);

    // Two ways to take back: the pick stays among them.
    const std::array<Candidate, 3> two{{{moveWord(90, 100, true), 0, 20},
                                        {moveWord(91, 100, true), 0, 0},
                                        {moveWord(92, 71, false), 0, -300}}};
    const auto both = picks(two, loose(400, true), taken);
    EXPECT_EQ(both[2], 0);
    EXPECT_GT(both[1], 0);
}

TEST(PlusLevel, LevelPlanSpendsAShareOfFullStrength) {
    PlusLimits limits;
    PlusReporter shown{limits};
    LevelReporter level{shown, limits};
    struct Case {
        const char* name;
        TimeBudget budget;
        bool infinite, singleReply;
        bool waits;
    };
    const Case cases[] = {
        {"clock", {400, 2000, false}, false, false, true},
        {"movetime", {1000, 1000, true}, false, false, false},
        {"infinite", {-1, -1, false}, true, false, false},
        {"one legal move", {400, 2000, false}, false, true, false},
    };
    for (int32_t elo : {Skill::MinElo, 1300, 1900}) {
        const Skill::Level l = Skill::levelOf(elo);
        for (const Case& c : cases) {
            PlusLimits::Plan plan;
            plan.budget = c.budget;
            plan.infinite = c.infinite;
            plan.singleReply = c.singleReply;
            plan.depth = 30;
            level.arm(plan, l, 1, 0);
            EXPECT_EQ(plan.depth, std::min(30, l.depth)) << c.name << " " << elo;
            EXPECT_EQ(plan.levelNodes, l.nodes) << c.name;
            EXPECT_LE(plan.budget.soft, c.budget.soft) << c.name << " " << elo;
            EXPECT_LE(plan.budget.hard, c.budget.hard) << c.name << " " << elo;
            EXPECT_LE(plan.budget.soft, plan.budget.hard) << c.name;
            // The answer waits at most for what full strength spends at least.
            EXPECT_LE(level.thinkMillis(), c.budget.soft / 2) << c.name;
            EXPECT_EQ(level.thinkMillis() > 0, c.waits) << c.name << " " << elo;
        }
    }
}
