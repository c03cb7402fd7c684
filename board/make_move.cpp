// Making and unmaking move words. The word carries everything needed to take
// the move back; the caller keeps boardflags and fifty.
#include <array>
#include <utility>

#include "board/Board13.h"

namespace {

using B = Board13;

// Bits 24-30 of the move word: every flag, and bit 28 that none uses. A
// word with none of them set is a plain move to an empty square.
constexpr int32_t FlagBits = 0x7F000000;
static_assert((B::epmask | B::longcastlemask | B::shortcastlemask | B::captureflag | B::promotionmask |
               B::virtualmovemask | 0x10000000) == FlagBits);

// The moving piece and the rank nibbles (rows of the 16 x 16 board) of
// both squares: a double step is a pawn's plain move from its start rank.
constexpr int32_t PieceAndRanks = B::piecemask | 0xF000 | 0x00F0;
constexpr int32_t WhiteDoubleStep = B::moveCreate(0x90, 0x70, B::WhitePawn);  // rank 2 to rank 4
constexpr int32_t BlackDoubleStep = B::moveCreate(0x40, 0x60, B::BlackPawn);  // rank 7 to rank 5
static_assert(PieceAndRanks == 0xFF0F0 && WhiteDoubleStep == 0x7090 && BlackDoubleStep == 0x86040);

// The castling rights a move keeps, as masks ANDed into boardflags whether
// or not any right is left: by the cell it leaves or reaches (a rook's
// corner loses its right) and by the moving piece (a king move clears its
// side's rights, whatever its squares). Entries are int8_t; their sign
// extension keeps every higher bit of boardflags.
constexpr std::array<int8_t, 256> cornerRightsKept = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    t[B::BlackQueenRookPos] = ~B::BlackCanCastleLong;
    t[B::BlackKingRookPos] = ~B::BlackCanCastleShort;
    t[B::WhiteQueenRookPos] = ~B::WhiteCanCastleLong;
    t[B::WhiteKingRookPos] = ~B::WhiteCanCastleShort;
    return t;
}();
constexpr std::array<int8_t, 16> pieceRightsKept = [] {
    std::array<int8_t, 16> t{};
    t.fill(-1);
    t[B::WhiteKing] = ~(B::WhiteCanCastleLong | B::WhiteCanCastleShort);
    t[B::BlackKing] = ~(B::BlackCanCastleLong | B::BlackCanCastleShort);
    return t;
}();

// The en passant square a plain move leaves: the one a double step passed
// over, else none. The ranks and piece fields name the double step, so a
// maker whose piece is known at compile time drops the tests of the other.
[[gnu::always_inline]] inline int32_t passedSquare(int32_t p, int32_t move, int32_t to) {
    const int32_t rows = move & PieceAndRanks;
    if (p == B::WhitePawn && rows == WhiteDoubleStep) return to + 16;
    if (p == B::BlackPawn && rows == BlackDoubleStep) return to - 16;
    return 0;
}

[[gnu::always_inline]] inline void keepRights(B& b, int32_t p, int32_t from, int32_t to) {
    b.boardflags &= cornerRightsKept[static_cast<size_t>(from)] & cornerRightsKept[static_cast<size_t>(to)] &
                    pieceRightsKept[static_cast<size_t>(p)];
}

// Every word, by taking pieces off and putting them on one at a time: en
// passant, the words the makers below do not take (stray flag bits, a
// castling word of other pieces), and any word outside the search's plies,
// where placement reports a board unwound past its root and nothing is saved.
[[gnu::noinline]] void makeByPlacement(B& b, int32_t move) {
    const int32_t p = B::movePiece(move);
    const int32_t from = B::moveFrom(move);
    const int32_t to = B::moveTo(move);
    if ((move & FlagBits) == 0) {
        b.delPiece(p, from);
        b.addPiece(p, to);
        b.epsquare = passedSquare(p, move, to);
        b.fifty = (p & 7) == 0 ? int8_t{0} : bits::inc8(b.fifty);
    } else {
        b.delPiece(p, from);
        const int8_t before = b.fifty;
        if (move & B::captureflag) {
            b.fifty = 0;
            if (move & B::epmask) {
                if (p == B::WhitePawn)
                    b.delPiece(B::BlackPawn, to + 16);
                else
                    b.delPiece(B::WhitePawn, to - 16);
            } else {
                b.delPiece(B::moveCapturedPiece(move), to);
            }
        }
        if (move & B::promotionmask) {
            b.addPiece(p | B::WhiteQueen, to);
            b.fifty = 0;
        } else if (!B::isCastle(move)) {
            b.addPiece(p, to);
        } else {
            // The rook "took" its own king; put both on their castled squares.
            const int32_t king = B::moveCapturedPiece(move);
            b.fifty = bits::inc8(before);
            if (move & B::longcastlemask) {
                b.addPiece(p, to - 1);
                b.addPiece(king, to - 2);
                b.ghostking = to - 1;
            } else {
                b.addPiece(p, to + 1);
                b.addPiece(king, to + 2);
                b.ghostking = to + 1;
            }
            if ((p & B::Black) == 0)
                b.boardflags &= ~(B::WhiteCanCastleLong | B::WhiteCanCastleShort);
            else
                b.boardflags &= ~(B::BlackCanCastleLong | B::BlackCanCastleShort);
        }
    }
    keepRights(b, p, from, to);
    b.ply++;
}

