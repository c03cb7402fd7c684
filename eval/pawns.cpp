// Pawn structure: islands, isolated, backward, candidate and passed pawns,
// all from the two pawn sets with 64-bit arithmetic. The terms that depend
// on the pawn sets alone are cached by the pair of sets.
//
// Bit index 8 * (8 - rank) + file: White advances toward lower bits,
// Black toward higher ones; row = index >> 3 (0 is rank 8).
#include "board/Board13.h"
#include "board/piece_counts.h"
#include "eval/bitops.h"
#include "eval/pawn_probe.h"
#include "eval/tables.h"

using bits::deBruijn;
using evalbits::distance;
using evalbits::isGT;
using evalbits::select;

namespace {

constexpr uint64_t FileA = 0x0101010101010101ULL;
constexpr uint64_t NotFileA = ~FileA;
constexpr uint64_t NotFileH = ~(FileA << 7);
constexpr uint64_t InnerFiles = 0x7e7e7e7e7e7e7e7eULL;

// Squares of the files next to the file of bit q, on every rank.
constexpr uint64_t neighbourFiles(int32_t q) {
    uint64_t pattern = (0x15555554u >> (4 * (q & 7))) & 7;  // relative to file - 1
    uint64_t m = pattern * FileA;
    return (q & 7) == 0 ? m >> 1 : m << ((q & 7) - 1);
}
static_assert(neighbourFiles(0) == FileA << 1 && neighbourFiles(7) == FileA << 6 &&
              neighbourFiles(60) == ((FileA << 3) | (FileA << 5)));

// Rows 0..r-1 (ahead of a white pawn on row r) and rows r..7 (its rank and behind).
constexpr uint64_t rowsBefore(int32_t r) { return (1ULL << (8 * r)) - 1; }
constexpr uint64_t rowsFrom(int32_t r) { return ~rowsBefore(r); }
// Rows 0..r (a black pawn's rank and behind it).
constexpr uint64_t rowsUpTo(int32_t r) { return ~0ULL >> (56 - 8 * r); }
static_assert(rowsUpTo(7) == ~0ULL && rowsUpTo(0) == 0xFF && rowsBefore(0) == 0 &&
              rowsFrom(7) == 0xFFULL << 56);

// The squares of the neighbour files that can support a pawn on bit q
// (level with it or behind, for its side) and those ahead of it, where the
// enemy pawns that hold it back stand; by side (0 White, 1 Black) and q.
struct Flanks {
    uint64_t behind, ahead;
};
inline constexpr std::array<std::array<Flanks, 64>, 2> flanks = [] {
    std::array<std::array<Flanks, 64>, 2> t{};
    for (int32_t q = 0; q < 64; q++) {
        const uint64_t nf = neighbourFiles(q);
        t[0][q] = {nf & rowsFrom(q >> 3), nf & ~rowsFrom(q >> 3)};
        t[1][q] = {nf & rowsUpTo(q >> 3), nf & ~rowsUpTo(q >> 3)};
    }
    return t;
}();
// e4: White's supporters stand on d4-d1 and f4-f1, the pawns ahead of a Black
// one on d3-d1 and f3-f1.
static_assert(flanks[0][36].behind == 0x2828282800000000ULL && flanks[1][36].ahead == 0x2828280000000000ULL);

// Files held by pawns, as an 8-bit mask, and the files among them with no
// neighbour file held.
struct Files {
    int32_t mask, isolated;
};
constexpr Files files(int32_t mask) { return {mask, mask & ~(mask >> 1) & ~(mask << 1) & 0xFF}; }

constexpr uint64_t onFiles(int32_t fileset) { return static_cast<uint64_t>(fileset) * FileA; }

// Set bits of a set of pawns: the CPU's count in the entry's clone for
// processors that have it, else the library's.
[[gnu::always_inline]] inline int32_t count(uint64_t set) { return std::popcount(set); }

// Candidate passed pawns of one side: not passed, no enemy pawn ahead on the
// file, at least as many own pawns level or behind on the neighbour files as
// enemy pawns ahead on them, and at least as many defenders as attackers.
[[gnu::always_inline]] inline int32_t candidates(uint64_t set, uint64_t own, uint64_t enemy, bool white) {
    // Defenders and attackers, one set per diagonal, for all pawns at once:
    // more attackers than defenders is two against fewer, or one against none.
    const uint64_t d1 = white ? (own >> 7) & NotFileA : (own << 7) & NotFileH;
    const uint64_t d2 = white ? (own >> 9) & NotFileH : (own << 9) & NotFileA;
    const uint64_t a1 = white ? (enemy << 7) & NotFileH : (enemy >> 7) & NotFileA;
    const uint64_t a2 = white ? (enemy << 9) & NotFileA : (enemy >> 9) & NotFileH;
    set &= ~((a1 & a2 & ~(d1 & d2)) | ((a1 | a2) & ~(d1 | d2)));
    int32_t sum = 0;
    for (; set; set &= set - 1) {
        const int32_t q = std::countr_zero(set);  // set is not 0: one bit-scan instruction
        const int32_t r = q >> 3;
        const Flanks& f = flanks[white ? 0 : 1][q];
        const int32_t supporters = count(own & f.behind);
        const int32_t opponents = count(enemy & f.ahead);
        sum += select(1 - isGT(opponents, supporters), 0, evaltables::candidateValue[r + (white ? 0 : 8)]);
    }
    return sum;
}

// Passed: no enemy pawn ahead on the own or a neighbour file (bfill and
// wfill are the enemy's front fills).
constexpr uint64_t passedWhite(uint64_t whitepawns, uint64_t bfill) {
    return whitepawns & ~((bfill << 7) & NotFileH) & ~((bfill << 9) & NotFileA) & ~bfill;
}
constexpr uint64_t passedBlack(uint64_t blackpawns, uint64_t wfill) {
    return blackpawns & ~((wfill >> 9) & NotFileH) & ~((wfill >> 7) & NotFileA) & ~wfill;
}

// The race of one side's front passers to the promotion square against the
// enemy king: 700 for each one the king cannot catch. Only counted when the
// enemy has nothing but pawns.
int32_t passerRaces(uint64_t p, bool white, int32_t enemy, int32_t sidetomove) {
    const int32_t blackToMove = sidetomove != Board13::White;
    int32_t sum = 0;
    for (; p; p &= p - 1) {
        const int32_t q = deBruijn(p & ~(p - 1));
        const int32_t z = white ? (q & 7) : 56 + (q & 7);
        const int32_t escapes = white ? isGT(distance(enemy, z), distance(q, z) + blackToMove)
                                      : isGT(distance(enemy, z) + blackToMove, distance(q, z) + 1);
        sum += select(escapes, 0, 700);
    }
    return sum;
}

// Of doubled passers only the front one counts: White's is the lowest bit
// of its file, Black's the highest.
constexpr uint64_t frontWhite(uint64_t p) { return p & ~(Board13::KSBlack(p) << 8); }
constexpr uint64_t frontBlack(uint64_t p) {
    uint64_t f = p | p >> 8;
    f |= f >> 16;
    f |= f >> 32;
    return p & ~(f >> 8);
}
static_assert(frontWhite(0x0001000100000100ULL) == 0x100 && frontBlack(0x0001000100000100ULL) == 1ULL << 48);

// The part of the passers' value that reads no king: the rank values.
int32_t passerRanks(uint64_t p, bool white) {
    int32_t sum = 0;
    for (; p; p &= p - 1) sum += evaltables::passerValue[(deBruijn(p & ~(p - 1)) >> 3) + (white ? 0 : 8)];
    return sum;
}

// What depends on the two pawn sets alone: islands, isolated, backward and
// candidate pawns, the front passers and their rank values. Built twice, and
// the loader picks the clone with the CPU's bit count where it has one: the
// generic build targets processors without it.
// (ThreadSanitizer's runtime is not up yet when the loader runs the clones'
// resolver, so its builds take the one default version.)
#if defined(__SANITIZE_THREAD__)
#define OBRIX_POPCNT_CLONES
#else
#define OBRIX_POPCNT_CLONES [[gnu::target_clones("popcnt", "default")]]
#endif
OBRIX_POPCNT_CLONES Board13::PawnEntry pawnEntry(uint64_t whitepawns, uint64_t blackpawns) {
    // Front fills: White's pawns with the squares ahead of them, Black's likewise.
    const uint64_t wfill = Board13::KSWhite(whitepawns);
    const uint64_t bfill = Board13::KSBlack(blackpawns);

    const Files wf = files(static_cast<int32_t>(wfill & 0xFF));
    const Files bf = files(static_cast<int32_t>(bfill >> 56));
    const int32_t s =
        evaltables::pawnstructure[wf.mask & ~wf.isolated] - evaltables::pawnstructure[bf.mask & ~bf.isolated];

    const uint64_t wIsolated = whitepawns & onFiles(wf.isolated);
    const uint64_t bIsolated = blackpawns & onFiles(bf.isolated);
    const int32_t i = count(wIsolated) - count(bIsolated);

    // Backward: no own pawn level or behind on a neighbour file, file not
    // isolated, not blocked by an enemy pawn ahead, not an edge file.
    const uint64_t wBackward =
        ~(wfill >> 1) & ~(wfill << 1) & (whitepawns & ~wIsolated) & ~bfill & InnerFiles;
    const uint64_t bBackward =
        ~(bfill >> 1) & ~(bfill << 1) & (blackpawns & ~bIsolated) & ~wfill & InnerFiles;
    const int32_t k = count(wBackward) - count(bBackward);

    const uint64_t wPassed = passedWhite(whitepawns, bfill);
    const uint64_t bPassed = passedBlack(blackpawns, wfill);
    const int32_t cw = candidates(whitepawns & ~wPassed & ~bfill, whitepawns, blackpawns, true);
    const int32_t cb = candidates(blackpawns & ~bPassed & ~wfill, blackpawns, whitepawns, false);

    const uint64_t wFront = frontWhite(wPassed), bFront = frontBlack(bPassed);
    const int32_t ranks = passerRanks(wFront, true) - passerRanks(bFront, false);

    return {whitepawns, blackpawns, wFront | bFront, cw - cb - 10 * s - 15 * i - 30 * k + ranks};
}

}  // namespace

