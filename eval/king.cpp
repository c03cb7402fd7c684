// King shelter, development, castling rights and the material draw test.
// All terms are from White's point of view.
#include <array>
#include <bit>

#include "board/Board13.h"
#include "board/piece_counts.h"

namespace {

constexpr int32_t E2 = 148, D2 = 147, E7 = 68, D7 = 67;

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

}  // namespace

// Pawn shield of a king that can no longer castle, while the opponent still
// has a queen. For White an off-board square in front counts as shelter;
// for Black only the two diagonal ones do.
int32_t Board13::evalKing() const {
    int32_t a = 0, b = 0;
    if ((boardflags & WhiteCastlingRights) == 0 && counts::hasQueen(blackpieces)) {
        const Shield& s = whiteShields[whitekingpos & 255];
        a = s.base + 20 * bits3((whitepawns >> s.shift) & s.front);
    }
    if ((boardflags & BlackCastlingRights) == 0 && counts::hasQueen(whitepieces)) {
        const Shield& s = blackShields[blackkingpos & 255];
        b = s.base - 20 * bits3((blackpawns >> s.shift) & s.front);
    }
    return bits::sar32(a + b, 1);
}

// Centre pawns and minor pieces still at home. Once a side has none left the
// term switches off for good in this line (the search restores boardflags).
int32_t Board13::evalOpening() {
    int32_t r = 0;
    if (boardflags & WhiteOpeningFlag) {
        int32_t w = 25 * ((squares[E2] == WhitePawn) + (squares[D2] == WhitePawn)) +
                    20 * ((squares[WhiteQueenKnightPos] == WhiteKnight) +
                          (squares[WhiteKingKnightPos] == WhiteKnight) +
                          (squares[WhiteQueenBishopPos] == WhiteBishop) +
                          (squares[WhiteKingBishopPos] == WhiteBishop));
        if (w > 0)
            r -= w;
        else
            boardflags &= ~WhiteOpeningFlag;
    }
    if (boardflags & BlackOpeningFlag) {
        int32_t w = 25 * ((squares[E7] == BlackPawn) + (squares[D7] == BlackPawn)) +
                    20 * ((squares[BlackQueenKnightPos] == BlackKnight) +
                          (squares[BlackKingKnightPos] == BlackKnight) +
                          (squares[BlackQueenBishopPos] == BlackBishop) +
                          (squares[BlackKingBishopPos] == BlackBishop));
        if (w > 0)
            r += w;
        else
            boardflags &= ~BlackOpeningFlag;
    }
    return r;
}

// 50 when only White may still castle, -50 when only Black may: a lookup
// by the four castling bits.
int32_t Board13::evalcastle() const {
    return castleTerms[boardflags & (WhiteCastlingRights | BlackCastlingRights)];
}

// Neither side can mate: each has nothing, one knight or one bishop.
bool Board13::isDraw() const {
    return counts::noMatingMaterial(whitepieces) && counts::noMatingMaterial(blackpieces);
}
