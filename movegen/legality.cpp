// Legality: make the pseudo-legal move and let the opponent's generation
// tell, through `mate`, whether the mover's king could be taken.
#include "movegen/legality.h"

#include "board/MadeMove.h"
#include "movegen/GenerationScope.h"

namespace legality {

using B = Board13;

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
