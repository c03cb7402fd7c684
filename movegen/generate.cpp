// Pseudo-legal move generation with the by-products the evaluation reads:
// the king-capture flag, bare-king flags, mobility, pawn advancement and the
// rook penalties. One pass over the occupied squares from a8 to h1.
//
// Generation runs at every node, quiescence included, so it is written for
// speed: one instance per side to move, per kind of list (all moves, or the
// capture side with quiet moves only counted) and per presence of a castling
// transit square, with the list ends, the mobility sums and the flags in
// locals until the pass is over. Only the mover's pieces are visited; the
// other side's by-products come from the board's summaries. On the capture
// side the quiet targets of a piece are counted as sets (movegen/
// target_sets.h), and pawns that cannot capture or promote are skipped.
#include <bit>
#include <type_traits>

#include "board/Board13.h"
#include "movegen/list_writer.h"
#include "movegen/target_sets.h"

// GCC's straight-line vectoriser joins the two words of each list entry
// into one vector store, which takes more instructions than two stores.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

namespace {

using B = Board13;
using movegen::ListWriter;

using tables::kingSteps;
using tables::knightJumps;

// Mobility a rook loses when pawns of both colours stand ahead of it on its
// file, ahead meaning toward the far side of its own colour's play.
constexpr uint32_t RookPenalty = 40;

// The bit index step of board step d: its rows times 8 plus its files.
constexpr int32_t bitStep(int32_t d) { return d - 8 * bits::sar32(d + 8, 4); }
static_assert(bitStep(17) == 9 && bitStep(-15) == -7 && bitStep(-16) == -8 && bitStep(33) == 17 &&
              bitStep(-18) == -10 && bitStep(14) == 6 && bitStep(-1) == -1);

// The board cell of bit index bit, looked up: every occupied square and
// every ray end of a pass asks for one.
constexpr int32_t squareOf(int32_t bit) { return tables::cellOfBit[bit & 63]; }

// The mover's pawns that may have a capture-side entry: one on its last two
// ranks (a promotion), or one diagonally behind an enemy piece; with an en
// passant square set, all of them.
template <int32_t Colour>
uint64_t pawnsWithCaptures(const B& b) {
    constexpr uint64_t fileA = 0x0101010101010101ULL, fileH = 0x8080808080808080ULL;
    if constexpr (Colour == B::White) {
        const uint64_t pawns = b.whitepawns, t = b.blackoccupied;
        if (b.epsquare != 0) return pawns;
        return pawns & (0xFFFFULL | (t & ~fileH) << 9 | (t & ~fileA) << 7);
    } else {
        const uint64_t pawns = b.blackpawns, t = b.whiteoccupied;
        if (b.epsquare != 0) return pawns;
        return pawns & (0xFFFF000000000000ULL | (t & ~fileA) >> 9 | (t & ~fileH) >> 7);
    }
}

// One generation pass for the pieces of Colour: the moves of each piece,
// written through a ListWriter. Quiet: quiet moves are listed; otherwise
// they only count for mobility. Ghost: as for the writer.
template <int32_t Colour, bool Quiet, bool Ghost>
class Emitter {
   public:
    explicit Emitter(B& board) : out(board), b(board), sq(board.squares), ep(board.epsquare) {}

    // Hands the writer's results back to the board and closes the list.
    void finish() { out.finishList(); }

    // Takes the rook penalties of both colours off the mobility sums. The
    // file ahead of a rook is its ray toward rank 8 (slideDirs[3], White)
    // or rank 1 (slideDirs[1], Black): one look-up a rook where front fills
    // of the pawns took four.
    void rookPenalties() {
        const uint64_t wp = b.whitepawns, bp = b.blackpawns;
        for (uint64_t r = b.whiterooks; r != 0; r &= r - 1) {
            const uint64_t ahead = movegen::targetSets.ray[3][std::countr_zero(r)];
            if ((ahead & wp) != 0 && (ahead & bp) != 0) out.debit(true, RookPenalty);
        }
        for (uint64_t r = b.blackrooks; r != 0; r &= r - 1) {
            const uint64_t ahead = movegen::targetSets.ray[1][std::countr_zero(r)];
            if ((ahead & wp) != 0 && (ahead & bp) != 0) out.debit(false, RookPenalty);
        }
    }

