#include <algorithm>
#include <string>

#include "board/bits.h"
#include "platform/platform.h"
#include "search/HashTable6.h"

namespace {

size_t tableBytes(int32_t entries) {
    return static_cast<size_t>(entries) * HashTable6::WORDS * sizeof(int32_t);
}

// Zeroed words whose pages stay untouched until they are written.
int32_t* zeroedWords(int32_t entries) {
    return static_cast<int32_t*>(platform::zeroedBlock(tableBytes(entries)));
}

}  // namespace

HashTable6::HashTable6(int32_t entries_, int32_t unused1, int32_t unused2)
    : e(zeroedWords(entries_), FreeWords{tableBytes(entries_)}), entries(entries_), mainmask(entries_ - 1) {
    (void)unused1;
    (void)unused2;
    platform::writeLine("info string Hash size = " + std::to_string(entries));
    startBookkeeping();
}

HashTable6::HashTable6(int32_t entries_, Quiet)
    : e(zeroedWords(entries_), FreeWords{tableBytes(entries_)}), entries(entries_), mainmask(entries_ - 1) {
    startBookkeeping();
}

void HashTable6::startBookkeeping() {
    repetitionMarks = 0;
    written = false;
    notedCount = 0;
    pendingCount = 0;
    filled = 0;
    const int32_t groups = entries < MarkGroups ? entries : MarkGroups;
    markcount = std::make_unique<uint32_t[]>(static_cast<size_t>(groups));
    markmask = groups - 1;
    markcountValid = true;
    notedLimit = entries / NotedShare;
    noted = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(notedLimit > 0 ? notedLimit : 1));
}

void HashTable6::resize(int32_t entries_) {
    std::unique_ptr<int32_t[], FreeWords> fresh(zeroedWords(entries_), FreeWords{tableBytes(entries_)});
    e = std::move(fresh);
    entries = entries_;
    mainmask = entries_ - 1;
    startBookkeeping();
}

void HashTable6::flushPending() {
    // A pending mark's slot is still 0: nothing reached its group since.
    for (int32_t i = 0; i < pendingCount; i++) at(pending[i].n)[REPETITION] = pending[i].key;
    pendingCount = 0;
}

void HashTable6::clearMarkCounts() {
    std::fill(markcount.get(), markcount.get() + markmask + 1, 0u);
    markcountValid = true;
}

void HashTable6::FreeWords::operator()(int32_t* p) const { platform::freeBlock(p, bytes); }

void HashTable6::makeResident(int32_t threads) { platform::makeResident(e.get(), tableBytes(entries), threads); }

void HashTable6::setShared(bool on) {
    // Whatever was stored before is cleared in full next time.
    written = true;
    shared = on;
}

int32_t HashTable6::sampledFullPermille() const {
    const int32_t n = entries < 1000 ? entries : 1000;
    int32_t used = 0;
    for (int32_t i = 0; i < n; i++) used += ((load(&at(i)[DEPTH]) >> 9) & 3) != FREE;
    return static_cast<int32_t>(static_cast<int64_t>(used) * 1000 / n);
}

void HashTable6::initHash(int32_t threads) {
    if (!clearsInFull()) {
        initHash();
        return;
    }
    platform::clearBlock(e.get(), tableBytes(entries), threads);
    cleared();
}

void HashTable6::initHash() {
    // A table nothing has written to since it was allocated or cleared is
    // still all zero; leaving it alone keeps its pages untouched. Without
    // marks left in it, only the noted entries can hold non-zero words.
    // Shared stores note nothing.
    if (clearsInFull()) {
        platform::clearBlock(e.get(), tableBytes(entries));
    } else {
        for (int32_t i = 0; i < notedCount; i++) std::fill_n(at(noted[i]), WORDS, 0);
    }
    cleared();
}

void HashTable6::cleared() {
    written = false;
    notedCount = 0;
    pendingCount = 0;
    repetitionMarks = 0;
    clearMarkCounts();
}

