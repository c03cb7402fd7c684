// A new game clears only the table entries the searches since the last
// clear wrote, while they are few: the table must then read exactly as one
// cleared in full, and the searches after it must go exactly the same way.
#include <gtest/gtest.h>

#include "search_fixture.h"

namespace {

using searchtest::Engine;

// The first non-zero word of the table, -1 when every word is zero.
int64_t firstNonZero(const HashTable6& t) {
    const int64_t words = static_cast<int64_t>(t.entries) * HashTable6::WORDS;
    for (int64_t i = 0; i < words; i++)
        if (t.words()[i] != 0) return i;
    return -1;
}

// The first word where two tables differ, -1 when none does.
int64_t firstDifference(const HashTable6& a, const HashTable6& b) {
    const int64_t words = static_cast<int64_t>(a.entries) * HashTable6::WORDS;
    for (int64_t i = 0; i < words; i++)
        if (a.words()[i] != b.words()[i]) return i;
    return -1;
}

// The bench's search of one position: to a fixed depth, no clock, no noise.
void benchSearch(Engine& e, int depth) {
    Game14& g = *e.game;
    g.MAXMOVES = 0;
    g.debug = false;
    g.ponder = true;
    g.time = 40000000;
    g.moves = 0;
    g.depthlimit = depth;
    e.go();
}

struct Case {
    const char* fen;
    int depth;
};


}  // namespace

// Two engines search the same positions one after another, each after a
// new game; the second one's table is always cleared in full. After every
// clear the first table is all zero, and after every search both tables
// hold the same words and the searches counted the same nodes.
TEST(TableClear, ClearingTheWrittenEntriesReadsAsAFullClear) {
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5},
        {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5", 4},
        // Deep enough to write more entries than the table notes: the
        // clear after it passes over the whole array.
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 6},
        {"8/8/1p2k1p1/3p3p/1p1P1P1P/1P2PK2/8/8 w - - 3 54", 6},
        {"4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 60", 4},
    };
    Engine noted, full;
    int partial = 0, whole = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        (noted.table->clearsInFull() ? whole : partial)++;
        full.table->entry(0);  // a caller that may write: the next clear is a full one
        noted.fen(c.fen);
        full.fen(c.fen);
        EXPECT_EQ(firstNonZero(*noted.table), -1);
        EXPECT_EQ(noted.table->notedEntryCount(), 0);
        EXPECT_FALSE(noted.table->writtenOutsideNotes());
        benchSearch(noted, c.depth);
        benchSearch(full, c.depth);
        EXPECT_EQ(noted.game->counter, full.game->counter);
        EXPECT_EQ(noted.game->qnodes, full.game->qnodes);
        EXPECT_EQ(noted.game->bestmove, full.game->bestmove);
        EXPECT_EQ(firstDifference(*noted.table, *full.table), -1);
        EXPECT_GT(noted.table->notedEntryCount(), 0);
    }
    // Game moves put repetition marks into the table as well.
    (noted.table->clearsInFull() ? whole : partial)++;
    full.table->entry(0);
    noted.game->initGame(true);
    full.game->initGame(true);
    EXPECT_EQ(firstNonZero(*noted.table), -1);
    for (Engine* e : {&noted, &full}) {
        e->startpos({"g1f3", "g8f6", "f3g1", "f6g8", "e2e4", "e7e5"});
        benchSearch(*e, 4);
    }
    EXPECT_EQ(noted.game->counter + noted.game->qnodes, full.game->counter + full.game->qnodes);
    EXPECT_EQ(firstDifference(*noted.table, *full.table), -1);
    (noted.table->clearsInFull() ? whole : partial)++;
    noted.game->initGame(true);
    EXPECT_EQ(firstNonZero(*noted.table), -1);
    // Both ways were taken.
    EXPECT_GE(partial, 4);
    EXPECT_GE(whole, 1);
}

// The notes alone, on a table with four slots to each mark group: stores,
// the same entry stored again, and repetition marks kept aside, written out
// and written at once; then a clear of the noted entries, a full one when
// marks are left, and a full one past the limit.
TEST(TableClear, NotesCoverEveryWrittenEntry) {
    std::ostringstream sink;
    platform::setOutput(&sink);
    HashTable6 t(4 * HashTable6::MarkGroups);
    platform::setOutput(nullptr);
    t.WHITEHASH = 0;
    t.BLACKHASH = 0x5555;
    const int32_t move = Board13::moveCreate(148, 116, Board13::WhitePawn);
    const int32_t limit = t.entries / HashTable6::NotedShare;
    enum Round { Noted, MarksLeft, PastTheLimit };
    for (Round round : {Noted, MarksLeft, PastTheLimit}) {
        SCOPED_TRACE(round);
        // Two slots of one group: the first mark is kept aside, the second
        // writes it out and goes into its own slot at once.
        EXPECT_FALSE(t.checkRepetition(1000, 0));
        EXPECT_EQ(t.pendingMarkCount(), 1);
        EXPECT_FALSE(t.checkRepetition(1000 + HashTable6::MarkGroups, 0));
        EXPECT_EQ(t.pendingMarkCount(), 0);
        EXPECT_EQ(t.words()[1000 * HashTable6::WORDS + HashTable6::REPETITION], 1000);
        const int32_t stores = round == PastTheLimit ? limit + 100 : 100;
        for (int32_t i = 0; i < stores; i++) {
            const int32_t key = i * 7919 + 13;
            t.hashStore(key, i + 1, move, i, 3, HashTable6::EXACT, 0, 1);
            t.hashStore(key, i + 1, move, i, 4, HashTable6::LOW, 0, 1);  // the same entry again
            EXPECT_FALSE(t.checkRepetition(key * 3 + 1, i & 1));
        }
        if (round != MarksLeft) {
            for (int32_t i = stores - 1; i >= 0; i--) t.clearRepetition((i * 7919 + 13) * 3 + 1, i & 1);
            t.clearRepetition(1000 + HashTable6::MarkGroups, 0);
            t.clearRepetition(1000, 0);
        }
        EXPECT_EQ(t.writtenOutsideNotes(), round == PastTheLimit);
        EXPECT_EQ(t.repetitionMarkCount() == 0, round != MarksLeft);
        EXPECT_EQ(t.clearsInFull(), round != Noted);
        EXPECT_NE(firstNonZero(t), -1);
        t.initHash();
        EXPECT_EQ(firstNonZero(t), -1);
        EXPECT_EQ(t.repetitionMarkCount(), 0);
        EXPECT_EQ(t.pendingMarkCount(), 0);
        EXPECT_EQ(t.notedEntryCount(), 0);
        EXPECT_FALSE(t.writtenOutsideNotes());
    }
}
