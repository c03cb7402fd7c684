// The killer table of one node: replies that refuted the node's moves,
// ranked by how often they did, and among single refutations by how hard.
#include <gtest/gtest.h>

#include <utility>

#include "search/Game14.h"

namespace {

using Killers = Game14::Killers;

// Three distinct move words (their content does not matter to the table).
constexpr int32_t A = 0x1234, B = 0x2345, C = 0x3456, D = 0x4567;

struct Slots {
    int32_t k1, k2, k3;
    int8_t c1, c2, c3;
};

void expectSlots(const Killers& k, Slots s) {
    EXPECT_EQ(k.killer1, s.k1);
    EXPECT_EQ(k.killer2, s.k2);
    EXPECT_EQ(k.killer3, s.k3);
    EXPECT_EQ(k.count1, s.c1);
    EXPECT_EQ(k.count2, s.c2);
    EXPECT_EQ(k.count3, s.c3);
}

// The node seeds its table with the stored second move (0 when there is
// none) at value 32000: the seeding constructor leaves what that insert does.
TEST(Killers, SeededTableEqualsAnInsertIntoAnEmptyOne) {
    for (const int32_t first : {A, 0}) {
        Killers inserted;
        inserted.insert(first, 32000);
        const Killers seeded(first);
        expectSlots(seeded, {inserted.killer1, inserted.killer2, inserted.killer3, inserted.count1,
                             inserted.count2, inserted.count3});
        EXPECT_EQ(seeded.val1, inserted.val1);
        EXPECT_EQ(seeded.val2, inserted.val2);
        EXPECT_EQ(seeded.val3, inserted.val3);
        // And the next refutations land alike.
        Killers a = inserted, b = seeded;
        for (const auto& [move, val] :
             {std::pair{B, 5}, std::pair{first == 0 ? C : A, -3}, std::pair{B, 7}}) {
            a.insert(move, val);
            b.insert(move, val);
        }
        expectSlots(b, {a.killer1, a.killer2, a.killer3, a.count1, a.count2, a.count3});
        EXPECT_EQ(b.val1, a.val1);
        EXPECT_EQ(b.val2, a.val2);
    }
}

TEST(Killers, EmptyTableTakesFirstMove) {
    Killers k;
    EXPECT_EQ(k.getBest(), 0);
    k.insert(A, 40);
    expectSlots(k, {A, 0, 0, 1, 0, 0});
    EXPECT_EQ(k.val1, 40);
    // Again with a lower score: the count rises and the lowest value stays.
    k.insert(A, -10);
    k.insert(A, 100);
    expectSlots(k, {A, 0, 0, 3, 0, 0});
    EXPECT_EQ(k.val1, -10);
    EXPECT_EQ(k.getBest(), A);
}

// The node starts by inserting the table's second move, often 0.
TEST(Killers, NodeStartWithNoStoredMove) {
    Killers k;
    k.insert(0, 32000);
    expectSlots(k, {0, 0, 0, 1, 0, 0});
    EXPECT_EQ(k.val1, 0);

    // A reply refuting with a score of 0 or more does not displace the
    // empty first slot.
    Killers k2 = k;
    k2.insert(A, 5);
    expectSlots(k2, {0, A, 0, 1, 1, 0});
    EXPECT_EQ(k2.getBest(), 0);
    // A second refutation by the same reply lifts it to the first slot.
    k2.insert(A, 7);
    EXPECT_EQ(k2.getBest(), A);
    EXPECT_EQ(k2.count1, 2);
    EXPECT_EQ(k2.killer2, 0);

    // A reply with a negative score takes the first slot at once.
    Killers k3 = k;
    k3.insert(A, -5);
    expectSlots(k3, {A, 0, 0, 1, 0, 0});
    EXPECT_EQ(k3.val1, -5);
}

TEST(Killers, SingleRefutationsRankedBySeverity) {
    Killers k;
    k.insert(A, 10);
    k.insert(B, -20);  // more severe: takes slot 1, A moves down
    expectSlots(k, {B, A, 0, 1, 1, 0});
    EXPECT_EQ(k.val1, -20);
    EXPECT_EQ(k.val2, 10);
    k.insert(C, -30);  // B to slot 2, A to slot 3
    expectSlots(k, {C, B, A, 1, 1, 1});
    // A fourth distinct reply replaces the third while its count is 1.
    k.insert(D, 50);
    expectSlots(k, {C, B, D, 1, 1, 1});
}

TEST(Killers, FrequentRepliesClimb) {
    Killers k;
    k.insert(A, 0);
    k.insert(B, 5);
    k.insert(C, 6);
    expectSlots(k, {A, B, C, 1, 1, 1});
    // Third slot reaching the counts of both above: swaps with the first.
    k.insert(C, 6);
    expectSlots(k, {C, B, A, 2, 1, 1});
    // Second slot found with a count below the first's: only its count rises.
    k.insert(B, 5);
    expectSlots(k, {C, B, A, 2, 2, 1});
    // Equal counts in slots 1 and 2: the found second swaps up.
    k.insert(B, 5);
    expectSlots(k, {B, C, A, 3, 2, 1});
    // Third slot equal to the second only: swaps with the second.
    k.insert(A, 1);
    expectSlots(k, {B, C, A, 3, 2, 2});
    k.insert(A, 1);
    expectSlots(k, {B, A, C, 3, 3, 2});
    EXPECT_EQ(k.getBest(), B);
}

TEST(Killers, CountsWrapAsSignedBytes) {
    Killers k;
    for (int i = 0; i < 128; i++) k.insert(A, 0);
    EXPECT_EQ(k.count1, -128);
    EXPECT_EQ(k.killer1, A);
}

}  // namespace
