// The full-width search: a fail-soft principal variation search over
// pseudo-legal moves. An illegal move is refused right after it is made when
// it uncovers a line onto the own king, and otherwise one ply lower, where
// the side to move can take a king and answers MATESCORE at once.
#include <algorithm>
#include <climits>

#include "movegen/GenerationScope.h"
#include "movegen/check.h"
#include "movegen/legality.h"
#include "platform/platform.h"
#include "search/Game14.h"

using B = Board13;

// ---- Helpers -------------------------------------------------------------------

void Game14::historyCredit(int32_t move, int32_t depth) {
    // 1 << depth, capped at 1 << 30; the sum saturates at INT32_MAX, so a
    // quiet move's ordering value never wraps negative and hides the move.
    const int64_t credit = int64_t{1} << std::clamp(depth, 0, 30);
    int32_t& slot = b.history[B::movePiece(move)][B::moveBitpos(B::moveTo(move))];
    slot = static_cast<int32_t>(std::min<int64_t>(int64_t{slot} + credit, INT32_MAX));
}

bool Game14::recaptureExtends(int32_t prevmove, bool check, int8_t nullmove, int32_t h) const {
    if (check || prevmove == 0 || nullmove != 0 || b.ply <= 1) return false;
    // Type 0 is a pawn and also a quiet move's empty field; a castling move
    // counts, its field holds the own king.
    const int32_t prev2 = B::moveCapturedPiece(getHistory(h - 2, ACTUAL)) & 7;
    return prev2 != 0 && (B::moveCapturedPiece(prevmove) & 7) != 0;
}

bool Game14::kingLeftCapturable(int32_t prevmove, int32_t colour) const {
    // Castling is written as a rook move: test its flag, not the piece.
    if ((B::movePiece(prevmove) & 7) != 7 && !B::isCastle(prevmove)) return false;
    const int32_t king = colour == B::White ? b.blackkingpos : b.whitekingpos;
    return b.isSquareAttacked(king, colour) || (b.ghostking != 0 && b.isSquareAttacked(b.ghostking, colour));
}

bool Game14::nullMoveAllowed(int32_t depth, bool check, int32_t e, int32_t beta, int32_t h,
                             bool kingCapturable) const {
    // The slot below is 0 at the root and right after a null move.
    return depth > 1 && !check && ((b.whitepieces & -16) != 0 || (b.blackpieces & -16) != 0) && e >= beta &&
           getHistory(h - 1, ACTUAL) != 0 && !kingCapturable;
}

bool Game14::threatExtends(int32_t prevmove, int32_t hashmove, bool check, bool captureExtended, int32_t e,
                           int32_t alpha) const {
    if (check || captureExtended || prevmove == 0 || hashmove == 0 ||
        B::moveTo(prevmove) == B::moveTo(hashmove))
        return false;
    const int32_t valdiff = B::figval(B::movePiece(hashmove) & 7) - B::figval(B::movePiece(prevmove) & 7);
    return valdiff > 100 && e - valdiff < alpha && e > alpha &&
           b.isAttack(B::moveTo(prevmove), B::moveFrom(hashmove));
}

bool Game14::searchPoll() {
    // Node limit, checked in every mode.
    if (MAXMOVES != 0 && counter > MAXMOVES) {
        stopflag = true;
        return true;
    }
    const bool due = counter > limit && !debug;
    if (due || quiescenceOverdue()) {
        // Clock and input: "stop", "quit" and "ponderhit" arrive here.
        // After a stop both gates stay open, so every node returns at its
        // next poll.
        if (checkTime() || stopflag) {
            stopflag = true;
            return true;
        }
        if (++infoupdate >= 100) {
            infoupdate = 0;
            const int64_t t = now() - starttime + 1;
            platform::writeLine("info hashfull " + std::to_string(ht.filled / (ht.mainmask / 1000)) +
                                infostring + " nodes " + std::to_string(counter) + " nps " +
                                std::to_string(counter * 1000 / t));
        }
        // Only a poll of the counted moves moves their gate.
        if (due) limit = counter + 2000;
        qlimit = qnodes + QuiescencePollGap;
    }
    return false;
}

