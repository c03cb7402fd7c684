// HashTable6: transposition table and repetition marks in one array.
//
// Each entry is 8 signed 32-bit words (32 bytes), so a bucket of 4 entries
// is one 128-byte block: a probe touches at most two cache lines.
//
//   word 0 KEY        hashHigh of the stored position
//   word 1 MOVE       best move
//   word 2 VALUE      score (mate scores stored as the node saw them)
//   word 3 DEPTH      depth (bits 0-7) | bound type << 9 | age << 12
//   word 4 KEY2       hashLow
//   word 5 MOVE2      second move (a killer for the node's children)
//   word 6 STATE      0; in a shared table, the check word of words 0-5
//   word 7 REPETITION hashLow of a position on the game or search path
//
// Shared by several searching threads, every word of an entry is read and
// written as a relaxed atomic, and a store also writes the check word: a
// probe that meets an entry half written by another thread finds the check
// word wrong and reads it as a miss. The repetition words belong to the
// one thread that marks its path in this table; the others keep their
// marks in tables of their own.
//
// The key depends only on piece placement; the side to move enters through
// the index, hashLow XOR a per-side mask. Replacement: the same position is
// overwritten in place; otherwise the entry with the smallest age, and among
// equal ages LOW before HIGH before EXACT (bits 8-27 of DEPTH compared).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class HashTable6 {
   public:
    static constexpr int KEY = 0, MOVE = 1, VALUE = 2, DEPTH = 3, KEY2 = 4, MOVE2 = 5, STATE = 6,
                         REPETITION = 7;
    static constexpr int32_t FREE = 0, LOW = 1, HIGH = 2, EXACT = 3;
    static constexpr int32_t GROUP = 3;
    static constexpr int WORDS = 8;
    // Stores note at most entries / NotedShare entries between clears; the
    // repetition marks are counted per group of slots, MarkGroups groups
    // (both below, in the private part).
    static constexpr int32_t NotedShare = 8;
    static constexpr int32_t MarkGroups = 16384;

    // Allocates entries (a power of two), all clear, and prints the
    // construction line. The two further arguments are unused.
    HashTable6(int32_t entries, int32_t unused1 = 0, int32_t unused2 = 0);
    // The same without the construction line, for a front end whose
    // controllers do not expect it.
    struct Quiet {};
    HashTable6(int32_t entries, Quiet);
    // Replaces the array by one of entries (a power of two), all clear.
    // The new block is had before the old one goes: when it cannot be,
    // std::bad_alloc leaves the table as it was.
    void resize(int32_t entries);

    // Clears every entry. The table comes from the system already zero and
    // its pages are touched only when an entry is first written, so start-up
    // and a new game before any search cost no pass over the whole array.
    // After searches that stored few entries (the bench's short searches)
    // and left no repetition mark, only the entries they stored are
    // cleared; the table reads the same.
    void initHash();
    // Makes the whole table resident now (it reads the same), instead of
    // page by page as the first search touches it; a large table split
    // among threads threads.
    void makeResident(int32_t threads = 1);
    // What a probe found: the stored move, second move, score and bound
    // type, and hashok set when the entry is deep enough and its bound
    // decides the window. Each searching thread keeps its own.
    struct Probe {
        int32_t v = 0, m = 0, m2 = 0, f = 0;
        bool hashok = false;
    };
    // A probe: true when the position is stored, its result then in out.
    bool hashRead(int32_t hashL, int32_t hashH, int32_t depth1, int32_t alpha, int32_t beta, int32_t colour,
                  Probe& out) const;
    void hashStore(int32_t hashL, int32_t hashH, int32_t move1, int32_t val, int8_t depth1, int8_t type,
                   int32_t move2, int32_t ply);
    // Marks the position hashL of colour as on the path, unless its slot
    // holds a mark already; true when that mark is hashL's (a repetition).
    bool checkRepetition(int32_t hashL, int32_t colour);
    // Starts loading the bucket a probe of hashL for colour scans (both of
    // its cache lines), so that the probe soon after does not wait on
    // memory. Only a hint: any key will do. Always inlined, like every
    // caller that does nothing else: GCC takes a function whose only effect
    // is a prefetch for one without effects and drops the calls to it.
    [[gnu::always_inline]] void prefetchBucket(int32_t hashL, int32_t colour) const {
        const int32_t* t = &e[static_cast<size_t>(mainmask & (hashL ^ sideMask(colour)) & ~GROUP) * WORDS];
        __builtin_prefetch(t);
        __builtin_prefetch(t + 2 * WORDS);
    }
    // Takes back the mark of hashL for colour, if its slot holds it. Inline
    // up to the newest pending mark, which is what the search takes back
    // nearly every time, and so tested first: a pending mark's key is never
    // 0 and its group's count holds it.
    void clearRepetition(int32_t hashL, int32_t colour) {
        const int32_t n = mainmask & (hashL ^ sideMask(colour));
        if (pendingCount != 0 && pending[pendingCount - 1].n == n && pending[pendingCount - 1].key == hashL) {
            // The newest mark, taken back before it was written.
            pendingCount--;
            repetitionMarks--;
            markcount[n & markmask]--;
            return;
        }
        if (hashL == 0 || !mayHoldMark(n)) return;
        clearWrittenRepetition(hashL, n);
    }
    // Takes back every mark, the written ones and the pending ones.
    void clearRepetitionAll();

    int32_t sideMask(int32_t colour) const { return colour == 0 ? WHITEHASH : BLACKHASH; }
    // Entry n for a caller that may write it: the next clear must then pass
    // over the whole array, and until then the mark counts cannot be
    // trusted.
    int32_t* entry(int32_t n) {
        flushPending();
        written = true;
        markcountValid = false;
        return at(n);
    }

    // What the table's bookkeeping reads as, for the tests and reports.
    // The words as they stand in memory (a pending mark not yet among them).
    const int32_t* words() const { return e.get(); }
    // Repetition marks held, written or pending.
    int64_t repetitionMarkCount() const { return repetitionMarks; }
    int32_t pendingMarkCount() const { return pendingCount; }
    int32_t notedEntryCount() const { return notedCount; }
    // Whether the next clear passes over the whole array.
    bool clearsInFull() const { return written || repetitionMarks != 0 || shared; }
    // Whether a word other than a repetition slot may be non-zero outside
    // the noted entries.
    bool writtenOutsideNotes() const { return written; }
    // Stored entries per thousand, for the hash-full report: the fill count
    // over a thousandth of the index mask, or, for a table of fewer than
    // 1,001 entries, which has no whole thousandth, over the entry count.
    int32_t hashFullPermille() const {
        const int32_t thousandth = mainmask / 1000;
        if (thousandth == 0) return static_cast<int32_t>(static_cast<int64_t>(filled) * 1000 / entries);
        return filled / thousandth;
    }
    // Stored entries per thousand among the first thousand entries (all of
    // a smaller table): the hash-full report of a shared table, which
    // counts no fills.
    int32_t sampledFullPermille() const;

    // Whether several threads search with this table; changed only while
    // none searches, and best followed by a clear (the entries stored
    // before read as misses when shared, or lack their notes when not).
    // While shared, stores write the check word and count no fills, and
    // every clear passes over the whole array.
    void setShared(bool on);
    bool isShared() const { return shared; }
    // initHash with the pass over the whole array split among threads
    // threads, for a large table.
    void initHash(int32_t threads);

   private:
    struct FreeWords {
        size_t bytes = 0;
        void operator()(int32_t* p) const;
    };
    std::unique_ptr<int32_t[], FreeWords> e;

   public:
    int32_t entries = 0;
    int32_t mainmask = 0;
    // The side-to-move masks of the index, from the board's keys.
    int32_t WHITEHASH = 0, BLACKHASH = 0;
    // Entries a store found free since the game began.
    int32_t filled = 0;

   private:
    bool shared = false;
    // What follows changes with nearly every node of the thread that marks
    // its path here; on a cache line of its own, so that the other threads'
    // probes keep the fields above in their caches.
    // Number of repetition slots holding a mark, so that a new game can
    // tell whether removing the game's own marks leaves the table clean.
    alignas(64) int64_t repetitionMarks = 0;
    // Whether the next clear must pass over the whole array: a word other
    // than a repetition slot may be non-zero outside the noted entries.
    bool written = false;

    // The entries stores have written since the last clear, while there
    // are few: an entry is noted when a store finds it free. Every later
    // store to it finds it taken, and an entry a store finds taken is
    // noted already, so the noted entries hold every word a store wrote.
    // Past entries / NotedShare of them, written is set instead and the
    // next clear passes over the whole array, which is then the faster
    // way. Repetition slots need no notes: repetitionMarks tells whether
    // any of them holds a mark.
    std::unique_ptr<int32_t[]> noted;
    int32_t notedCount = 0, notedLimit = 0;

    // Repetition marks per group of slots (slot index modulo the group
    // count). A group without marks has every repetition word 0, so checking
    // and removing a position that is on no path never waits on the table's
    // memory: most positions a search visits are new. Valid while every
    // repetition word changes through this class.
    std::unique_ptr<uint32_t[]> markcount;
    int32_t markmask = 0;
    bool markcountValid = true;

    // Marks not yet written to their slots, newest last. A mark in a group
    // that held none is only noted here: the search takes most marks back
    // before anything else looks at their group, and then the table's memory
    // is never touched. Any other access to a group with marks writes every
    // pending mark out first, so the table then reads as if each had been
    // written at once.
    struct PendingMark {
        int32_t n, key;
    };
    static constexpr int32_t PendingMarks = 128;
    PendingMark pending[PendingMarks];
    int32_t pendingCount = 0;

    int32_t* at(int32_t n) const { return &e[static_cast<size_t>(n) * WORDS]; }
    // The words another thread may write at the same time.
    static int32_t load(int32_t* w) { return std::atomic_ref<int32_t>(*w).load(std::memory_order_relaxed); }
    static void store(int32_t* w, int32_t v) { std::atomic_ref<int32_t>(*w).store(v, std::memory_order_relaxed); }
    static int32_t checkWord(int32_t hashH, int32_t move1, int32_t val, int32_t depthWord, int32_t move2) {
        return hashH ^ move1 ^ val ^ depthWord ^ move2;
    }
    // The bookkeeping of the array just cleared.
    void cleared();
    // The bookkeeping of a new array of entries, all clear.
    void startBookkeeping();
    // A store is about to write entry n, which it found free.
    void note(int32_t n) {
        if (notedCount < notedLimit)
            noted[notedCount++] = n;
        else
            written = true;
    }
    // Whether slot n may hold a repetition mark.
    bool mayHoldMark(int32_t n) const { return !markcountValid || markcount[n & markmask] != 0; }
    void clearMarkCounts();
    void flushPending();
    // clearRepetition past the pending marks: the mark of hashL in slot n,
    // which may hold one.
    void clearWrittenRepetition(int32_t hashL, int32_t n);
};

static_assert(HashTable6::WORDS * sizeof(int32_t) * 4 == 128, "a bucket is 128 bytes");
