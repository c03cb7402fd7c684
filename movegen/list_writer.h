// The one writer of move-list entries and of the bookkeeping every entry
// carries: the king-capture flag `mate` and the mobility credits in
// whitemat and blackmat. Generation keeps one writer in locals for a whole
// pass; the board's moveAdd operations open one for a single entry. The
// generator writes in its innermost loops, so everything here is inlined.
#pragma once

#include <cstdint>

#include "board/Board13.h"
#include "board/bits.h"

namespace movegen {

// Square difference of a king step (+-1, +-15, +-16, +-17): bit d + 17 of
// the constant is set for each of the eight.
constexpr bool kingStep(int32_t d) {
    return static_cast<uint32_t>(d + 17) <= 34 && ((0x700050007ULL >> (d + 17)) & 1) != 0;
}

// Mobility credits, in the accumulators' units.
inline constexpr int32_t QuietCredit = 4;             // a piece move to an empty square
inline constexpr int32_t QuietNextToKingCredit = 24;  // the same next to the enemy king
inline constexpr int32_t CaptureCredit = 16;          // to the opponent, for an uncovered target

// Mobility credit of a quiet target by its square difference d to the enemy
// king, at index 256 + d. Any two squares of the 256-cell board are less
// than 256 apart, so a pointer to entry 256 - king stays inside the table
// and so does every target read through it.
struct TargetWeights {
    int8_t w[512];
};
inline constexpr TargetWeights targetWeight = [] {
    TargetWeights t{};
    for (int32_t i = 0; i < 512; i++) t.w[i] = kingStep(i - 256) ? QuietNextToKingCredit : QuietCredit;
    return t;
}();
static_assert(targetWeight.w[256 + 17] == 24 && targetWeight.w[256 + 2] == 4 &&
              targetWeight.w[256 - 1] == 24);

// A capture-side word takes a king when, of these bits, exactly the capture
// flag and captured type 7 are set: no ep or castling flag (a castling word
// "takes" its own king), and the captured piece's colour bit is ignored.
inline constexpr int32_t KingCaptureMask = Board13::captureflag | Board13::shortcastlemask |
                                           Board13::longcastlemask | Board13::epmask |
                                           (7 << Board13::captureoffset);
inline constexpr int32_t KingCaptureBits = Board13::captureflag | (7 << Board13::captureoffset);
static_assert(KingCaptureMask == 0x0F700000 && KingCaptureBits == 0x08700000);

// Writes the entries of pieces of Colour into the list of the board's ply.
// Ghost: a castling transit square may be set; without one no target needs
// the test, since every target is a playing square and ghostking is 0.
// The list ends, the credits and the flag stay in the writer until finish.
template <int32_t Colour, bool Ghost>
class ListWriter {
   public:
    using B = Board13;

    [[gnu::always_inline]] explicit ListWriter(B& board)
        : b(board),
          sq(board.squares),
          list(board.movelist),
          quietEnd(board.movelist + board.moveindex),
          captureEnd(board.movelist + board.captureindex),
          ghost(board.ghostking),
          weight(targetWeight.w + 256 - (Colour == B::White ? board.blackkingpos : board.whitekingpos)) {}

    // Hands the list ends, the credits and the flag back to the board.
    [[gnu::always_inline]] void finish() {
        b.moveindex = static_cast<int32_t>(quietEnd - list);
        b.captureindex = static_cast<int32_t>(captureEnd - list);
        b.whitemat = bits::add32(b.whitemat, static_cast<int32_t>(whiteDelta));
        b.blackmat = bits::add32(b.blackmat, static_cast<int32_t>(blackDelta));
        if (mate) b.mate = true;
    }

    // As finish, for the writer of a whole generation: also closes both
    // sides with their end markers and stores the quiet one's last slot in
    // the region's first.
    [[gnu::always_inline]] void finishList() {
        quietEnd[1] = 0;
        captureEnd[-1] = 0;
        ++quietEnd;
        --captureEnd;
        finish();
        list[b.regionBase()] = b.moveindex;
    }

