// Static evaluation from the side to move's point of view. Mobility, pawn
// advance and the bare-king flags are what the last generations left on the
// board, and the history mobility comes from the two nodes above, so the
// score of a position depends on the path that reached it.
#include <array>
#include <random>

#include "board/piece_counts.h"
#include "eval/bitops.h"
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

}  // namespace

int32_t Game14::Eval(int32_t c) {
    if (b.onlywhiteking && b.onlyblackking) return 0;

    const int32_t wp = b.whitepieces, bp = b.blackpieces;
    const bool white = c == 0;

    const bool bOnly = !counts::hasPieceOtherThanPawns(bp);
    const bool wOnly = !counts::hasPieceOtherThanPawns(wp);

    // Mobility two nodes up minus one node up; both entries are in range
    // but near the ends of the history, so one test covers both.
    const int32_t g = historyindex - 2;
    int32_t mobility;
    if (static_cast<uint32_t>(g) < static_cast<uint32_t>(Maxmovenumber - 1)) {
        const int32_t* entry = &movehistory[static_cast<size_t>(g) * 8 + MOBILITY];
        mobility = bits::sub32(entry[0], entry[8]);
    } else {
        mobility = bits::sub32(getHistory(g, MOBILITY), getHistory(g + 1, MOBILITY));
    }
    const int32_t h = mobility / 2;

    const int32_t queens = counts::queenCount(wp) - counts::queenCount(bp);
    int32_t w = pieceTerm(wp) - pieceTerm(bp) + 50 * queens - b.evalcastle() + b.material + b.evalPawn(c) +
                b.evalKing() + b.evalOpening() + bits::sub32(b.whitemat, b.blackmat) / 16 + b.wpawneval -
                b.bpawneval;
    // Without pawns (or with all eight: the count spills into bit 3).
    if (counts::noPawnsOrEight(wp) && counts::noPawnsOrEight(bp) && b.material != 0) w -= 16 * kingChase(b);

    int32_t e = white ? h + w : h - w;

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

    if (e == 0) return 1;  // 0 is kept for draws
    if (MAXMOVES != 0) e += std::uniform_int_distribution<int32_t>(-3, 2)(noise);
    return e;
}
