// King shelter, development, castling rights and the material draw test.
// All terms are from White's point of view.
#include <array>

#include "board/Board13.h"

namespace {

constexpr int32_t E2 = 148, D2 = 147, E7 = 68, D7 = 67;

inline constexpr std::array<int8_t, 16> castleTerms = [] {
    std::array<int8_t, 16> t{};
    for (int32_t f = 0; f < 16; f++) t[f] = static_cast<int8_t>(50 * (((f & 3) != 0) - ((f & 12) != 0)));
    return t;
}();

}  // namespace

// Pawn shield of a king that can no longer castle, while the opponent still
// has a queen. For White an off-board square in front counts as shelter;
// for Black only the two diagonal ones do.
int32_t Board13::evalKing() const {
    int32_t a = 0, b = 0;
    if ((boardflags & 3) == 0 && (blackpieces & 0xC000) != 0) {
        const int32_t k = whitekingpos;
        int32_t n = (squares[k - 17] <= 0) + (squares[k - 16] <= 0) + (squares[k - 15] <= 0);
        a = 20 * n - 70;
    }
    if ((boardflags & 12) == 0 && (whitepieces & 0xC000) != 0) {
        const int32_t k = blackkingpos;
        int32_t m = (squares[k + 15] == BlackPawn) + (squares[k + 16] == BlackPawn) +
                    (squares[k + 17] == BlackPawn) + (squares[k + 15] == Border) +
                    (squares[k + 17] == Border);
        b = 70 - 20 * m;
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
    return castleTerms[boardflags & (WhiteCanCastleLong | WhiteCanCastleShort | BlackCanCastleLong | BlackCanCastleShort)];
}

// Neither side can mate: each has nothing, one knight or one bishop.
bool Board13::isDraw() const {
    auto drawn = [](int32_t count) { return count == 0 || count == 16 || count == 64; };
    return drawn(whitepieces) && drawn(blackpieces);
}