    // A quiet target counts for the mover's mobility, listed or not.
    [[gnu::always_inline]] void counted(int32_t to) {
        if (Ghost && to == ghost) mate = true;
        own() += static_cast<uint32_t>(weight[to]);
    }

    // Quiet targets given as a set (bit index a8 = 0): the same credits and
    // flag as counting them one by one. nextTo is the set of squares next
    // to the enemy king, ghostBit that of the transit square (Ghost only).
    [[gnu::always_inline]] void countedSet(uint64_t targets, uint64_t nextTo, uint64_t ghostBit) {
        if (Ghost && (targets & ghostBit) != 0) mate = true;
        uint32_t credit = QuietCredit * static_cast<uint32_t>(bits::popCount(targets));
        if (const uint64_t near = targets & nextTo; near != 0)
            credit += (QuietNextToKingCredit - QuietCredit) * static_cast<uint32_t>(bits::popCount(near));
        own() += credit;
    }

    // A move to the empty square to, valued by the history of its piece
    // there. Check: test the room; a caller that has made sure of
    // piecesThatFit passes false.
    template <bool Check = true>
    [[gnu::always_inline]] void quiet(int32_t move, int32_t to, int32_t value) {
        if (!Check || room()) {
            quietEnd[1] = move;
            quietEnd[2] = value;
            quietEnd += 2;
        }
        counted(to);
    }

    // A capture, en passant, castling or promotion, valued by moveMvvLva.
    template <bool Check = true>
    [[gnu::always_inline]] void capture(int32_t move, int32_t to) {
        if (!Check || room()) {
            captureEnd[-1] = move;
            captureEnd[-2] = B::moveMvvLva(move);
            captureEnd -= 2;
        }
        if ((move & KingCaptureMask) == KingCaptureBits || (Ghost && to == ghost)) mate = true;
        // The mover's opponent gains unless a pawn of the mover covers to.
        if constexpr (Colour == B::Black) {
            if (sq[to - 15] != B::BlackPawn && sq[to - 17] != B::BlackPawn) whiteDelta += CaptureCredit;
        } else {
            if (sq[to + 15] != B::WhitePawn && sq[to + 17] != B::WhitePawn) blackDelta += CaptureCredit;
        }
    }

    // Takes amount off the mobility of White (white) or Black.
    [[gnu::always_inline]] void debit(bool white, uint32_t amount) {
        (white ? whiteDelta : blackDelta) -= amount;
    }

    // How many pieces of at most perPiece entries each will pass the room
    // test at every entry, so that their entries may skip it.
    [[gnu::always_inline]] int32_t piecesThatFit(int32_t perPiece) const {
        return static_cast<int32_t>(captureEnd - quietEnd - entryRoom) / (2 * perPiece);
    }
    // The same for a list just cleared, whose room is the whole region.
    static constexpr int32_t piecesThatFitEmpty(int32_t perPiece) {
        return (B::Maxmoves - entryRoom) / (2 * perPiece);
    }

   private:
    // An entry goes in only while both end markers keep slots of their own,
    // so an absurd position drops its excess entries.
    static constexpr int32_t entryRoom = 6;
    [[gnu::always_inline]] bool room() const { return captureEnd - quietEnd >= entryRoom; }
    [[gnu::always_inline]] uint32_t& own() { return Colour == B::White ? whiteDelta : blackDelta; }

    B& b;
    const int8_t* const sq;
    int32_t* const list;
    // The list ends as pointers, which the hot loops step without
    // extending an index.
    int32_t *quietEnd, *captureEnd;
    const int32_t ghost;
    // targetWeight seen from the enemy king, indexed by the target square.
    const int8_t* const weight;
    // Wrapping sums of what this writer adds to whitemat and blackmat.
    uint32_t whiteDelta = 0, blackDelta = 0;
    bool mate = false;
};

}  // namespace movegen
