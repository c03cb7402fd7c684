// Legal-move counting with the engine's own generator: make each
// pseudo-legal move and let the opponent's generation tell, through `mate`,
// whether the mover's king could be taken.
#include "movegen/perft.h"

#include <cctype>

namespace {

using B = Board13;

constexpr int32_t promotionPieces[4] = {B::WhiteQueen, B::WhiteRook, B::WhiteBishop, B::WhiteKnight};

// Opponent's generation one ply up, with nothing for it to consume.
bool attacked(B& b, int32_t colour) {
    const int32_t ep = b.epsquare, gk = b.ghostking;
    const bool gnc = b.generatenocapture;
    b.epsquare = 0;
    b.ghostking = 0;
    b.generatenocapture = false;  // king captures are listed regardless
    b.ply++;
    b.generateMovesAllPieces(colour ^ B::Black);
    b.ply--;
    const bool r = b.mate;
    b.epsquare = ep;
    b.ghostking = gk;
    b.generatenocapture = gnc;
    return r;
}

// Generates the reply list after a made move; true when the move was legal.
// A leaf only needs the mate flag, which captures and the virtual quiet
// moves decide, so it skips listing quiet moves.
bool replyGenerated(B& b, int32_t them, int depth) {
    b.generatenocapture = depth > 1;
    b.generateMovesAllPieces(them);
    return !b.mate;
}

uint64_t walk(B& b, int32_t colour, int depth);

// The four promotions of a made queen promotion whose reply list is
// generated: the queen itself, then rook, bishop and knight put in its
// place. The piece does not change legality, only what follows.
void promotionCounts(B& b, int32_t move, int32_t them, int depth, uint64_t out[4]) {
    if (depth == 1) {
        for (int k = 0; k < 4; k++) out[k] = 1;
        return;
    }
    const int32_t to = B::moveTo(move);
    const int32_t colour = them ^ B::Black;
    out[0] = walk(b, them, depth - 1);
    for (int k = 1; k < 4; k++) {
        b.delPiece(colour | B::WhiteQueen, to);
        b.addPiece(colour | promotionPieces[k], to);
        replyGenerated(b, them, depth);
        out[k] = walk(b, them, depth - 1);
        b.delPiece(colour | promotionPieces[k], to);
        b.addPiece(colour | B::WhiteQueen, to);
    }
}

// Leaves depth plies below the current position, whose list for colour is
// generated at the current ply.
uint64_t walk(B& b, int32_t colour, int depth) {
    const int32_t flags = b.boardflags;
    const int8_t fifty = b.fifty;
    const int32_t them = colour ^ B::Black;
    int check = -1;  // computed at the first castling move
    uint64_t total = 0;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) {
        if (B::isCastle(m)) {
            if (check < 0) check = attacked(b, colour);
            if (check) continue;
        }
        b.doMove(m);
        if (replyGenerated(b, them, depth)) {
            if (m & B::promotionmask) {
                uint64_t c[4];
                promotionCounts(b, m, them, depth, c);
                total += c[0] + c[1] + c[2] + c[3];
            } else {
                total += depth > 1 ? walk(b, them, depth - 1) : 1;
            }
        }
        b.undoMove(m);
        b.boardflags = flags;
        b.fifty = fifty;
    }
    return total;
}

int32_t squareOf(char file, char rank) { return B::FirstPos + 16 * ('8' - rank) + (file - 'a'); }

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
            return std::string("unexpected character '") + c + "' in the placement";
        }
        if (file > 8) return "rank " + std::to_string(8 - rank) + " has more than 8 squares";
    }
    if (rank != 7 || file != 8) return "the placement does not have 8 ranks of 8 squares";
    if (whiteKings != 1 || blackKings != 1) return "each side needs exactly one king";
    return {};
}

}  // namespace