// ---- The node ------------------------------------------------------------------

int32_t Game14::alphaBeta(int32_t alpha, int32_t beta, int32_t depth, int32_t colour, int32_t prevmove,
                          int8_t node, int32_t bonus, int32_t killer, int8_t nullmove) {
    return enterNode(alpha, beta, depth, colour, prevmove, node, bonus, killer, nullmove);
}

// Its own copy of the entry steps with the constants folded in: a capture
// of quiescence is the most frequent node, and most end at its stand pat.
int32_t Game14::quiescenceReply(int32_t alpha, int32_t beta, int32_t colour, int32_t prevmove,
                                int32_t bonus) {
    return enterNode(alpha, beta, 0, colour, prevmove, PVNODE, bonus, 0, 0);
}

[[gnu::always_inline]] inline int32_t Game14::enterNode(int32_t alpha, int32_t beta, int32_t depth,
                                                        int32_t colour, int32_t prevmove, int8_t node,
                                                        int32_t bonus, int32_t killer, int8_t nullmove) {
    const bool root = b.ply == 0;

    // 1. A mate already in hand at least this near makes the node moot.
    if (depth + alpha >= 31999) return alpha;

    // 2. The entry depth tells quiescence replies from full-width nodes.
    const int32_t quesc = depth;

    // 3. Check by the piece that moved, or uncovered through its square; the
    // check extension (never at the root, nor in hopeless windows).
    int32_t checkmove = 0;
    if (prevmove != 0) {
        checkmove = movegen::checkBy(b, B::moveTo(prevmove), colour);
        if (checkmove == 0) checkmove = movegen::checkBy(b, B::moveFrom(prevmove), colour);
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
    if (depth == 0 || (!check && b.ply > 60)) return Quiesc(alpha, beta, colour, bonus);
    return fullWidth(alpha, beta, depth, colour, prevmove, node, bonus, killer, nullmove, checkmove, quesc);
}

// The rest of step 6 and steps 7 to the exit. Out of line: most nodes end
// in quiescence, and their entry steps then run without this part's frame
// and saved registers (measured).
[[gnu::noinline]] int32_t Game14::fullWidth(int32_t alpha, int32_t beta, int32_t depth, int32_t colour,
                                            int32_t prevmove, int8_t node, int32_t bonus, int32_t killer,
                                            int8_t nullmove, int32_t checkmove, int32_t quesc) {
    // After a stop a new node searches nothing. Its null move, its internal
    // deepening and its first move would each search a whole tree before
    // its first poll, and every node in them the same: from a deep node that
    // costs more the deeper it is, and a table that answers the iterations
    // from earlier searches carries the search that deep in a few moves.
    if (stopflag) return 0;
    const int32_t h = historyindex;
    const bool root = b.ply == 0;
    const int32_t side = colour >> 3;
    const bool check = checkmove != 0;

    if (b.ply >= B::Maxply || h + 1 >= Maxmovenumber) return bits::add32(Eval(colour), bonus);
    // This node's entry and its child's, in range past the guard.
    int32_t* const entry = historyEntry(h);
    int32_t* const childEntry = entry + 8;

    // 7. Frontier nodes, for the counters line.
    if (depth == 1 && quesc != 0 && nullmove == 0) fullnodes++;

    // 8. Transposition probe. At the root a stored move must be legal here:
    // the key ignores castling and en passant rights.
    int32_t hashmove = 0, hashmove2 = 0, hashscore = -32000;
    if (ht.hashRead(b.hashLow, b.hashHigh, depth, alpha, beta, side) &&
        (!root || legality::isLegalMove(b, ht.m, colour))) {
        hashmove = ht.m;
        hashmove2 = ht.m2;
        hashscore = ht.v;
        // The stored move is searched first: fetch its reply's bucket while
        // the node evaluates and generates.
        if (!ht.hashok) prefetchAfter(hashmove, side, depth > 1);
        if (root && iidflag == 0) {
            bestmove = hashmove;
            pondermove = 0;
        }
        if (ht.hashok) {
            entry[BEST] = hashmove;
            entry[LEGALS] = 0;
            return hashscore;
        }
        if (hashscore > 31900 && ht.f == HashTable6::EXACT) {
            // An exact mate stored too shallow still bounds the node.
            if (hashscore >= beta) {
                entry[BEST] = hashmove;
                entry[LEGALS] = 0;
                return hashscore;
            }
            if (hashscore > alpha) alpha = hashscore - 1;
        }
    }

    // 9. Static evaluation.
    const int32_t e = bits::add32(Eval(colour), bonus);

    // Only this node's generation would refuse a king move onto or across an
    // attacked square: the static cutoff and the null move must not score it.
    const bool kingCapturable = kingLeftCapturable(prevmove, colour);

    // 10. Static cutoff: one ply above the horizon a score this far above
    // beta will not come down.
    if (staticCutoff(e, beta, depth, check, kingCapturable)) return e;

    // 11. Recapture extension: an exchange of pieces is seen to its end.
    bool captureExtended = false;
    if (recaptureExtends(prevmove, check, nullmove, h)) {
        depth++;
        captureextensions++;
        captureExtended = true;
    }

    // 12. Null move: if passing still holds beta, a real move will too.
    if (nullMoveAllowed(depth, check, e, beta, h, kingCapturable)) {
        // Only the side changes; nothing may consume this node's en passant
        // and castling squares before its own generation.
        int32_t value;
        {
            const GenerationScope<Keep::Squares> kept(b);
            const int32_t flags = b.boardflags;
            b.epsquare = 0;
            b.ghostking = 0;
            entry[ACTUAL] = 0;
            historyindex = h + 1;
            value = -alphaBeta(-beta, -beta + 1, depth - 2 - (depth >> 2), 8 - colour, 0, ALPHANODE, -bonus,
                               0, bits::inc8(nullmove));
            historyindex = h;
            entry[ACTUAL] = 0;
            b.boardflags = flags;
        }
        // The opponent's best reply to passing is a good killer here.
        if (hashmove2 == 0) hashmove2 = childEntry[BEST];
        if (value >= beta) {
            if (debug) {
                platform::writeLine("info string Nullmove; Eval:" + std::to_string(e));
                printLine(b.ply, value, 0, depth, alpha, beta);
            }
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
    if (iidApplies(node, hashmove, depth)) {
        if (debug) platform::writeLine("info string IID start at depth " + std::to_string(depth));
        iidflag++;
        {
            // The shallow search's generation here consumes the squares this
            // node's own generation still needs.
            const GenerationScope<Keep::Squares> kept(b);
            alphaBeta(alpha, beta, depth - 2, colour, prevmove, node, bonus, 0, 0);
        }
        iidflag--;
        hashmove = entry[BEST];
        if (debug)
            platform::writeLine("info string IID end at depth " + std::to_string(depth) + ", best move is " +
                                b.movePrint(hashmove) + ".");
    }

    // 15. Generation; a king capture means the move that led here was illegal.
    const int8_t fifty = b.fifty;
    MoveSelector ms(*this, colour);
    if (b.mate) return MATESCORE;

    // 16. Ordering by shallow searches, at debug depths only.
    if (node != ALPHANODE && depth > 99) {
        ms.shortCaptures(alpha, beta, depth);
        ms.shortMoves(alpha, beta, depth);
    }

    // 17. Loop set-up: expected cut and all nodes alternate below the PV.
    int8_t newnode = node == ALPHANODE ? BETANODE : (node == BETANODE ? ALPHANODE : node);
    node = ALPHANODE;
    const int32_t state = b.boardflags;
    int32_t movenumber = 0;
    int8_t legalmoves = 0;
    int32_t maxval = -32000;
    int32_t best = 0;
    Killers killers(hashmove2);

    for (int32_t move = ms.selectMove(hashmove, killer, depth); move != 0;
         move = ms.selectMove(hashmove, killer, depth)) {
        // 1. Castling bonus of the line.
        int32_t newbonus = bonus;
        if (B::isShortCastle(move)) newbonus += 50;
        if (B::isLongCastle(move)) newbonus += 30;

        // 2. Debug trace of the move about to be searched.
        if (debug && b.ply < 3)
            platform::writeLine("info string Depth: " + std::to_string(depth) +
                                ", move: " + b.movePrint(move) + ", alpha: " + std::to_string(alpha) +
                                ", beta: " + std::to_string(beta));

        // 3. In check only king moves, captures of the checker and blocks
        // can help; castling never.
        if (check && (B::movePiece(move) & 7) != 7) {
            if (B::isCastle(move)) continue;
            if ((B::movePiece(checkmove) & 7) != 1) {
                if ((move & B::epmask) == 0 && !b.moveInterception(move, checkmove)) continue;
            } else if (B::moveTo(move) != B::moveFrom(checkmove)) {
                continue;
            }
        }

        // 4. Count and make the move. The bucket the reply probes starts
        // loading now.
        if (depth > 1) {
            prefetchAfter(move, side, true);
            // Once a stage has sorted its moves the next one is known already:
            // its reply's bucket loads while this move is searched.
            if (const int32_t ahead = ms.peekNext(); ahead != 0) prefetchAfter(ahead, side, true);
        }
        if (quesc == 0)
            qnodes++;
        else
            counter++;
        entry[ACTUAL] = move;
        historyindex = h + 1;
        movenumber++;
        const int32_t oldHigh = b.hashHigh, oldLow = b.hashLow;
        b.doMove(move);
        if (b.ply == 1) {
            infostring.assign(" depth ");
            infostring.append(std::to_string(depth));
            infostring.append(" currmove ");
            infostring.append(b.move2String(move));
            infostring.append(" currmovenumber ");
            infostring.append(std::to_string(movenumber));
        }

        int32_t value;
        if (movegen::checkBy(b, B::moveFrom(move), colour) != 0) {
            // 5. The move uncovered a line onto the own king.
            value = -32000;
        } else if (const bool repeated = ht.checkRepetition(b.hashLow, side);
                   repeated || b.fifty == 101 || (b.isDraw() && !B::moveIsCapture(move))) {
            // 6. Draw by repetition, fifty moves or bare material. A mark the
            // probe has just set belongs to no line: take it back.
            if (!repeated) ht.clearRepetition(b.hashLow, side);
            childEntry[BEST] = 0;
            value = 0;
        } else {
            // 7. Search the move; after the first improvement a scout window.
            int32_t newbeta = beta;
            const bool scout = newnode == BETANODE && beta - alpha != 1;
            if (scout) newbeta = alpha + 1;
            // 7.2 Late quiet moves of a node that has not raised alpha are
            // searched a ply shallower.
            const bool reduced = lmrApplies(node, depth, legalmoves, check, move, ms.searchstate, nullmove);
            const int32_t childdepth = reduced ? depth - 2 : depth - 1;
            value = -alphaBeta(-newbeta, -alpha, childdepth, 8 - colour, move, newnode, -newbonus,
                               killers.getBest(), nullmove);
            // 7.3 A scout that beats alpha is searched again with the window.
            if (scout && value > alpha && !stopflag) {
                if (root && iidflag == 0) {
                    // The move is the new best: report it before the re-search.
                    bestmove = move;
                    pondermove = childEntry[BEST];
                    progressLine(depth, value, now() - starttime + 1, b.move2String(move));
                }
                value = -alphaBeta(-beta, -alpha, depth - 1, 8 - colour, move, newnode, -newbonus,
                                   killers.getBest(), nullmove);
            }
            // 7.4 The position leaves the line.
            ht.clearRepetition(b.hashLow, side);
        }

        // 8. Mate distance; take the move back. By hand, not by a MadeMove:
        // in this loop the scope cost instructions per move (measured).
        value = adjustMateScore(value);
        b.undoMove(move);
        b.boardflags = state;
        b.fifty = fifty;

        // 9. Key check: make and unmake must restore the keys exactly.
        if (b.hashHigh != oldHigh || b.hashLow != oldLow) {
            platform::writeText("info string Hash error line: ");
            printLine(b.ply + 1, value, move, depth, alpha, beta);
        }

        // 10. Legal moves; the first one at the root is the fallback answer.
        if (value > -31900) {
            legalmoves = bits::inc8(legalmoves);
            if (root && rootmove == 0) rootmove = move;
        }

        // 11. Debug trace of the line and its value.
        if (debug) printLine(b.ply + 1, value, move, depth, alpha, beta);

        // 12. The move leaves the line.
        historyindex = h;
        entry[ACTUAL] = 0;

        // 13. Search poll: unwind at once when the search must stop.
        if (searchPoll()) return 0;

        // 14. Debug trace of the value and the legal moves so far.
        if (debug && b.ply < 2)
            platform::writeLine("info string Depth: " + std::to_string(depth) +
                                ", move: " + b.movePrint(move) + ", value: " + std::to_string(value) +
                                ", legal moves: " + std::to_string(legalmoves));

        // 15. A new best below alpha: expect the next children to fail high.
        if (value > maxval && value <= alpha) {
            if (root) {
                newnode = ALPHANODE;
                // No move has raised alpha yet: the best so far is the answer.
                bestmove = move;
                pondermove = 0;
                if (printflag || debug)
                    progressLine(depth, value, now() - starttime + 1, b.move2String(move));
            } else if (move == hashmove) {
                newnode = ALPHANODE;
            }
        }

        // 16. Improvement, fail high.
        if (value > maxval) {
            maxval = value;
            best = move;
            if (value > alpha) {
                if (value >= beta) {
                    node = BETANODE;
                    legalmoves = 0;
                    if (root && iidflag == 0) {
                        // A fail high at the root: the move is the answer.
                        bestmove = move;
                        pondermove = childEntry[BEST];
                        if (printflag || debug)
                            progressLine(depth, value, now() - starttime + 1, b.move2String(move));
                    }
                    break;
                }
                alpha = value;
                node = PVNODE;
                newnode = BETANODE;
                if (root) {
                    // A new best at the root: store it, then report its line.
                    ht.hashStore(b.hashLow, b.hashHigh, best, maxval, bits::toInt8(depth), PVNODE, 0,
                                 depth + h);
                    bestmove = move;
                    pondermove = childEntry[BEST];
                    pvlenght = 0;
                    pv = collectPV(side);
                    if (printflag || debug) progressLine(depth, value, now() - starttime + 1, pv);
                }
            }
        } else {
            // 17. The child's refutation is a killer for the siblings.
            const int32_t k = childEntry[BEST];
            if (k != 0) killers.insert(k, value);
        }
    }

    // Node exit. No move, or only refused ones: mate in check, else stalemate.
    if (maxval == -32000) maxval = -31999;
    if (maxval == -31999 && !check) maxval = 0;
    if (best != 0) {
        ht.hashStore(b.hashLow, b.hashHigh, best, maxval, bits::toInt8(depth), node, killers.getBest(),
                     depth + h);
        if (prevmove != 0 && node != ALPHANODE && !B::moveIsCapture(best)) historyCredit(best, depth);
    }
    entry[BEST] = best;
    entry[LEGALS] = legalmoves;
    return maxval;
}
