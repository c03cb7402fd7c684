// Soak test of the real engine: generated conversations from a hostile
// controller, mixing well-formed lines with malformed ones (truncated FENs,
// double blanks, huge numbers, non-ASCII bytes, a NUL byte, lines of
// 100,000 characters, every "go" shape, supported or not, "stop", "quit" and
// "ponderhit" at random moments of a search).
//
// A model of the interpreter's token rules says what each line must do; the
// engine is then held to it:
//   - it ends only after "quit", or after a line that fails, with exactly
//     one "UCI error! " line; never by a signal;
//   - every "go" that does not fail is answered by one "bestmove" within
//     what its clock or node limit allows (an unlimited search within a
//     short time of its "stop");
//   - the answer is a legal move of the position searched ("0000" when there
//     is none), whenever the conversation knows that position;
//   - no "info string HASH ERROR!", "Hash error line: " or "Ply: " line.
//
// Many conversations run in one engine process (each process zeroes its
// 128 MiB table), and several processes run side by side. Bounded by count
// and by time; OBRIX_SOAK_CONVERSATIONS (default 2000), OBRIX_SOAK_SECONDS
// (default 55), OBRIX_SOAK_WORKERS (default 8) and OBRIX_SOAK_SEED change
// the run. A failure prints the seed of its process and the lines sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "board/Board13.h"
#include "engine_pipe.h"
#include "movegen/legality.h"
#include "platform/platform.h"
#include "search/Game14.h"
#include "search/HashTable6.h"

