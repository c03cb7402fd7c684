// The conditions of the selective steps that the node asks with a body of
// their own (the simpler ones are inline in search/Game14.h), and the
// ordering credit of a checking or a good move.
#include <algorithm>
#include <climits>

#include "board/piece_counts.h"
#include "search/Game14.h"

using B = Board13;

void Game14::historyCredit(int32_t move, int32_t depth) {
    // 1 << depth, capped at 1 << 30; the sum saturates at INT32_MAX, so a
    // quiet move's ordering value never wraps negative and hides the move.
    const int64_t credit = int64_t{1} << std::clamp(depth, 0, 30);
    int32_t& slot = b.history[B::movePiece(move)][B::moveBitpos(B::moveTo(move))];
    slot = static_cast<int32_t>(std::min<int64_t>(int64_t{slot} + credit, INT32_MAX));
}

bool Game14::recaptureExtends(int32_t prevmove, bool check, int8_t nullmove, int32_t h) const {
    if (check || prevmove == 0 || nullmove != 0 || b.ply <= 1) return false;
    // Type 0 is a pawn and also a quiet move's empty field; a castling move
    // counts, its field holds the own king.
    const int32_t prev2 = B::moveCapturedPiece(getHistory(h - 2, ACTUAL)) & 7;
    return prev2 != 0 && (B::moveCapturedPiece(prevmove) & 7) != 0;
}

bool Game14::kingLeftCapturable(int32_t prevmove, int32_t colour) const {
    // Castling is written as a rook move: test its flag, not the piece.
    if ((B::movePiece(prevmove) & 7) != 7 && !B::isCastle(prevmove)) return false;
    const int32_t king = colour == B::White ? b.blackkingpos : b.whitekingpos;
    return b.isSquareAttacked(king, colour) || (b.ghostking != 0 && b.isSquareAttacked(b.ghostking, colour));
}

bool Game14::nullMoveAllowed(int32_t depth, bool check, int32_t e, int32_t beta, int32_t h,
                             bool kingCapturable) const {
    // The slot below is 0 at the root and right after a null move.
    return depth > 1 && !check &&
           (counts::hasPieceOtherThanPawns(b.whitepieces) || counts::hasPieceOtherThanPawns(b.blackpieces)) &&
           e >= beta && getHistory(h - 1, ACTUAL) != 0 && !kingCapturable;
}

bool Game14::threatExtends(int32_t prevmove, int32_t hashmove, bool check, bool captureExtended, int32_t e,
                           int32_t alpha) const {
    if (check || captureExtended || prevmove == 0 || hashmove == 0 ||
        B::moveTo(prevmove) == B::moveTo(hashmove))
        return false;
    const int32_t valdiff = B::figval(B::movePiece(hashmove) & 7) - B::figval(B::movePiece(prevmove) & 7);
    return valdiff > 100 && e - valdiff < alpha && e > alpha &&
           b.isAttack(B::moveTo(prevmove), B::moveFrom(hashmove));
}
