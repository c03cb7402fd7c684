// The full-width search: a fail-soft principal variation search over
// pseudo-legal moves. An illegal move is refused right after it is made when
// it uncovers a line onto the own king, and otherwise one ply lower, where
// the side to move can take a king and answers MATESCORE at once.
#include "board/MadeMove.h"
#include "movegen/GenerationScope.h"
#include "movegen/check.h"
#include "movegen/legality.h"
#include "platform/platform.h"
#include "search/Game14.h"

using B = Board13;

// ---- Debug traces --------------------------------------------------------------

namespace {

// The move a node near the root is about to search.
[[gnu::cold]] [[gnu::noinline]] void traceMoveStart(const B& b, int32_t depth, int32_t move, int32_t alpha,
                                                    int32_t beta) {
    platform::writeLine("info string Depth: " + std::to_string(depth) + ", move: " + b.movePrint(move) +
                        ", alpha: " + std::to_string(alpha) + ", beta: " + std::to_string(beta));
}

// The value a move next to the root came back with.
[[gnu::cold]] [[gnu::noinline]] void traceMoveValue(const B& b, int32_t depth, int32_t move, int32_t value,
                                                    int8_t legalmoves) {
    platform::writeLine("info string Depth: " + std::to_string(depth) + ", move: " + b.movePrint(move) +
                        ", value: " + std::to_string(value) + ", legal moves: " + std::to_string(legalmoves));
}

// Below the principal variation expected cut and all nodes alternate.
constexpr int8_t childType(int8_t node) {
    return node == Game14::ALPHANODE ? Game14::BETANODE
                                     : (node == Game14::BETANODE ? Game14::ALPHANODE : node);
}

// In check only king moves, captures of the checker and blocks can help;
// castling never.
bool mayAnswerCheck(const B& b, int32_t move, int32_t checkmove) {
    if ((B::movePiece(move) & 7) == 7) return true;
    if (B::isCastle(move)) return false;
    if ((B::movePiece(checkmove) & 7) != 1)
        return (move & B::epmask) != 0 || b.moveInterception(move, checkmove);
    return B::moveTo(move) == B::moveFrom(checkmove);  // a knight's check: only its capture
}

}  // namespace

// What the node's set-up hands its move loop, and what the loop keeps.
struct Game14::MoveLoop {
    MoveSelector& ms;
    Killers& killers;
    int32_t alpha, beta, depth;
    int32_t hashmove;
    int32_t h;                // the node's history index
    int32_t* entry;           // its history entry
    int32_t* childEntry;      // the children's
    int32_t state;            // castling rights as the node found them
    int8_t fifty;             // the fifty-move count as the node found it
    int8_t node = ALPHANODE;  // this node's type so far
    int8_t legalmoves = 0;
    int32_t movenumber = 0;
    int32_t maxval = -32000;
    int32_t best = 0;
};

// ---- The node ------------------------------------------------------------------
//
// A node reads as one sequence of steps: the entry (1-6, enterNode), the
// table and the selective steps (7-16, fullWidth), the move loop (17-29,
// searchMoves and the per-move functions it calls) and the exit (30).

int32_t Game14::alphaBeta(int32_t alpha, int32_t beta, int32_t depth, int32_t colour, int32_t prevmove,
                          int8_t node, int32_t bonus, int32_t killer, int8_t nullmove) {
    SearchPly* const ss = searchstack;
    ss->prevmove = prevmove;
    ss->colour = colour;
    ss->bonus = bonus;
    ss->killer = killer;
    ss->node = node;
    ss->nullmove = nullmove;
    return alphaBeta(ss, alpha, beta, depth);
}

int32_t Game14::alphaBeta(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth) {
    return enterNode<false>(ss, alpha, beta, depth, ss->prevmove);
}

// Its own copy of the entry steps with the constants folded in: a capture
// of quiescence is the most frequent node, and most end at its stand pat.
int32_t Game14::quiescenceReply(SearchPly* ss, int32_t alpha, int32_t beta, int32_t capture) {
    return enterNode<true>(ss, alpha, beta, 0, capture);
}