namespace {

using enginepipe::EnginePipe;
using enginepipe::steadyMillis;

int64_t envNumber(const char* name, int64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    return (end && *end == 0 && n > 0) ? n : fallback;
}

// ---- The interpreter's rules -------------------------------------------------

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Every single white-space character separates; trailing empty tokens go.
// A line without white space is its one token, even when it is empty.
std::vector<std::string> tokenize(const std::string& line) {
    if (std::none_of(line.begin(), line.end(), isSpace)) return {line};
    std::vector<std::string> t(1);
    for (char c : line) {
        if (isSpace(c))
            t.emplace_back();
        else
            t.back() += c;
    }
    while (!t.empty() && t.back().empty()) t.pop_back();
    return t;
}

bool isInt32(const std::string& s) {
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    if (i == s.size() || s.size() - i > 10) return false;
    for (size_t k = i; k < s.size(); k++)
        if (s[k] < '0' || s[k] > '9') return false;
    const long long v = std::stoll(s);
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Whether the board's setup of this text runs out of characters.
bool setupRunsOut(const std::string& text) {
    int square = Board13::FirstPos;
    size_t i = 0;
    while (square < 168) {
        if (i >= text.size()) return true;
        const size_t code = tables::figureCode.find(text[i++]);
        if (code == std::string_view::npos) continue;
        if (code < 16) {
            if ((square & 15) < 8) square++;
        } else if (code == 36) {
            square = (square & 240) + 16;
        } else {
            square += static_cast<int>(code) - 15;
        }
    }
    const size_t blank = text.find(' ');
    return (blank == std::string::npos ? 0 : blank + 1) >= text.size();
}

// What the engine must do with a line, and the interpreter's state it keeps.
struct Model {
    enum Kind { Other, Fails, Quit, Go };
    int turn = 0;  // the interpreter's side to move
    int32_t time = 300, moves = 0, maxmoves = 0;
    bool debug = false;

    struct Verdict {
        Kind kind = Other;
        bool infinite = false, ponder = false;
        bool positioned = false;  // a "position" line that was performed
    };

    Verdict apply(const std::string& line) {
        Verdict v;
        const std::vector<std::string> t = tokenize(line);
        const size_t n = t.size();
        auto fail = [&] {
            v.kind = Fails;
            return v;
        };
        if (n == 0) return fail();
        const std::string& c = t[0];
        if (c == "quit") v.kind = Quit;
        if (c == "setoption") {
            if (n < 3) return fail();
            if (t[2] == "debug" || t[2] == "debugdepth" || t[2] == "Maxmoves") {
                if (n < 5) return fail();
                if (t[2] != "debug" && !isInt32(t[4])) return fail();
                if (t[2] == "debug") debug = t[4] == "true";
                if (t[2] == "Maxmoves") maxmoves = std::stoi(t[4]);
            }
        }
        if (c == "position") {
            if (n < 2) return fail();
            if (t[1] == "startpos") {
                turn = 0;
                if (n > 2 && t[2] == "moves") turn ^= ((n - 3) & 1) * 8;
                v.positioned = true;
            }
            if (t[1] == "fen") {
                if (n < 4) return fail();
                if (setupRunsOut(t[2] + " " + t[3])) return fail();
                turn = t[3] == "w" ? 0 : 8;
                if (n > 8 && t[8] == "moves") turn ^= ((n - 9) & 1) * 8;
                v.positioned = true;
            }
        }
        if (c == "go") {
            if (n < 2) return fail();
            moves = 0;
            if (t[1] == "infinite") {
                time = 40000000;
                v.infinite = v.ponder = true;
            } else {
                size_t p = 1;
                if (t[1] == "ponder") {
                    v.ponder = true;
                    p = 2;
                }
                if (n < p + 3) return fail();
                if (t[p] == "wtime" && turn == 0) {
                    if (!isInt32(t[p + 1])) return fail();
                    time = std::stoi(t[p + 1]);
                }
                if (t[p + 2] == "btime" && turn == 8) {
                    if (n < p + 4 || !isInt32(t[p + 3])) return fail();
                    time = std::stoi(t[p + 3]);
                }
                if (n >= 8 && t[p + 4] == "winc" && !isInt32(t[p + 5])) return fail();
                if (n >= 11 && t[p + 8] == "movestogo") {
                    if (n < p + 10 || !isInt32(t[p + 9])) return fail();
                    moves = std::stoi(t[p + 9]);
                }
            }
            v.kind = Go;
        }
        return v;
    }

    // Longest silence allowed before "bestmove" for a search that needs no
    // "stop": the hard clock limit, or the node limit at a slow pace, plus
    // room for a loaded machine and a sanitizer build. 0: the search only
    // ends by "stop" (or takes too long to wait for).
    int64_t allowanceMs(const Verdict& v) const {
        int64_t bound = -1;
        if (!v.ponder && !debug) bound = std::max<int64_t>(0, moves == 0 ? time / 6 : time / 3);
        if (maxmoves < 0) bound = 0;  // the node limit is passed at once
        if (maxmoves > 0) bound = bound < 0 ? maxmoves / 20 : std::min<int64_t>(bound, maxmoves / 20);
        if (bound < 0 || bound > 20000) return 0;
        return bound + 15000;
    }
};

// ---- Conversation generator --------------------------------------------------

const char* const Fens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "k7/8/1QK5/8/8/8/8/8 b - - 0 1",
    "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1",
    "7k/P7/8/8/8/8/7p/K7 w - - 0 1",
    "8/8/8/8/8/8/8/k6K w - - 0 1",
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/8 w - - 0 1",
    "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQK4/8/8/8/k7 w - - 0 1",
    "acqk4/ACQK4/8/8/8/8/8/8 b - - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3",
};

class Conversation {
   public:
    explicit Conversation(uint64_t seed) : rng(seed), table(16), shadow(board, table) {}

    std::mt19937_64 rng;
    Board13 board{20240611};
    HashTable6 table;
    Game14 shadow;       // the position the engine should have, when known
    bool known = false;  // shadow holds it: only legal moves were sent
    int32_t knownTurn = 0;

