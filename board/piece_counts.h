// Readers of the packed piece counts (whitepieces, blackpieces). Each side's
// pieces but the king are one sum of per-piece increments:
//
//   bits  0-3   pawns        (increment 1)
//   bits  4-5   knights      (16)
//   bits  6-7   bishops      (64)
//   bits  8-9   archbishops  (256)
//   bits 10-11  rooks        (1024)
//   bits 12-13  chancellors  (4096)
//   bits 14-    queens       (16384)
//
// A plain sum: a fourth knight, bishop, archbishop, rook or chancellor
// carries into the next field, and eight pawns reach bit 3. The evaluation
// and the search read the words only through these functions.
#pragma once

#include <cstdint>

namespace counts {

inline constexpr int32_t OnePawn = 1, OneKnight = 16, OneBishop = 64, OneQueen = 16384;

constexpr int32_t pawnCount(int32_t count) { return count & 15; }
constexpr int32_t knightCount(int32_t count) { return (count >> 4) & 3; }
constexpr int32_t bishopCount(int32_t count) { return (count >> 6) & 3; }
constexpr int32_t rookCount(int32_t count) { return (count >> 10) & 3; }
constexpr int32_t queenCount(int32_t count) { return count >> 14; }

// Whether the side has a piece besides its pawns and king.
constexpr bool hasPieceOtherThanPawns(int32_t count) { return (count & -16) != 0; }

// Whether the side has a queen: the queen field is open-ended, so any count
// from bit 14 up is one (a fourth queen reaches bit 16).
constexpr bool hasQueen(int32_t count) { return (count >> 14) != 0; }

// Whether the side has no pawn: all four bits of the pawn field are clear
// (eight pawns reach bit 3).
constexpr bool noPawns(int32_t count) { return (count & 15) == 0; }

// Nothing at all, a single knight or a single bishop: no mating material.
constexpr bool noMatingMaterial(int32_t count) { return count == 0 || count == OneKnight || count == OneBishop; }

// Exactly one knight or one bishop and nothing else.
constexpr bool loneMinor(int32_t count) { return count == OneKnight || count == OneBishop; }

// Exactly one pawn and nothing else.
constexpr bool lonePawn(int32_t count) { return count == OnePawn; }

// The start position's army: 8 pawns, 2 knights, 2 bishops, 2 rooks, a queen.
static_assert(pawnCount(18600) == 8 && knightCount(18600) == 2 && bishopCount(18600) == 2 &&
              rookCount(18600) == 2 && queenCount(18600) == 1 && hasQueen(18600));
// Eight pawns reach bit 3, and are still no piece.
static_assert(!hasPieceOtherThanPawns(8) && !hasPieceOtherThanPawns(7) && hasPieceOtherThanPawns(OneKnight));
static_assert(noPawns(0) && noPawns(OneKnight) && !noPawns(8) && !noPawns(7));
// Four queens, and the start army with three more, still have a queen.
static_assert(hasQueen(4 * OneQueen) && hasQueen(18600 + 3 * OneQueen) && !hasQueen(OneQueen - 1));
// Four knights read as one bishop.
static_assert(knightCount(4 * OneKnight) == 0 && bishopCount(4 * OneKnight) == 1);

}  // namespace counts
