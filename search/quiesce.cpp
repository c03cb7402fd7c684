// Quiescence search: below the horizon the side to move may stand pat on the
// static score or try its captures, promotions and castling moves, best
// first. Each capture goes back through alphaBeta at depth 0, so a capture
// that gives check gets a full-width look at all replies.
#include "search/Game14.h"

int32_t Game14::Quiesc(int32_t alpha, int32_t beta, int32_t colour, int32_t bonus) {
    SearchPly* const ss = searchstack;
    ss->colour = colour;
    ss->bonus = bonus;
    return Quiesc(ss, alpha, beta);
}

int32_t Game14::Quiesc(SearchPly* ss, int32_t alpha, int32_t beta) {
    const int32_t h = historyindex;
    // Static score; a line at the end of the move lists or of the history
    // stops here.
    const int32_t e = bits::add32(Eval(ss->colour), ss->bonus);
    if (b.ply >= Board13::Maxply || h + 1 >= Maxmovenumber) return e;

    // Stand pat.
    if (e >= beta) {
        int32_t* const entry = historyEntry(h);  // in range past the guard
        entry[BEST] = 0;
        entry[LEGALS] = 0;
        return e;
    }
    return quiesceCaptures(ss, e > alpha ? e : alpha, beta, e);
}

// Out of line: most quiescence nodes stand pat, and they then run without
// this loop's frame and saved registers (measured).
[[gnu::noinline]] int32_t Game14::quiesceCaptures(SearchPly* ss, int32_t alpha, int32_t beta, int32_t e) {
    const int32_t h = historyindex;
    const int32_t colour = ss->colour;
    int32_t* const entry = historyEntry(h);  // in range past Quiesc's guard
    // Capture side only; a king capture means the move here was illegal.
    MoveSelector ms(*this, colour, 0);
    if (b.mate) {
        entry[BEST] = 0;
        entry[LEGALS] = 0;
        return MATESCORE;
    }

    // Every reply is handed the same side and bonus.
    SearchPly* const child = ss + 1;
    child->colour = 8 - colour;
    child->bonus = -ss->bonus;
    const int32_t state = b.boardflags;
    int32_t best = 0;
    int32_t maxval = e;
    for (int32_t move = ms.selectCapture(); move != 0; move = ms.selectCapture()) {
        b.doMove(move);
        qnodes++;
        entry[ACTUAL] = move;
        historyindex = h + 1;
        int32_t value = -quiescenceReply(child, -beta, -alpha, move);
        value = adjustMateScore(value);
        // Unmade by hand, not by a MadeMove: here the fifty count stays as
        // the move set it (a capture's 0), as it always has; putting it back
        // could change which castling lines below count as fifty-move draws.
        b.undoMove(move);
        b.boardflags = state;
        historyindex = h;
        entry[ACTUAL] = 0;
        // A stop found in a tree of quiescence moves unwinds it at once;
        // ordinary searches finish their capture lines.
        if (stopflag && quiescenceOverdue()) break;
        if (value > maxval) {
            maxval = value;
            if (value > alpha) {
                best = move;
                if (value >= beta) break;
                alpha = value;
            }
        }
    }
    entry[BEST] = best;
    entry[LEGALS] = 0;
    return maxval;
}