    // The entries of piece p on pos (bit index bit). Check: test the list
    // room at every entry; otherwise the caller made sure of piecesThatFit.
    // Without the test, one copy for each type; with it (a rare case) the
    // type's bits are tested.
    template <bool Check>
    [[gnu::always_inline]] void piece(int32_t p, int32_t pos, int32_t bit) {
        if constexpr (Check)
            walk<true, -1>(p, pos, bit);
        else
            byType(
                p, [&](auto type) __attribute__((always_inline)) { walk<false, type>(p, pos, bit); });
    }

    // The capture side. A pawn goes through the walk; the quiet targets of
    // any other piece are only counted, so they are taken as sets. The
    // squares a slider reaches come first; a single capture among them is
    // written at once, and only a piece that reaches more than one enemy
    // piece, or a rook that may castle, walks its rays again for the
    // entries, in the order the full walk writes them. A knight's or king's
    // jumps likewise.
    template <bool Check>
    [[gnu::always_inline]] void capturePiece(int32_t p, int32_t pos, int32_t bit) {
        byType(
            p, [&](auto type) __attribute__((always_inline)) {
                if constexpr (type == 0)
                    walk<Check, 0>(p, pos, bit);
                else
                    countedPiece<Check, type>(p, pos, bit);
            });
    }

   private:
    // Calls body with the type of piece p as a compile-time constant, so
    // that the type tests of its copy are resolved: one indirect jump. The
    // bodies are lambdas marked always_inline in GCC's own spelling, which
    // unlike [[gnu::always_inline]] applies to a lambda's call operator.
    template <typename Body>
    [[gnu::always_inline]] static void byType(int32_t p, Body&& body) {
        using std::integral_constant;
        switch (p & 7) {
            case 0:
                return body(integral_constant<int32_t, 0>{});
            case 1:
                return body(integral_constant<int32_t, 1>{});
            case 2:
                return body(integral_constant<int32_t, 2>{});
            case 3:
                return body(integral_constant<int32_t, 3>{});
            case 4:
                return body(integral_constant<int32_t, 4>{});
            case 5:
                return body(integral_constant<int32_t, 5>{});
            case 6:
                return body(integral_constant<int32_t, 6>{});
            case 7:
                return body(integral_constant<int32_t, 7>{});
        }
    }

    // The entries of piece p of type T (-1: p's own, tested here) on pos,
    // its targets walked one by one.
    template <bool Check, int32_t T>
    [[gnu::always_inline]] void walk(int32_t p, int32_t pos, int32_t bit) {
        const int32_t t = T >= 0 ? T : p & 7;
        if (t == 0) {
            if constexpr (Colour == B::White)
                whitePawn<Check>(pos, bit);
            else
                blackPawn<Check>(pos, bit);
            return;
        }
        if (t == 7) {
            steps<Check>(p, pos, bit, kingSteps);
            return;
        }
        if (t & 4) {
            slide<Check, 1>(p, pos, bit);
            slide<Check, 16>(p, pos, bit);
            slide<Check, -1>(p, pos, bit);
            slide<Check, -16>(p, pos, bit);
        }
        if (t & 2) {
            slide<Check, 15>(p, pos, bit);
            slide<Check, 17>(p, pos, bit);
            slide<Check, -15>(p, pos, bit);
            slide<Check, -17>(p, pos, bit);
        }
        if (t & 1) steps<Check>(p, pos, bit, knightJumps);
    }

    // A piece of type T other than a pawn, as capturePiece describes.
    template <bool Check, int32_t T>
    [[gnu::always_inline]] void countedPiece(int32_t p, int32_t pos, int32_t bit) {
        uint64_t quiet;
        if constexpr (T == 7) {
            quiet = jumps<Check>(p, pos, movegen::targetSets.king[bit], kingSteps);
        } else {
            uint64_t seen = 0;
            using L = movegen::LineSets;
            if (T & 4)
                seen |=
                    movegen::lineReach<L::Rank>(bit, occupied) | movegen::lineReach<L::File>(bit, occupied);
            if (T & 2)
                seen |= movegen::lineReach<L::Diagonal>(bit, occupied) |
                        movegen::lineReach<L::AntiDiagonal>(bit, occupied);
            // Only a rook on its corner can have a castling entry.
            const bool castles = T == 4 && castling != 0 && ((corners >> bit) & 1) != 0;
            const uint64_t targets = seen & enemy;
            if (!castles && isSingle(targets)) {
                captureOn<Check>(p, pos, targets);
            } else if (targets != 0 || castles) {
                if (T & 4) {
                    rayEntry<Check, 0>(p, pos, bit, seen, castles);
                    rayEntry<Check, 1>(p, pos, bit, seen, castles);
                    rayEntry<Check, 2>(p, pos, bit, seen, castles);
                    rayEntry<Check, 3>(p, pos, bit, seen, castles);
                }
                if (T & 2) {
                    rayEntry<Check, 4>(p, pos, bit, seen, castles);
                    rayEntry<Check, 5>(p, pos, bit, seen, castles);
                    rayEntry<Check, 6>(p, pos, bit, seen, castles);
                    rayEntry<Check, 7>(p, pos, bit, seen, castles);
                }
            }
            quiet = seen & ~occupied;
            if (T & 1) quiet |= jumps<Check>(p, pos, movegen::targetSets.knight[bit], knightJumps);
        }
        out.countedSet(quiet, nextTo, ghostBit);
    }

