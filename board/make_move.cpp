// Making and unmaking move words. The word carries everything needed to take
// the move back; the caller keeps boardflags and fifty.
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

}  // namespace

void Board13::doMove(int32_t move) {
    const int32_t p = movePiece(move);
    const int32_t from = moveFrom(move);
    const int32_t to = moveTo(move);
    if (static_cast<uint32_t>(ply) < static_cast<uint32_t>(Maxply))
        undostack[ply] = Undo{static_cast<const BoardSummary&>(*this), squares[from], squares[to]};
    if ((move & FlagBits) == 0) {
        if (ply >= 0) {
            shiftPiece(p, from, to);
        } else {
            delPiece(p, from);
            addPiece(p, to);
        }
        // A double step leaves the square it passed over for en passant.
        const int32_t rows = move & PieceAndRanks;
        if (rows == WhiteDoubleStep)
            epsquare = to + 16;
        else if (rows == BlackDoubleStep)
            epsquare = to - 16;
        else
            epsquare = 0;
        fifty = (p & 7) == 0 ? int8_t{0} : bits::inc8(fifty);
    } else if ((move & FlagBits) == captureflag && ply >= 0) {
        // A plain capture, the commonest word in quiescence: the same as
        // the general path's two removals and one placement.
        delPiece(moveCapturedPiece(move), to);
        shiftPiece(p, from, to);
        fifty = 0;
    } else {
        delPiece(p, from);
        const int8_t before = fifty;
        if (move & captureflag) {
            fifty = 0;
            if (move & epmask) {
                if (p == WhitePawn)
                    delPiece(BlackPawn, to + 16);
                else
                    delPiece(WhitePawn, to - 16);
            } else {
                delPiece(moveCapturedPiece(move), to);
            }
        }
        if (move & promotionmask) {
            addPiece(p | WhiteQueen, to);
            fifty = 0;
        } else if (!isCastle(move)) {
            addPiece(p, to);
        } else {
            // The rook "took" its own king; put both on their castled squares.
            const int32_t king = moveCapturedPiece(move);
            fifty = bits::inc8(before);
            if (move & longcastlemask) {
                addPiece(p, to - 1);
                addPiece(king, to - 2);
                ghostking = to - 1;
            } else {
                addPiece(p, to + 1);
                addPiece(king, to + 2);
                ghostking = to + 1;
            }
            if ((p & Black) == 0)
                boardflags &= ~(WhiteCanCastleLong | WhiteCanCastleShort);
            else
                boardflags &= ~(BlackCanCastleLong | BlackCanCastleShort);
        }
    }
    if (boardflags & (WhiteCanCastleLong | WhiteCanCastleShort | BlackCanCastleLong | BlackCanCastleShort)) {
        if (p == WhiteKing) boardflags &= ~(WhiteCanCastleLong | WhiteCanCastleShort);
        if (p == BlackKing) boardflags &= ~(BlackCanCastleLong | BlackCanCastleShort);
        if (from == BlackQueenRookPos || to == BlackQueenRookPos) boardflags &= ~BlackCanCastleLong;
        if (from == BlackKingRookPos || to == BlackKingRookPos) boardflags &= ~BlackCanCastleShort;
        if (from == WhiteQueenRookPos || to == WhiteQueenRookPos) boardflags &= ~WhiteCanCastleLong;
        if (from == WhiteKingRookPos || to == WhiteKingRookPos) boardflags &= ~WhiteCanCastleShort;
    }
    ply++;
}

void Board13::undoMove(int32_t move) {
    const int32_t p = movePiece(move);
    const int32_t from = moveFrom(move);
    const int32_t to = moveTo(move);
    ply--;
    if (static_cast<uint32_t>(ply) < static_cast<uint32_t>(Maxply)) {
        const Undo& u = undostack[ply];
        static_cast<BoardSummary&>(*this) = u.summary;
        if (move & (longcastlemask | shortcastlemask)) {
            // The squares between rook and king were empty.
            const int32_t d = (move & longcastlemask) ? -1 : 1;
            squares[to + d] = EmptySquare;
            squares[to + 2 * d] = EmptySquare;
        } else if (move & epmask) {
            if (p == WhitePawn)
                squares[to + 16] = BlackPawn;
            else
                squares[to - 16] = WhitePawn;
        }
        squares[to] = u.toSquare;
        squares[from] = u.fromSquare;
        epsquare = 0;
        ghostking = 0;
        return;
    }
    // Outside the search's plies (a board unwound past its root): replay.
    if ((move & FlagBits) == 0) {
        delPiece(p, to);
    } else {
        const int32_t captured = moveCapturedPiece(move);
        if (move & promotionmask) {
            delPiece(p | WhiteQueen, to);
        } else if (!isCastle(move)) {
            delPiece(p, to);
        } else if (move & longcastlemask) {
            delPiece(p, to - 1);
            delPiece(captured, to - 2);
        } else {
            delPiece(p, to + 1);
            delPiece(captured, to + 2);
        }
        if (move & captureflag) {
            if (move & epmask) {
                if (p == WhitePawn)
                    addPiece(BlackPawn, to + 16);
                else
                    addPiece(WhitePawn, to - 16);
            } else {
                addPiece(captured, to);
            }
        }
    }
    addPiece(p, from);
    epsquare = 0;
    ghostking = 0;
}
