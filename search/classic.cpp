// The classic engine's search limits and lines: the controller's clock
// fields, its input poll from inside the search, and the lines its
// controllers have always read.
#include <string>

#include "platform/platform.h"
#include "search/Game14.h"

// ---- Limits -----------------------------------------------------------------

void ClassicLimits::start(Game14& g) {
    // The counters were just zeroed by Game14::search, so the first clock poll waits until more
    // than 25000 counted moves; stopNow then spaces them 2000 apart.
    g.limit = 25000;
    g.qlimit = Game14::QuiescencePollGap;
}

bool ClassicLimits::stopNow(Game14& g, bool countedGate) {
    // checkTime also runs the controller's pending input, which can set stopflag, so the flag must
    // be read after the call.
    if (g.checkTime() || g.stopflag) return true;
    // Only a poll of the counted moves moves their gate.
    if (countedGate) g.limit = g.counter + 2000;
    g.qlimit = g.qnodes + Game14::QuiescencePollGap;
    return false;
}

bool ClassicLimits::iterationEnds(Game14& g, int32_t d, int32_t v, int64_t t) {
    // The bounds tighten with depth: at d = 5 a score of -31990 or lower ends the search, as does
    // 31990 or higher below.
    if (v <= -32000 + 2 * d) return true;  // mated within the horizon
    if (v >= 32000 - 2 * d) return true;   // mate found
    // While debugging or pondering, neither the clock nor a lone legal move ends the iterations; a
    // mate score still does.
    return !g.debug && !g.ponder &&
           (t > g.timelimit() || (d == 4 && g.getHistory(g.historyindex, Game14::LEGALS) == 1));
}

// ---- Lines ------------------------------------------------------------------

void ClassicReporter::rootBound(Game14& g, int32_t move, int32_t depth, int32_t value, bool always) {
    if (always || g.printflag || g.debug)
        g.progressLine(depth, value, Game14::now() - g.starttime + 1, g.b.move2String(move));
}

void ClassicReporter::rootBest(Game14& g, int32_t depth, int32_t value) {
    if (g.printflag || g.debug) g.progressLine(depth, value, Game14::now() - g.starttime + 1, g.pv);
}

void ClassicReporter::periodic(Game14& g, int64_t t) {
    // The division needs a nonzero t; pollGates passes the elapsed time plus 1. The infostring
    // brings its own leading space.
    platform::writeLine("info hashfull " + std::to_string(g.ht.hashFullPermille()) + g.infostring + " nodes " +
                        std::to_string(g.counter) + " nps " + std::to_string(g.counter * 1000 / t));
}

void ClassicReporter::iterationDone(Game14& g, int32_t, int32_t, int64_t) {
    if (g.printflag || g.debug || g.ponder)
        platform::writeLine("info hashfull " + std::to_string(g.ht.hashFullPermille()));
}

void ClassicReporter::searchDone(Game14& g, int32_t v, int64_t t) {
    // printflag is still false when no clock poll ran, so a short search gets its result line
    // here.
    if (!g.printflag) g.progressLine(g.depth, v, t, g.pv);
    platform::writeLine("info string Move counters: " + std::to_string(g.counter) + ", " +
                        std::to_string(g.qnodes) + ", " + std::to_string(g.fullnodes) + ", " +
                        std::to_string(g.captureextensions));
}

void ClassicReporter::bestMove(Game14& g, int32_t answer, int32_t ponder) {
    std::string line = "bestmove " + (answer != 0 ? g.b.move2String(answer) : std::string("0000"));
    if (ponder != 0) line += " ponder " + g.b.move2String(ponder);
    platform::writeLine(line);
}
