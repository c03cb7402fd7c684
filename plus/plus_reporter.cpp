// The lines of obrix-plus's searches.
#include <algorithm>

#include "platform/platform.h"
#include "plus/PlusReporter.h"
#include "search/Game14.h"

namespace {

// Mid-iteration lines and the move being searched only after this long,
// so that fast searches print one line per depth.
constexpr int64_t QuietMillis = 1000;

std::string trimmed(const std::string& pv) {
    const size_t end = pv.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : pv.substr(0, end + 1);
}

}  // namespace

void PlusReporter::reset() {
    lastCurrmove = 0;
    lastShown = lastValue = lastDepth = bestDepth = 0;
    bestLine.clear();
}

std::string PlusReporter::scoreText(int32_t v) {
    if (v > 31900) return "mate " + std::to_string((32000 - v + 1) / 2);
    if (v < -31900) return "mate -" + std::to_string((32000 + v) / 2);
    return "cp " + std::to_string(v);
}

int32_t PlusReporter::hashfull(const Game14& g) { return g.ht.sampledFullPermille(); }

void PlusReporter::infoLine(Game14& g, int32_t depth, int32_t multipv, int32_t value, const char* bound,
                            const std::string& pv) {
    const int64_t t = std::max<int64_t>(1, Game14::now() - g.starttime);
    const int64_t nodes = limits.nodesOf(g);
    std::string line = "info depth " + std::to_string(depth) + " seldepth " +
                       std::to_string(std::max(g.maxply, depth)) + " multipv " + std::to_string(multipv) +
                       " score " + scoreText(value) + bound + " nodes " + std::to_string(nodes) + " nps " +
                       std::to_string(nodes * 1000 / t) + " hashfull " + std::to_string(hashfull(g)) +
                       " time " + std::to_string(t);
    const std::string moves = trimmed(pv);
    if (!moves.empty()) line += " pv " + moves;
    platform::writeLine(line);
}

void PlusReporter::rootBound(Game14& g, int32_t move, int32_t depth, int32_t value, bool always) {
    // Only the scout that beat alpha is news: its move is re-searched as
    // the new best. The other bounds come from the window's ends.
    if (!always) return;
    if (g.multipv > 1 || Game14::now() - g.starttime < QuietMillis) return;
    infoLine(g, depth, 1, value, " lowerbound", g.b.move2String(move));
    // Not the answer until its re-search holds: the answer's line follows.
    lastShown = move;
}

void PlusReporter::rootBest(Game14& g, int32_t depth, int32_t value) {
    // A shallower search of the root (its ordering) answers nothing.
    if (g.multipv > 1 || g.rootfilter || g.iidflag != 0) return;
    lastValue = value;
    lastDepth = depth;
    bestDepth = depth;
    bestLine = g.legalPV(g.turn);
    if (Game14::now() - g.starttime < QuietMillis) return;
    infoLine(g, depth, 1, value, "", bestLine);
    lastShown = g.exactbest;
}

void PlusReporter::periodic(Game14& g, int64_t t) {
    if (t < QuietMillis || t - lastCurrmove < 1000) return;
    lastCurrmove = t;
    const int64_t nodes = limits.nodesOf(g);
    platform::writeLine("info" + g.infostring + " nodes " + std::to_string(nodes) + " nps " +
                        std::to_string(nodes * 1000 / t) + " hashfull " + std::to_string(hashfull(g)) +
                        " time " + std::to_string(t));
}

void PlusReporter::iterationDone(Game14& g, int32_t depth, int32_t value, int64_t) {
    lastDepth = depth;
    if (g.multipv <= 1 && !g.rootfilter) {
        // The answer's line: the root's best by value may be a move whose
        // value is only a bound (a mate bound from the table raised alpha
        // before it), while the answer is the last move proven exactly.
        const int32_t rootBest = g.getHistory(g.historyindex, Game14::BEST);
        if (g.exactbest != 0 && rootBest != g.exactbest && !bestLine.empty()) {
            infoLine(g, depth, 1, lastValue, "", bestLine);
        } else {
            lastValue = value;
            infoLine(g, depth, 1, value, "", g.legalPV(g.turn));
        }
        lastShown = g.exactbest != 0 ? g.exactbest : g.bestmove;
        return;
    }
    const size_t shown = std::min(g.rootlines.size(), static_cast<size_t>(std::max(shownLines, 1)));
    for (size_t k = 0; k < shown; k++) {
        const Game14::RootLine& line = g.rootlines[k];
        infoLine(g, depth, static_cast<int32_t>(k + 1), line.value, "", line.pv);
    }
    if (!g.rootlines.empty()) {
        lastShown = g.rootlines[0].move;
        lastValue = g.rootlines[0].value;
    }
}

void PlusReporter::searchDone(Game14& g, int32_t, int64_t) {
    // A search stopped inside an iteration may answer with a move no line
    // has shown yet.
    // A stopped search shows where it got to, its answer's line with the
    // final counts.
    const int32_t answer = g.exactbest != 0 ? g.exactbest : g.bestmove;
    if (answer != 0 && (answer != lastShown || g.stopflag) && g.multipv <= 1) {
        const std::string text = g.b.move2String(answer);
        const std::string line = g.legalPV(g.turn);
        const std::string pv = line.rfind(text + " ", 0) == 0 ? line : text;
        infoLine(g, std::max(lastDepth, 1), 1, lastValue, "", pv);
        lastShown = answer;
    }
}

void PlusReporter::bestMove(Game14& g, int32_t answer, int32_t ponder) {
    // The reply the table expects, when the search left none.
    if (answer != 0 && ponder == 0) ponder = g.replyInTable(answer, g.turn);
    std::string line = "bestmove " + (answer != 0 ? g.b.move2String(answer) : std::string("0000"));
    if (ponder != 0) line += " ponder " + g.b.move2String(ponder);
    limits.waitForRelease();
    platform::writeLine(line);
}