template <bool CaptureReply>
[[gnu::always_inline]] inline int32_t Game14::enterNode(SearchPly* ss, int32_t alpha, int32_t beta,
                                                        int32_t depth, int32_t prevmove) {
    const bool root = b.ply == 0;

    // 1. A mate already in hand at least this near makes the node moot.
    if (depth + alpha >= 31999) return alpha;

    // 2. The entry depth tells quiescence replies from full-width nodes.
    const bool quiescence = depth == 0;

    // 3. Check by the piece that moved, or uncovered through its square; the
    // check extension (never at the root, nor in hopeless windows).
    int32_t checkmove = 0;
    if (prevmove != 0) {
        checkmove = movegen::checkBy(b, B::moveTo(prevmove), ss->colour);
        if (checkmove == 0) checkmove = movegen::checkBy(b, B::moveFrom(prevmove), ss->colour);
    }
    const bool check = checkmove != 0;
    if (check && ((!root && beta > -300) || depth == 0)) depth++;

    // 4. A checking move is worth trying early elsewhere too.
    if (check) historyCredit(prevmove, depth);

    // 5. Selective depth for the reports.
    if (depth > 1 && depth + b.ply > maxply) maxply = depth + b.ply;

    // 6. Horizon; beyond ply 60 only checks are searched full-width. A line
    // at the end of the move lists or of the history stops on the static
    // score.
    if (depth == 0 || (!check && b.ply > 60)) return Quiesc(ss, alpha, beta);
    ss->quiescence = quiescence;
    ss->checkmove = checkmove;
    if constexpr (CaptureReply) {
        // The fields a capture of quiescence leaves to the replies in check.
        ss->prevmove = prevmove;
        ss->node = PVNODE;
        ss->killer = 0;
        ss->nullmove = 0;
    }
    return fullWidth(ss, alpha, beta, depth);
}

// Steps 7 to 16, then the move loop. Out of line: most nodes end in
// quiescence, and their entry steps then run without this part's frame and
// saved registers (measured).
[[gnu::noinline]] int32_t Game14::fullWidth(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth) {
    // After a stop a new node searches nothing. Its null move, its internal
    // deepening and its first move would each search a whole tree before
    // its first poll, and every node in them the same: from a deep node that
    // costs more the deeper it is, and a table that answers the iterations
    // from earlier searches carries the search that deep in a few moves.
    if (stopflag) return 0;
    const int32_t h = historyindex;
    const bool root = b.ply == 0;
    const int32_t colour = ss->colour, side = colour >> 3;
    const int32_t prevmove = ss->prevmove;
    const bool check = ss->checkmove != 0;

    if (b.ply >= B::Maxply || h + 1 >= Maxmovenumber) return bits::add32(Eval(colour), ss->bonus);
    // This node's entry, in range past the guard.
    int32_t* const entry = historyEntry(h);

    // 7. Frontier nodes, for the counters line.
    if (depth == 1 && !ss->quiescence && ss->nullmove == 0) fullnodes++;

    // 8. Transposition probe. At the root a stored move must be legal here:
    // the key ignores castling and en passant rights. A filtered root takes
    // only an allowed move from the table and never its result, which is
    // another line's.
    int32_t hashmove = 0, hashmove2 = 0;
    const bool filtered = root && rootfilter;
    if (ht.hashRead(b.hashLow, b.hashHigh, depth, alpha, beta, side, probe) &&
        (!root || (legality::isLegalMove(b, probe.m, colour) && (!rootfilter || rootAllows(probe.m))))) {
        hashmove = probe.m;
        hashmove2 = probe.m2;
        if (!filtered && tableSettles(alpha, beta, depth, side)) return probe.v;
    }

    // 9. Static evaluation.
    const int32_t e = bits::add32(Eval(colour), ss->bonus);

    // Only this node's generation would refuse a king move onto or across an
    // attacked square: the static cutoff and the null move must not score it.
    const bool kingCapturable = kingLeftCapturable(prevmove, colour);

    // 10. Static cutoff: one ply above the horizon a score this far above
    // beta will not come down.
    if (staticCutoff(e, beta, depth, check, kingCapturable)) return e;

    // 11. Recapture extension: an exchange of pieces is seen to its end.
    const bool captureExtended = recaptureExtends(prevmove, check, ss->nullmove, h);
    if (captureExtended) {
        depth++;
        captureextensions++;
    }

    // 12. Null move: if passing still holds beta, a real move will too.
    if (nullMoveAllowed(depth, check, e, beta, h, kingCapturable)) {
        const int32_t value = nullMoveValue(ss, beta, depth);
        // The opponent's best reply to passing is a good killer here.
        if (hashmove2 == 0) hashmove2 = historyEntry(h + 1)[BEST];
        if (value >= beta) {
            if (debug) traceNullMove(e, value, depth, alpha, beta);
            entry[BEST] = 0;
            entry[LEGALS] = 0;
            return beta;
        }
    }

    // 13. Threat extension: the last move attacks what the stored move
    // would move, and losing it would fall below alpha.
    if (threatExtends(prevmove, hashmove, check, captureExtended, e, alpha)) {
        depth++;
        captureextensions++;
    }

    // 14. Internal iterative deepening: without a stored move, a shallower
    // search of this node finds one to try first.
    if (iidApplies(ss->node, hashmove, depth)) hashmove = iidMove(ss, alpha, beta, depth);

    // 15. Generation; a king capture means the move that led here was illegal.
    const int8_t fifty = b.fifty;
    MoveSelector ms(*this, colour);
    if (b.mate) return MATESCORE;

    // 16. Ordering by shallow searches, at debug depths only.
    if (ss->node != ALPHANODE && depth > 99) {
        ms.shortCaptures(ss, alpha, beta, depth);
        ms.shortMoves(ss, alpha, beta, depth);
    }

    Killers killers(hashmove2);
    int32_t* const childEntry = historyEntry(h + 1);
    MoveLoop loop{ms, killers, alpha, beta, depth, hashmove, h, entry, childEntry, b.boardflags, fifty};
    return searchMoves(ss, loop);
}

