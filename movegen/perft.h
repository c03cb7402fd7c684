// Legal-move counting on top of the pseudo-legal generator. A move is legal
// when the opponent's generation from the new position does not set `mate`
// (no king capture, no move onto the square a castling king crossed), and a
// castling move also needs the king not to be attacked before it.
//
// These helpers use the move lists of the current ply and the plies above
// it, and overwrite the generation by-products.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board13.h"

namespace perft {

// Deepest count the move-list regions allow from ply 0.
inline constexpr int MaxDepth = Board13::Maxply - 1;

// Sets up a full six-field FEN: placement, castling rights into boardflags,
// the en passant square into epsquare (dropped when no pawn could have just
// passed it), ply 0. Returns an empty string on success, else a one-line
// description of what is wrong; colour receives the side to move.
std::string setupFen(Board13& board, std::string_view fen, int32_t& colour);

// True when the king of colour is attacked in the current position.
bool inCheck(Board13& board, int32_t colour);

// Whether move, a generated move of colour in the current position, is
// legal. Leaves the position, boardflags, fifty, epsquare and ghostking as
// they were.
bool isLegalAfter(Board13& board, int32_t move, int32_t colour);

// The legal moves of colour in protocol form, in list order (capture side
// first); each promotion appears four times, "q", "r", "b", "n".
std::vector<std::string> legalMoves(Board13& board, int32_t colour);

// Number of leaf positions depth plies below the current position; 0 when
// the move lists cannot hold that many plies above the current one.
uint64_t count(Board13& board, int32_t colour, int depth);

struct RootMove {
    std::string text;
    uint64_t nodes;
};

// count() split by legal root move, in the order of legalMoves; progress,
// when given, is called after every root move.
std::vector<RootMove> divide(Board13& board, int32_t colour, int depth,
                             const std::function<void(const RootMove&, size_t done)>& progress = {});

}  // namespace perft
