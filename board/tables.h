// Fixed tables of the board, computed at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "board/bits.h"

namespace tables {

// Piece letters (codes 0-15), the digits 1-9 and 0, the files a-j and "/".
// A look-up finds the first position, so "a", "b", "c" are black pieces.
inline constexpr std::string_view figureCode = "PNBARCQKpnbarcqk1234567890abcdefghij/";
static_assert(figureCode.size() == 37);

// Material by piece code; entry 16 (EmptySquare) is 0. Archbishop and
// chancellor count nothing.
inline constexpr std::array<int32_t, 17> figureValue = {90,   325,  325, 0,    500, 0,    945,   9000, -90,
                                                        -325, -325, 0,   -500, 0,   -945, -9000, 0};

// Packed-count increment by piece code (Board13::countIncrement of its
// type), 0 for the kings, which the counts leave out: placement adds it
// without testing the type.
inline constexpr std::array<int32_t, 16> packedCount = [] {
    std::array<int32_t, 16> t{};
    for (int p = 0; p < 16; p++) {
        const int type = p & 7;
        t[static_cast<size_t>(p)] = type == 7 ? 0 : type == 0 ? 1 : 1 << (2 * type + 2);
    }
    return t;
}();

// The king's steps and the knight's jumps on the 16 x 16 board, in the
// order generation lists their moves.
inline constexpr int32_t kingSteps[8] = {1, 17, 16, 15, -1, -17, -16, -15};
inline constexpr int32_t knightJumps[8] = {18, 33, 31, 14, -18, -33, -31, -14};

// attackdir[128 + a - b]: 0 no relation, 1 knight jump, otherwise
// (step + 32) | (64 if orthogonal), step leading from b toward a.
inline constexpr std::array<int8_t, 256> attackdir = [] {
    std::array<int8_t, 256> t{};
    for (int step : kingSteps) {
        bool orth = step == 1 || step == -1 || step == 16 || step == -16;
        int value = orth ? ((step + 32) | 64) : (step + 32);
        for (int k = 1; k <= 7; k++) t[128 + k * step] = static_cast<int8_t>(value);
    }
    constexpr int knight[8] = {146, 161, 159, 142, 110, 95, 97, 114};
    for (int i : knight) t[i] = 1;
    return t;
}();
static_assert(attackdir[128] == 0 && attackdir[23] == 17 && attackdir[240] == 112);

// Reading an attackdir entry d.
inline constexpr int32_t NoLine = 0, KnightJump = 1;
// The step of the line (d not NoLine or KnightJump).
constexpr int32_t lineStep(int32_t d) { return (d & 63) - 32; }
// Whether the line is a rank or file rather than a diagonal.
constexpr bool isOrthogonalLine(int32_t d) { return d > 64; }
static_assert(lineStep(attackdir[128 + 7 * 17]) == 17 && lineStep(attackdir[128 - 16]) == -16 &&
              isOrthogonalLine(attackdir[128 - 16]) && !isOrthogonalLine(attackdir[128 + 15]));

// Which pieces slide along a line: a type's bit 2 stands for the bishop's
// diagonals (bishop, archbishop, queen), its bit 4 for the rook's ranks
// and files (rook, chancellor, queen). The king's type 7 has both bits but
// only steps.
inline constexpr int32_t DiagonalSlide = 2, OrthogonalSlide = 4;
constexpr int32_t slideOfLine(bool orthogonal) { return orthogonal ? OrthogonalSlide : DiagonalSlide; }
constexpr bool slidesAlong(int32_t type, int32_t slide) { return type != 7 && (type & slide) != 0; }
// The types that slide along lines of slide, one bit per type 0-7.
constexpr uint32_t slidingTypes(int32_t slide) {
    uint32_t types = 0;
    for (int32_t t = 0; t < 8; t++)
        if (slidesAlong(t, slide)) types |= 1u << t;
    return types;
}
static_assert(slidingTypes(DiagonalSlide) == (1u << 2 | 1u << 3 | 1u << 6) &&
              slidingTypes(OrthogonalSlide) == (1u << 4 | 1u << 5 | 1u << 6));
// Whether q, a square's content other than a king, is a piece of the other
// colour than colour that slides along lines of slide: its colour bit
// differs from colour and its type has the slide's bit. Empty and border
// cells are neither.
constexpr bool isEnemySlider(int32_t q, int32_t colour, int32_t slide) {
    const int32_t kind = 8 | slide;
    return ((q ^ colour) & kind) == kind;
}
static_assert(isEnemySlider(14, 0, OrthogonalSlide) && isEnemySlider(11, 0, DiagonalSlide) &&
              !isEnemySlider(11, 0, OrthogonalSlide) && !isEnemySlider(6, 0, DiagonalSlide) &&
              !isEnemySlider(16, 0, DiagonalSlide) && !isEnemySlider(16, 8, OrthogonalSlide) &&
              !isEnemySlider(-128, 0, OrthogonalSlide) && !isEnemySlider(-128, 8, DiagonalSlide));

// slidemask[d]: the segment of a line with square difference d, both ends
// included, relative to bit 0.
inline constexpr std::array<uint64_t, 128> slidemask = [] {
    std::array<uint64_t, 128> t{};
    constexpr int pairs[4][2] = {{1, 1}, {15, 7}, {16, 8}, {17, 9}};
    for (auto& p : pairs) {
        int d = 0;
        uint64_t mask = 1;
        for (int k = 0; k < 7; k++) {
            d += p[0];
            mask |= mask << p[1];
            t[d] = mask;
        }
    }
    return t;
}();
static_assert(slidemask[32] == 0x10101 && slidemask[14] == 0 && slidemask[7] == 0xFF);

// Bit index of each board cell, exactly as Board13::moveBitpos computes it.
inline constexpr std::array<int8_t, 256> bitOfSquare = [] {
    std::array<int8_t, 256> t{};
    for (int s = 0; s < 256; s++) t[s] = static_cast<int8_t>(bits::sar32((s & 240) - 48, 1) | (s & 7));
    return t;
}();
static_assert(bitOfSquare[48] == 0 && bitOfSquare[55] == 7 && bitOfSquare[160] == 56 &&
              bitOfSquare[167] == 63);

// Board cell of each bit index, the inverse of bitOfSquare on the playing
// squares.
inline constexpr std::array<uint8_t, 64> cellOfBit = [] {
    std::array<uint8_t, 64> t{};
    for (int bit = 0; bit < 64; bit++) t[bit] = static_cast<uint8_t>((3 + (bit >> 3)) * 16 + (bit & 7));
    return t;
}();
static_assert([] {
    for (int bit = 0; bit < 64; bit++)
        if (bitOfSquare[cellOfBit[bit]] != bit) return false;
    return true;
}());

}  // namespace tables