[[gnu::always_inline]] inline bool Game14::tableSettles(int32_t& alpha, int32_t beta, int32_t depth,
                                                        int32_t side) {
    const int32_t hashmove = probe.m, hashscore = probe.v;
    // The stored move is searched first: fetch its reply's bucket while the
    // node evaluates and generates.
    if (!probe.hashok) prefetchAfter(hashmove, side, depth > 1);
    if (b.ply == 0 && iidflag == 0) {
        bestmove = hashmove;
        pondermove = 0;
    }
    // An exact mate stored too shallow still bounds the node.
    const bool mateBound = hashscore > 31900 && probe.f == HashTable6::EXACT;
    if (probe.hashok || (mateBound && hashscore >= beta)) {
        int32_t* const entry = historyEntry(historyindex);
        entry[BEST] = hashmove;
        entry[LEGALS] = 0;
        return true;
    }
    if (mateBound && hashscore > alpha) alpha = hashscore - 1;
    return false;
}

[[gnu::always_inline]] inline int32_t Game14::nullMoveValue(SearchPly* ss, int32_t beta, int32_t depth) {
    // Only the side changes; nothing may consume this node's en passant and
    // castling squares before its own generation.
    const GenerationScope<Keep::Squares> kept(b);
    const int32_t h = historyindex;
    int32_t* const entry = historyEntry(h);
    const int32_t flags = b.boardflags;
    b.epsquare = 0;
    b.ghostking = 0;
    entry[ACTUAL] = 0;
    historyindex = h + 1;
    SearchPly* const child = ss + 1;
    child->prevmove = 0;
    child->colour = 8 - ss->colour;
    child->bonus = -ss->bonus;
    child->killer = 0;
    child->node = ALPHANODE;
    child->nullmove = bits::inc8(ss->nullmove);
    const int32_t value = -alphaBeta(child, -beta, -beta + 1, depth - 2 - (depth >> 2));
    historyindex = h;
    entry[ACTUAL] = 0;
    b.boardflags = flags;
    return value;
}

[[gnu::noinline]] int32_t Game14::iidMove(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth) {
    if (debug) platform::writeLine("info string IID start at depth " + std::to_string(depth));
    iidflag++;
    {
        // The shallow search's generation here consumes the squares this
        // node's own generation still needs. It runs as this node, without
        // killer or null move, and leaves the record as it found it.
        const GenerationScope<Keep::Squares> kept(b);
        const SearchPly saved = *ss;
        ss->killer = 0;
        ss->nullmove = 0;
        alphaBeta(ss, alpha, beta, depth - 2);
        *ss = saved;
    }
    iidflag--;
    const int32_t move = historyEntry(historyindex)[BEST];
    if (debug)
        platform::writeLine("info string IID end at depth " + std::to_string(depth) + ", best move is " +
                            b.movePrint(move) + ".");
    return move;
}

