// Construction, clearing and the history table of the board.
#include <algorithm>

#include "board/Board13.h"

Board13::Board13(uint64_t seed, int variant) {
    (void)variant;  // standard chess only
    whitepieces = 0;
    blackpieces = 0;
    ply = 0;
    moveindex = 0;
    captureindex = 0;
    epsquare = 0;
    ghostking = 0;
    // Until a position places its kings the king squares are their home
    // squares, not 0: a position set up without a king keeps them, and the
    // check test and the evaluation look around them on the board.
    whitekingpos = WhiteKingRookPos - 3;
    blackkingpos = BlackKingRookPos - 3;
    generatenocapture = true;
    mate = false;
    onlywhiteking = false;
    onlyblackking = false;
    // attackdir and slidemask are compile-time tables; only the keys are
    // drawn here.
    drawKeys(seed);
    pawnCacheInit();
    boardClear();
    historyClear();
    std::fill(std::begin(movelist), std::end(movelist), 0);
    std::fill(std::begin(movepointers), std::end(movepointers), 0);
}

void Board13::boardClear() {
    std::fill(std::begin(squares), std::end(squares), Border);
    for (int32_t i = 0; i < Rows; i++)
        for (int32_t j = 0; j < Lines; j++) squares[FirstPos + 16 * i + j] = EmptySquare;
    material = 0;
    whitepawns = 0;
    blackpawns = 0;
    whiteoccupied = 0;
    blackoccupied = 0;
    whiterooks = 0;
    blackrooks = 0;
    wpawnadvance = 0;
    bpawnadvance = 0;
    whitepieces = 0;
    blackpieces = 0;
    hashLow = 0;
    hashHigh = 0;
}

void Board13::historyClear() {
    for (auto& row : history) std::fill(std::begin(row), std::end(row), 0);
}

void Board13::historyAge() {
    for (auto& row : history)
        for (int32_t& h : row) h = bits::sar32(h, 2);
}
