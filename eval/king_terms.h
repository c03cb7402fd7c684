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
        t[f] = static_cast<int8_t>(
            50 * (((f & Board13::WhiteCastlingRights) != 0) - ((f & Board13::BlackCastlingRights) != 0)));
    return t;
}();

// The shelter of a king by its square: the shift that brings the three
// squares in front of it (toward the enemy) to bits 0-2 of its side's pawn
// set, and the term by those three bits, where only the bits of squares on
// the board count. White's is a = 20 n - 70 over the three squares, an
// off-board one counted as shelter; Black's b = 70 - 20 m over its pawns and
// the two diagonal squares. Both are even, so the table holds them halved
// and the sum of the halves is the halved sum.
struct Shield {
    uint8_t shift;
    std::array<int8_t, 8> half;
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
        for (uint64_t bits = 0; bits < 8; bits++) {
            const int32_t n = off + std::popcount(bits & (front >> s.shift));
            s.half[bits] = static_cast<int8_t>((white ? 20 * n - 70 : 70 - 20 * n) / 2);
        }
    }
    return t;
}
inline constexpr std::array<Shield, 256> whiteShields = shields(true), blackShields = shields(false);
// e1 behind three pawns; h8 (no square in front) bare; a White king on h1
// seen from Black's side, two off-board diagonals; a8 behind b7 alone.
static_assert(whiteShields[Board13::WhiteKingHomePos].half[7] == -5 &&
              whiteShields[Board13::BlackKingRookPos].half[0] == -5 &&
              blackShields[Board13::WhiteKingRookPos].half[0] == 15 &&
              blackShields[Board13::BlackQueenRookPos].half[2] == 15 &&
              blackShields[Board13::BlackQueenRookPos].half[4] == 25);

// Pawn shield of a king that can no longer castle, while the opponent still
// has a queen. For White an off-board square in front counts as shelter;
// for Black only the two diagonal ones do.
inline int32_t shelter(const Board13& b) {
    int32_t half = 0;
    if ((b.boardflags & Board13::WhiteCastlingRights) == 0 && counts::hasQueen(b.blackpieces)) {
        const Shield& s = whiteShields[b.whitekingpos & 255];
        half += s.half[(b.whitepawns >> s.shift) & 7];
    }
    if ((b.boardflags & Board13::BlackCastlingRights) == 0 && counts::hasQueen(b.whitepieces)) {
        const Shield& s = blackShields[b.blackkingpos & 255];
        half += s.half[(b.blackpawns >> s.shift) & 7];
    }
    return half;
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
