// Check and attack tests without move generation. They see line pieces,
// pawns and knights; whatever they miss (castling rook checks, en passant
// discoveries, compound-piece jumps) shows up one ply later as a capturable
// king.
#include "board/Board13.h"

namespace {

constexpr bool kingsAdjacent(int32_t a, int32_t b) {
    int32_t dr = (a >> 4) - (b >> 4);
    int32_t df = (a & 15) - (b & 15);
    return dr >= -1 && dr <= 1 && df >= -1 && df <= 1;
}

}  // namespace

int32_t Board13::isCheck(int32_t pos, int32_t colour) const {
    const int32_t p = squares[pos];
    if ((p & 7) == 7) return kingsAdjacent(whitekingpos, blackkingpos) ? 1 : 0;
    if (p == WhitePawn) {
        if (blackkingpos == pos - 15 || blackkingpos == pos - 17)
            return moveCreate(pos, blackkingpos, WhitePawn);
        return 0;
    }
    if (p == BlackPawn) {
        if (whitekingpos == pos + 15 || whitekingpos == pos + 17)
            return moveCreate(pos, whitekingpos, BlackPawn);
        return 0;
    }
    const int32_t king = colour == Black ? blackkingpos : whitekingpos;
    const int32_t d = tables::attackdir[static_cast<size_t>(pos - king + 128)];
    if (d == 0) return 0;
    if ((p & 7) == 1) return d == 1 ? moveCreate(pos, king, p) : 0;
    if (d == 1) return 0;
    // Walk from the king so that a piece behind an emptied pos is found too.
    const bool orth = d > 64;
    const int32_t step = (d & 63) - 32;
    int32_t s = king + step;
    while (squares[s] == EmptySquare) s += step;
    const int32_t q = squares[s];
    if ((q & 7) == 7) return 0;
    const int32_t kind = orth ? 12 : 10;
    if (((q ^ colour) & kind) == kind) return moveCreate(s, king, q);
    return 0;
}

bool Board13::isAttack(int32_t pos, int32_t to) const {
    const int32_t p = squares[pos];
    const int32_t c = squares[to] & 8;
    if ((p & 7) == 7) return false;
    if (p == WhitePawn) return to == pos - 15 || to == pos - 17;
    if (p == BlackPawn) return to == pos + 15 || to == pos + 17;
    const int32_t d = tables::attackdir[static_cast<size_t>(pos - to + 128)];
    if (d == 0) return false;
    if ((p & 7) == 1) return d == 1;
    if (d == 1) return false;
    const bool orth = d > 64;
    const int32_t step = (d & 63) - 32;
    int32_t s = to + step;
    while (squares[s] == EmptySquare) s += step;
    const int32_t q = squares[s];
    if ((q & 7) == 7) return false;
    const int32_t kind = orth ? 12 : 10;
    return ((q ^ c) & kind) == kind;
}

bool Board13::moveInterception(int32_t move1, int32_t move2) const {
    const int32_t f = moveFrom(move2);
    const int32_t t = moveTo(move2);
    uint64_t mask;
    // Shift counts are taken modulo 64: a check along no line (kings side
    // by side give check word 1) names squares off the board.
    if (t < f)
        mask = tables::slidemask[static_cast<size_t>(f - t) & 127] << (moveBitpos(t) & 63);
    else
        mask = tables::slidemask[static_cast<size_t>(t - f) & 127] << (moveBitpos(f) & 63);
    return (mask >> moveBitpos(moveTo(move1)) & 1) != 0;
}
