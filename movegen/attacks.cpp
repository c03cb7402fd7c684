// Check and attack tests without move generation. The check and piece tests
// see line pieces, pawns and knights; whatever they miss (castling rook
// checks, en passant discoveries, compound-piece jumps) shows up one ply
// later as a capturable king. The square test is complete, for one colour.
#include <array>

#include "board/Board13.h"
#include "movegen/check.h"

namespace {

// How a piece code attacks, for the one-colour square test: type bit 1
// jumps (knight and the compound pieces), the slides are those of
// board/tables.h, the king steps; pawns are looked at by their own
// squares. Empty and border cells attack nothing.
constexpr uint8_t Jumps = 1, Diagonals = tables::DiagonalSlide, Orthogonals = tables::OrthogonalSlide, Steps = 8;
constexpr std::array<uint8_t, 256> attackKinds = [] {
    std::array<uint8_t, 256> t{};
    for (int32_t code = 0; code < 16; code++) {
        const int32_t type = code & 7;
        int32_t kinds = type == 7 ? Steps : (type & 1) * Jumps;
        if (tables::slidesAlong(type, Diagonals)) kinds |= Diagonals;
        if (tables::slidesAlong(type, Orthogonals)) kinds |= Orthogonals;
        t[static_cast<size_t>(code)] = static_cast<uint8_t>(kinds);
    }
    return t;
}();
static_assert(attackKinds[Board13::WhiteArchbishop] == (Jumps | Diagonals));
static_assert(attackKinds[Board13::BlackChancellor] == (Jumps | Orthogonals));
static_assert(attackKinds[Board13::WhiteQueen] == (Diagonals | Orthogonals));
static_assert(attackKinds[Board13::BlackKing] == Steps && attackKinds[Board13::BlackPawn] == 0);
static_assert(attackKinds[Board13::EmptySquare] == 0 &&
              attackKinds[static_cast<uint8_t>(Board13::Border)] == 0);

struct Ray {
    int32_t step;
    uint8_t kind;  // the slide that runs along it
};
constexpr std::array<Ray, 8> rays = {{{-17, Diagonals},
                                      {-15, Diagonals},
                                      {15, Diagonals},
                                      {17, Diagonals},
                                      {-16, Orthogonals},
                                      {-1, Orthogonals},
                                      {1, Orthogonals},
                                      {16, Orthogonals}}};

}  // namespace

int32_t Board13::isCheck(int32_t pos, int32_t colour) const { return movegen::checkBy(*this, pos, colour); }

bool Board13::isAttack(int32_t pos, int32_t to) const {
    const int32_t p = squares[pos];
    const int32_t c = squares[to] & 8;
    if ((p & 7) == 7) return false;
    if (p == WhitePawn) return to == pos - 15 || to == pos - 17;
    if (p == BlackPawn) return to == pos + 15 || to == pos + 17;
    const int32_t d = tables::attackdir[static_cast<size_t>(pos - to + 128)];
    if (d == tables::NoLine) return false;
    if ((p & 7) == 1) return d == tables::KnightJump;
    if (d == tables::KnightJump) return false;
    const int32_t step = tables::lineStep(d);
    int32_t s = to + step;
    while (squares[s] == EmptySquare) s += step;
    const int32_t q = squares[s];
    if ((q & 7) == 7) return false;
    return tables::isEnemySlider(q, c, tables::slideOfLine(tables::isOrthogonalLine(d)));
}

bool Board13::moveInterception(int32_t move1, int32_t move2) const {
    const int32_t f = moveFrom(move2);
    const int32_t t = moveTo(move2);
    uint64_t mask;
    // Shift counts are taken modulo 64: a check along no line (kings side
    // by side give check word 1) names squares off the board.
    if (t < f)
        mask = tables::slidemask[static_cast<size_t>(f - t) & 127] << (moveBitpos(t) & 63);
    else
        mask = tables::slidemask[static_cast<size_t>(t - f) & 127] << (moveBitpos(f) & 63);
    return (mask >> moveBitpos(moveTo(move1)) & 1) != 0;
}

bool Board13::isSquareAttacked(int32_t pos, int32_t colour, int32_t vacated) const {
    const auto attacks = [&](int32_t s, uint8_t kind) {
        const int32_t q = squares[s];
        return (q & 8) == colour && (attackKinds[static_cast<uint8_t>(q)] & kind) != 0;
    };
    // A white pawn takes towards rank 8 (-15, -17), so it stands below pos.
    if (colour == White) {
        if (squares[pos + 15] == WhitePawn || squares[pos + 17] == WhitePawn) return true;
    } else if (squares[pos - 15] == BlackPawn || squares[pos - 17] == BlackPawn) {
        return true;
    }
    for (const int32_t d : tables::knightJumps)
        if (attacks(pos + d, Jumps)) return true;
    // The king steps along every ray; a slide stops at the first cell that
    // is not empty (a piece or the border) and passes the vacated square.
    for (const Ray& r : rays) {
        if (attacks(pos + r.step, Steps)) return true;
        int32_t s = pos + r.step;
        while (squares[s] == EmptySquare || s == vacated) s += r.step;
        if (attacks(s, r.kind)) return true;
    }
    return false;
}