   public:
    // How many pieces more surely fit in the list: on the capture side a
    // piece has at most 12 entries (a chancellor's or an archbishop's four
    // ray ends and eight jumps), with the quiet moves at most 27 (a queen's).
    static constexpr int32_t MostEntries = Quiet ? 27 : 12;
    [[gnu::always_inline]] int32_t piecesThatFit() const { return out.piecesThatFit(MostEntries); }

   private:
    // The entry that ends ray I, if any. seen holds the squares the piece
    // reaches, so a ray meets at most one of seen & enemy; a castling rook
    // also looks at its own king at the end of a rank ray.
    template <bool Check, int32_t I>
    [[gnu::always_inline]] void rayEntry(int32_t p, int32_t pos, int32_t bit, uint64_t seen, bool castles) {
        constexpr int32_t dir = movegen::slideDirs[I];
        const uint64_t end =
            movegen::targetSets.ray[I][bit] & seen & ((dir == 1 || dir == -1) && castles ? occupied : enemy);
        if (end != 0) rayEnd<Check, dir>(p, pos, squareOf(std::countr_zero(end)));
    }

    // Whether set has exactly one square.
    static constexpr bool isSingle(uint64_t set) { return set != 0 && (set & (set - 1)) == 0; }

    // The capture of p from pos on the one enemy piece of target: a piece
    // with a single capture needs no walk to put its entries in order.
    template <bool Check>
    [[gnu::always_inline]] void captureOn(int32_t p, int32_t pos, uint64_t target) {
        const int32_t to = squareOf(std::countr_zero(target));
        out.template capture<Check>(B::moveCreateCapture(pos, to, p, sq[to]), to);
    }

    // Whether square code q holds a piece of the other side: Border (-128)
    // and EmptySquare (16) have neither the colour bit nor a value below 8.
    static constexpr bool isEnemy(int32_t q) {
        return Colour == B::White ? (q & B::Black) != 0 : static_cast<uint32_t>(q) < B::Black;
    }
    static_assert(!isEnemy(B::Border) && !isEnemy(B::EmptySquare));

    // The empty squares among a knight's or king's targets; its captures in
    // the order of offsets (a single one at once).
    template <bool Check>
    [[gnu::always_inline]] uint64_t jumps(int32_t p, int32_t pos, uint64_t targets,
                                          const int32_t (&offsets)[8]) {
        if (const uint64_t captures = targets & enemy; isSingle(captures)) {
            captureOn<Check>(p, pos, captures);
        } else if (captures != 0) {
            for (int32_t d : offsets) {
                const int32_t q = sq[pos + d];
                if (isEnemy(q))
                    out.template capture<Check>(B::moveCreateCapture(pos, pos + d, p, q), pos + d);
            }
        }
        return targets & ~occupied;
    }

    template <bool Check, int32_t Dir>
    [[gnu::always_inline]] void slide(int32_t p, int32_t pos, int32_t bit) {
        int32_t to = pos + Dir;
        if constexpr (Quiet) {
            // The move word and the history index step along with the square.
            const int32_t* hist = b.history[p] + bit;
            int32_t move = B::moveCreate(pos, to, p), h = bitStep(Dir);
            for (; sq[to] == B::EmptySquare;
                 to += Dir, move += bits::shl32(Dir, B::tooffset), h += bitStep(Dir))
                out.template quiet<Check>(move, to, hist[h]);
        } else {
            for (; sq[to] == B::EmptySquare; to += Dir) out.counted(to);
        }
        rayEnd<Check, Dir>(p, pos, to);
    }

