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

// attackdir by the difference a - b of two cells, read from its middle.
inline constexpr const int8_t* lineFrom = tables::attackdir.data() + 128;

// Which piece codes slide onto a king along a line, by bit: the other
// colour's sliders of that line's kind, in four 16-bit words by line kind
// (diagonal, orthogonal) and the king's colour (White, Black). A border
// cell's code reads as 0, a pawn, and kings never slide.
inline constexpr uint64_t lineCheckers = [] {
    uint64_t words = 0;
    for (int32_t orthogonal = 0; orthogonal < 2; orthogonal++)
        for (int32_t king = 0; king < 2; king++)
            for (int32_t code = 0; code < 16; code++)
                if ((code >> 3) != king &&
                    tables::slidesAlong(code & 7, tables::slideOfLine(orthogonal != 0)))
                    words |= 1ULL << (32 * orthogonal + 16 * king + code);
    return words;
}();
// The word of a line (d an attackdir value, bit 6 set on ranks and files)
// and a king's colour (0 or 8), shifted to its first bit.
constexpr int32_t checkersShift(int32_t d, int32_t colour) { return ((d & 64) >> 1) + 2 * colour; }
static_assert((lineCheckers >> (checkersShift(64 | 33, Board13::White) + Board13::BlackRook) & 1) == 1 &&
              (lineCheckers >> (checkersShift(64 | 33, Board13::Black) + Board13::BlackRook) & 1) == 0 &&
              (lineCheckers >> (checkersShift(49, Board13::Black) + Board13::WhiteArchbishop) & 1) == 1 &&
              (lineCheckers >> (checkersShift(49, Board13::Black) + Board13::WhiteKing) & 1) == 0 &&
              (lineCheckers >> (checkersShift(49, Board13::White) + (Board13::Border & 15)) & 1) == 0);

// The first piece on the line d (an attackdir value) from the king of
// colour: its check when it slides along that line and is not of colour.
[[gnu::always_inline]] inline int32_t lineCheck(const Board13& b, int32_t king, int32_t d, int32_t colour) {
    using B = Board13;
    // Walk from the king so that a piece behind an emptied square is found too.
    const int32_t step = tables::lineStep(d);
    const int8_t* cell = &b.squares[king + step];
    while (*cell == B::EmptySquare) cell += step;
    const int32_t q = *cell;
    if ((lineCheckers >> (checkersShift(d, colour) + (q & 15)) & 1) == 0) return 0;
    return B::moveCreate(static_cast<int32_t>(cell - b.squares), king, q);
}

[[gnu::always_inline]] inline int32_t checkBy(const Board13& b, int32_t pos, int32_t colour) {
    using B = Board13;
    const int32_t p = b.squares[pos];
    // An emptied square, the most frequent case, can only uncover a line.
    if (p == B::EmptySquare) {
        const int32_t king = colour == B::Black ? b.blackkingpos : b.whitekingpos;
        const int32_t d = lineFrom[pos - king];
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
    const int32_t d = lineFrom[pos - king];
    if (d == tables::NoLine) return 0;
    if ((p & 7) == 1) return d == tables::KnightJump ? B::moveCreate(pos, king, p) : 0;
    if (d == tables::KnightJump) return 0;
    return lineCheck(b, king, d, colour);
}

}  // namespace movegen
