// Iterative deepening: the root is searched with the full window at depths
// 1, 2, 3, ... until the clock, a found mate, a single legal move or the
// depth limit ends it; then the summary and "bestmove".
#include <algorithm>

#include "board/MadeMove.h"
#include "movegen/legality.h"
#include "platform/platform.h"
#include "search/Game14.h"

using B = Board13;

void Game14::search(int32_t colour) {
    // Start of the search.
    counter = 0;
    qnodes = 0;
    fullnodes = 0;
    captureextensions = 0;
    infoupdate = 0;
    maxply = 0;
    stopflag = false;
    printflag = false;
    starttime = now();
    limits->start(*this);
    const int32_t ep = b.epsquare;
    // The root cannot refute the game move that led to it: a castling
    // square left by the last game move must not turn the root into a
    // king capture.
    b.ghostking = 0;
    const int32_t prevmove = historyindex != 0 ? getHistory(historyindex - 1, BEST) : 0;
    pv.clear();
    pondermove = 0;
    bestmove = 0;  // never answer with a move of an earlier search
    rootmove = 0;
    exactbest = 0;
    const int32_t savedHigh = b.hashHigh, savedLow = b.hashLow;
    infostring.reserve(96);

    // Iterations.
    int32_t v = 0;
    int64_t t = 1;
    const int32_t lastdepth = debug ? debugdepth : depthlimit;
    for (int32_t d = 1; d <= lastdepth; d++) {
        if (skipsIteration(d) && d < lastdepth) continue;
        b.historyAge();
        b.ply = 0;
        b.epsquare = ep;
        depth = bits::toInt8(d);
        iidflag = 0;
        maxply = d;
        t = 1;
        if (multipv <= 1 && !rootfilter)
            v = alphaBeta(-32000, 32000, d, colour, prevmove, PVNODE, 0, 0, 0);
        else
            v = searchRootLines(d, colour, prevmove);
        if (stopflag) break;
        t = now() - starttime + 1;
        pvlenght = 0;
        if (pv.empty()) pv = collectPV(colour >> 3);
        reporter->iterationDone(*this, d, v, t);
        if (limits->iterationEnds(*this, d, v, t)) break;
    }

    // End of the search.
    limits->finish(*this);
    reporter->searchDone(*this, v, t);
    if (b.hashHigh != savedHigh || b.hashLow != savedLow) platform::writeLine("info string HASH ERROR!");

    // The answer must be legal in the position searched: a table move can
    // outlive the castling or en passant right it used, and a stopped
    // search may have no root report at all.
    b.ply = 0;
    b.epsquare = ep;
    int32_t answer = answerexact && exactbest != 0 ? exactbest : bestmove;
    if (!legality::isLegalMove(b, answer, colour))
        answer = legality::isLegalMove(b, rootmove, colour) ? rootmove : legality::firstLegalMove(b, colour);
    int32_t ponderanswer = 0;
    if (answer != 0 && answer == bestmove && pondermove != 0) {
        {
            const MadeMove made(b, answer);
            if (legality::isLegalMove(b, pondermove, 8 - colour)) ponderanswer = pondermove;
        }
        b.epsquare = ep;
    }
    bestmove = answer;
    pondermove = ponderanswer;
    reporter->bestMove(*this, answer, ponderanswer);
}

bool Game14::rootAllows(int32_t move) const {
    const auto same = [move](int32_t other) { return (other & 0xFFFF) == (move & 0xFFFF); };
    for (int32_t k = 0; k < rootlinesdone; k++)
        if (same(rootlines[static_cast<size_t>(k)].move)) return false;
    for (int32_t allowed : rootallowed)
        if (same(allowed)) return true;
    return false;
}

int32_t Game14::searchRootLines(int32_t d, int32_t colour, int32_t prevmove) {
    // No more lines than root moves to fill them: a root with every move
    // excluded would read as stalemate.
    const int32_t lines = std::min<int32_t>(std::max<int32_t>(multipv, 1),
                                            static_cast<int32_t>(rootallowed.size()));
    const int32_t ep = b.epsquare;
    // What the last iteration answered, for a stop in a later line.
    const int32_t kept = bestmove, keptPonder = pondermove;
    rootlines.resize(static_cast<size_t>(lines));
    rootlinesdone = 0;
    for (int32_t k = 0; k < lines; k++) {
        b.ply = 0;
        b.epsquare = ep;
        pv.clear();
        iidflag = 0;
        const int32_t value = alphaBeta(-32000, 32000, d, colour, prevmove, PVNODE, 0, 0, 0);
        if (stopflag) {
            // A stop in the first line leaves its answer so far, as in a
            // single-line search; in a later line the first line's is whole.
            if (k > 0) {
                const auto best = std::max_element(
                    rootlines.begin(), rootlines.begin() + k,
                    [](const RootLine& x, const RootLine& y) { return x.value < y.value; });
                bestmove = exactbest = best->move;
                pondermove = best->ponder;
            } else if (!rootAllows(bestmove)) {
                bestmove = kept;
                pondermove = keptPonder;
            }
            rootlinesdone = 0;
            return 0;
        }
        // The line is the root's best move by its value, as the root's exit
        // stored it (a scout that beat alpha may have become the answer
        // and failed in its re-search), and its line from the table.
        RootLine& line = rootlines[static_cast<size_t>(k)];
        line.move = getHistory(historyindex, BEST);
        line.value = value;
        b.epsquare = ep;
        line.pv = legalPV(colour);
        line.ponder = 0;
        if (line.pv.rfind(b.move2String(line.move) + " ", 0) != 0)
            line.pv = b.move2String(line.move) + " ";
        else
            line.ponder = replyInTable(line.move, colour);
        rootlinesdone = k + 1;
    }
    // Best first; the root's entry keeps the best line's move for the next
    // iteration's ordering.
    std::stable_sort(rootlines.begin(), rootlines.end(),
                     [](const RootLine& x, const RootLine& y) { return x.value > y.value; });
    const RootLine& best = rootlines[0];
    ht.hashStore(b.hashLow, b.hashHigh, best.move, best.value, bits::toInt8(d), PVNODE, 0, d + historyindex);
    bestmove = exactbest = best.move;
    pondermove = best.ponder;
    pv = best.pv;
    b.ply = 0;
    b.epsquare = ep;
    return best.value;
}
