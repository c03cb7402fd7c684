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

}  // namespace legality