// undoMove outside the search's plies, where nothing was saved: the piece
// changes replayed backwards.
[[gnu::noinline]] void unmakeByPlacement(B& b, int32_t move) {
    const int32_t p = B::movePiece(move);
    const int32_t from = B::moveFrom(move);
    const int32_t to = B::moveTo(move);
    if ((move & FlagBits) == 0) {
        b.delPiece(p, to);
    } else {
        const int32_t captured = B::moveCapturedPiece(move);
        if (move & B::promotionmask) {
            b.delPiece(p | B::WhiteQueen, to);
        } else if (!B::isCastle(move)) {
            b.delPiece(p, to);
        } else if (move & B::longcastlemask) {
            b.delPiece(p, to - 1);
            b.delPiece(captured, to - 2);
        } else {
            b.delPiece(p, to + 1);
            b.delPiece(captured, to + 2);
        }
        if (move & B::captureflag) {
            if (move & B::epmask) {
                if (p == B::WhitePawn)
                    b.addPiece(B::BlackPawn, to + 16);
                else
                    b.addPiece(B::WhitePawn, to - 16);
            } else {
                b.addPiece(captured, to);
            }
        }
    }
    b.addPiece(p, from);
    b.epsquare = 0;
    b.ghostking = 0;
}

// The plain move and the plain capture, by far the commonest words, each
// made by a maker for its piece (and, for a capture, its victim), so that
// placement's tests of the pieces fold away at compile time. The caller has
// saved what undoMove needs; the board is within the search's plies.
template <int32_t P>
void makePlain(B& b, int32_t move) {
    const int32_t from = B::moveFrom(move);
    const int32_t to = B::moveTo(move);
    b.shiftPiece(P, from, to);
    b.epsquare = passedSquare(P, move, to);
    b.fifty = (P & 7) == 0 ? int8_t{0} : bits::inc8(b.fifty);
    keepRights(b, P, from, to);
    b.ply++;
}

// Victim code of a capture maker that reads the victim from the word.
constexpr int32_t AnyVictim = -1;
template <int32_t P, int32_t C>
void makeCapture(B& b, int32_t move) {
    const int32_t from = B::moveFrom(move);
    const int32_t to = B::moveTo(move);
    b.takeOff(C == AnyVictim ? B::moveCapturedPiece(move) : C, to);
    b.shiftPiece(P, from, to);
    b.fifty = 0;
    keepRights(b, P, from, to);
    b.ply++;
}

// Castling within the search's plies, for a rook of Colour reaching its own
// king: the two shift to their castled squares, which leaves the board as
// taking both off and putting both on does.
template <bool Long, int32_t Colour>
[[gnu::noinline]] void makeCastle(B& b, int32_t move) {
    constexpr int32_t rook = Colour | B::WhiteRook, king = Colour | B::WhiteKing;
    const int32_t from = B::moveFrom(move);
    const int32_t to = B::moveTo(move);
    constexpr int32_t d = Long ? -1 : 1;
    b.shiftPiece(rook, from, to + d);
    b.shiftPiece(king, to, to + 2 * d);
    b.ghostking = to + d;
    b.fifty = bits::inc8(b.fifty);
    // As the king's move: its side keeps no right, the corner's is gone too.
    keepRights(b, king, from, to);
    b.ply++;
}

// The piece and captured fields of the two sides' castling words.
constexpr int32_t CastlePieces = B::piecemask | B::capturemask;
constexpr int32_t WhiteCastle = B::moveCreateCapture(0, 0, B::WhiteRook, B::WhiteKing) & CastlePieces;
constexpr int32_t BlackCastle = B::moveCreateCapture(0, 0, B::BlackRook, B::BlackKing) & CastlePieces;