    // The square to that ends a slide of p from pos along Dir, occupied or
    // Border: a capture, a castling entry, or nothing.
    template <bool Check, int32_t Dir>
    [[gnu::always_inline]] void rayEnd(int32_t p, int32_t pos, int32_t to) {
        const int32_t q = sq[to];
        if (isEnemy(q)) {
            out.template capture<Check>(B::moveCreateCapture(pos, to, p, q), to);
            return;
        }
        // Castling is the corner rook reaching its own king (p | 3 for a rook
        // p) on the king's start square, along the rank.
        if constexpr (Dir == 1 || Dir == -1) {
            const int32_t flags = castling;
            if (flags == 0 || q != (p | 3) || (p & 7) != 4) return;
            int32_t flag = 0;
            if constexpr (Colour == B::White) {
                if (to != B::WhiteKingHomePos) return;
                if (Dir == 1 && pos == B::WhiteQueenRookPos && (flags & B::WhiteCanCastleLong))
                    flag = B::longcastlemask;
                if (Dir == -1 && pos == B::WhiteKingRookPos && (flags & B::WhiteCanCastleShort))
                    flag = B::shortcastlemask;
            } else {
                if (to != B::BlackKingHomePos) return;
                if (Dir == 1 && pos == B::BlackQueenRookPos && (flags & B::BlackCanCastleLong))
                    flag = B::longcastlemask;
                if (Dir == -1 && pos == B::BlackKingRookPos && (flags & B::BlackCanCastleShort))
                    flag = B::shortcastlemask;
            }
            if (flag) out.template capture<Check>(B::moveCreateCapture(pos, to, p, q) | flag, to);
        }
    }

    template <bool Check>
    [[gnu::always_inline]] void steps(int32_t p, int32_t pos, int32_t bit, const int32_t (&offsets)[8]) {
        const int32_t* hist = b.history[p] + bit;
        // A target is a board cell, so its move word is this one plus d in
        // the to-square field.
        const int32_t move = B::moveCreate(pos, pos, p);
        // Unrolled, each offset, its move word and history index are constants.
#pragma GCC unroll 8
        for (int32_t d : offsets) {
            const int32_t to = pos + d;
            const int32_t q = sq[to];
            if (q == B::EmptySquare) {
                if constexpr (Quiet)
                    out.template quiet<Check>(move + bits::shl32(d, B::tooffset), to, hist[bitStep(d)]);
                else
                    out.counted(to);
            } else if (isEnemy(q)) {
                out.template capture<Check>(B::moveCreateCapture(pos, to, p, q), to);
            }
        }
    }

    template <bool Check>
    [[gnu::always_inline]] void whitePawn(int32_t pos, int32_t bit) {
        // A pawn on rank 7 promotes with every move.
        const int32_t promo = pos - 17 < 56 ? B::promotionmask : 0;
        if (mayCapture(bit)) {
            for (int32_t to : {pos - 17, pos - 15}) {
                const int32_t q = sq[to];
                if (q & B::Black) {  // Border and EmptySquare lack the colour bit
                    out.template capture<Check>(B::moveCreateCapture(pos, to, B::WhitePawn, q) | promo, to);
                } else if (to == ep && sq[to + 16] == B::BlackPawn) {
                    // Only when the other side's pawn that just passed stands there: a
                    // controller may have the side that made the double step searched.
                    out.template capture<Check>(
                        B::moveCreateCapture(pos, to, B::WhitePawn, B::BlackPawn) | B::epmask, to);
                }
            }
        }
        const int32_t to = pos - 16;
        if (sq[to] != B::EmptySquare) return;
        if (promo) {
            out.template capture<Check>(B::moveCreate(pos, to, B::WhitePawn) | B::promotionmask, to);
        } else if constexpr (Quiet) {
            out.template quiet<Check>(B::moveCreate(pos, to, B::WhitePawn), to,
                                      b.history[B::WhitePawn][bit - 8]);
        }
        // The double step from rank 2 (or rank 1 of a set-up position).
        if constexpr (Quiet)
            if (pos >= 143 && sq[pos - 32] == B::EmptySquare)
                out.template quiet<Check>(B::moveCreate(pos, pos - 32, B::WhitePawn), pos - 32,
                                          b.history[B::WhitePawn][bit - 16]);
    }

