// The transposition table's bounds, replacement and fill count, and the
// repetition marks that share its entries.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "board/Board13.h"
#include "platform/platform.h"
#include "search/HashTable6.h"

namespace {

constexpr int32_t Entries = 64;
// A white and a black move word (bit 19 of the word is the mover's colour).
constexpr int32_t WhiteMove = Board13::moveCreate(148, 116, Board13::WhitePawn);
constexpr int32_t BlackMove = Board13::moveCreate(68, 100, Board13::BlackPawn);

// A quietly built table with four slots to each mark group and the given
// side masks.
std::unique_ptr<HashTable6> groupedTable(int32_t whiteMask, int32_t blackMask) {
    std::ostringstream out;
    platform::setOutput(&out);
    auto t = std::make_unique<HashTable6>(4 * HashTable6::MarkGroups, 0, 0);
    platform::setOutput(nullptr);
    t->WHITEHASH = whiteMask;
    t->BLACKHASH = blackMask;
    return t;
}

class HashTableTest : public ::testing::Test {
   protected:
    // Where the probes of the tests put what they found.
    HashTable6::Probe probe;
    void SetUp() override {
        platform::setOutput(&out);
        ht = std::make_unique<HashTable6>(Entries, 0, 0);
        platform::setOutput(nullptr);
        ht->WHITEHASH = 0x5A5A5A65;
        ht->BLACKHASH = 0x13572418;
    }
    // A low key word whose index for White is entry n.
    int32_t lowFor(int32_t n, int32_t high_bits = 0) const { return (n ^ ht->WHITEHASH) ^ (high_bits << 6); }
    int32_t bucketOf(int32_t hashL, int32_t colour) const {
        return (ht->mainmask & (hashL ^ ht->sideMask(colour))) & ~HashTable6::GROUP;
    }

