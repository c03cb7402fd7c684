// Position setup from the placement field of a FEN text.
#include "board/Board13.h"
#include "platform/platform.h"

namespace {

constexpr size_t slashCode = 36;

[[noreturn]] void textEnded(std::string_view fen) {
    throw SetupError("position text ends before the placement is complete: \"" + std::string(fen) + "\"");
}

}  // namespace

void Board13::boardSetup(std::string_view fen) {
    boardClear();
    const int32_t end = FirstPos + (Rows - 1) * 16 + Lines;  // the square after h1
    int32_t square = FirstPos;
    size_t i = 0;
    while (square < end) {
        if (i >= fen.size()) textEnded(fen);
        size_t code = tables::figureCode.find(fen[i++]);
        if (code == std::string_view::npos) {
            platform::writeLine("Out of board. -1");
        } else if (code < 16) {
            // A piece beyond the eighth square of its rank would land on a
            // Border cell: drop it and stay put until the next "/" or skip.
            if (squares[square] != Border) {
                addPiece(static_cast<int32_t>(code), square);
                square++;
            }
        } else if (code == slashCode) {
            square = (square & 240) + 16;
        } else {
            // "1"-"9" skip 1-9, "0" ten, "d"-"j" 14-20 ("a"-"c" are pieces).
            square += static_cast<int32_t>(code) - 15;
        }
    }
    ply = 0;
    epsquare = 0;
    ghostking = 0;
    // The character after the first blank (the side to move) is read but
    // unused here; a text ending in that blank is incomplete.
    size_t blank = fen.find(' ');
    size_t sideAt = blank == std::string_view::npos ? 0 : blank + 1;
    if (sideAt >= fen.size()) textEnded(fen);
}