// ---- The move loop ---------------------------------------------------------------

[[gnu::always_inline]] inline int32_t Game14::searchMoves(SearchPly* ss, MoveLoop& loop) {
    const bool root = b.ply == 0;
    const bool check = ss->checkmove != 0;
    // 17. Loop set-up: what every child is handed alike, and the expected
    // node type and the killer, which the loop rewrites when they change.
    SearchPly* const child = ss + 1;
    child->colour = 8 - ss->colour;
    child->nullmove = ss->nullmove;
    child->node = childType(ss->node);
    child->killer = loop.killers.getBest();

    for (int32_t move = loop.ms.selectMove(loop.hashmove, ss->killer, loop.depth); move != 0;
         move = loop.ms.selectMove(loop.hashmove, ss->killer, loop.depth)) {
        // 18. Debug trace of the move about to be searched.
        if (debug && b.ply < 3) traceMoveStart(b, loop.depth, move, loop.alpha, loop.beta);

        // 19. In check only moves that may answer it; at a filtered root
        // only the allowed ones.
        if (check && !mayAnswerCheck(b, move, ss->checkmove)) continue;
        if (root && rootfilter && !rootAllows(move)) continue;

        // 20 to 25: the move made, searched and taken back.
        const int32_t value = searchMove(ss, loop, move);

        // 26. Legal moves; the first one at the root is the fallback answer.
        if (value > -31900) {
            loop.legalmoves = bits::inc8(loop.legalmoves);
            if (root && rootmove == 0) rootmove = move;
        }

        // 27. Search poll: unwind at once when the search must stop.
        if (searchPoll()) return 0;

        // 28. Debug trace of the value and the legal moves so far.
        if (debug && b.ply < 2) traceMoveValue(b, loop.depth, move, value, loop.legalmoves);

        // 29. Best score, window and killers; a fail high ends the loop.
        if (!scoreMove(ss, loop, move, value)) break;
    }

    // 30. Node exit. No move, or only refused ones: mate in check, else
    // stalemate.
    int32_t maxval = loop.maxval;
    if (maxval == -32000) maxval = -31999;
    if (maxval == -31999 && !check) maxval = 0;
    const int32_t best = loop.best;
    if (best != 0) {
        ht.hashStore(b.hashLow, b.hashHigh, best, maxval, bits::toInt8(loop.depth), loop.node,
                     loop.killers.getBest(), loop.depth + loop.h);
        if (ss->prevmove != 0 && loop.node != ALPHANODE && !B::moveIsCapture(best))
            historyCredit(best, loop.depth);
    }
    int32_t* const entry = loop.entry;
    entry[BEST] = best;
    entry[LEGALS] = loop.legalmoves;
    return maxval;
}

[[gnu::always_inline]] inline int32_t Game14::searchMove(SearchPly* ss, MoveLoop& loop, int32_t move) {
    int32_t* const entry = loop.entry;
    const int32_t side = ss->colour >> 3;

    // 20. The bucket the reply probes starts loading now.
    if (loop.depth > 1) {
        prefetchAfter(move, side, true);
        // Once a stage has sorted its moves the next one is known already:
        // its reply's bucket loads while this move is searched.
        if (const int32_t ahead = loop.ms.peekNext(); ahead != 0) prefetchAfter(ahead, side, true);
    }

    // 21. Count the move and put it on the line.
    if (ss->quiescence)
        qnodes++;
    else
        counter++;
    entry[ACTUAL] = move;
    historyindex = loop.h + 1;
    loop.movenumber++;
    const int32_t oldHigh = b.hashHigh, oldLow = b.hashLow;

    // 22. Make it, score it, take it back.
    int32_t value;
    {
        const MadeMove made(b, move, loop.state, loop.fifty);
        if (b.ply == 1) rootCurrentMove(loop.depth, move, loop.movenumber);
        value = replyValue(ss, loop, move);
    }
    value = adjustMateScore(value);

    // 23. Key check: make and unmake must restore the keys exactly.
    if (b.hashHigh != oldHigh || b.hashLow != oldLow) {
        platform::writeText("info string Hash error line: ");
        printLine(b.ply + 1, value, move, loop.depth, loop.alpha, loop.beta);
    }

    // 24. Debug trace of the line and its value.
    if (debug) printLine(b.ply + 1, value, move, loop.depth, loop.alpha, loop.beta);

    // 25. The move leaves the line.
    historyindex = loop.h;
    entry[ACTUAL] = 0;
    return value;
}

