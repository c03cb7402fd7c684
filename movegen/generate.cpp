// Pseudo-legal move generation with the by-products the evaluation reads:
// the king-capture flag, bare-king flags, mobility, pawn advancement and the
// rook penalties. One pass over the occupied squares from a8 to h1.
//
// Generation runs at every node, quiescence included, so it is written for
// speed: one instance per side to move, per kind of list (all moves, or the
// capture side with quiet moves only counted) and per presence of a castling
// transit square, with the list ends, the mobility sums and the flags in
// locals until the pass is over. Only the mover's pieces are visited; the
// other side's by-products come from the board's summaries.
#include <bit>

#include "board/Board13.h"

namespace {

using B = Board13;

constexpr int32_t kingSteps[8] = {1, 17, 16, 15, -1, -17, -16, -15};
constexpr int32_t knightJumps[8] = {18, 33, 31, 14, -18, -33, -31, -14};

constexpr int32_t WhiteKingPos = 164, BlackKingPos = 52;

// An entry goes in only while both end markers keep slots of their own, so
// an absurd position drops its excess entries.
constexpr int32_t entryRoom = 6;

// Square difference of a king step (+-1, +-15, +-16, +-17).
constexpr bool kingStep(int32_t d) {
    return static_cast<uint32_t>(d + 17) <= 34 && ((0x700050007ULL >> (d + 17)) & 1) != 0;
}

// Mobility weight of a quiet target by its square difference d to the enemy
// king, at index 256 + d: 24 next to the king, 4 elsewhere. Both squares are
// playing squares (48..167), so a pointer to entry 256 - king stays inside
// the table and so does every target read through it.
constexpr auto targetWeight = [] {
    struct {
        int8_t w[384];
    } t{};
    for (int32_t i = 0; i < 384; i++) t.w[i] = kingStep(i - 256) ? 24 : 4;
    return t;
}();
static_assert(targetWeight.w[256 + 17] == 24 && targetWeight.w[256 + 2] == 4 && targetWeight.w[256 - 1] == 24);

// One generation pass for the pieces of Colour. Quiet: quiet moves are
// listed; otherwise they only count for mobility. Ghost: a castling transit
// square is set (a target there takes the king that just castled); without
// one no target needs the test, since every target is a playing square.
template <int32_t Colour, bool Quiet, bool Ghost>
class Emitter {
public:
    explicit Emitter(B& board)
        : b(board),
          sq(board.squares),
          list(board.movelist),
          quietEnd(board.moveindex),
          captureEnd(board.captureindex),
          ghost(board.ghostking),
          ep(board.epsquare),
          weight(targetWeight.w + 256 - (Colour == B::White ? board.blackkingpos : board.whitekingpos)) {}

    // Hands the list ends and the sums back to the board.
    void finish() {
        b.moveindex = quietEnd;
        b.captureindex = captureEnd;
        b.whitemat = bits::add32(b.whitemat, static_cast<int32_t>(whiteDelta));
        b.blackmat = bits::add32(b.blackmat, static_cast<int32_t>(blackDelta));
        if (mate) b.mate = true;
    }

    void rookPenalty(bool white) { (white ? whiteDelta : blackDelta) -= 40; }

    void piece(int32_t p, int32_t pos) {
        const int32_t t = p & 7;
        if (t == 0) {
            if constexpr (Colour == B::White)
                whitePawn(pos);
            else
                blackPawn(pos);
            return;
        }
        if (t == 7) {
            steps(p, pos, kingSteps);
            return;
        }
        if (t & 4) {
            slide(p, pos, 1);
            slide(p, pos, 16);
            slide(p, pos, -1);
            slide(p, pos, -16);
        }
        if (t & 2) {
            slide(p, pos, 15);
            slide(p, pos, 17);
            slide(p, pos, -15);
            slide(p, pos, -17);
        }
        if (t & 1) steps(p, pos, knightJumps);
    }

    void slide(int32_t p, int32_t pos, int32_t dir) {
        int32_t to = pos + dir;
        if constexpr (Quiet) {
            const int32_t* hist = b.history[p];
            for (; sq[to] == B::EmptySquare; to += dir) quiet(B::moveCreate(pos, to, p), to, hist);
        } else {
            for (; sq[to] == B::EmptySquare; to += dir) counted(to);
        }
        const int32_t q = sq[to];
        if (q == B::Border) return;
        if (((q ^ p) & B::Black) != 0) {
            capture(B::moveCreateCapture(pos, to, p, q), to);
            return;
        }
        // Castling is the corner rook reaching its own king on its start square.
        const int32_t flags = b.boardflags;
        if (flags == 0 || q != (p | 3) || (p & 7) != 4) return;
        int32_t flag = 0;
        if constexpr (Colour == B::White) {
            if (to != WhiteKingPos) return;
            if (dir == 1 && pos == B::WhiteQueenRookPos && (flags & B::WhiteCanCastleLong))
                flag = B::longcastlemask;
            if (dir == -1 && pos == B::WhiteKingRookPos && (flags & B::WhiteCanCastleShort))
                flag = B::shortcastlemask;
        } else {
            if (to != BlackKingPos) return;
            if (dir == 1 && pos == B::BlackQueenRookPos && (flags & B::BlackCanCastleLong))
                flag = B::longcastlemask;
            if (dir == -1 && pos == B::BlackKingRookPos && (flags & B::BlackCanCastleShort))
                flag = B::shortcastlemask;
        }
        if (flag) capture(B::moveCreateCapture(pos, to, p, q) | flag, to);
    }

