// Move words as text: the protocol form, the debug form and the parser.
#include "board/Board13.h"

namespace {

// figureCode look-up that stays inside the string for words no generator
// would make (squares far outside the board).
char codeAt(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(tables::figureCode.size())
               ? tables::figureCode[static_cast<size_t>(index)]
               : '?';
}

void appendSquare(std::string& out, int32_t square) {
    const int32_t column = square & 15;
    const int32_t row = bits::sar32((square & 240) - Board13::FirstPos, 4);  // 0 for rank 8
    out += codeAt(26 + column);
    out += codeAt(15 + Board13::Rows - row);
}

// File letter "a"-"j" -> 0-9, anything else -1.
int32_t fileNumber(char c) { return c >= 'a' && c <= 'j' ? c - 'a' : -1; }

// Rank digit "1"-"9" -> 0-8 and "0" -> 9, anything else -1.
int32_t rankNumber(char c) {
    if (c >= '1' && c <= '9') return c - '1';
    return c == '0' ? 9 : -1;
}

}  // namespace

std::string Board13::move2String(int32_t move) const {
    std::string text;
    appendSquare(text, moveFrom(move));
    appendSquare(text, moveTo(move));
    if (isCastle(move)) {
        // Castling words name the rook and its king; the protocol wants the
        // king's move.
        if (text == "a1e1")
            text = "e1c1";
        else if (text == "h1e1")
            text = "e1g1";
        else if (text == "a8e8")
            text = "e8c8";
        else if (text == "h8e8")
            text = "e8g8";
    }
    if (move & promotionmask) text += 'q';
    return text;
}

std::string Board13::movePrint(int32_t move) const {
    if (move == 0) return "null";
    std::string text(1, tables::figureCode[static_cast<size_t>(movePiece(move))]);
    text += move2String(move);
    if (move & captureflag) {
        text += '(';
        text += tables::figureCode[static_cast<size_t>(moveCapturedPiece(move))];
        text += ')';
    }
    if (move & promotionmask) text += 'q';
    if (move & epmask) text += "ep";
    if (move & shortcastlemask) text += "(O-O)";
    if (move & longcastlemask) text += "(O-O-O)";
    return text;
}

int32_t Board13::moveParse(std::string_view text) const {
    if (text.size() < 4) return -1;
    const int32_t fromFile = fileNumber(text[0]), fromRank = rankNumber(text[1]);
    const int32_t toFile = fileNumber(text[2]), toRank = rankNumber(text[3]);
    if (fromFile < 0 || fromRank < 0 || toFile < 0 || toRank < 0) return -1;
    // Files i, j and ranks 9, 0 give border cells (16..169), still inside
    // the array; such a word matches no legal move.
    const int32_t from = (Rows - 1 - fromRank) * 16 + fromFile + FirstPos;
    const int32_t to = (Rows - 1 - toRank) * 16 + toFile + FirstPos;
    return moveCreateSpecial(from, to, squares[from], squares[to]);
}