[[gnu::always_inline]] inline int32_t Game14::replyValue(SearchPly* ss, MoveLoop& loop, int32_t move) {
    const bool root = b.ply == 1;  // the move is made
    const int32_t side = ss->colour >> 3;
    int32_t* const childEntry = loop.childEntry;

    // The move uncovered a line onto the own king.
    if (movegen::checkBy(b, B::moveFrom(move), ss->colour) != 0) return -32000;

    // Draw by repetition, fifty moves or bare material. A mark the probe has
    // just set belongs to no line: take it back.
    if (const bool repeated = marks.checkRepetition(b.hashLow, side);
        repeated || b.fifty == 101 || (b.isDraw() && !B::moveIsCapture(move))) {
        if (!repeated) marks.clearRepetition(b.hashLow, side);
        childEntry[BEST] = 0;
        return 0;
    }

    // The child's move and the castling bonus of the line.
    SearchPly* const child = ss + 1;
    int32_t bonus = ss->bonus;
    if (B::isShortCastle(move)) bonus += 50;
    if (B::isLongCastle(move)) bonus += 30;
    child->prevmove = move;
    child->bonus = -bonus;

    // After the first improvement a scout window. Late quiet moves of a node
    // that has not raised alpha are searched a ply shallower.
    const int32_t alpha = loop.alpha, beta = loop.beta, depth = loop.depth;
    const bool scout = child->node == BETANODE && beta - alpha != 1;
    const int32_t newbeta = scout ? alpha + 1 : beta;
    const bool reduced = lmrApplies(loop.node, depth, loop.legalmoves, ss->checkmove != 0, move,
                                    loop.ms.searchstate, ss->nullmove);
    int32_t value = -alphaBeta(child, -newbeta, -alpha, reduced ? depth - 2 : depth - 1);
    // A scout that beats alpha is searched again with the window.
    if (scout && value > alpha && !stopflag) {
        // The move is the new best: report it before the re-search.
        if (root && iidflag == 0) rootAnswer(move, childEntry[BEST], depth, value, true);
        value = -alphaBeta(child, -beta, -alpha, depth - 1);
    }
    // The position leaves the line.
    marks.clearRepetition(b.hashLow, side);
    return value;
}

[[gnu::always_inline]] inline bool Game14::scoreMove(SearchPly* ss, MoveLoop& loop, int32_t move,
                                                     int32_t value) {
    const bool root = b.ply == 0;
    const int32_t ponder = loop.childEntry[BEST];
    SearchPly* const child = ss + 1;

    // A new best below alpha: expect the next children to fail high.
    if (value > loop.maxval && value <= loop.alpha) {
        if (root) {
            child->node = ALPHANODE;
            // No move has raised alpha yet: the best so far is the answer.
            rootAnswer(move, 0, loop.depth, value, false);
        } else if (move == loop.hashmove) {
            child->node = ALPHANODE;
        }
    }

    if (value <= loop.maxval) {
        // The child's refutation is a killer for the siblings.
        if (ponder != 0) {
            loop.killers.insert(ponder, value);
            child->killer = loop.killers.getBest();
        }
        return true;
    }
    loop.maxval = value;
    loop.best = move;
    if (value <= loop.alpha) return true;
    if (value >= loop.beta) {
        // Fail high; at the root the move is the answer.
        loop.node = BETANODE;
        loop.legalmoves = 0;
        if (root && iidflag == 0) rootAnswer(move, ponder, loop.depth, value, false);
        return false;
    }
    loop.alpha = value;
    loop.node = PVNODE;
    child->node = BETANODE;
    // A new best at the root: store it, then report its line.
    if (root) rootBest(move, ponder, loop.depth, value, ss->colour >> 3);
    return true;
}
