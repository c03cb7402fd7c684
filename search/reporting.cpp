// The clock, the time budget, the search's input poll and the text of the
// lines a search prints, the root's reports of its answer; the private
// "print" command.
#include <string>

#include "board/MadeMove.h"
#include "movegen/GenerationScope.h"
#include "movegen/legality.h"
#include "platform/platform.h"
#include "search/Game14.h"

// Decides when a running search must end and turns its state into output lines. pollGates compares
// the move counters with their gates and, when one is open, asks checkTime, which tests the clock
// and lets the controller read input; stopflag carries the verdict back to the search. rootBest
// and rootAnswer leave the answer in bestmove and pondermove, which search checks and prints at
// its end. collectPV rebuilds a variation from the hash table, so pvlenght has to be zeroed before
// its first call.
int64_t Game14::now() { return platform::nowMillis(); }

// The soft budget in milliseconds, tested by search only between iterations. With time 300000, inc
// 2000 and moves 0 the share is 7500 and the budget (2000 + 7500) / 2 = 4750; below 60000 the
// divisor 5 spends less.
int32_t Game14::timelimit() const {
    const int64_t divisor = time >= 60000 ? 2 : 5;
    // 64-bit so that absurd clock values from the controller cannot overflow.
    const int64_t share = moves == 0 ? time / 40 : static_cast<int64_t>(time) / moves;
    return static_cast<int32_t>((inc + share) / divisor);
}

bool Game14::checkTime() {
    const int64_t n = now() - starttime;
    // A search that ends before its first poll leaves this false, and search then prints the one
    // summary line itself.
    printflag = true;
    // The hard limit inside an iteration: with time 60000 it is 10000 ms when moves is 0,
    // otherwise 20000 ms. Pondering ignores both.
    if (n > time / 6 && moves == 0 && !ponder) return true;
    if (n > time / 3 && !ponder) return true;
    if (uci != nullptr) {
        try {
            // A stop read here does not change the return value, so pollGates tests stopflag after
            // the call.
            uci->run();
        } catch (...) {
            // A bad line must not end a running search.
            platform::writeLine("UCI error");
        }
    }
    return false;
}

// Mate values become half their distance from MATESCORE: a distance of 5 gives mate 2 for the
// winner and (5 - 1) >> 1 = 2, with a minus sign, for the loser.
std::string Game14::score(int32_t v) {
    if (v > 31900) return " score mate " + std::to_string(bits::sar32(bits::sub32(MATESCORE, v), 1));
    if (v < -31900) return " score mate -" + std::to_string(bits::sar32(bits::add32(v, MATESCORE - 1), 1));
    return " score cp " + std::to_string(v);
}

std::string Game14::collectPV(int32_t side) {
    // A table other threads write is walked with every move tested.
    if (ht.isShared()) return legalPV(side * 8);
    if (pvlenght >= PVMAX) return "";
    HashTable6::Probe found;
    if (!ht.hashRead(b.hashLow, b.hashHigh, 0, -MATESCORE, MATESCORE, side, found) || found.m == 0) return "";
    const int32_t mv = found.m;
    // Made without a legality test; the length cap also ends cycles.
    const MadeMove made(b, mv);
    pvlenght = bits::inc8(pvlenght);
    return b.move2String(mv) + " " + collectPV(1 - side);
}

std::string Game14::legalPV(int32_t colour) {
    if (!pvboard)
        pvboard = std::make_unique<Board13>(b);
    else
        *pvboard = b;
    Board13& walk = *pvboard;
    std::string line;
    for (int32_t n = 0; n < PVMAX && walk.ply + 2 < Board13::Maxply; n++) {
        HashTable6::Probe found;
        if (!ht.hashRead(walk.hashLow, walk.hashHigh, 0, -MATESCORE, MATESCORE, colour >> 3, found) ||
            found.m == 0)
            break;
        const int32_t mv = found.m;
        if (!legality::isLegalMove(walk, mv, colour)) break;
        line += walk.move2String(mv) + " ";
        walk.doMove(mv);
        colour = 8 - colour;
    }
    return line;
}

int32_t Game14::replyInTable(int32_t move, int32_t colour) {
    if (!pvboard)
        pvboard = std::make_unique<Board13>(b);
    else
        *pvboard = b;
    Board13& walk = *pvboard;
    walk.doMove(move);
    HashTable6::Probe found;
    if (ht.hashRead(walk.hashLow, walk.hashHigh, 0, -MATESCORE, MATESCORE, (8 - colour) >> 3, found) &&
        legality::isLegalMove(walk, found.m, 8 - colour))
        return found.m;
    return 0;
}

