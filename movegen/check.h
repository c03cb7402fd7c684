// The check test: whether the piece on pos gives check to the king of
// colour, or, when pos was just emptied, a line piece of the other colour
// behind it does. Returns the checking move word (1 when the kings stand
// side by side), else 0. A pawn on pos is tested against the king it
// attacks, whichever colour is asked. Inline because the search runs it
// two or three times per node; Board13::isCheck is the same test out of
// line. What it does not see is listed in movegen/attacks.cpp.
#pragma once

#include <cstdint>

#include "board/Board13.h"

namespace movegen {

// The first piece on the line d (an attackdir value) from the king of
// colour: its check when it slides along that line and is not of colour.
[[gnu::always_inline]] inline int32_t lineCheck(const Board13& b, int32_t king, int32_t d, int32_t colour) {
    using B = Board13;
    // Walk from the king so that a piece behind an emptied square is found too.
    const int32_t step = tables::lineStep(d);
    int32_t s = king + step;
    while (b.squares[s] == B::EmptySquare) s += step;
    const int32_t q = b.squares[s];
    if ((q & 7) == 7) return 0;
    if (tables::isEnemySlider(q, colour, tables::slideOfLine(tables::isOrthogonalLine(d))))
        return B::moveCreate(s, king, q);
    return 0;
}

[[gnu::always_inline]] inline int32_t checkBy(const Board13& b, int32_t pos, int32_t colour) {
    using B = Board13;
    const int32_t p = b.squares[pos];
    // An emptied square, the most frequent case, can only uncover a line.
    if (p == B::EmptySquare) {
        const int32_t king = colour == B::Black ? b.blackkingpos : b.whitekingpos;
        const int32_t d = tables::attackdir[static_cast<size_t>(pos - king + 128)];
        if (d == tables::NoLine || d == tables::KnightJump) return 0;
        return lineCheck(b, king, d, colour);
    }
    if ((p & 7) == 7) {
        const int32_t dr = (b.whitekingpos >> 4) - (b.blackkingpos >> 4);
        const int32_t df = (b.whitekingpos & 15) - (b.blackkingpos & 15);
        return dr >= -1 && dr <= 1 && df >= -1 && df <= 1 ? 1 : 0;
    }
    if (p == B::WhitePawn) {
        if (b.blackkingpos == pos - 15 || b.blackkingpos == pos - 17)
            return B::moveCreate(pos, b.blackkingpos, B::WhitePawn);
        return 0;
    }
    if (p == B::BlackPawn) {
        if (b.whitekingpos == pos + 15 || b.whitekingpos == pos + 17)
            return B::moveCreate(pos, b.whitekingpos, B::BlackPawn);
        return 0;
    }
    const int32_t king = colour == B::Black ? b.blackkingpos : b.whitekingpos;
    const int32_t d = tables::attackdir[static_cast<size_t>(pos - king + 128)];
    if (d == tables::NoLine) return 0;
    if ((p & 7) == 1) return d == tables::KnightJump ? B::moveCreate(pos, king, p) : 0;
    if (d == tables::KnightJump) return 0;
    return lineCheck(b, king, d, colour);
}

}  // namespace movegen
