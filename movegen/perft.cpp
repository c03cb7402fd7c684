// Legal-move counting with the engine's own generator: make each
// pseudo-legal move and count below it when the legality rule allows it;
// the bulk method counts the last ply without making its moves.
#include "movegen/perft.h"

#include "board/MadeMove.h"
#include "movegen/legality.h"

namespace {

using B = Board13;

constexpr int32_t promotionPieces[4] = {B::WhiteQueen, B::WhiteRook, B::WhiteBishop, B::WhiteKnight};

// Generates the reply list after a made move; true when the move was legal.
// A leaf only needs the legality answer, so it skips listing quiet moves.
bool replyGenerated(B& b, int32_t them, int depth) { return legality::repliesAllow(b, them, depth > 1); }

template <bool Bulk>
uint64_t walk(B& b, int32_t colour, int depth);

// The legal moves of colour's list generated at the current ply, each
// promotion four times: the leaves one ply below.
uint64_t leaves(B& b, int32_t colour) {
    legality::MoveLegality rule(b, colour);
    uint64_t total = 0;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
        if (rule.legal(m)) total += (m & B::promotionmask) ? 4 : 1;
    return total;
}

// The four promotions of a made queen promotion whose reply list is
// generated: the queen itself, then rook, bishop and knight put in its
// place. The piece does not change legality, only what follows.
template <bool Bulk>
void promotionCounts(B& b, int32_t move, int32_t them, int depth, uint64_t out[4]) {
    if (depth == 1) {
        for (int k = 0; k < 4; k++) out[k] = 1;
        return;
    }
    const int32_t to = B::moveTo(move);
    const int32_t colour = them ^ B::Black;
    out[0] = walk<Bulk>(b, them, depth - 1);
    for (int k = 1; k < 4; k++) {
        b.delPiece(colour | B::WhiteQueen, to);
        b.addPiece(colour | promotionPieces[k], to);
        replyGenerated(b, them, depth);
        out[k] = walk<Bulk>(b, them, depth - 1);
        b.delPiece(colour | promotionPieces[k], to);
        b.addPiece(colour | B::WhiteQueen, to);
    }
}

// Leaves depth plies below the current position, whose list for colour is
// generated at the current ply.
template <bool Bulk>
uint64_t walk(B& b, int32_t colour, int depth) {
    if constexpr (Bulk)
        if (depth == 1) return leaves(b, colour);
    const int32_t flags = b.boardflags;
    const int8_t fifty = b.fifty;
    const int32_t them = colour ^ B::Black;
    int check = -1;  // computed at the first castling move
    uint64_t total = 0;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) {
        if (B::isCastle(m)) {
            if (check < 0) check = legality::inCheck(b, colour);
            if (check) continue;
        }
        const MadeMove made(b, m, flags, fifty);
        if (!replyGenerated(b, them, depth)) continue;
        if (m & B::promotionmask) {
            uint64_t c[4];
            promotionCounts<Bulk>(b, m, them, depth, c);
            total += c[0] + c[1] + c[2] + c[3];
        } else {
            total += depth > 1 ? walk<Bulk>(b, them, depth - 1) : 1;
        }
    }
    return total;
}

}  // namespace

namespace perft {

uint64_t count(Board13& b, int32_t colour, int depth, Method method) {
    if (depth <= 0) return 1;
    if (b.ply + depth >= B::Maxply) return 0;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    return method == Method::Bulk ? walk<true>(b, colour, depth) : walk<false>(b, colour, depth);
}

std::vector<RootMove> divide(Board13& b, int32_t colour, int depth,
                             const std::function<void(const RootMove&, size_t done)>& progress,
                             Method method) {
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
            if (check < 0) check = legality::inCheck(b, colour);
            if (check) continue;
        }
        const std::string text = b.move2String(m);
        const MadeMove made(b, m, flags, fifty);
        if (!replyGenerated(b, them, depth)) continue;
        if (m & B::promotionmask) {
            uint64_t c[4];
            if (method == Method::Bulk)
                promotionCounts<true>(b, m, them, depth, c);
            else
                promotionCounts<false>(b, m, them, depth, c);
            const char letters[4] = {'q', 'r', 'b', 'n'};
            for (int k = 0; k < 4; k++) {
                out.push_back({text.substr(0, 4) + letters[k], c[k]});
                if (progress) progress(out.back(), out.size());
            }
        } else {
            const uint64_t n = depth == 1               ? 1
                               : method == Method::Bulk ? walk<true>(b, them, depth - 1)
                                                        : walk<false>(b, them, depth - 1);
            out.push_back({text, n});
            if (progress) progress(out.back(), out.size());
        }
    }
    return out;
}

}  // namespace perft
