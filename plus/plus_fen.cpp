// The FEN reader of obrix-plus, built on the board's own six-field reader.
#include <algorithm>
#include <vector>

#include "movegen/legality.h"
#include "plus/GoRequest.h"
#include "plus/PlusFen.h"
#include "plus/Tokens.h"

namespace plusfen {

namespace {

using B = Board13;

// Pawns on the edge ranks and armies no game can reach.
std::string checkMaterial(const std::string& placement) {
    int rank = 8;
    int pawns[2] = {0, 0}, pieces[2] = {0, 0};
    for (char c : placement) {
        if (c == '/') {
            rank--;
            continue;
        }
        if (c >= '1' && c <= '8') continue;
        const int side = (c >= 'a' && c <= 'z') ? 1 : 0;
        pieces[side]++;
        if (c == 'P' || c == 'p') {
            pawns[side]++;
            if (rank == 1 || rank == 8) return "a pawn stands on the first or last rank";
        }
    }
    for (int side = 0; side < 2; side++) {
        const char* name = side == 0 ? "White" : "Black";
        if (pawns[side] > 8) return std::string(name) + " has more than 8 pawns";
        if (pieces[side] > 16) return std::string(name) + " has more than 16 pieces";
    }
    return {};
}

// The rights the field asks for, as board flags.
int32_t rightsOf(const std::string& field) {
    int32_t rights = 0;
    if (field == "-") return 0;
    for (char c : field) {
        if (c == 'K') rights |= B::WhiteCanCastleShort;
        if (c == 'Q') rights |= B::WhiteCanCastleLong;
        if (c == 'k') rights |= B::BlackCanCastleShort;
        if (c == 'q') rights |= B::BlackCanCastleLong;
    }
    return rights;
}

std::string missingRight(int32_t lost) {
    if (lost & B::WhiteCanCastleShort) return "castling right K needs the king on e1 and a rook on h1";
    if (lost & B::WhiteCanCastleLong) return "castling right Q needs the king on e1 and a rook on a1";
    if (lost & B::BlackCanCastleShort) return "castling right k needs the king on e8 and a rook on h8";
    return "castling right q needs the king on e8 and a rook on a8";
}

}  // namespace

std::string setup(Board13& board, std::string_view fen, Setup& out) {
    std::vector<std::string> f = tokensOf(fen);
    if (f.size() < 2) return "a FEN needs at least the placement and the side to move";
    if (f.size() > 6) return "a FEN has at most six fields, got " + std::to_string(f.size());
    // Interfaces may leave out the last fields: no rights, no square, 0 1.
    static const char* const defaults[] = {"", "", "-", "-", "0", "1"};
    while (f.size() < 6) f.emplace_back(defaults[f.size()]);

    // Counters of any size are read; the fifty-move count stops at 100.
    int64_t halfmoves = 0, fullmoves = 0;
    if (!parseInteger(f[4], halfmoves) || halfmoves < 0 || !parseInteger(f[5], fullmoves) || fullmoves < 0)
        return "move counters must be non-negative integers";
    f[4] = "0";
    f[5] = "1";

    if (std::string e = checkMaterial(f[0]); !e.empty()) {
        // A malformed placement is better described by the board's reader.
        int32_t unused = 0;
        Board13 probe = board;
        if (std::string first = probe.readFen(f[0] + " " + f[1] + " - - 0 1", unused); !first.empty()) return first;
        return e;
    }
    const std::string text = f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " 0 1";
    int32_t colour = 0;
    if (std::string e = board.setupFen(text, colour); !e.empty()) return e;

    const int32_t asked = rightsOf(f[2]);
    if (const int32_t lost = asked & ~board.boardflags; lost != 0) return missingRight(lost);

    if (f[3] != "-") {
        if (board.epsquare == 0) return "no pawn can just have passed the en passant square " + f[3];
        // Kept only when a capture onto it is legal.
        bool capture = false;
        for (const std::string& m : legality::legalMoves(board, colour)) {
            if (m.compare(2, 2, f[3]) != 0 || m[0] == m[2]) continue;
            const int32_t from = B::FirstPos + 16 * ('8' - m[1]) + (m[0] - 'a');
            if ((board.squares[from] & 7) == 0) capture = true;
        }
        if (!capture) board.epsquare = 0;
    }
    board.fifty = static_cast<int8_t>(std::min<int64_t>(halfmoves, 100));
    out.colour = colour;
    out.halfmoves = board.fifty;
    return {};
}

}  // namespace plusfen
