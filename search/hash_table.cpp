#include <algorithm>
#include <cstring>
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

void HashTable6::makeResident() { platform::makeResident(e.get(), tableBytes(entries)); }

void HashTable6::initHash() {
    // A table nothing has written to since it was allocated or cleared is
    // still all zero; leaving it alone keeps its pages untouched. Without
    // marks left in it, only the noted entries can hold non-zero words.
    if (written || repetitionMarks != 0) {
        std::memset(e.get(), 0, tableBytes(entries));
    } else {
        for (int32_t i = 0; i < notedCount; i++) std::fill_n(at(noted[i]), WORDS, 0);
    }
    written = false;
    notedCount = 0;
    pendingCount = 0;
    repetitionMarks = 0;
    clearMarkCounts();
}

bool HashTable6::hashRead(int32_t hashL, int32_t hashH, int32_t depth1, int32_t alpha, int32_t beta,
                          int32_t colour) {
    const int32_t bucket = (mainmask & (hashL ^ sideMask(colour))) & ~GROUP;
    for (int32_t n = bucket; n <= bucket + GROUP; n++) {
        const int32_t* t = at(n);
        if (t[KEY] != hashH || t[KEY2] != hashL) continue;
        const int32_t type = bits::sar32(t[DEPTH], 9) & 3;
        if (type == FREE) continue;
        m = t[MOVE];
        m2 = t[MOVE2];
        v = t[VALUE];
        f = type;
        hashok = true;
        if ((t[DEPTH] & 255) >= depth1) {
            if (f == LOW) hashok = v <= alpha;
            if (f == HIGH) hashok = v >= beta;
        } else {
            hashok = false;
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
    int32_t targetRank = at(bucket)[DEPTH] & 0x0FFFFF00;
    for (int32_t n = bucket; n <= bucket + GROUP; n++) {
        const int32_t* t = at(n);
        if (t[KEY] == hashH && t[KEY2] == hashL) {
            target = n;
            break;
        }
        // Age first, then bound type: the lowest of bits 8-27 goes.
        if (const int32_t rank = t[DEPTH] & 0x0FFFFF00; rank < targetRank) {
            target = n;
            targetRank = rank;
        }
    }
    int32_t* t = at(target);
    if ((bits::sar32(t[DEPTH], 9) & 3) == FREE) {
        filled++;
        note(target);
    }
    t[KEY] = hashH;
    t[KEY2] = hashL;
    t[MOVE] = move1;
    t[MOVE2] = move2;
    t[VALUE] = val;
    t[DEPTH] = bits::add32(bits::add32(bits::shl32(type, 9), depth1), bits::shl32(ply, 12));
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