bool HashTable6::hashRead(int32_t hashL, int32_t hashH, int32_t depth1, int32_t alpha, int32_t beta,
                          int32_t colour, Probe& out) const {
    const int32_t bucket = (mainmask & (hashL ^ sideMask(colour))) & ~GROUP;
    for (int32_t n = bucket; n <= bucket + GROUP; n++) {
        int32_t* const t = at(n);
        if (load(&t[KEY]) != hashH || load(&t[KEY2]) != hashL) continue;
        const int32_t depthWord = load(&t[DEPTH]);
        const int32_t type = bits::sar32(depthWord, 9) & 3;
        if (type == FREE) continue;
        const int32_t move1 = load(&t[MOVE]), move2 = load(&t[MOVE2]), val = load(&t[VALUE]);
        // Half of another thread's store: no entry of this position.
        if (shared && load(&t[STATE]) != checkWord(hashH, move1, val, depthWord, move2)) continue;
        out.m = move1;
        out.m2 = move2;
        out.v = val;
        out.f = type;
        out.hashok = true;
        if ((depthWord & 255) >= depth1) {
            if (type == LOW) out.hashok = val <= alpha;
            if (type == HIGH) out.hashok = val >= beta;
        } else {
            out.hashok = false;
        }
        return true;
    }
    return false;
}

void HashTable6::hashStore(int32_t hashL, int32_t hashH, int32_t move1, int32_t val, int8_t depth1,
                           int8_t type, int32_t move2, int32_t ply) {
    // The side to move comes from the colour bit of the best move's piece.
    const int32_t colour = (move1 >> 19) & 1;
    const int32_t bucket = (mainmask & (hashL ^ sideMask(colour))) & ~GROUP;
    int32_t target = bucket;
    int32_t targetRank = load(&at(bucket)[DEPTH]) & 0x0FFFFF00;
    for (int32_t n = bucket; n <= bucket + GROUP; n++) {
        int32_t* const t = at(n);
        if (load(&t[KEY]) == hashH && load(&t[KEY2]) == hashL) {
            target = n;
            break;
        }
        // Age first, then bound type: the lowest of bits 8-27 goes.
        if (const int32_t rank = load(&t[DEPTH]) & 0x0FFFFF00; rank < targetRank) {
            target = n;
            targetRank = rank;
        }
    }
    int32_t* const t = at(target);
    const int32_t depthWord = bits::add32(bits::add32(bits::shl32(type, 9), depth1), bits::shl32(ply, 12));
    if (shared) {
        store(&t[STATE], checkWord(hashH, move1, val, depthWord, move2));
    } else if ((bits::sar32(t[DEPTH], 9) & 3) == FREE) {
        filled++;
        note(target);
    }
    store(&t[KEY], hashH);
    store(&t[KEY2], hashL);
    store(&t[MOVE], move1);
    store(&t[MOVE2], move2);
    store(&t[VALUE], val);
    store(&t[DEPTH], depthWord);
}

bool HashTable6::checkRepetition(int32_t hashL, int32_t colour) {
    const int32_t n = mainmask & (hashL ^ sideMask(colour));
    if (!mayHoldMark(n)) {
        // The group holds no mark, so the slot is 0: note the mark instead
        // of writing it (a zero key leaves the slot as it is).
        if (hashL != 0) {
            if (pendingCount == PendingMarks) flushPending();
            pending[pendingCount++] = PendingMark{n, hashL};
            repetitionMarks++;
            markcount[n & markmask]++;
        }
        return false;
    }
    flushPending();
    int32_t& slot = at(n)[REPETITION];
    if (slot == 0) {
        slot = hashL;
        if (hashL != 0) {
            repetitionMarks++;
            if (markcountValid) markcount[n & markmask]++;
        }
        return false;
    }
    return slot == hashL;
}

void HashTable6::clearWrittenRepetition(int32_t hashL, int32_t n) {
    flushPending();
    int32_t& slot = at(n)[REPETITION];
    if (slot == hashL) {
        slot = 0;
        repetitionMarks--;
        if (markcountValid) markcount[n & markmask]--;
    }
}

void HashTable6::clearRepetitionAll() {
    for (int32_t n = 0; n < entries; n++) at(n)[REPETITION] = 0;
    pendingCount = 0;
    repetitionMarks = 0;
    clearMarkCounts();
}
