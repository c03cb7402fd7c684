// The FEN reader of obrix-plus: all six fields, as interfaces write them
// (the two counters may be left out). Stricter than the engine's own
// reader, which quietly drops what it cannot use: a castling right whose
// king or rook is not at home, an en passant square no pawn can just have
// passed, a pawn on the first or last rank and more pieces than a side can
// have are refused with a reason. An en passant square is kept only when a
// capture onto it is legal, so that the position's key and its moves
// agree with the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/Board13.h"

namespace plusfen {

struct Setup {
    int32_t colour = 0;    // side to move: 0 White, 8 Black
    int32_t halfmoves = 0; // the fifty-move counter, at most 100
};

// Sets board up from fen (fields separated by blanks). Returns an empty
// string, or what is wrong with the text; after a failure the board's
// position is undefined, so callers try a copy first.
std::string setup(Board13& board, std::string_view fen, Setup& out);

}  // namespace plusfen