    void steps(int32_t p, int32_t pos, const int32_t (&offsets)[8]) {
        const int32_t* hist = b.history[p];
        for (int32_t d : offsets) {
            const int32_t to = pos + d;
            const int32_t q = sq[to];
            if (q == B::Border) continue;
            if (q == B::EmptySquare) {
                if constexpr (Quiet)
                    quiet(B::moveCreate(pos, to, p), to, hist);
                else
                    counted(to);
            } else if (((q ^ p) & B::Black) != 0) {
                capture(B::moveCreateCapture(pos, to, p, q), to);
            }
        }
    }

    void whitePawn(int32_t pos) {
        const int32_t promo = pos - 17 < 56 ? B::promotionmask : 0;
        for (int32_t to : {pos - 17, pos - 15}) {
            const int32_t q = sq[to];
            if (q & B::Black) {  // Border and EmptySquare lack the colour bit
                capture(B::moveCreateCapture(pos, to, B::WhitePawn, q) | promo, to);
            } else if (to == ep && sq[to + 16] == B::BlackPawn) {
                // Only when the other side's pawn that just passed stands there: a
                // controller may have the side that made the double step searched.
                capture(B::moveCreateCapture(pos, to, B::WhitePawn, B::BlackPawn) | B::epmask, to);
            }
        }
        const int32_t to = pos - 16;
        if (sq[to] != B::EmptySquare) return;
        if (promo) {
            capture(B::moveCreate(pos, to, B::WhitePawn) | B::promotionmask, to);
        } else if constexpr (Quiet) {
            quiet(B::moveCreate(pos, to, B::WhitePawn), to, b.history[B::WhitePawn]);
        }
        if constexpr (Quiet)
            if (pos >= 143 && sq[pos - 32] == B::EmptySquare)
                quiet(B::moveCreate(pos, pos - 32, B::WhitePawn), pos - 32, b.history[B::WhitePawn]);
    }

    void blackPawn(int32_t pos) {
        const int32_t promo = pos + 17 >= 160 ? B::promotionmask : 0;
        for (int32_t to : {pos + 17, pos + 15}) {
            const int32_t q = sq[to];
            if (q >= 0 && q < 8) {
                capture(B::moveCreateCapture(pos, to, B::BlackPawn, q) | promo, to);
            } else if (to == ep && sq[to - 16] == B::WhitePawn) {
                capture(B::moveCreateCapture(pos, to, B::BlackPawn, B::WhitePawn) | B::epmask, to);
            }
        }
        const int32_t to = pos + 16;
        if (sq[to] != B::EmptySquare) return;
        if (promo) {
            capture(B::moveCreate(pos, to, B::BlackPawn) | B::promotionmask, to);
        } else if constexpr (Quiet) {
            quiet(B::moveCreate(pos, to, B::BlackPawn), to, b.history[B::BlackPawn]);
        }
        if constexpr (Quiet)
            if (pos < 80 && sq[pos + 32] == B::EmptySquare)
                quiet(B::moveCreate(pos, pos + 32, B::BlackPawn), pos + 32, b.history[B::BlackPawn]);
    }

private:
    // A quiet move's target counts for mobility, more next to the enemy king.
    void counted(int32_t to) {
        if (Ghost && to == ghost) mate = true;
        (Colour == B::White ? whiteDelta : blackDelta) += static_cast<uint32_t>(weight[to]);
    }

    void quiet(int32_t move, int32_t to, const int32_t* hist) {
        if (captureEnd - quietEnd >= entryRoom) {
            list[quietEnd + 1] = move;
            list[quietEnd + 2] = hist[B::moveBitpos(to)];
            quietEnd += 2;
        }
        counted(to);
    }

    void capture(int32_t move, int32_t to) {
        if (captureEnd - quietEnd >= entryRoom) {
            list[captureEnd - 1] = move;
            list[captureEnd - 2] = B::moveMvvLva(move);
            captureEnd -= 2;
        }
        // A king taken: captured type 7, capture flag, no ep or castling flag
        // (a castling word "takes" its own king).
        if ((move & 0x0F700000) == 0x08700000 || (Ghost && to == ghost)) mate = true;
        // The mover's opponent gains unless a pawn of the mover covers to.
        if constexpr (Colour == B::Black) {
            if (sq[to - 15] != B::BlackPawn && sq[to - 17] != B::BlackPawn) whiteDelta += 16;
        } else {
            if (sq[to + 15] != B::WhitePawn && sq[to + 17] != B::WhitePawn) blackDelta += 16;
        }
    }

