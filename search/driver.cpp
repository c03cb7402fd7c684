// Iterative deepening: the root is searched with the full window at depths
// 1, 2, 3, ... until the clock, a found mate, a single legal move or the
// depth limit ends it; then the summary and "bestmove".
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
    limit = 25000;
    qlimit = QuiescencePollGap;
    stopflag = false;
    printflag = false;
    starttime = now();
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
    const int32_t savedHigh = b.hashHigh, savedLow = b.hashLow;
    infostring.reserve(96);

    // Iterations.
    int32_t v = 0;
    int64_t t = 1;
    const int32_t lastdepth = debug ? debugdepth : depthlimit;
    for (int32_t d = 1; d <= lastdepth; d++) {
        b.historyAge();
        b.ply = 0;
        b.epsquare = ep;
        depth = bits::toInt8(d);
        iidflag = 0;
        maxply = d;
        t = 1;
        v = alphaBeta(-32000, 32000, d, colour, prevmove, PVNODE, 0, 0, 0);
        if (stopflag) break;
        t = now() - starttime + 1;
        pvlenght = 0;
        if (pv.empty()) pv = collectPV(colour >> 3);
        if (printflag || debug || ponder)
            platform::writeLine("info hashfull " + std::to_string(ht.hashFullPermille()));
        if (v <= -32000 + 2 * d) break;  // mated within the horizon
        if (v >= 32000 - 2 * d) break;   // mate found
        if (!debug && !ponder && (t > timelimit() || (d == 4 && getHistory(historyindex, LEGALS) == 1)))
            break;
    }

    // End of the search.
    if (!printflag) progressLine(depth, v, t, pv);
    platform::writeLine("info string Move counters: " + std::to_string(counter) + ", " +
                        std::to_string(qnodes) + ", " + std::to_string(fullnodes) + ", " +
                        std::to_string(captureextensions));
    if (b.hashHigh != savedHigh || b.hashLow != savedLow) platform::writeLine("info string HASH ERROR!");

    // The answer must be legal in the position searched: a table move can
    // outlive the castling or en passant right it used, and a stopped
    // search may have no root report at all.
    b.ply = 0;
    b.epsquare = ep;
    int32_t answer = bestmove;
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
    std::string line = "bestmove " + (answer != 0 ? b.move2String(answer) : std::string("0000"));
    if (ponderanswer != 0) line += " ponder " + b.move2String(ponderanswer);
    platform::writeLine(line);
}