    template <bool Check>
    [[gnu::always_inline]] void blackPawn(int32_t pos, int32_t bit) {
        // A pawn on rank 2 promotes with every move.
        const int32_t promo = pos + 17 >= 160 ? B::promotionmask : 0;
        if (mayCapture(bit)) {
            for (int32_t to : {pos + 17, pos + 15}) {
                const int32_t q = sq[to];
                if (q >= 0 && q < 8) {
                    out.template capture<Check>(B::moveCreateCapture(pos, to, B::BlackPawn, q) | promo, to);
                } else if (to == ep && sq[to - 16] == B::WhitePawn) {
                    out.template capture<Check>(
                        B::moveCreateCapture(pos, to, B::BlackPawn, B::WhitePawn) | B::epmask, to);
                }
            }
        }
        const int32_t to = pos + 16;
        if (sq[to] != B::EmptySquare) return;
        if (promo) {
            out.template capture<Check>(B::moveCreate(pos, to, B::BlackPawn) | B::promotionmask, to);
        } else if constexpr (Quiet) {
            out.template quiet<Check>(B::moveCreate(pos, to, B::BlackPawn), to,
                                      b.history[B::BlackPawn][bit + 8]);
        }
        // The double step from rank 7 (or rank 8 of a set-up position).
        if constexpr (Quiet)
            if (pos < 80 && sq[pos + 32] == B::EmptySquare)
                out.template quiet<Check>(B::moveCreate(pos, pos + 32, B::BlackPawn), pos + 32,
                                          b.history[B::BlackPawn][bit + 16]);
    }

    ListWriter<Colour, Ghost> out;
    B& b;
    const int8_t* const sq;
    const int32_t ep;
    const uint64_t occupied = b.whiteoccupied | b.blackoccupied;
    const uint64_t enemy = Colour == B::White ? b.blackoccupied : b.whiteoccupied;

   public:
    // The mover's pawns with a capture-side entry or a capture to test.
    const uint64_t pawnCapturers = pawnsWithCaptures<Colour>(b);

   private:
    // Whether the pawn on bit has captures to test; the capture pass
    // visits no other pawns.
    [[gnu::always_inline]] bool mayCapture(int32_t bit) const {
        return !Quiet || ((pawnCapturers >> bit) & 1) != 0;
    }
    // The mover's castling rights and the corners of its castling rooks.
    const int32_t castling =
        b.boardflags & (Colour == B::White ? B::WhiteCanCastleLong | B::WhiteCanCastleShort
                                           : B::BlackCanCastleLong | B::BlackCanCastleShort);
    static constexpr uint64_t corners = Colour == B::White ? 0x8100000000000000ULL : 0x81ULL;
    const uint64_t nextTo =
        movegen::targetSets.nextTo[(Colour == B::White ? b.blackkingpos : b.whitekingpos) & 255];
    // The castling transit square as a set, for a pass that has one.
    const uint64_t ghostBit = Ghost ? 1ULL << (tables::bitOfSquare[b.ghostking & 255] & 63) : 0;
};

// Never inlined: a pass inlined into generateMovesAllPieces made every
// call save and restore the registers of that pass, whichever ran.
template <int32_t Colour, bool Quiet, bool Ghost>
[[gnu::noinline]] void generateAll(B& b) {
    using E = Emitter<Colour, Quiet, Ghost>;
    E e(b);
    e.rookPenalties();
    const int8_t* sq = b.squares;
    uint64_t own = Colour == B::White ? b.whiteoccupied : b.blackoccupied;
    // Pieces whose entries surely fit skip the room test at each of them;
    // the count of such pieces is taken again from the room when it runs
    // out. The pass starts on the list its caller has just cleared.
    int32_t sure = ListWriter<Colour, Ghost>::piecesThatFitEmpty(E::MostEntries);
    if constexpr (!Quiet) {
        // Pawns that cannot capture or promote have nothing for this side.
        own &= ~(Colour == B::White ? b.whitepawns : b.blackpawns) | e.pawnCapturers;
        for (; own != 0; own &= own - 1) {
            const int32_t bit = std::countr_zero(own);
            const int32_t s = squareOf(bit);
            const int32_t p = sq[s];
            if (--sure >= 0 || (sure = e.piecesThatFit() - 1) >= 0)
                e.template capturePiece<false>(p, s, bit);
            else
                e.template capturePiece<true>(p, s, bit);
        }
    } else {
        for (; own != 0; own &= own - 1) {
            const int32_t bit = std::countr_zero(own);
            const int32_t s = squareOf(bit);
            if (--sure >= 0 || (sure = e.piecesThatFit() - 1) >= 0)
                e.template piece<false>(sq[s], s, bit);
            else
                e.template piece<true>(sq[s], s, bit);
        }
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

    epsquare = 0;
    ghostking = 0;
}