void Board13::pawnCacheInit() {
    // Every slot starts out holding the (correct) entry of no pawns at all,
    // so a probe never needs a validity test.
    pawncache.assign(PawnEntries, pawnEntry(0, 0));
}

int32_t Board13::evalPawn(int32_t colour) const {
    // The structure terms come from the cache when this pair of pawn sets
    // was seen before; only the passed pawns look at the kings.
    PawnEntry& slot = pawnprobe::slotFor(*this);
    if (!pawnprobe::holds(slot, *this)) slot = pawnEntry(whitepawns, blackpawns);

    return slot.passers == 0 ? slot.score : slot.score + passerKingTerms(slot.passers, colour);
}

// A passer of either side gains 3 for each step the black king is farther
// from it than the white king; the race is run against a bare enemy.
int32_t Board13::passerKingTerms(uint64_t passers, int32_t colour) const {
    const int32_t wk = tables::bitOfSquare[whitekingpos & 255] & 63;
    const int32_t bk = tables::bitOfSquare[blackkingpos & 255] & 63;
    int32_t r = pawnprobe::kingSteps(*this, passers);
    if (!counts::hasPieceOtherThanPawns(blackpieces)) r += passerRaces(passers & whitepawns, true, bk, colour);
    if (!counts::hasPieceOtherThanPawns(whitepieces)) r -= passerRaces(passers & blackpawns, false, wk, colour);
    return r;
}