    int pick(int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    std::string number() {
        switch (pick(8)) {
            case 0:
                return "99999999999";
            case 1:
                return "2147483648";
            case 2:
                return "-2147483648";
            case 3:
                return "+5";
            case 4:
                return "12a";
            case 5:
                return "-";
            case 6:
                return "2147483647";
            default:
                return std::to_string(pick(5000));
        }
    }

    // Random legal moves from the shadow position, sometimes spoilt.
    std::string moveList(bool& allLegal) {
        std::string out;
        const int plies = pick(4) == 0 ? 0 : pick(30);
        int32_t colour = shadow.turn;
        for (int i = 0; i < plies; i++) {
            if (chance(6)) {
                // Not a move of this position: reported, and the interpreter's
                // side flips while the game's does not.
                static const std::string bad[] = {"e2",
                                                  "E2E4",
                                                  "e9e4",
                                                  "i2i4",
                                                  "e7e8x",
                                                  "\xc3\xa9\xff",
                                                  "0000",
                                                  "a1a1",
                                                  "e2e4e4",
                                                  "h1h8q",
                                                  std::string("e2") + '\0' + "e4"};
                out += " " + bad[pick(11)];
                allLegal = false;
                continue;
            }
            std::vector<std::string> legal = legality::legalMoves(board, colour);
            if (legal.empty()) break;
            std::string m = legal[static_cast<size_t>(pick(static_cast<int>(legal.size())))];
            if (m.size() == 5 && chance(50)) m.pop_back();  // a four-letter promotion is a queen
            shadow.move(m);
            if (shadow.turn == colour) allLegal = false;  // not taken: the shadow lost track
            colour = shadow.turn;
            out += " " + m;
        }
        knownTurn = colour;
        return out;
    }

    std::string positionLine() {
        if (chance(55)) {
            shadow.initGame(false);
            bool legal = true;
            std::string moves = moveList(legal);
            known = legal;
            return moves.empty() && chance(50) ? "position startpos" : "position startpos moves" + moves;
        }
        const std::string fen = Fens[pick(sizeof Fens / sizeof *Fens)];
        const std::vector<std::string> f = tokenize(fen);
        shadow.initGame(true);
        board.boardSetup(f[0] + " " + f[1]);
        board.boardflags = 0;
        shadow.turn = f[1] == "w" ? 0 : 8;
        known = true;
        knownTurn = shadow.turn;
        if (chance(40)) {
            bool legal = true;
            std::string moves = moveList(legal);
            known = legal;
            return "position fen " + fen + " moves" + moves;
        }
        return "position fen " + fen;
    }

    // A line that the interpreter cannot read.
    std::string malformed() {
        switch (pick(14)) {
            case 0:
                return "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP";
            case 1:
                return "position fen 8/8/8/8/8/8/8/8  w - - 0 1";
            case 2:
                return "position fen";
            case 3:
                return "position";
            case 4:
                return "go";
            case 5:
                return "go  infinite";
            case 6:
                return "go depth 5";
            case 7:
                return "go movetime 1000";
            case 8:
                return "setoption name Maxmoves value " + std::string(pick(2) ? "99999999999" : "1e5");
            case 9:
                return "setoption name debugdepth";
            case 10:
                return "setoption name";
            case 11:
                return pick(2) ? " \t " : "\r";
            case 12:
                return "go wtime 1000 btime 1000 winc 1000 binc 1000 movestogo";
            default:
                return "position fen " + std::string(100000, '1');
        }
    }

    // A line that changes nothing or little and never fails.
    std::string harmless() {
        switch (pick(14)) {
            case 0:
                return "isready";
            case 1:
                return "uci";
            case 2:
                return "print";
            case 3:
                return "";
            case 4:
                return "xyzzy 1 2 3";
            case 5:
                return "isready\xc3\xa9\xff";
            case 6:
                return std::string("isready") + '\0';
            case 7:
                return std::string(100000, 'x');
            case 8:
                return "stop";
            case 9:
                return "ponderhit";
            case 10:
                return "position  startpos";
            case 11:
                return "setoption name Hash value 64";
            case 12:
                return "setoption name debugdepth value " + std::to_string(pick(4) + 1);
            default:
                return " isready";
        }
    }

    // A "go" line of any shape, with its search kept short by its clock or
    // the node limit that precedes it (returned in prelude).
    std::string goLine(std::vector<std::string>& prelude, const Model& model) {
        const std::string w = std::to_string(20 + pick(900)), b = std::to_string(20 + pick(900));
        switch (pick(12)) {
            case 0:
                return "go infinite";
            case 1:
                return "go ponder wtime " + w + " btime " + b;
            case 2:
                return "go wtime " + w + " btime " + b + " winc 10 binc 10";
            case 3:
                return "go wtime " + w + " btime " + b + " winc 0 binc 0 movestogo " +
                       std::to_string(pick(30) + 1);
            case 4:
                return "go btime " + b + " wtime " + w;
            case 5:
                // Unsupported parameters that still read as a (clockless) go.
                if (model.maxmoves <= 0 || model.maxmoves > 100000)
                    prelude.push_back("setoption name Maxmoves value 20000");
                return pick(2) ? "go nodes 1000 depth 4 movetime 10" : "go searchmoves e2e4 d2d4 g1f3";
            case 6:
                return "go wtime " + number() + " btime " + number();
            case 7:
                prelude.push_back("setoption name Maxmoves value " + std::to_string(1 + pick(60000)));
                return pick(2) ? "go infinite" : "go wtime 2147483647 btime 2147483647";
            case 8:
                prelude.push_back("setoption name Maxmoves value " + std::to_string(1000 + pick(20000)));
                prelude.push_back("setoption name debug value true");
                prelude.push_back("setoption name debugdepth value " + std::to_string(1 + pick(4)));
                return "go wtime " + w + " btime " + b;
            case 9:
                return "go wtime -5 btime -5";
            case 10:
                return "go ponder wtime " + w + " btime " + b + " winc 5 binc 5 movestogo 3";
            default:
                return "go wtime " + w + " btime " + b;
        }
    }
};

// ---- Driving one engine process ----------------------------------------------

struct Failure {
    std::string text;
};

// The shadow game's own output goes nowhere; the stream is shared by the
// workers and keeps no state that a write changes.
class Discard : public std::streambuf {
   protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class Session {
   public:
    Session(uint64_t seed, const std::string& binary)
        : seed(seed), conv(seed), pipe(spawn(binary)), engine(*pipe) {}

    // The pipe sets close-on-exec only after its fork: spawn one engine at
    // a time, so that no engine inherits another one's pipes.
    static std::unique_ptr<EnginePipe> spawn(const std::string& binary) {
        static std::mutex m;
        std::lock_guard<std::mutex> g(m);
        return std::make_unique<EnginePipe>(binary);
    }

    uint64_t seed;
    Conversation conv;
    std::unique_ptr<EnginePipe> pipe;
    EnginePipe& engine;
    Model model;
    std::vector<std::string> sent, tail;
    int uciErrors = 0, bestmoves = 0, readyoks = 0, uciToks = 0;
    std::string lastBestmove;
    bool ended = false;
    std::vector<Failure> failures;

    void fault(const std::string& what) {
        std::string t = "process seed " + std::to_string(seed) + ": " + what + "\n  lines sent:";
        for (const std::string& s : sent) {
            std::string shown;
            for (char c : s.substr(0, 120))
                shown +=
                    (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) ? '?' : c;
            t += "\n    " + shown + (s.size() > 120 ? "... (" + std::to_string(s.size()) + " bytes)" : "");
        }
        t += "\n  last output:";
        for (const std::string& l : tail) t += "\n    " + l.substr(0, 200);
        failures.push_back({t});
        ended = true;
    }

    void take(const std::string& line) {
        tail.push_back(line);
        if (tail.size() > 25) tail.erase(tail.begin());
        if (line.rfind("UCI error! ", 0) == 0) uciErrors++;
        if (line.rfind("bestmove ", 0) == 0) {
            bestmoves++;
            lastBestmove = line.substr(9);
        }
        if (line == "readyok") readyoks++;
        if (line == "uciok") uciToks++;
        for (const char* bad :
             {"info string HASH ERROR!", "info string Hash error line: ", "info string Ply: "})
            if (line.rfind(bad, 0) == 0) fault("the engine printed \"" + line + "\"");
    }

    void drain() {
        while (auto l = engine.readLine(1)) take(*l);
    }

    // Reads until pred holds or the timeout passes; false on timeout or end.
    bool waitFor(const std::function<bool()>& pred, int64_t timeoutMs) {
        const int64_t deadline = steadyMillis() + timeoutMs;
        while (!pred()) {
            const int64_t left = deadline - steadyMillis();
            if (left <= 0) return false;
            auto l = engine.readLine(static_cast<int>(std::min<int64_t>(left, 200)));
            if (l)
                take(*l);
            else if (!engine.alive() && engine.pending().empty()) {
                drain();
                return pred();
            }
        }
        return true;
    }

    void send(const std::string& line) {
        sent.push_back(line);
        engine.send(line);
    }

    // The process must end now: after "quit", or after a failing line with
    // exactly one "UCI error! " line.
    void expectEnd(bool failed) {
        const auto status = engine.waitExit(20000);
        drain();
        for (auto l = engine.readLine(200); l; l = engine.readLine(200)) take(*l);
        ended = true;
        if (!status)
            return fault(failed ? "still running 20 s after a failing line"
                                : "still running 20 s after quit");
        if (*status >= 128) return fault("ended by signal " + std::to_string(*status - 128));
        if (failed && uciErrors != 1)
            return fault(std::to_string(uciErrors) + " \"UCI error! \" lines after a failing line");
        if (!failed && uciErrors != 0) return fault("a \"UCI error! \" line in a run that ended by quit");
        if (!failed && *status != 0) return fault("exit status " + std::to_string(*status) + " after quit");
    }

    bool legalAnswer(const std::string& answer) {
        Board13& b = conv.board;
        if (!conv.known || conv.knownTurn != model.turn) return true;
        int kings[2] = {0, 0};
        for (int s = 0; s < 256; s++)
            if (b.squares[s] == Board13::WhiteKing || b.squares[s] == Board13::BlackKing)
                kings[b.squares[s] >> 3]++;
        if (kings[0] != 1 || kings[1] != 1 || legality::inCheck(b, model.turn ^ 8)) return true;
        const std::vector<std::string> legal = legality::legalMoves(b, model.turn);
        const std::string move = answer.substr(0, answer.find(' '));
        if (legal.empty()) return move == "0000";
        return std::find(legal.begin(), legal.end(), move) != legal.end();
    }

    // One line with its checks; false once the process has ended.
    bool line(const std::string& text) {
        const Model::Verdict v = model.apply(text);
        if (v.kind == Model::Fails) {
            send(text);
            expectEnd(true);
            return false;
        }
        if (v.kind == Model::Quit) {
            send(text);
            expectEnd(false);
            return false;
        }
        if (v.kind != Model::Go) {
            if ((!v.positioned && text.rfind("position", 0) == 0) || text == "ucinewgame") conv.known = false;
            const int oks = readyoks, uciok = uciToks;
            send(text);
            if (text == "isready" && !waitFor([&] { return readyoks > oks; }, 15000)) {
                fault("no \"readyok\" within 15 s");
                return false;
            }
            if (text == "uci" && !waitFor([&] { return uciToks > uciok; }, 15000)) {
                fault("no \"uciok\" within 15 s");
                return false;
            }
            drain();
            return !ended;
        }
        // A search: perhaps interrupt it, then wait for its one answer.
        const int before = bestmoves;
        send(text);
        int64_t allowance = model.allowanceMs(v);
        const bool needsStop = allowance == 0;
        if (needsStop || conv.chance(30)) {
            waitFor([] { return false; }, conv.pick(300));
            if (bestmoves == before) {
                const int r = conv.pick(10);
                if (r == 0) {
                    // "quit" during the search: "bestmove", then the end.
                    send("quit");
                    if (!waitFor([&] { return bestmoves > before; }, 15000))
                        fault("no \"bestmove\" within 15 s of \"quit\" during a search");
                    else
                        expectEnd(false);
                    return false;
                }
                if (r == 1) send("isready");
                if (r == 2 && v.ponder && !v.infinite) {
                    send("ponderhit");
                    allowance =
                        std::max<int64_t>(0, model.moves == 0 ? model.time / 6 : model.time / 3) + 15000;
                } else if (r == 3) {
                    // A "stop" whose characters arrive in two polls.
                    sent.push_back("stop (in two writes)");
                    engine.write("st");
                    waitFor([] { return false; }, 30 + conv.pick(100));
                    engine.write("op\n");
                    allowance = 15000;
                } else {
                    send("stop");
                    allowance = 15000;
                }
            }
        }
        if (allowance == 0) allowance = 15000;
        if (!waitFor([&] { return bestmoves > before; }, allowance)) {
            fault("no \"bestmove\" within " + std::to_string(allowance) + " ms of \"" + text + "\"");
            return false;
        }
        if (bestmoves > before + 1) {
            fault("two \"bestmove\" lines for one \"go\"");
            return false;
        }
        if (!legalAnswer(lastBestmove)) {
            fault("\"bestmove " + lastBestmove + "\" is not legal in the position searched");
            return false;
        }
        // The search may have read "stop" or "isready" itself; give a late
        // "readyok" time to arrive before counting on it.
        drain();
        return true;
    }

    // A conversation: position, options, searches, noise; false when the
    // process has ended.
    bool conversation(bool last) {
        Conversation& c = conv;
        if (!engine.alive()) {
            fault("the engine ended by itself");
            return false;
        }
        if (c.chance(10) && !line("uci")) return false;
        if (c.chance(20) && !line("ucinewgame")) return false;
        if (!line(c.positionLine())) return false;
        // Debug mode stays on only under a node limit.
        if (model.debug && !line("setoption name debug value false")) return false;
        const int steps = 1 + c.pick(5);
        for (int i = 0; i < steps; i++) {
            const int r = c.pick(100);
            if (r < 45) {
                std::vector<std::string> prelude;
                const std::string go = c.goLine(prelude, model);
                for (const std::string& p : prelude)
                    if (!line(p)) return false;
                if (!line(go)) return false;
                if (model.debug && !line("setoption name debug value false")) return false;
            } else if (r < 75) {
                if (!line(c.harmless())) return false;
            } else if (r < 85) {
                if (!line(c.positionLine())) return false;
            } else if (r < 89) {
                return line(c.malformed());
            } else if (r < 91) {
                return line("quit");
            } else {
                if (!line(c.chance(50) ? "setoption name Maxmoves value 0"
                                       : "setoption name Maxmoves value " + std::to_string(c.pick(100000))))
                    return false;
            }
        }
        if (!line("isready")) return false;
        if (last) {
            line("quit");
            return false;
        }
        return true;
    }
};

TEST(Soak, HostileConversationsNeverHurtTheEngine) {
    const int64_t total = envNumber("OBRIX_SOAK_CONVERSATIONS", 2000);
    const int64_t seconds = envNumber("OBRIX_SOAK_SECONDS", 55);
    const int workers = static_cast<int>(envNumber("OBRIX_SOAK_WORKERS", 8));
    const uint64_t seed = static_cast<uint64_t>(envNumber("OBRIX_SOAK_SEED", 1));
    const int64_t deadline = steadyMillis() + seconds * 1000;
    Discard discard;
    std::ostream quiet(&discard);
    platform::setOutput(&quiet);

    std::atomic<int64_t> started{0}, finished{0}, processes{0}, searches{0};
    std::mutex lock;
    std::vector<Failure> failures;
    auto worker = [&](int id) {
        for (uint64_t k = 0;; k++) {
            if (started.load() >= total || steadyMillis() >= deadline) return;
            const uint64_t processSeed = seed * 1000003ULL + static_cast<uint64_t>(id) * 100000ULL + k;
            Session s(processSeed, OBRIX_BINARY);
            processes++;
            const int perProcess = 1 + static_cast<int>(processSeed % 12);
            for (int i = 0; i < perProcess; i++) {
                if (started.fetch_add(1) >= total || steadyMillis() >= deadline) {
                    s.line("quit");
                    break;
                }
                const bool more = s.conversation(i + 1 == perProcess);
                finished++;
                if (!more) break;
            }
            if (!s.ended) s.line("quit");
            searches += s.bestmoves;
            if (!s.failures.empty()) {
                std::lock_guard<std::mutex> g(lock);
                failures.insert(failures.end(), s.failures.begin(), s.failures.end());
                if (failures.size() >= 5) return;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; i++) threads.emplace_back(worker, i);
    for (auto& t : threads) t.join();

    std::printf("soak: %lld conversations in %lld engine processes, %lld searches answered\n",
                static_cast<long long>(finished.load()), static_cast<long long>(processes.load()),
                static_cast<long long>(searches.load()));
    platform::setOutput(nullptr);
    for (const Failure& f : failures) ADD_FAILURE() << f.text;
    EXPECT_GT(finished.load(), 0);
}

// Conversations that once hurt the engine, kept as they were found. Each
// ends by "quit" with status 0 and one "bestmove" per "go"; where it prints
// the board twice, the search between the two must not have changed it. In
// the sanitizer build an out-of-bounds access or undefined behaviour ends
// the engine with a non-zero status.
TEST(Soak, RegressionConversations) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a position without a white king searched on a fresh board (king square 0 read the frame's "
         "neighbours)",
         {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "go wtime 300 btime 300"}},
        {"a search of the side that has just made a double step (an en passant capture of its own "
         "pawn put a pawn of the other colour on the board)",
         {"position startpos moves e2e4 e7e8q e7e5", "print", "go wtime 300 btime 300", "print"}},
        {"a king move next to the square of an absent king (a check by no line, shifted by a negative "
         "count)",
         {"position fen ///3//2Nback eg1", "go   5"}},
    };
    for (const Case& c : cases) {
        EnginePipe e(OBRIX_BINARY);
        int gos = 0;
        for (const std::string& l : c.lines) {
            e.send(l);
            gos += l.rfind("go", 0) == 0;
        }
        e.send("quit");
        const std::vector<std::string> out = e.readAll(30000);
        const auto status = e.waitExit(10000);
        ASSERT_TRUE(status.has_value()) << c.what;
        EXPECT_EQ(*status, 0) << c.what;
        EXPECT_EQ(std::count_if(out.begin(), out.end(),
                                [](const std::string& l) { return l.rfind("bestmove ", 0) == 0; }),
                  gos)
            << c.what;
        // The diagram and key of each "print", in order.
        std::vector<std::string> prints;
        for (size_t i = 0; i < out.size(); i++) {
            if (out[i] != "info string The board:") continue;
            std::string board;
            for (size_t k = i + 1; k < out.size() && k <= i + 8; k++) board += out[k] + "\n";
            for (size_t k = i; k < out.size(); k++)
                if (out[k].rfind("info string Hash key: ", 0) == 0) {
                    board += out[k];
                    break;
                }
            prints.push_back(board);
        }
        if (prints.size() == 2) {
            EXPECT_EQ(prints[0], prints[1]) << c.what;
        }
    }
}

}  // namespace
