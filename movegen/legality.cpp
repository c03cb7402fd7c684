// Legality: make the pseudo-legal move and let the opponent's generation
// tell, through `mate`, whether the mover's king could be taken.
#include "movegen/legality.h"

#include "board/MadeMove.h"
#include "movegen/GenerationScope.h"

namespace legality {

using B = Board13;

namespace {

using tables::kingSteps;
using tables::knightJumps;
constexpr int32_t orthogonalSteps[4] = {1, 16, -1, -16};
constexpr int32_t diagonalSteps[4] = {15, 17, -15, -17};

// Piece types by what their generation reaches, one bit per type 0-7:
// knight jumps (knight, archbishop, chancellor), king steps, the rook's
// lines (rook, chancellor, queen) and the bishop's (bishop, archbishop,
// queen). The king's type has every bit but moves by steps only.
constexpr uint32_t JumpTypes = 1u << 1 | 1u << 3 | 1u << 5;
constexpr uint32_t StepTypes = 1u << 7;
constexpr uint32_t RookLineTypes = tables::slidingTypes(tables::OrthogonalSlide);
constexpr uint32_t BishopLineTypes = tables::slidingTypes(tables::DiagonalSlide);

// Whether q, a square's content (piece, EmptySquare or Border), is a piece
// of colour whose type is in types.
constexpr bool isPiece(int32_t q, int32_t colour, uint32_t types) {
    return static_cast<uint32_t>(q - colour) < 8 && ((types >> (q & 7)) & 1) != 0;
}
static_assert(isPiece(B::BlackQueen, B::Black, RookLineTypes) &&
              !isPiece(B::WhiteQueen, B::Black, RookLineTypes));
static_assert(!isPiece(B::EmptySquare, B::White, 0xFF) && !isPiece(B::Border, B::White, 0xFF) &&
              !isPiece(B::EmptySquare, B::Black, 0xFF) && !isPiece(B::Border, B::Black, 0xFF));
static_assert(!isPiece(B::WhiteKing, B::White, RookLineTypes | BishopLineTypes | JumpTypes));

}  // namespace

MoveLegality::MoveLegality(B& board, int32_t c) : b(board), colour(c) {
    const int8_t* sq = b.squares;
    const int32_t them = colour ^ B::Black;
    king = colour == B::White ? b.whitekingpos : b.blackkingpos;
    uint64_t checkSquares = 0;
    auto note = [&](int32_t s) {
        checkers++;
        checkSquares |= 1ULL << tables::bitOfSquare[s];
    };
    // A white pawn takes toward rank 8 (steps -15, -17), a black one toward
    // rank 1.
    const int32_t pawn = them | B::WhitePawn;
    for (int32_t d : {15, 17}) {
        const int32_t s = colour == B::White ? king - d : king + d;
        if (sq[s] == pawn) note(s);
    }
    for (int32_t d : knightJumps)
        if (isPiece(sq[king + d], them, JumpTypes)) note(king + d);
    for (int32_t d : kingSteps)
        if (isPiece(sq[king + d], them, StepTypes)) note(king + d);
    auto line = [&](int32_t d, uint32_t types) {
        int32_t s = king + d;
        uint64_t between = 0;
        for (; sq[s] == B::EmptySquare; s += d) between |= 1ULL << tables::bitOfSquare[s];
        const int32_t q = sq[s];
        if (isPiece(q, them, types)) {
            note(s);
            checkSquares |= between;
            return;
        }
        if (!isPiece(q, colour, 0xFF)) return;
        int32_t t = s + d;
        while (sq[t] == B::EmptySquare) t += d;
        if (isPiece(sq[t], them, types)) {
            const int32_t bit = tables::bitOfSquare[s];
            pinned |= 1ULL << bit;
            pinStep[bit] = static_cast<int8_t>(d);
        }
    };
    for (int32_t d : orthogonalSteps) line(d, RookLineTypes);
    for (int32_t d : diagonalSteps) line(d, BishopLineTypes);
    evasions = checkers == 1 ? checkSquares : 0;
}

bool inCheck(B& b, int32_t colour) {
    // The opponent's generation one ply up, with nothing for it to consume;
    // king captures are listed whatever the setting.
    const GenerationScope<Keep::Squares> kept(b);
    b.epsquare = 0;
    b.ghostking = 0;
    b.generatenocapture = false;
    b.ply++;
    b.generateMovesAllPieces(colour ^ B::Black);
    b.ply--;
    return b.mate;
}

bool repliesAllow(B& b, int32_t them, bool listQuiet) {
    b.generatenocapture = listQuiet;
    b.generateMovesAllPieces(them);
    return !b.mate;
}

bool isLegalAfter(B& b, int32_t move, int32_t colour) {
    if (B::isCastle(move) && inCheck(b, colour)) return false;
    const GenerationScope<Keep::Squares> kept(b);
    b.epsquare = 0;
    b.ghostking = 0;
    const MadeMove made(b, move);
    return repliesAllow(b, colour ^ B::Black, false);
}

bool isLegalMove(B& b, int32_t move, int32_t colour) {
    if (move == 0 || b.ply + 2 >= B::Maxply) return false;
    const GenerationScope<Keep::Everything> kept(b);
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    bool listed = false;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0 && !listed; m = b.moveNext()) listed = m == move;
    return listed && isLegalAfter(b, move, colour);
}

int32_t firstLegalMove(B& b, int32_t colour) {
    const GenerationScope<Keep::Squares> kept(b);
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    if (b.ply + 2 >= B::Maxply) return 0;
    // The tests' reply generations must not replace the list's by-products.
    const GenerationScope<Keep::Everything> listed(b);
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
        if (isLegalAfter(b, m, colour)) return m;
    return 0;
}

std::vector<std::string> legalMoves(B& b, int32_t colour) {
    const GenerationScope<Keep::Squares> kept(b);
    std::vector<std::string> out;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) {
        if (!isLegalAfter(b, m, colour)) continue;
        std::string text = b.move2String(m);
        if (m & B::promotionmask) {
            for (char letter : {'q', 'r', 'b', 'n'}) {
                text.back() = letter;
                out.push_back(text);
            }
        } else {
            out.push_back(text);
        }
    }
    return out;
}

}  // namespace legality

std::string Board13::setupFen(std::string_view fen, int32_t& colour) {
    if (std::string e = readFen(fen, colour); !e.empty()) return e;
    if (legality::inCheck(*this, colour ^ Black)) return "the side not to move is in check";
    return {};
}