    std::ostringstream out;
    std::unique_ptr<HashTable6> ht;
};

TEST_F(HashTableTest, ConstructionPrintsSizeAndClearsEveryWord) {
    EXPECT_EQ(out.str(), "info string Hash size = 64\n");
    EXPECT_EQ(ht->mainmask, Entries - 1);
    for (int32_t i = 0; i < Entries * HashTable6::WORDS; i++) ASSERT_EQ(ht->words()[i], 0) << "word " << i;
    // An empty entry holds the keys 0/0 but is FREE, so it never matches.
    EXPECT_FALSE(ht->hashRead(0, 0, 0, -32000, 32000, 0, probe));
}

TEST_F(HashTableTest, BoundTypesDecideHashok) {
    struct Case {
        int8_t type;
        int32_t value;
        int8_t storedDepth;
        int32_t readDepth, alpha, beta;
        bool hashok;
    };
    const Case cases[] = {
        {HashTable6::LOW, 50, 5, 5, 60, 70, true},       // upper bound below alpha
        {HashTable6::LOW, 50, 5, 5, 50, 70, true},       // equal to alpha still settles
        {HashTable6::LOW, 50, 5, 5, 40, 70, false},      // bound above alpha
        {HashTable6::LOW, 50, 5, 6, 60, 70, false},      // too shallow
        {HashTable6::HIGH, 100, 5, 5, 0, 90, true},      // lower bound above beta
        {HashTable6::HIGH, 100, 5, 5, 0, 110, false},    // bound below beta
        {HashTable6::EXACT, -20, 7, 7, 100, 200, true},  // exact: window irrelevant
        {HashTable6::EXACT, -20, 7, 3, 100, 200, true},  // deeper than needed
        {HashTable6::EXACT, -20, 7, 8, 100, 200, false},
    };
    for (const Case& c : cases) {
        ht->initHash();
        const int32_t hashL = lowFor(9), hashH = 777;
        ht->hashStore(hashL, hashH, WhiteMove, c.value, c.storedDepth, c.type, 4242, 3);
        probe.hashok = !c.hashok;
        ASSERT_TRUE(ht->hashRead(hashL, hashH, c.readDepth, c.alpha, c.beta, 0, probe));
        EXPECT_EQ(probe.hashok, c.hashok) << "type " << int{c.type} << " read depth " << c.readDepth
                                        << " alpha " << c.alpha << " beta " << c.beta;
        EXPECT_EQ(probe.m, WhiteMove);  // the move comes back whatever the depth
        EXPECT_EQ(probe.m2, 4242);
        EXPECT_EQ(probe.v, c.value);
        EXPECT_EQ(probe.f, c.type);
    }
}

TEST_F(HashTableTest, StorePacksDepthWordAndLeavesRepetitionSlot) {
    const int32_t hashL = lowFor(12), hashH = -5;
    int32_t* slot = ht->entry(12);
    slot[HashTable6::REPETITION] = 99;
    ht->hashStore(hashL, hashH, WhiteMove, 31998, 5, HashTable6::HIGH, 0, 3);
    // The bucket of entry 12 starts at 12, and the first free entry wins.
    EXPECT_EQ(slot[HashTable6::KEY], hashH);
    EXPECT_EQ(slot[HashTable6::KEY2], hashL);
    EXPECT_EQ(slot[HashTable6::VALUE], 31998);  // mate scores are stored unchanged
    EXPECT_EQ(slot[HashTable6::DEPTH], 2 * 512 + 5 + 3 * 4096);
    EXPECT_EQ(slot[HashTable6::REPETITION], 99);
    EXPECT_EQ(ht->filled, 1);
}

TEST_F(HashTableTest, MissLeavesResultFieldsAlone) {
    ht->hashStore(lowFor(20), 1, WhiteMove, 10, 3, HashTable6::EXACT, 0, 1);
    probe.m = 11, probe.m2 = 12, probe.v = 13, probe.f = 2, probe.hashok = false;
    EXPECT_FALSE(ht->hashRead(lowFor(20), 2, 0, -32000, 32000, 0, probe));  // other high word
    EXPECT_FALSE(ht->hashRead(lowFor(21), 1, 0, -32000, 32000, 0, probe));  // other low word, same bucket
    EXPECT_EQ(probe.m, 11);
    EXPECT_EQ(probe.m2, 12);
    EXPECT_EQ(probe.v, 13);
    EXPECT_EQ(probe.f, 2);
    EXPECT_FALSE(probe.hashok);
}

// Four other positions in one bucket; the store of a fifth picks its victim.
TEST_F(HashTableTest, FullBucketReplacesSmallestAgeThenWeakestBound) {
    struct Case {
        const char* what;
        int8_t types[4];
        int32_t ages[4];
        int32_t victim;
    };
    const Case cases[] = {
        {"first of the two oldest", {2, 2, 2, 2}, {10, 7, 7, 12}, 1},
        {"upper bound before lower before exact", {3, 2, 1, 3}, {5, 5, 5, 5}, 2},
        {"age before bound type", {1, 1, 3, 1}, {9, 9, 4, 9}, 2},
        {"depth plays no part", {2, 2, 2, 2}, {6, 6, 6, 6}, 0},
    };
    for (const Case& c : cases) {
        ht->initHash();
        ht->filled = 0;
        const int32_t base = 32;
        for (int32_t i = 0; i < 4; i++) {
            ht->hashStore(lowFor(base + i), 100 + i, WhiteMove, i, static_cast<int8_t>(40 - i), c.types[i], 0,
                          c.ages[i]);
        }
        ASSERT_EQ(ht->filled, 4) << c.what;
        const int32_t newL = lowFor(base + 1, 1);  // same bucket, different position
        ht->hashStore(newL, 555, WhiteMove, 77, 1, HashTable6::EXACT, 0, 30);
        EXPECT_EQ(ht->entry(base + c.victim)[HashTable6::KEY], 555) << c.what;
        EXPECT_EQ(ht->filled, 4) << c.what;
        EXPECT_TRUE(ht->hashRead(newL, 555, 0, -32000, 32000, 0, probe)) << c.what;
        for (int32_t i = 0; i < 4; i++) {
            EXPECT_EQ(ht->hashRead(lowFor(base + i), 100 + i, 0, -32000, 32000, 0, probe), i != c.victim)
                << c.what << " entry " << i;
        }
    }
}

// Per thousand of the table: over a thousandth of the index mask where the
// table has one (the engine's table), else over the entries.
TEST(HashFull, PerMilleOfSmallAndLargeTables) {
    struct Case {
        int32_t entries, filled, permille;
    };
    const Case cases[] = {
        {64, 0, 0},      {64, 16, 250},    {64, 64, 1000},  {512, 511, 998},
        {1024, 100, 100}, {4096, 100, 25}, {1 << 22, 4194, 1}, {1 << 22, 4194303, 1000},
    };
    std::ostringstream out;
    for (const Case& c : cases) {
        platform::setOutput(&out);
        HashTable6 t(c.entries);
        platform::setOutput(nullptr);
        t.filled = c.filled;
        EXPECT_EQ(t.hashFullPermille(), c.permille) << c.entries << " entries, " << c.filled << " filled";
    }
}

TEST_F(HashTableTest, SamePositionIsOverwrittenInPlace) {
    const int32_t base = 16;
    const int32_t ages[4] = {10, 7, 7, 12};
    for (int32_t i = 0; i < 4; i++)
        ht->hashStore(lowFor(base + i), 100 + i, WhiteMove, i, 5, HashTable6::LOW, 0, ages[i]);
    // The newest entry is stored again: it stays where it is although
    // entry 1 is older.
    ht->hashStore(lowFor(base + 3), 103, WhiteMove, 999, 9, HashTable6::EXACT, 0, 13);
    EXPECT_EQ(ht->filled, 4);
    EXPECT_EQ(ht->entry(base + 3)[HashTable6::VALUE], 999);
    EXPECT_EQ(ht->entry(base + 1)[HashTable6::KEY], 101);
    ASSERT_TRUE(ht->hashRead(lowFor(base + 3), 103, 9, 0, 0, 0, probe));
    EXPECT_EQ(probe.v, 999);
    EXPECT_TRUE(probe.hashok);
}

TEST_F(HashTableTest, SideComesFromTheMoveAndSelectsTheMask) {
    const int32_t hashL = 0x0F0F0F0F, hashH = 31;
    ASSERT_NE(bucketOf(hashL, 0), bucketOf(hashL, 1));
    ht->hashStore(hashL, hashH, BlackMove, 5, 2, HashTable6::EXACT, 0, 1);
    EXPECT_TRUE(ht->hashRead(hashL, hashH, 0, -32000, 32000, 1, probe));
    EXPECT_FALSE(ht->hashRead(hashL, hashH, 0, -32000, 32000, 0, probe));

    // Masks that differ only inside a bucket: the other side's entry is found.
    ht->initHash();
    ht->BLACKHASH = ht->WHITEHASH ^ 2;
    ASSERT_EQ(bucketOf(hashL, 0), bucketOf(hashL, 1));
    ht->hashStore(hashL, hashH, WhiteMove, 6, 2, HashTable6::EXACT, 0, 1);
    EXPECT_TRUE(ht->hashRead(hashL, hashH, 0, -32000, 32000, 1, probe));
    EXPECT_EQ(probe.v, 6);
}

TEST_F(HashTableTest, RepetitionMarkFindClear) {
    const int32_t key = 0x12345678;
    EXPECT_FALSE(ht->checkRepetition(key, 0));  // marks it
    EXPECT_TRUE(ht->checkRepetition(key, 0));
    EXPECT_FALSE(ht->checkRepetition(key, 1));  // other side: other slot
    ht->clearRepetition(key, 0);
    EXPECT_FALSE(ht->checkRepetition(key, 0));  // marks it again
    EXPECT_TRUE(ht->checkRepetition(key, 0));
    EXPECT_EQ(ht->entry(ht->mainmask & (key ^ ht->WHITEHASH))[HashTable6::REPETITION], key);
}

TEST_F(HashTableTest, RepetitionSlotHeldByAnotherPosition) {
    const int32_t first = 0x100 | 5, second = 0x200 | 5;  // same index, other keys
    ASSERT_EQ(ht->mainmask & (first ^ ht->WHITEHASH), ht->mainmask & (second ^ ht->WHITEHASH));
    EXPECT_FALSE(ht->checkRepetition(first, 0));
    EXPECT_FALSE(ht->checkRepetition(second, 0));
    EXPECT_FALSE(ht->checkRepetition(second, 0));  // never marked
    ht->clearRepetition(second, 0);
    EXPECT_TRUE(ht->checkRepetition(first, 0));  // still held by the first

    // A zero low key reads as an empty slot: never a repetition.
    EXPECT_FALSE(ht->checkRepetition(0, 1));
    EXPECT_FALSE(ht->checkRepetition(0, 1));
}

TEST_F(HashTableTest, ClearRepetitionAllKeepsResultsInitHashDropsBoth) {
    const int32_t hashL = lowFor(40), hashH = 8;
    ht->hashStore(hashL, hashH, WhiteMove, 123, 4, HashTable6::EXACT, 0, 2);
    ht->checkRepetition(hashL, 0);
    ht->checkRepetition(0x777, 1);

    ht->clearRepetitionAll();
    EXPECT_FALSE(ht->checkRepetition(0x777, 1));
    ASSERT_TRUE(ht->hashRead(hashL, hashH, 4, 0, 0, 0, probe));
    EXPECT_EQ(probe.v, 123);
    EXPECT_EQ(probe.m, WhiteMove);

    ht->initHash();
    EXPECT_FALSE(ht->hashRead(hashL, hashH, 0, -32000, 32000, 0, probe));
    EXPECT_FALSE(ht->checkRepetition(0x777, 1));
}

// In a table with more slots than mark groups, slots share a group; the
// marks of one never hide or fake the marks of another. A mark written into
// an entry from outside is seen as well.
TEST(HashTableMarks, SlotsSharingAGroupKeepTheirOwnMarks) {
    auto bigTable = groupedTable(0, 0x2468);
    HashTable6& big = *bigTable;
    const int32_t a = 1000, b = 1000 + HashTable6::MarkGroups;  // one group, two slots
    EXPECT_FALSE(big.checkRepetition(a, 0));
    EXPECT_FALSE(big.checkRepetition(b, 0));
    big.clearRepetition(a, 0);
    EXPECT_TRUE(big.checkRepetition(b, 0));
    EXPECT_FALSE(big.checkRepetition(a, 0));
    big.clearRepetition(a, 0);
    big.clearRepetition(b, 0);
    EXPECT_EQ(big.repetitionMarkCount(), 0);
    EXPECT_FALSE(big.checkRepetition(b, 0));
    big.clearRepetition(b, 0);

    const int32_t c = 77;
    big.entry(c)[HashTable6::REPETITION] = c;
    EXPECT_TRUE(big.checkRepetition(c, 0));
    big.initHash();
    EXPECT_FALSE(big.checkRepetition(c, 0));
    EXPECT_TRUE(big.checkRepetition(c, 0));
}

// Marks are kept off the table until their group is touched again; every
// sequence of marks, removals, outside reads and writes and clears must
// read exactly as if each mark had gone into its slot at once. The model is
// that plain array of slots. Few keys and a table with four slots per group
// make slots and groups collide often; the first half of the run keeps to
// the search's order (take back the newest mark), the second mixes freely,
// and more marks than the table keeps aside pile up on the way.
TEST(HashTableMarks, PendingMarksReadAsWrittenMarks) {
    auto htTable = groupedTable(0x1F3, 0x2C40);
    HashTable6& ht = *htTable;
    std::vector<int32_t> model(static_cast<size_t>(ht.entries), 0);
    auto slotOf = [&](int32_t key, int32_t side) { return ht.mainmask & (key ^ ht.sideMask(side)); };
    auto check = [&](int32_t key, int32_t side) {
        int32_t& s = model[static_cast<size_t>(slotOf(key, side))];
        if (s == 0) {
            s = key;
            return false;
        }
        return s == key;
    };
    auto clear = [&](int32_t key, int32_t side) {
        int32_t& s = model[static_cast<size_t>(slotOf(key, side))];
        if (key != 0 && s == key) s = 0;
    };

    std::mt19937 rng(12345);
    // Keys on a few slots of a few groups, plus many distinct ones for the pile.
    auto nearKey = [&] {
        const int32_t slot =
            static_cast<int32_t>(rng() % 6) * HashTable6::MarkGroups + static_cast<int32_t>(rng() % 3);
        return (slot ^ ht.WHITEHASH) | static_cast<int32_t>(rng() % 4) << 20;
    };
    std::vector<std::pair<int32_t, int32_t>> path;
    for (int step = 0; step < 40000; step++) {
        const bool ordered = step < 20000;
        const uint32_t op = rng() % 100;
        const int32_t side = static_cast<int32_t>(rng() % 2);
        if (op < 40 || path.empty()) {
            // A search-like mark: far keys mostly, so that marks pile up unwritten.
            const int32_t key = rng() % 4 == 0 ? nearKey() : static_cast<int32_t>(rng() | 1);
            ASSERT_EQ(ht.checkRepetition(key, side), check(key, side)) << "step " << step;
            path.emplace_back(key, side);
        } else if (op < 80) {
            const size_t i = ordered ? path.size() - 1 : rng() % path.size();
            const auto [key, side2] = path[i];
            ht.clearRepetition(key, side2);
            clear(key, side2);
            path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op < 88) {
            const int32_t key = nearKey();
            ASSERT_EQ(ht.checkRepetition(key, side), check(key, side)) << "step " << step;
            clear(key, side);
            ht.clearRepetition(key, side);
        } else if (op < 95) {
            // Taking back a position that may be on no path at all.
            const int32_t key = nearKey();
            clear(key, side);
            ht.clearRepetition(key, side);
        } else if (op < 98) {
            const int32_t n = slotOf(path.back().first, path.back().second);
            ASSERT_EQ(ht.entry(n)[HashTable6::REPETITION], model[static_cast<size_t>(n)]) << "step " << step;
        } else if (op < 99) {
            const int32_t key = nearKey();
            ht.entry(slotOf(key, side))[HashTable6::REPETITION] = key;
            model[static_cast<size_t>(slotOf(key, side))] = key;
        } else {
            ht.clearRepetitionAll();
            std::fill(model.begin(), model.end(), 0);
            path.clear();
        }
    }
    for (int32_t n = 0; n < ht.entries; n++)
        ASSERT_EQ(ht.entry(n)[HashTable6::REPETITION], model[static_cast<size_t>(n)]) << "slot " << n;

    // A new game drops the marks kept aside as well as the written ones.
    ht.initHash();
    for (int i = 0; i < 100; i++) ASSERT_FALSE(ht.checkRepetition(1000 + 2 * i, 0));
    ht.initHash();
    const int32_t other = 1000 + HashTable6::MarkGroups;  // same group as the first key
    EXPECT_FALSE(ht.checkRepetition(other, 0));
    EXPECT_TRUE(ht.checkRepetition(other, 0));
    EXPECT_EQ(ht.entry(slotOf(1000, 0))[HashTable6::REPETITION], 0);
    EXPECT_EQ(ht.repetitionMarkCount(), 1);
}

// Taking back a position whose mark is not there (another key holds the
// slot, or the other side's slot in the same group is meant) leaves a mark
// that is still kept aside where it is.
TEST(HashTableMarks, TakingBackAnUnmarkedPositionKeepsThePendingMark) {
    // Both sides' slots of a key share a group.
    auto htTable = groupedTable(0x1F3, 0x1F3 + HashTable6::MarkGroups);
    HashTable6& ht = *htTable;
    const int32_t key = 0x4321, sameSlot = key | (1 << 22);
    ASSERT_EQ(ht.mainmask & (key ^ ht.WHITEHASH), ht.mainmask & (sameSlot ^ ht.WHITEHASH));

    EXPECT_FALSE(ht.checkRepetition(key, 0));
    ht.clearRepetition(sameSlot, 0);
    EXPECT_TRUE(ht.checkRepetition(key, 0));
    ht.clearRepetition(key, 0);

    EXPECT_FALSE(ht.checkRepetition(key, 0));
    ht.clearRepetition(key, 1);
    EXPECT_TRUE(ht.checkRepetition(key, 0));
    EXPECT_FALSE(ht.checkRepetition(key, 1));
    EXPECT_EQ(ht.repetitionMarkCount(), 2);
}

// The table's memory reads as zero, takes writes everywhere, keeps them when
// made resident, and a block of a huge page or more starts on a huge-page
// boundary.
TEST(TableMemory, BlocksAreZeroWritableAndLargeOnesAligned) {
    for (size_t bytes :
         {size_t{1}, size_t{100}, size_t{4096} + 3, (size_t{2} << 20), (size_t{3} << 20) + 5}) {
        auto* p = static_cast<unsigned char*>(platform::zeroedBlock(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 0) << bytes;
        EXPECT_EQ(p[bytes - 1], 0) << bytes;
        p[0] = 1;
        p[bytes - 1] = 2;
        EXPECT_EQ(p[bytes - 1], 2);
        if (bytes >= (size_t{2} << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (size_t{2} << 20), 0u) << bytes;
        }
        // Making it resident keeps what it holds, written or not.
        platform::makeResident(p, bytes);
        EXPECT_EQ(p[bytes - 1], 2) << bytes;
        if (bytes > 2) {
            EXPECT_EQ(p[0], 1) << bytes;
            EXPECT_EQ(p[bytes / 2], 0) << bytes;
        }
        platform::freeBlock(p, bytes);
    }
}

}  // namespace

// A table several threads search with: a store half done by another thread
// (any one word of the entry still old) reads as a miss, and a whole one
// hits as in a table of one thread.
TEST_F(HashTableTest, SharedTableReadsAHalfWrittenEntryAsAMiss) {
    const int32_t hashL = lowFor(8), hashH = 4711;
    for (int word : {HashTable6::MOVE, HashTable6::VALUE, HashTable6::DEPTH, HashTable6::MOVE2, HashTable6::STATE}) {
        for (bool shared : {true, false}) {
            ht->setShared(shared);
            ht->initHash();
            ht->hashStore(hashL, hashH, WhiteMove, 77, 6, HashTable6::EXACT, 4242, 2);
            ASSERT_TRUE(ht->hashRead(hashL, hashH, 6, 0, 0, 0, probe)) << "whole entry, shared " << shared;
            EXPECT_EQ(probe.m, WhiteMove);
            // The word as another store left it: only the check word tells.
            ht->entry(8)[word] ^= 1 << 10;
            EXPECT_EQ(ht->hashRead(hashL, hashH, 0, -32000, 32000, 0, probe), !shared)
                << "word " << word << ", shared " << shared;
        }
    }
    ht->setShared(false);
}

TEST_F(HashTableTest, SharedTableClearsInFullAndCountsNoFills) {
    ht->setShared(true);
    ht->initHash();
    ht->hashStore(lowFor(3), 9, WhiteMove, 1, 1, HashTable6::EXACT, 0, 1);
    EXPECT_EQ(ht->filled, 0);
    EXPECT_EQ(ht->notedEntryCount(), 0);
    EXPECT_TRUE(ht->clearsInFull());
    ht->initHash();
    for (int32_t i = 0; i < Entries * HashTable6::WORDS; i++) ASSERT_EQ(ht->words()[i], 0) << "word " << i;
    ht->setShared(false);
}

// A large table is cleared by several threads, each its part: every word
// of every part ends up 0, and the game's marks go with them.
TEST(HashTableThreads, ParallelClearReachesEveryWord) {
    constexpr int32_t Large = 1 << 21;  // 64 MiB: large enough to be split
    HashTable6 t(Large, HashTable6::Quiet{});
    t.WHITEHASH = 0x1234567;
    t.BLACKHASH = 0x7654321;
    std::mt19937 rng(5);
    for (int i = 0; i < 4000; i++)
        t.hashStore(static_cast<int32_t>(rng()), static_cast<int32_t>(rng()), WhiteMove, 5, 3, HashTable6::LOW, 0, 1);
    t.entry(Large - 1)[HashTable6::MOVE2] = 1;  // the last word of the last part
    t.checkRepetition(77, 0);
    for (int32_t threads : {3, 7}) {
        t.initHash(threads);
        EXPECT_EQ(t.repetitionMarkCount(), 0);
        const int32_t* w = t.words();
        size_t nonzero = 0;
        for (size_t i = 0; i < size_t{Large} * HashTable6::WORDS; i++) nonzero += w[i] != 0;
        EXPECT_EQ(nonzero, 0u) << threads << " threads";
        t.entry(12345)[HashTable6::KEY] = 1;
    }
}
