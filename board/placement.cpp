// The key table and the report of a piece change below the root. The
// placement primitives themselves are inline in the board header.
#include "board/Board13.h"
#include "platform/platform.h"

namespace {

// Printed when a piece changes while the board has been unwound past its
// root, which means a new position arrived in the middle of a search.
void negativePlyLine(int32_t ply, char op, int32_t piece, int32_t square) {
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

}  // namespace

void Board13::drawKeys(uint64_t seed) {
    KeyRandom rnd(seed);
    for (auto& row : hashcodes)
        for (int32_t& key : row) key = static_cast<int32_t>(rnd.nextDouble() * 2147483647.0);
    for (int32_t p = 0; p < 16; p++)
        for (int32_t b = 0; b < 64; b++)
            keypairs[p][b] = static_cast<uint32_t>(hashcodes[p][b]) |
                             static_cast<uint64_t>(static_cast<uint32_t>(hashcodes[p][64 + b])) << 32;
    hashLow = 0;
    hashHigh = 0;
}

void Board13::reportNegativePly(char op, int32_t piece, int32_t square) const {
    negativePlyLine(ply, op, piece, square);
}
