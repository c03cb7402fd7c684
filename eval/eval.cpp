// Static evaluation from the side to move's point of view. Mobility, pawn
// advance and the bare-king flags are what the last generations left on the
// board, and the history mobility comes from the two nodes above, so the
// score of a position depends on the path that reached it.
#include <array>
#include <random>

#include "board/piece_counts.h"
#include "eval/bitops.h"
#include "eval/king_terms.h"
#include "eval/pawn_probe.h"
#include "search/Game14.h"

using evalbits::isGT;
using evalbits::select;

namespace {

constexpr int32_t absv(int32_t v) { return v < 0 ? -v : v; }

// Rooks + bishops + knights of a packed count word (the queens, bits 14
// up, are counted apart).
constexpr int32_t minorsAndRooks(int32_t count) {
    return counts::rookCount(count) + counts::bishopCount(count) + counts::knightCount(count);
}

constexpr int32_t bishopPair(int32_t count) { return select(isGT(counts::bishopCount(count), 1), 0, 25); }

// 50 a knight, bishop or rook, and the bishop pair, of one side: those
// fields sit in bits 4-11 of the count word, so one lookup by those bits
// stands for the shifts and masks of both terms.
inline constexpr std::array<int16_t, 256> pieceTerms = [] {
    std::array<int16_t, 256> t{};
    for (int32_t i = 0; i < 256; i++)
        t[i] = static_cast<int16_t>(50 * minorsAndRooks(i << 4) + bishopPair(i << 4));
    return t;
}();
constexpr int32_t pieceTerm(int32_t count) { return pieceTerms[(count >> 4) & 0xFF]; }
static_assert(pieceTerm(0x4000 | 0x800 | 0x80 | 0x10) == 50 * 5 + 25 && pieceTerm(0xFFFF) == 50 * 9 + 25);

// Without pawns the side ahead brings its king to the other king and
// drives that one off the centre. Black's point of view.
int32_t kingChase(const Board13& b) {
    const int32_t wf = b.whitekingpos & 7, wr = b.whitekingpos >> 4;
    const int32_t bf = b.blackkingpos & 7, br = b.blackkingpos >> 4;
    const int32_t between = absv(wf - bf) + absv(wr - br);
    if (b.material < 0) return -between + absv(4 - wf) + absv(4 - wr);
    return between - (absv(4 - bf) + absv(4 - br));
}

// The terms read from the board and the last generations that every
// evaluation adds: pieces, castling rights, material, king shelter and the
// generations' by-products.
[[gnu::always_inline]] inline int32_t commonTerms(const Board13& b) {
    const int32_t wp = b.whitepieces, bp = b.blackpieces;
    const int32_t queens = counts::queenCount(wp) - counts::queenCount(bp);
    return pieceTerm(wp) - pieceTerm(bp) + 50 * queens - kingterms::castling(b) + b.material +
           kingterms::shelter(b) + bits::sub32(b.whitemat, b.blackmat) / 16 + b.wpawneval - b.bpawneval;
}

// Whether one of the terms that few positions have applies: development
// while an opening flag is up, the king chase when neither side has a pawn.
[[gnu::always_inline]] inline bool rareTermsApply(const Board13& b) {
    return (b.boardflags & (Board13::WhiteOpeningFlag | Board13::BlackOpeningFlag)) != 0 ||
           (counts::noPawns(b.whitepieces | b.blackpieces) && b.material != 0);
}
[[gnu::always_inline]] inline int32_t rareTerms(Board13& b) {
    int32_t w = kingterms::development(b);
    if (counts::noPawns(b.whitepieces | b.blackpieces) && b.material != 0)
        w -= 16 * kingChase(b);
    return w;
}

// Half of the mobility two nodes up minus one node up; both entries are in
// range but near the ends of the history, so one test covers both.
[[gnu::always_inline]] inline int32_t historyMobility(const Game14& g) {
    const int32_t i = g.historyindex - 2;
    int32_t mobility;
    if (static_cast<uint32_t>(i) < static_cast<uint32_t>(Game14::Maxmovenumber - 1)) {
        const int32_t* entry = &g.movehistory[static_cast<size_t>(i) * 8 + Game14::MOBILITY];
        mobility = bits::sub32(entry[0], entry[8]);
    } else {
        mobility = bits::sub32(g.getHistory(i, Game14::MOBILITY), g.getHistory(i + 1, Game14::MOBILITY));
    }
    return mobility / 2;
}

[[gnu::noinline]] int32_t withNoise(Game14& g, int32_t e) {
    return e + std::uniform_int_distribution<int32_t>(-3, 2)(g.noise);
}

// 0 is kept for draws; the noise only under a node limit. The noise is a
// tail call, so the common path saves no registers for it.
[[gnu::always_inline]] inline int32_t finish(Game14& g, int32_t e) {
    if (e == 0) return 1;
    if (g.MAXMOVES != 0) return withNoise(g, e);
    return e;
}

// The whole evaluation: for a side with nothing but pawns and for a pawn
// structure the cache does not hold yet. Out of line, so that the common
// path in Eval makes no call that would need saved registers.
[[gnu::noinline]] int32_t evalAll(Game14& g, int32_t c) {
    Board13& b = g.b;
    const int32_t wp = b.whitepieces, bp = b.blackpieces;
    const bool white = c == 0;

    const bool bOnly = !counts::hasPieceOtherThanPawns(bp);
    const bool wOnly = !counts::hasPieceOtherThanPawns(wp);

    const int32_t w = commonTerms(b) + rareTerms(b) + b.evalPawn(c);
    int32_t e = historyMobility(g);
    e = white ? e + w : e - w;

    // The rules for a side with nothing but pawns; while both sides have a
    // piece none of them applies (a lone pawn is such a side too).
    if (bOnly || wOnly) {
        // Pure pawn endings: a clear lead is worth more, since it usually queens.
        if (bOnly && wOnly) {
            if (e > 50)
                e += 150;
            else if (e < -50)
                e -= 150;
        }
        const bool ownOnly = white ? wOnly : bOnly, oppOnly = white ? bOnly : wOnly;
        if (oppOnly && !ownOnly) e += 50;
        if (ownOnly && !oppOnly) e -= 50;

        // A lone knight or bishop cannot win against a lone pawn; keep the
        // score next to the draw, leaning to the pawn side.
        if (counts::loneMinor(wp) && counts::lonePawn(bp)) e = white ? -1 : 1;
        if (counts::loneMinor(bp) && counts::lonePawn(wp)) e = white ? 1 : -1;
    }
    return finish(g, e);
}

// The common path's end when a rare term applies: a tail call, so that
// the common path keeps no registers for these terms.
[[gnu::noinline]] int32_t withRareTerms(Game14& g, int32_t c, int32_t w, uint64_t passers) {
    if (passers != 0) w += pawnprobe::kingSteps(g.b, passers);
    w += rareTerms(g.b);
    const int32_t h = historyMobility(g);
    return finish(g, c == 0 ? h + w : h - w);
}

}  // namespace

int32_t Game14::Eval(int32_t c) {
    if (b.onlywhiteking && b.onlyblackking) return 0;

    // Both sides have a piece and the cache holds the pawn structure: then
    // no passer races (they need a bare enemy) and no ending rule applies.
    Board13::PawnEntry& pawns = pawnprobe::slotFor(b);
    if (!counts::hasPieceOtherThanPawns(b.whitepieces) || !counts::hasPieceOtherThanPawns(b.blackpieces) ||
        !pawnprobe::holds(pawns, b))
        return evalAll(*this, c);
    // The words the probe read are read again below: keeping them in
    // registers through the terms would cost saved registers (measured).
    asm("" ::: "memory");

    int32_t w = commonTerms(b) + pawns.score;
    if (rareTermsApply(b)) return withRareTerms(*this, c, w, pawns.passers);
    if (pawns.passers != 0) w += pawnprobe::kingSteps(b, pawns);
    const int32_t h = historyMobility(*this);
    return finish(*this, c == 0 ? h + w : h - w);
}
