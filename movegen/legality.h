// Legality on top of the pseudo-legal generator, the one home of the rule
// for the search, perft, the FEN reader and the tests. A made move is legal
// when the opponent's generation from the new position does not set `mate`
// (no king capture, no move onto the square a castling king crossed); a
// castling move also needs the king not to be attacked before it.
//
// These use the move lists of the plies above the current one and leave
// the current ply's list and cursor alone, so a caller may test the moves
// of a list while it walks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/Board13.h"

namespace legality {

// True when the king of colour is attacked in the current position.
// Leaves the position, epsquare, ghostking and generatenocapture as they
// were; the by-products are those of the opponent's generation.
bool inCheck(Board13& board, int32_t colour);

// After a move of them's opponent has been made: generates them's replies
// at the current ply, the quiet moves listed only when listQuiet, and tells
// whether the move was legal (no reply takes a king). The captures and the
// virtual quiet moves alone decide it.
bool repliesAllow(Board13& board, int32_t them, bool listQuiet);

// Whether move, a generated move of colour in the current position, is
// legal. Leaves the position, boardflags, fifty, epsquare, ghostking and
// generatenocapture as they were; the by-products are those of the reply
// generation.
bool isLegalAfter(Board13& board, int32_t move, int32_t colour);

// Whether move is a legal move of colour in the current position: listed by
// a generation here, and legal after. False for 0 and near the end of the
// move lists. Leaves the position and every generation by-product as they
// were.
bool isLegalMove(Board13& board, int32_t move, int32_t colour);

// The first legal move of colour in list order, 0 when there is none. The
// by-products are those of the generation of colour's list.
int32_t firstLegalMove(Board13& board, int32_t colour);

// The legal moves of colour in protocol form, in list order (capture side
// first); each promotion appears four times, "q", "r", "b", "n".
std::vector<std::string> legalMoves(Board13& board, int32_t colour);

// The legality of many moves of one position, most of them decided without
// making them; the answer is isLegalAfter's for every move colour's
// generation lists here. Built once per position: it finds colour's king,
// the opponent pieces that attack it and colour's pieces pinned to it,
// seen as the opponent's generation sees them (pawn diagonals, knight jumps
// of knight, archbishop and chancellor, king steps, the lines of bishop,
// rook, queen, archbishop and chancellor; a king pins nothing).
//   - A king step is legal when no opponent piece attacks its target with
//     the king's square emptied.
//   - Any other move but castling and en passant is legal when the piece is
//     not pinned or stays on the line of its pin, and, in check, when it
//     takes the one checking piece or steps between it and the king.
//   - Castling and en passant go through isLegalAfter (made, the reply
//     generation asked, unmade), with its by-products.
// It reads the position as it is at construction; the caller must not
// change the position between.
class MoveLegality {
   public:
    MoveLegality(Board13& board, int32_t colour);

    // Whether move, a move generated for colour in this position, is legal.
    [[gnu::always_inline]] bool legal(int32_t move) {
        using B = Board13;
        if (move & (B::epmask | B::longcastlemask | B::shortcastlemask)) return isLegalAfter(b, move, colour);
        const int32_t from = B::moveFrom(move), to = B::moveTo(move);
        if (from == king) return !b.isSquareAttacked(to, colour ^ B::Black, from);
        if (checkers != 0 && ((evasions >> tables::bitOfSquare[to]) & 1) == 0) return false;
        const int32_t bit = tables::bitOfSquare[from];
        if (((pinned >> bit) & 1) == 0) return true;
        // The pinned piece stays legal on the line from the king through it.
        return tables::lineStep(tables::attackdir[static_cast<size_t>(128 + to - king)]) == pinStep[bit];
    }

    // Whether colour's king is attacked now (legality::inCheck's answer).
    bool inCheck() const { return checkers != 0; }

   private:
    Board13& b;
    const int32_t colour;
    int32_t king = 0;
    int32_t checkers = 0;
    // Squares (by bit index) a move other than the king's may go to in
    // check: the checker's and those between it and the king; none in a
    // double check.
    uint64_t evasions = 0;
    // Colour's pinned pieces by bit index, and the step from the king
    // toward each (only the entries of pinned pieces are written).
    uint64_t pinned = 0;
    int8_t pinStep[64];
};

}  // namespace legality