    B& b;
    const int8_t* const sq;
    int32_t* const list;
    int32_t quietEnd, captureEnd;
    const int32_t ghost, ep;
    // targetWeight seen from the enemy king, indexed by the target square.
    const int8_t* const weight;
    // Wrapping sums of what this pass adds to whitemat and blackmat.
    uint32_t whiteDelta = 0, blackDelta = 0;
    bool mate = false;
};

template <int32_t Colour, bool Quiet, bool Ghost>
void generateAll(B& b) {
    Emitter<Colour, Quiet, Ghost> e(b);
    // Rook penalties: a rook whose file has pawns of both sides on the
    // far side of it, for each colour's direction.
    const uint64_t whiteBlocked = B::KSBlack(b.whitepawns) & B::KSBlack(b.blackpawns);
    const uint64_t blackBlocked = B::KSWhite(b.whitepawns) & B::KSWhite(b.blackpawns);
    for (uint64_t r = b.whiterooks & whiteBlocked; r != 0; r &= r - 1) e.rookPenalty(true);
    for (uint64_t r = b.blackrooks & blackBlocked; r != 0; r &= r - 1) e.rookPenalty(false);
    const int8_t* sq = b.squares;
    for (uint64_t own = Colour == B::White ? b.whiteoccupied : b.blackoccupied; own != 0; own &= own - 1) {
        const int32_t bit = std::countr_zero(own);
        const int32_t s = (3 + (bit >> 3)) * 16 + (bit & 7);
        e.piece(sq[s], s);
    }
    e.finish();
    // The packed counts hold every piece but the king; the advance sums
    // are kept with the pawn sets.
    b.onlywhiteking = b.whitepieces == 0;
    b.onlyblackking = b.blackpieces == 0;
    b.wpawneval = b.wpawnadvance;
    b.bpawneval = b.bpawnadvance;
}

template <int32_t Colour, bool Quiet>
void generateAll(B& b) {
    if (b.ghostking != 0)
        generateAll<Colour, Quiet, true>(b);
    else
        generateAll<Colour, Quiet, false>(b);
}

// Runs f on an emitter for colour and the board's list kind, then hands the
// results back: the single-piece entry points below.
template <typename F>
void withEmitter(B& b, int32_t colour, F&& f) {
    auto run = [&](auto&& e) {
        f(e);
        e.finish();
    };
    if (b.generatenocapture) {
        if (colour == B::White)
            run(Emitter<B::White, true, true>(b));
        else
            run(Emitter<B::Black, true, true>(b));
    } else {
        if (colour == B::White)
            run(Emitter<B::White, false, true>(b));
        else
            run(Emitter<B::Black, false, true>(b));
    }
}

}  // namespace

void Board13::generateMovesAllPieces(int32_t colour) {
    moveListClear();
    mate = false;
    if (colour == White)
        whitemat = 0;
    else
        blackmat = 0;

    if (generatenocapture) {
        if (colour == White)
            generateAll<White, true>(*this);
        else
            generateAll<Black, true>(*this);
    } else {
        if (colour == White)
            generateAll<White, false>(*this);
        else
            generateAll<Black, false>(*this);
    }

    movelist[moveindex + 1] = 0;
    moveindex++;
    movelist[captureindex - 1] = 0;
    captureindex--;
    movelist[regionBase()] = moveindex;
    epsquare = 0;
    ghostking = 0;
}

void Board13::generateMoves1piece(int32_t piece, int32_t pos) {
    withEmitter(*this, piece & Black, [&](auto& e) { e.piece(piece, pos); });
}

void Board13::generateMoves1dir(int32_t piece, int32_t pos, int32_t dir) {
    withEmitter(*this, piece & Black, [&](auto& e) { e.slide(piece, pos, dir); });
}

void Board13::generateMoves1long(int32_t piece, int32_t pos) {
    withEmitter(*this, piece & Black, [&](auto& e) { e.steps(piece, pos, (piece & 7) == 7 ? kingSteps : knightJumps); });
}

void Board13::generateWhitePawnMoves(int32_t pos) {
    withEmitter(*this, White, [&](auto& e) { e.whitePawn(pos); });
}

void Board13::generateBlackPawnMoves(int32_t pos) {
    withEmitter(*this, Black, [&](auto& e) { e.blackPawn(pos); });
}

bool Board13::whiterookBonus(int32_t square) const {
    return (KSBlack(whitepawns) & KSBlack(blackpawns)) >> moveBitpos(square) & 1;
}

bool Board13::blackrookBonus(int32_t square) const {
    return (KSWhite(whitepawns) & KSWhite(blackpawns)) >> moveBitpos(square) & 1;
}