namespace perft {

std::string setupFen(Board13& b, std::string_view fen, int32_t& colour) {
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
        b.boardSetup(std::string(f[0]) + " " + std::string(f[1]));
    } catch (const SetupError& e) {
        return e.what();
    }
    colour = whiteToMove ? B::White : B::Black;
    // Rights whose king or rook is not at home could never be used.
    const bool wk = b.squares[164] == B::WhiteKing, bk = b.squares[52] == B::BlackKing;
    if (!wk || b.squares[B::WhiteQueenRookPos] != B::WhiteRook) rights &= ~B::WhiteCanCastleLong;
    if (!wk || b.squares[B::WhiteKingRookPos] != B::WhiteRook) rights &= ~B::WhiteCanCastleShort;
    if (!bk || b.squares[B::BlackQueenRookPos] != B::BlackRook) rights &= ~B::BlackCanCastleLong;
    if (!bk || b.squares[B::BlackKingRookPos] != B::BlackRook) rights &= ~B::BlackCanCastleShort;
    b.boardflags = rights;
    // Keep the square only when a pawn can just have passed it.
    if (ep != 0) {
        const int32_t pawnAt = whiteToMove ? ep + 16 : ep - 16;
        const int32_t startAt = whiteToMove ? ep - 16 : ep + 16;
        const int32_t pawn = whiteToMove ? B::BlackPawn : B::WhitePawn;
        if (b.squares[pawnAt] != pawn || b.squares[ep] != B::EmptySquare ||
            b.squares[startAt] != B::EmptySquare)
            ep = 0;
    }
    b.epsquare = ep;
    b.ghostking = 0;
    b.fifty = 0;
    b.ply = 0;
    if (attacked(b, colour ^ B::Black)) return "the side not to move is in check";
    return {};
}

bool inCheck(Board13& b, int32_t colour) { return attacked(b, colour); }

bool isLegalAfter(Board13& b, int32_t move, int32_t colour) {
    const int32_t ep = b.epsquare, gk = b.ghostking, flags = b.boardflags;
    const int8_t fifty = b.fifty;
    const bool gnc = b.generatenocapture;
    bool legal = !(B::isCastle(move) && attacked(b, colour));
    if (legal) {
        b.epsquare = 0;
        b.ghostking = 0;
        b.doMove(move);
        legal = replyGenerated(b, colour ^ B::Black, 1);
        b.undoMove(move);
    }
    b.epsquare = ep;
    b.ghostking = gk;
    b.boardflags = flags;
    b.fifty = fifty;
    b.generatenocapture = gnc;
    return legal;
}

std::vector<std::string> legalMoves(Board13& b, int32_t colour) {
    const int32_t ep = b.epsquare, gk = b.ghostking;
    const bool gnc = b.generatenocapture;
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
    b.epsquare = ep;
    b.ghostking = gk;
    b.generatenocapture = gnc;
    return out;
}

uint64_t count(Board13& b, int32_t colour, int depth) {
    if (depth <= 0) return 1;
    if (b.ply + depth >= B::Maxply) return 0;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    return walk(b, colour, depth);
}

std::vector<RootMove> divide(Board13& b, int32_t colour, int depth,
                             const std::function<void(const RootMove&, size_t done)>& progress) {
    std::vector<RootMove> out;
    if (depth <= 0 || b.ply + depth >= B::Maxply) return out;
    const int32_t flags = b.boardflags;
    const int8_t fifty = b.fifty;
    const int32_t them = colour ^ B::Black;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    int check = -1;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) {
        if (B::isCastle(m)) {
            if (check < 0) check = attacked(b, colour);
            if (check) continue;
        }
        const std::string text = b.move2String(m);
        b.doMove(m);
        if (replyGenerated(b, them, depth)) {
            if (m & B::promotionmask) {
                uint64_t c[4];
                promotionCounts(b, m, them, depth, c);
                const char letters[4] = {'q', 'r', 'b', 'n'};
                for (int k = 0; k < 4; k++) {
                    out.push_back({text.substr(0, 4) + letters[k], c[k]});
                    if (progress) progress(out.back(), out.size());
                }
            } else {
                out.push_back({text, depth > 1 ? walk(b, them, depth - 1) : 1});
                if (progress) progress(out.back(), out.size());
            }
        }
        b.undoMove(m);
        b.boardflags = flags;
        b.fifty = fifty;
    }
    return out;
}

}  // namespace perft