// A promotion, with or without a capture, within the search's plies.
template <bool Capture>
[[gnu::noinline]] void makePromotion(B& b, int32_t move) {
    const int32_t p = B::movePiece(move);
    const int32_t from = B::moveFrom(move);
    const int32_t to = B::moveTo(move);
    b.takeOff(p, from);
    if constexpr (Capture) b.takeOff(B::moveCapturedPiece(move), to);
    b.putOn(p | B::WhiteQueen, to);
    b.fifty = 0;
    keepRights(b, p, from, to);
    b.ply++;
}

using Maker = void (*)(B&, int32_t);
template <size_t... P>
constexpr std::array<Maker, 16> plainMakersOf(std::index_sequence<P...>) {
    return {&makePlain<static_cast<int32_t>(P)>...};
}
constexpr std::array<Maker, 16> plainMakers = plainMakersOf(std::make_index_sequence<16>());

// Capture makers by the word's piece and captured fields (bits 16-23). The
// pairs a game of chess has get their own: a mover of any type but the two
// compound pieces, a victim of the other side that is a pawn, knight,
// bishop, rook or queen. Any other pair reads its victim from the word.
constexpr bool chessType(int32_t type) { return type != 3 && type != 5; }
template <size_t I>
constexpr Maker captureMaker() {
    constexpr int32_t p = I & 15, c = I >> 4;
    if constexpr (((p ^ c) & B::Black) != 0 && chessType(p & 7) && chessType(c & 7) && (c & 7) != 7)
        return &makeCapture<p, c>;
    else
        return &makeCapture<p, AnyVictim>;
}
template <size_t... I>
constexpr std::array<Maker, 256> captureMakersOf(std::index_sequence<I...>) {
    return {captureMaker<I>()...};
}
constexpr std::array<Maker, 256> captureMakers = captureMakersOf(std::make_index_sequence<256>());

}  // namespace

void Board13::doMove(int32_t move) {
    if (static_cast<uint32_t>(ply) >= static_cast<uint32_t>(Maxply)) [[unlikely]] {
        makeByPlacement(*this, move);
        return;
    }
    Undo& u = undostack[ply];
    u.summary = *this;
    u.fromSquare = squares[moveFrom(move)];
    u.toSquare = squares[moveTo(move)];
    // The plain capture and the plain move first, in the order of their
    // frequency, each by one test; the rest by a switch.
    const int32_t flags = move & FlagBits;
    if (flags == captureflag) return captureMakers[static_cast<size_t>((move >> pieceoffset) & 0xFF)](*this, move);
    if (flags == 0) return plainMakers[static_cast<size_t>(movePiece(move))](*this, move);
    switch (flags) {
        case captureflag | shortcastlemask:
            if ((move & CastlePieces) == WhiteCastle) return makeCastle<false, White>(*this, move);
            if ((move & CastlePieces) == BlackCastle) return makeCastle<false, Black>(*this, move);
            return makeByPlacement(*this, move);
        case captureflag | longcastlemask:
            if ((move & CastlePieces) == WhiteCastle) return makeCastle<true, White>(*this, move);
            if ((move & CastlePieces) == BlackCastle) return makeCastle<true, Black>(*this, move);
            return makeByPlacement(*this, move);
        case promotionmask:
            return makePromotion<false>(*this, move);
        case promotionmask | captureflag:
            return makePromotion<true>(*this, move);
        default:
            return makeByPlacement(*this, move);
    }
}

void Board13::undoMove(int32_t move) {
    ply--;
    if (static_cast<uint32_t>(ply) >= static_cast<uint32_t>(Maxply)) [[unlikely]] {
        unmakeByPlacement(*this, move);
        return;
    }
    const int32_t to = moveTo(move);
    const Undo& u = undostack[ply];
    // Read before the summary is copied back: the compiler cannot tell
    // that the copy leaves the entry alone, and would find it again.
    const int8_t toSquare = u.toSquare, fromSquare = u.fromSquare;
    static_cast<BoardSummary&>(*this) = u.summary;
    if (move & (longcastlemask | shortcastlemask | epmask)) [[unlikely]] {
        if (move & (longcastlemask | shortcastlemask)) {
            // The squares between rook and king were empty.
            const int32_t d = (move & longcastlemask) ? -1 : 1;
            squares[to + d] = EmptySquare;
            squares[to + 2 * d] = EmptySquare;
        } else if (movePiece(move) == WhitePawn) {
            squares[to + 16] = BlackPawn;
        } else {
            squares[to - 16] = WhitePawn;
        }
    }
    squares[to] = toSquare;
    squares[moveFrom(move)] = fromSquare;
    epsquare = 0;
    ghostking = 0;
}
