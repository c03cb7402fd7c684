// King shelter, development and castling rights, from White's point of
// view. Inline: the evaluation's common path reads them without a call;
// the Board13 members of eval/king.cpp are the same terms for everyone else.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/Board13.h"
#include "board/piece_counts.h"

namespace kingterms {

// The centre pawns' start squares.
inline constexpr int32_t E2 = 148, D2 = 147, E7 = 68, D7 = 67;

// The castling term by the four castling bits of boardflags.
inline constexpr std::array<int8_t, 16> castleTerms = [] {
    std::array<int8_t, 16> t{};
    for (int32_t f = 0; f < 16; f++)
        t[f] = static_cast<int8_t>(50 * (((f & Board13::WhiteCastlingRights) != 0) -
                                         ((f & Board13::BlackCastlingRights) != 0)));
    return t;
}();

// The shield of a king by its square: the shift that brings its front
// squares (the three in front of it, toward the enemy) to bits 0-2 of the
// pawn set, which of the three are on the board, and the term without
// pawns, with the off-board squares counted: White's a = 20 n - 70 over the
// three squares, Black's b = 70 - 20 m over its pawns and the two diagonal
// squares.
struct Shield {
    uint8_t shift, front;
    int8_t base;
};
constexpr std::array<Shield, 256> shields(bool white) {
    std::array<Shield, 256> t{};
    for (int32_t k = 0; k < 64; k++) {
        const int32_t row = (k >> 3) + (white ? -1 : 1), file = k & 7;
        uint64_t front = 0;
        int32_t off = 0;
        for (int32_t d = -1; d <= 1; d++) {
            if (row >= 0 && row < 8 && file + d >= 0 && file + d < 8)
                front |= 1ULL << (8 * row + file + d);
            else if (white || d != 0)
                off++;
        }
        Shield& s = t[Board13::FirstPos + 16 * (k >> 3) + file];
        s.shift = static_cast<uint8_t>(front == 0 ? 0 : std::countr_zero(front));
        s.front = static_cast<uint8_t>(front >> s.shift);
        s.base = static_cast<int8_t>(white ? 20 * off - 70 : 70 - 20 * off);
    }
    return t;
}
inline constexpr std::array<Shield, 256> whiteShields = shields(true), blackShields = shields(false);
static_assert(whiteShields[Board13::WhiteKingHomePos].front == 7 &&
              whiteShields[Board13::BlackKingRookPos].base == -10 &&
              blackShields[Board13::WhiteKingRookPos].base == 30 &&
              blackShields[Board13::BlackQueenRookPos].front == 3);

// Set bits of a value below 8, from a table of eight 2-bit counts.
constexpr int32_t bits3(uint64_t x) { return static_cast<int32_t>((0xE994u >> (2 * x)) & 3); }
static_assert(bits3(0) == 0 && bits3(5) == 2 && bits3(6) == 2 && bits3(7) == 3);

// Pawn shield of a king that can no longer castle, while the opponent still
// has a queen. For White an off-board square in front counts as shelter;
// for Black only the two diagonal ones do.
inline int32_t shelter(const Board13& b) {
    int32_t a = 0, c = 0;
    if ((b.boardflags & Board13::WhiteCastlingRights) == 0 && counts::hasQueen(b.blackpieces)) {
        const Shield& s = whiteShields[b.whitekingpos & 255];
        a = s.base + 20 * bits3((b.whitepawns >> s.shift) & s.front);
    }
    if ((b.boardflags & Board13::BlackCastlingRights) == 0 && counts::hasQueen(b.whitepieces)) {
        const Shield& s = blackShields[b.blackkingpos & 255];
        c = s.base - 20 * bits3((b.blackpawns >> s.shift) & s.front);
    }
    return bits::sar32(a + c, 1);
}

// 25 for each centre pawn and 20 for each knight and bishop of colour still
// on its start square.
template <int32_t Colour>
inline int32_t undeveloped(const Board13& b) {
    using B = Board13;
    constexpr bool white = Colour == B::White;
    constexpr int8_t pawn = B::WhitePawn | Colour, knight = B::WhiteKnight | Colour,
                     bishop = B::WhiteBishop | Colour;
    return 25 * ((b.squares[white ? E2 : E7] == pawn) + (b.squares[white ? D2 : D7] == pawn)) +
           20 * ((b.squares[white ? B::WhiteQueenKnightPos : B::BlackQueenKnightPos] == knight) +
                 (b.squares[white ? B::WhiteKingKnightPos : B::BlackKingKnightPos] == knight) +
                 (b.squares[white ? B::WhiteQueenBishopPos : B::BlackQueenBishopPos] == bishop) +
                 (b.squares[white ? B::WhiteKingBishopPos : B::BlackKingBishopPos] == bishop));
}

// Centre pawns and minor pieces still at home. Once a side has none left the
// term switches off for good in this line (the search restores boardflags).
inline int32_t development(Board13& b) {
    using B = Board13;
    int32_t r = 0;
    if ((b.boardflags & (B::WhiteOpeningFlag | B::BlackOpeningFlag)) == 0) return r;
    if (b.boardflags & B::WhiteOpeningFlag) {
        if (const int32_t w = undeveloped<B::White>(b); w > 0)
            r -= w;
        else
            b.boardflags &= ~B::WhiteOpeningFlag;
    }
    if (b.boardflags & B::BlackOpeningFlag) {
        if (const int32_t w = undeveloped<B::Black>(b); w > 0)
            r += w;
        else
            b.boardflags &= ~B::BlackOpeningFlag;
    }
    return r;
}

// 50 when only White may still castle, -50 when only Black may: a lookup
// by the four castling bits.
inline int32_t castling(const Board13& b) {
    return castleTerms[b.boardflags & (Board13::WhiteCastlingRights | Board13::BlackCastlingRights)];
}

}  // namespace kingterms