void Game14::progressLine(int32_t d, int32_t value, int64_t t, const std::string& variation) {
    // At least 1, because the nodes per second are divided by it.
    const int64_t elapsed = t < 1 ? 1 : t;
    platform::writeLine("info depth " + std::to_string(d) + " seldepth " + std::to_string(maxply) +
                        score(value) + " time " + std::to_string(elapsed) + " nodes " +
                        std::to_string(counter) + " nps " + std::to_string(counter * 1000 / elapsed) +
                        " pv " + variation);
}

void Game14::print() {
    static constexpr std::string_view letters = "PNBARCQKpnbarcqk";
    platform::writeLine("info string The board:");
    for (int32_t row = 0; row < Board13::Rows; row++) {
        std::string line;
        for (int32_t file = 0; file < Board13::Lines; file++) {
            const int32_t s = Board13::FirstPos + 16 * row + file;
            // One file adds 1 to s, one row adds 1 to s >> 4 and an even 16 to s, so either step
            // flips the shade.
            const bool light = (s + (s >> 4) + 1) % 2 == 0;
            const int32_t piece = b.squares[s];
            if (piece < 0 || piece >= 16) {
                line += light ? "..." : "[ ]";
            } else {
                const char letter = letters[static_cast<size_t>(piece)];
                line += light ? '.' : '[';
                line += letter;
                line += light ? '.' : ']';
            }
        }
        platform::writeLine(line);
    }
    platform::writeLine("");

    // Generation consumes both squares; the command must not change the position.
    const GenerationScope<Keep::Squares> kept(b);
    for (int32_t colour : {WHITE, BLACK}) {
        b.generatenocapture = true;
        b.generateMovesAllPieces(colour);
        b.moveLast();
        std::string line = colour == WHITE ? "info string White movelist: " : "info string Black movelist: ";
        for (int32_t mv = b.moveNext(); mv != 0; mv = b.moveNext()) line += b.movePrint(mv) + " ";
        platform::writeLine(line);
    }
    platform::writeLine("info string Hash key: " + std::to_string(b.hashLow) + "," +
                        std::to_string(b.hashHigh));
}

void Game14::printLine(int32_t k, int32_t value, int32_t move, int32_t depth_, int32_t alpha, int32_t beta) {
    std::string line =
        "info string Line: Depth " + std::to_string(b.ply) + ", " + std::to_string(depth_) + ": ";
    // Lists the k entries before the current one, oldest first.
    for (int32_t i = historyindex - k; i < historyindex; i++) line += b.movePrint(getHistory(i, BEST)) + " ";
    line += b.movePrint(move) + ", Value: " + std::to_string(value) + ", Alpha: " + std::to_string(alpha) +
            ", Beta: " + std::to_string(beta);
    platform::writeLine(line);
}

// ---- The search's poll and the root's reports ------------------------------------

[[gnu::noinline]] bool Game14::pollGates() {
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
        if (limits->stopNow(*this, due) || stopflag) {
            stopflag = true;
            return true;
        }
        if (++infoupdate >= 100) {
            infoupdate = 0;
            reporter->periodic(*this, now() - starttime + 1);
        }
    }
    return false;
}

[[gnu::cold]] [[gnu::noinline]] void Game14::rootAnswer(int32_t move, int32_t ponder, int32_t depth,
                                                        int32_t value, bool always) {
    bestmove = move;
    pondermove = ponder;
    reporter->rootBound(*this, move, depth, value, always);
}

[[gnu::cold]] [[gnu::noinline]] void Game14::rootBest(int32_t move, int32_t ponder, int32_t depth,
                                                      int32_t value, int32_t side) {
    ht.hashStore(b.hashLow, b.hashHigh, move, value, bits::toInt8(depth), PVNODE, 0, depth + historyindex);
    bestmove = move;
    pondermove = ponder;
    pvlenght = 0;
    pv = collectPV(side);
    // Only the first line of a multi-line iteration holds the best move,
    // and a shallower search of the root for its ordering holds none.
    if (rootlinesdone == 0 && iidflag == 0) exactbest = move;
    reporter->rootBest(*this, depth, value);
}

// Only prepares the text; pollGates prints it after the hashfull number, hence the leading space.
[[gnu::noinline]] void Game14::rootCurrentMove(int32_t depth, int32_t move, int32_t movenumber) {
    infostring.assign(" depth ");
    infostring.append(std::to_string(depth));
    infostring.append(" currmove ");
    infostring.append(b.move2String(move));
    infostring.append(" currmovenumber ");
    infostring.append(std::to_string(movenumber));
}

[[gnu::cold]] [[gnu::noinline]] void Game14::traceNullMove(int32_t e, int32_t value, int32_t depth,
                                                           int32_t alpha, int32_t beta) {
    platform::writeLine("info string Nullmove; Eval:" + std::to_string(e));
    // The count b.ply lists the line from the root, and move 0 stands for the null move.
    printLine(b.ply, value, 0, depth, alpha, beta);
}
