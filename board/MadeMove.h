// MadeMove: a move made for the length of a scope. undoMove restores what
// the move word and the undo stack hold, but neither the castling rights
// in boardflags nor the fifty-move count; the scope puts both back after
// the unmake, so a caller cannot forget one of them.
#pragma once

#include <cstdint>

#include "board/Board13.h"

class MadeMove {
   public:
    // Saves the flags and the count as they are now, then makes move.
    [[gnu::always_inline]] MadeMove(Board13& board, int32_t move)
        : MadeMove(board, move, board.boardflags, board.fifty) {}
    // With the flags and count the caller already holds: a node saves them
    // once for all of its moves, and its loop adds no loads or stores.
    [[gnu::always_inline]] MadeMove(Board13& board, int32_t move, int32_t flags, int8_t fifty)
        : b(board), m(move), savedFlags(flags), savedFifty(fifty) {
        b.doMove(m);
    }
    [[gnu::always_inline]] ~MadeMove() {
        b.undoMove(m);
        b.boardflags = savedFlags;
        b.fifty = savedFifty;
    }
    MadeMove(const MadeMove&) = delete;
    MadeMove& operator=(const MadeMove&) = delete;

   private:
    Board13& b;
    const int32_t m;
    const int32_t savedFlags;
    const int8_t savedFifty;
};
