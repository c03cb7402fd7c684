// Position setup from FEN text: the engine's own placement reader, and the
// six-field reader built on it (the check test that completes it is in
// movegen/legality.cpp).
#include <cctype>
#include <vector>

#include "board/Board13.h"
#include "platform/platform.h"

namespace {

using B = Board13;

constexpr size_t slashCode = 36;

[[noreturn]] void textEnded(std::string_view fen) {
    throw SetupError("position text ends before the placement is complete: \"" + std::string(fen) + "\"");
}

constexpr int32_t squareOf(char file, char rank) { return B::FirstPos + 16 * ('8' - rank) + (file - 'a'); }

// A king must stand on its home square for its side's castling rights to count.
static_assert(squareOf('e', '1') == B::WhiteKingHomePos && squareOf('e', '8') == B::BlackKingHomePos);

std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) j++;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

bool isNumber(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The placement checked before boardSetup reads it, which accepts far more.
std::string checkPlacement(std::string_view placement) {
    int rank = 0, file = 0, whiteKings = 0, blackKings = 0;
    for (char c : placement) {
        if (c == '/') {
            if (file != 8) return "rank " + std::to_string(8 - rank) + " does not have 8 squares";
            rank++;
            file = 0;
            if (rank > 7) return "more than 8 ranks";
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (std::string_view("PNBARCQKpnbarcqk").find(c) != std::string_view::npos) {
            file++;
            whiteKings += c == 'K';
            blackKings += c == 'k';
        } else {
            // Appended piece by piece: GCC 12 takes the chain of + on a
            // temporary, once inlined, for a copy that overflows.
            std::string text = "unexpected character '";
            text += c;
            text += "' in the placement";
            return text;
        }
        if (file > 8) return "rank " + std::to_string(8 - rank) + " has more than 8 squares";
    }
    if (rank != 7 || file != 8) return "the placement does not have 8 ranks of 8 squares";
    if (whiteKings != 1 || blackKings != 1) return "each side needs exactly one king";
    return {};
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

std::string Board13::readFen(std::string_view fen, int32_t& colour) {
    const std::vector<std::string_view> f = fields(fen);
    if (f.size() != 6) return "a FEN needs six fields, got " + std::to_string(f.size());
    if (std::string e = checkPlacement(f[0]); !e.empty()) return e;
    if (f[1] != "w" && f[1] != "b") return "side to move must be w or b";
    int32_t rights = 0;
    if (f[2] != "-") {
        for (char c : f[2]) {
            const size_t k = std::string_view("QKqk").find(c);
            if (k == std::string_view::npos) return "castling field must be - or letters of KQkq";
            if (rights & (1 << k)) return "castling field repeats a letter";
            rights |= 1 << k;
        }
    }
    const bool whiteToMove = f[1] == "w";
    int32_t ep = 0;
    if (f[3] != "-") {
        if (f[3].size() != 2 || f[3][0] < 'a' || f[3][0] > 'h' || (f[3][1] != '3' && f[3][1] != '6'))
            return "en passant field must be - or a square on rank 3 or 6";
        if ((f[3][1] == '6') != whiteToMove) return "en passant square does not fit the side to move";
        ep = squareOf(f[3][0], f[3][1]);
    }
    if (!isNumber(f[4]) || !isNumber(f[5])) return "move counters must be non-negative integers";

    try {
        boardSetup(std::string(f[0]) + " " + std::string(f[1]));
    } catch (const SetupError& e) {
        return e.what();
    }
    colour = whiteToMove ? White : Black;
    // Rights whose king or rook is not at home could never be used.
    const bool wk = squares[WhiteKingHomePos] == WhiteKing, bk = squares[BlackKingHomePos] == BlackKing;
    if (!wk || squares[WhiteQueenRookPos] != WhiteRook) rights &= ~WhiteCanCastleLong;
    if (!wk || squares[WhiteKingRookPos] != WhiteRook) rights &= ~WhiteCanCastleShort;
    if (!bk || squares[BlackQueenRookPos] != BlackRook) rights &= ~BlackCanCastleLong;
    if (!bk || squares[BlackKingRookPos] != BlackRook) rights &= ~BlackCanCastleShort;
    boardflags = rights;
    // Keep the square only when a pawn can just have passed it.
    if (ep != 0) {
        const int32_t pawnAt = whiteToMove ? ep + 16 : ep - 16;
        const int32_t startAt = whiteToMove ? ep - 16 : ep + 16;
        const int32_t pawn = whiteToMove ? BlackPawn : WhitePawn;
        if (squares[pawnAt] != pawn || squares[ep] != EmptySquare || squares[startAt] != EmptySquare) ep = 0;
    }
    epsquare = ep;
    ghostking = 0;
    fifty = 0;
    ply = 0;
    return {};
}
