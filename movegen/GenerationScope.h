// GenerationScope: what a generation changes besides its ply's list, put
// back at the end of a scope. A generation consumes the en passant square
// and the castling transit square (epsquare, ghostking), follows the
// generatenocapture setting its caller chose, and rewrites the by-products
// the evaluation reads next (whitemat, blackmat, wpawneval, bpawneval, the
// bare-king flags, mate).
//
// Keep::Squares puts back the two squares and the setting: the position
// stays the same, but the by-products are those of the last generation
// inside the scope, as the evaluation of the next node expects them.
// Keep::Everything also puts back the by-products and the ply's list
// cursor, for a test that must leave no trace at all (the list region
// itself is rewritten; a new generation there gives the same list).
#pragma once

#include <cstdint>

#include "board/Board13.h"

enum class Keep { Squares, Everything };

template <Keep K>
class GenerationScope {
   public:
    [[gnu::always_inline]] explicit GenerationScope(Board13& board)
        : b(board), ep(board.epsquare), gk(board.ghostking), listQuiet(board.generatenocapture) {
        if constexpr (K == Keep::Everything) {
            wm = b.whitemat;
            bm = b.blackmat;
            wpe = b.wpawneval;
            bpe = b.bpawneval;
            owk = b.onlywhiteking;
            obk = b.onlyblackking;
            mate = b.mate;
            cursor = b.cursor();
        }
    }
    [[gnu::always_inline]] ~GenerationScope() {
        b.epsquare = ep;
        b.ghostking = gk;
        b.generatenocapture = listQuiet;
        if constexpr (K == Keep::Everything) {
            b.whitemat = wm;
            b.blackmat = bm;
            b.wpawneval = wpe;
            b.bpawneval = bpe;
            b.onlywhiteking = owk;
            b.onlyblackking = obk;
            b.mate = mate;
            b.cursor() = cursor;
        }
    }
    GenerationScope(const GenerationScope&) = delete;
    GenerationScope& operator=(const GenerationScope&) = delete;

   private:
    Board13& b;
    const int32_t ep, gk;
    const bool listQuiet;
    int32_t wm = 0, bm = 0, wpe = 0, bpe = 0, cursor = 0;
    bool owk = false, obk = false, mate = false;
};
