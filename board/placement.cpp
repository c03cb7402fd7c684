// Piece placement with the incremental key and summaries, and the key table.
#include "board/Board13.h"
#include "platform/platform.h"

namespace {

// Printed when a piece changes while the board has been unwound past its
// root, which means a new position arrived in the middle of a search.
void reportNegativePly(int32_t ply, char op, int32_t piece, int32_t square) {
    std::string line = "info string Ply: ";
    line += std::to_string(ply);
    line += ", ";
    line += op;
    line += ':';
    line += tables::figureCode[static_cast<size_t>(piece & 15)];
    line += ',';
    line += std::to_string(square);
    platform::writeLine(line);
}

// Packed-count increment of a piece type other than the king.
constexpr int32_t countIncrement(int32_t type) { return type == 0 ? 1 : 1 << (2 * type + 2); }

}  // namespace

void Board13::drawKeys(uint64_t seed) {
    KeyRandom rnd(seed);
    for (auto& row : hashcodes)
        for (int32_t& key : row) key = static_cast<int32_t>(rnd.nextDouble() * 2147483647.0);
    hashLow = 0;
    hashHigh = 0;
}

void Board13::addPiece(int32_t piece, int32_t square) {
    int32_t b = moveBitpos(square);
    int32_t t = piece & 7;
    bool black = (piece & Black) != 0;
    if (ply < 0) reportNegativePly(ply, 'A', piece, square);
    squares[square] = static_cast<int8_t>(piece);
    if (piece == WhiteKing)
        whitekingpos = square;
    else if (piece == BlackKing)
        blackkingpos = square;
    else if (black)
        blackpieces += countIncrement(t);
    else
        whitepieces += countIncrement(t);
    hashLow ^= hashcodes[piece][b];
    hashHigh ^= hashcodes[piece][64 + b];
    material += tables::figureValue[piece];
    if (piece == WhitePawn)
        whitepawns |= 1ULL << b;
    else if (piece == BlackPawn)
        blackpawns |= 1ULL << b;
}

void Board13::delPiece(int32_t piece, int32_t square) {
    int32_t b = moveBitpos(square);
    int32_t t = piece & 7;
    bool black = (piece & Black) != 0;
    squares[square] = EmptySquare;
    if (t != 7) {
        if (black)
            blackpieces -= countIncrement(t);
        else
            whitepieces -= countIncrement(t);
    }
    hashLow ^= hashcodes[piece][b];
    hashHigh ^= hashcodes[piece][64 + b];
    if (ply < 0) reportNegativePly(ply, 'D', piece, square);
    material -= tables::figureValue[piece];
    if (piece == WhitePawn)
        whitepawns ^= 1ULL << b;
    else if (piece == BlackPawn)
        blackpawns ^= 1ULL << b;
}
