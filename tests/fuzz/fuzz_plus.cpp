// Fuzz target: the obrix-plus front end. The input bytes are the engine's
// standard input, cut into lines as platform::LineReader cuts them (a line
// feed ends a line, a last line without one counts, a line keeps at most
// ObrixPlus::MaxLine bytes of its length) and handed one by one to
// ObrixPlus::command, as the reader thread of obrix-plus does; an input
// that ends without "quit" ends with endOfInput(). The searches run on the
// engine's own thread, with real time.
//
// Bounds, so that every input stays fast:
//   - every "go" that the engine would accept gets " nodes N" appended,
//     N the smaller of its own node limit and 1,500 (for the first four
//     searches of an input; 150 after that: the searches themselves are
//     fuzz_uci's business, this target's the front end around them);
//   - a search that waits for nobody (not "infinite", not pondering) is
//     given up to 10 s to answer before the next line is sent, and so is a
//     search after "stop" and a pondering search after "ponderhit": no
//     answer by then is reported as a hang;
//   - the engine starts with a 1 MiB table: before the input the harness
//     sends "setoption name Hash value 1" (unchecked), and a "setoption
//     name Hash" above 4 MiB is sent as 4. The default 128 MiB would cost
//     every input its zeroed pages: "isready" makes the whole table
//     resident, and even a short search touches a page of it with almost
//     every store, some 50 ms an input under the sanitizers; likewise a
//     "setoption name Threads" above 4 is sent as 4;
//   - a "bench" with a valid depth is sent as "bench 1" (the third and
//     later of an input as "bench 0", which the engine refuses). Its
//     result lines go to standard output by printf, past the checks, and
//     it ends with platform::setOutput(nullptr): the harness redirects the
//     output again.
//
// What it checks:
//   - every line printed is a well-formed protocol line: "id name|author",
//     "option name ... type ...", "uciok", "readyok", "info" with known
//     fields and well-formed values, "bestmove M [ponder P]"; none of the
//     core's fault lines;
//   - every accepted "go" is answered by exactly one "bestmove", no
//     "bestmove" comes without a search, and its move is legal in the
//     position searched (legality::legalMoves), one of the searchmoves
//     when there are any (by its squares: the search knows promotions to
//     a queen only, so "searchmoves b7b8n" is answered b7b8q), 0000 exactly when there is no legal move; its
//     ponder move is legal after it;
//   - the position between searches: sound (fuzz_check.h) and at ply 0; a
//     refused "position" line, any "go" the engine refuses and every
//     "setoption", "bench" or other line leave it as it was, and a search
//     leaves it as it found it; an accepted "position" line gives the
//     position of an independent replay of its FEN and moves, stopping at
//     the first move legality::legalMoves does not list (the engine must
//     stop there too, and name it);
//   - "uci" announces exactly the options, "multipv K" never exceeds the
//     MultiPV set for the search, hashfull stays within 0..1000.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/Board13.h"
#include "movegen/legality.h"
#include "platform/platform.h"
#include "plus/GoRequest.h"
#include "plus/ObrixPlus.h"
#include "plus/PlusFen.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using B = Board13;
using fuzzcheck::fail;

constexpr uint64_t Seed = 20240611;
constexpr int64_t FirstNodes = 1500, LaterNodes = 150;
constexpr int FullSearches = 4;
constexpr int64_t HashCapMiB = 4;
constexpr int64_t ThreadCap = 4;
constexpr auto AnswerWait = std::chrono::seconds(10);
constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// ---- Output --------------------------------------------------------------------

// The engine's output stream: whole lines collected under a lock (the
// search thread and the reader thread both write).
class LineCapture final : public std::streambuf {
   public:
    void reset() {
        const std::lock_guard<std::mutex> lock(mutex);
        partial.clear();
        done.clear();
    }
    // The lines completed since the last call, in order.
    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out(std::make_move_iterator(done.begin()),
                                     std::make_move_iterator(done.end()));
        done.clear();
        return out;
    }
    bool pendingText() {
        const std::lock_guard<std::mutex> lock(mutex);
        return !partial.empty();
    }

   protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::lock_guard<std::mutex> lock(mutex);
        for (std::streamsize i = 0; i < n; i++) {
            if (s[i] == '\n') {
                done.push_back(std::move(partial));
                partial.clear();
            } else {
                partial += s[i];
            }
        }
        return n;
    }

   private:
    std::mutex mutex;
    std::string partial;
    std::deque<std::string> done;
};

LineCapture& capture() {
    static LineCapture c;
    return c;
}

std::ostream& captureStream() {
    static std::ostream s(&capture());
    return s;
}

// ---- Text ----------------------------------------------------------------------

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The engine's tokens of a line (ObrixPlus splits at the same blanks).
std::vector<std::string> tokensOf(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) i++;
        size_t j = i;
        while (j < line.size() && !blank(line[j])) j++;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= line.size()) {
        const size_t j = std::min(line.find(' ', i), line.size());
        out.emplace_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& t, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < t.size(); i++) {
        if (!out.empty()) out += ' ';
        out += t[i];
    }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool integer(const std::string& s, bool allowSign = false) {
    size_t i = 0;
    if (allowSign && !s.empty() && s[0] == '-') i = 1;
    if (i >= s.size() || s.size() - i > 19) return false;
    for (; i < s.size(); i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool moveText(const std::string& m) {
    if (m.size() != 4 && m.size() != 5) return false;
    if (m[0] < 'a' || m[0] > 'h' || m[2] < 'a' || m[2] > 'h') return false;
    if (m[1] < '1' || m[1] > '8' || m[3] < '1' || m[3] > '8') return false;
    return m.size() == 4 || std::string_view("qrbn").find(m[4]) != std::string_view::npos;
}

std::string shown(const std::string& line) {
    std::string out;
    for (char c : line.substr(0, 300)) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return "\"" + out + (line.size() > 300 ? "...\"" : "\"");
}

// Whether text is listed among the legal moves (a promotion without its
// letter is a queen promotion, as the engine reads it).
bool listed(const std::vector<std::string>& legal, const std::string& text) {
    if (std::find(legal.begin(), legal.end(), text) != legal.end()) return true;
    return text.size() == 4 && std::find(legal.begin(), legal.end(), text + "q") != legal.end();
}

// ---- Positions -----------------------------------------------------------------

bool samePosition(const B& a, int32_t turnA, const B& b, int32_t turnB, std::string& why) {
    if (turnA != turnB)
        return why = "side to move " + std::to_string(turnA) + " != " + std::to_string(turnB), false;
    if (std::memcmp(a.squares, b.squares, sizeof a.squares) != 0) return why = "the squares differ", false;
    if (a.hashLow != b.hashLow || a.hashHigh != b.hashHigh) return why = "the keys differ", false;
    if (a.boardflags != b.boardflags)
        return why = "boardflags " + std::to_string(a.boardflags) + " != " + std::to_string(b.boardflags),
               false;
    if (a.epsquare != b.epsquare)
        return why = "epsquare " + std::to_string(a.epsquare) + " != " + std::to_string(b.epsquare), false;
    if (a.fifty != b.fifty)
        return why = "fifty " + std::to_string(a.fifty) + " != " + std::to_string(b.fifty), false;
    return true;
}

// The objects kept for the whole process (a board is some 700 kB: copies
// per input would cost more than the engine's work): a game on a board with
// the engine's keys that replays the "position" lines independently and so
// always holds the position the engine should have, and a board for the
// position after a best move.
struct Scratch {
    Scratch()
        : board(std::make_unique<B>(Seed, 0)),
          after(std::make_unique<B>(Seed, 0)),
          table(std::make_unique<HashTable6>(1024, HashTable6::Quiet{})),
          game(std::make_unique<Game14>(*board, *table)) {}
    std::unique_ptr<B> board;
    std::unique_ptr<B> after;
    std::unique_ptr<HashTable6> table;
    std::unique_ptr<Game14> game;
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// ---- One search ----------------------------------------------------------------

struct Search {
    // The position searched is the replay's (a position line finishes the
    // search first, so its answer is read before the replay moves on).
    int32_t colour = 0;
    std::vector<std::string> legal;
    std::vector<std::string> searchmoves;
    int32_t multipv = 1;
    bool infinite = false, pondering = false;
    std::string line;  // the go line as sent
    bool held() const { return infinite || pondering; }
};

class Harness {
   public:
    explicit Harness(ObrixPlus& e) : engine(e) {
        startPosition();
        idleChecks("the engine's construction");
    }

    // One input line (at most MaxLine bytes of its length). False after quit.
    bool feed(std::string line, size_t length) {
        const std::vector<std::string> t = tokensOf(line);
        const std::string c = t.empty() || length > ObrixPlus::MaxLine ? std::string() : t[0];
        GoRequest request;
        bool goAccepted = false;
        if (c == "go" && parseGo(t, request).empty()) {
            const int64_t cap = goCount++ < FullSearches ? FirstNodes : LaterNodes;
            const int64_t nodes = request.nodes > 0 ? std::min(request.nodes, cap) : cap;
            line += " nodes " + std::to_string(nodes);
            length = line.size();
            goAccepted = true;  // unless a searchmoves move is refused
        }
        if (c == "setoption") line = capped(t, line, length);
        // The engine reads the depth from the second token and ignores the rest.
        if (c == "bench" && (t.size() == 1 || validBenchDepth(t[1]))) {
            // Some 0.1 s each: the third and later are refused (depth 0),
            // which still finishes a running search as any bench does.
            line = benches++ < 2 ? "bench 1" : "bench 0";
            length = line.size();
        }

        const bool more = engine.command(line, length);
        if (c == "bench") platform::setOutput(&captureStream());  // the bench restores standard output
        std::vector<std::string> fresh = capture().take();

        if (c == "go") {
            const auto refusal = std::find_if(fresh.begin(), fresh.end(), [](const std::string& l) {
                return starts(l, "info string go ignored: ");
            });
            const bool refused = refusal != fresh.end();
            // What parseGo refuses the engine refuses; of the rest, only a
            // searchmoves move that is not legal here.
            if (!goAccepted && !refused) fail("a go line parseGo refuses started a search: " + shown(line));
            if (goAccepted && refused && !starts(*refusal, "info string go ignored: searchmoves "))
                fail("a go line parseGo reads was refused: " + shown(*refusal));
            if (goAccepted && refused) {
                // Rightly: one of its searchmoves is not a legal move here.
                const std::vector<std::string> legal = rootMoves();
                if (std::all_of(request.searchmoves.begin(), request.searchmoves.end(),
                                [&](const std::string& m) { return listed(legal, m); }))
                    fail("a go whose searchmoves are all legal was refused: " + shown(*refusal));
            }
            if (goAccepted && !refused) {
                auto s = std::make_unique<Search>();
                s->colour = scratch().game->turn;
                s->legal = rootMoves();
                s->searchmoves = request.searchmoves;
                s->multipv = engine.multiPV();
                s->infinite = request.infinite;
                s->pondering = request.ponder;
                s->line = line;
                searches.push_back(std::move(s));
            }
        }
        lines(fresh);

        if (c == "position") positionDone(t);
        if (c == "ucinewgame") {
            // A new game: the start position, White to move.
            startPosition();
            std::string why;
            if (!samePosition(engine.board(), engine.game().turn, *scratch().board, scratch().game->turn,
                              why))
                fail("after ucinewgame the position is not the start position: " + why);
        }
        if (c == "stop" && !searches.empty()) awaitAnswer("stop");
        if (c == "ponderhit" && !searches.empty() && searches.back()->pondering) {
            searches.back()->pondering = false;
            if (!searches.back()->held()) awaitAnswer("ponderhit");
        }
        if (c == "go" && !searches.empty() && !searches.back()->held())
            awaitAnswer("a go that waits for nobody");
        if (!more) {
            // quit: the engine has answered and ends.
            lines(capture().take());
            if (!searches.empty())
                fail("quit ended the engine before the search of " + shown(searches.front()->line) +
                     " answered");
            return false;
        }
        if (!engine.searching()) idleChecks(c.empty() ? "an empty line" : c.c_str());
        return true;
    }

    // The input has ended without quit.
    void end() {
        engine.endOfInput();
        engine.waitForSearch();
        lines(capture().take());
        if (!searches.empty())
            fail("after the end of input the search of " + shown(searches.front()->line) + " never answered");
        idleChecks("the end of input");
        if (capture().pendingText()) fail("the output ends in the middle of a line");
    }

   private:
    static bool validBenchDepth(const std::string& s) {
        int64_t d = 0;
        return parseInteger(s, d) && d >= 1 && d <= 64;
    }

    // A Hash or Threads setting with its value capped.
    std::string capped(const std::vector<std::string>& t, const std::string& line, size_t length) {
        if (length > ObrixPlus::MaxLine || t.size() < 3 || t[1] != "name") return line;
        const size_t valueAt = std::find(t.begin(), t.end(), "value") - t.begin();
        const std::string name = joined(t, 2, valueAt);
        const int64_t cap = lower(name) == "hash" ? HashCapMiB : lower(name) == "threads" ? ThreadCap : 0;
        if (cap == 0 || valueAt >= t.size()) return line;
        int64_t v = 0;
        if (!parseInteger(joined(t, valueAt + 1, t.size()), v) || v <= cap) return line;
        return "setoption name " + name + " value " + std::to_string(cap);
    }

    static void startPosition() {
        scratch().game->initGame(false);
        scratch().game->turn = Game14::WHITE;
    }

    // The legal moves of the replay's position as the search sees it: it
    // clears the castling square of the game move before it, whose
    // legality was settled when it was played.
    static std::vector<std::string> rootMoves() {
        B& b = *scratch().board;
        const int32_t ghost = b.ghostking;
        b.ghostking = 0;
        std::vector<std::string> legal = legality::legalMoves(b, scratch().game->turn);
        b.ghostking = ghost;
        return legal;
    }

    // Waits for the oldest search to answer.
    void awaitAnswer(const char* after) {
        const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
        while (engine.searching()) {
            if (std::chrono::steady_clock::now() > deadline)
                fail(std::string("no answer 10 s after ") + after + " (search " +
                     shown(searches.front()->line) + ")");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        lines(capture().take());
        if (!searches.empty())
            fail(std::string("the search of ") + shown(searches.front()->line) + " ended without a bestmove");
    }

    void idleChecks(const char* step) {
        const B& b = engine.board();
        fuzzcheck::board(b, step);
        fuzzcheck::singleKings(b, step);
        if (b.ply != 0)
            fail("between commands the board is at ply " + std::to_string(b.ply) + " (after " + step + ")");
        std::string why;
        if (!samePosition(b, engine.game().turn, *scratch().board, scratch().game->turn, why))
            fail(std::string("the position changed (after ") + step + "): " + why);
    }

    // An accepted position line gives the replay's position; a refused one
    // leaves the position as it was.
    void positionDone(const std::vector<std::string>& t) {
        if (lastRefusal) return;  // idleChecks compares with the position before
        Scratch& s = scratch();
        const size_t moves = std::find(t.begin(), t.end(), "moves") - t.begin();
        const std::string fen = t[1] == "fen" ? joined(t, 2, moves) : std::string(StartFen);
        s.game->initGame(false);
        plusfen::Setup setup;
        if (std::string e = plusfen::setup(*s.board, fen, setup); !e.empty())
            fail("the engine took a FEN its reader refuses: " + e);
        s.game->turn = setup.colour;
        std::string stopAt;
        for (size_t i = moves + 1; i < t.size(); i++) {
            if (s.game->historyindex >= Game14::Maxgameplies) {
                stopAt = "long";
                break;
            }
            const std::vector<std::string> legal = legality::legalMoves(*s.board, s.game->turn);
            if (!listed(legal, t[i])) {
                stopAt = t[i];
                break;
            }
            std::string name;
            const int32_t ep = s.board->epsquare, ghost = s.board->ghostking;
            const int32_t found = s.game->lookupMove(t[i], name);
            if (found == 0) {
                s.board->epsquare = ep;
                s.board->ghostking = ghost;
                fail("the move " + t[i] + " is listed as legal but the game cannot read it");
            }
            s.game->playMove(found, t[i]);
        }
        if (stopAt != stoppedAt)
            fail("the engine stopped the move list at " +
                 (stoppedAt.empty() ? std::string("its end") : shown(stoppedAt)) + ", the rules at " +
                 (stopAt.empty() ? std::string("its end") : shown(stopAt)));
        std::string why;
        if (!samePosition(engine.board(), engine.game().turn, *s.board, s.game->turn, why))
            fail("the position after an accepted position line differs from the replay: " + why);
    }

    // ---- Output lines ----

    void lines(const std::vector<std::string>& fresh) {
        lastRefusal = false;
        stoppedAt.clear();
        for (const std::string& l : fresh) one(l);
    }

    void one(const std::string& l) {
        for (const char* bad :
             {"info string HASH ERROR!", "info string Hash error line: ", "info string Ply: "})
            if (starts(l, bad)) fail("the engine printed " + shown(l));
        if (l == "uciok" || l == "readyok") return;
        if (l == std::string("id name ") + ObrixPlus::Name || l == "id author the Obrix developers") return;
        if (starts(l, "option name ")) return optionLine(l);
        if (starts(l, "bestmove ")) return bestmove(l);
        if (starts(l, "info string ")) return infoString(l);
        if (starts(l, "info ")) return info(l);
        fail("not a protocol line: " + shown(l));
    }

    void optionLine(const std::string& l) {
        static const char* const known[] = {
            "option name Threads type spin default 1 min 1 max 1024",
            "option name Hash type spin default 128 min 1 max 32768",
            "option name Clear Hash type button",
            "option name Ponder type check default false",
            "option name MultiPV type spin default 1 min 1 max 256",
            "option name Move Overhead type spin default 30 min 0 max 5000",
            "option name UCI_LimitStrength type check default false",
            "option name UCI_Elo type spin default 1500 min 800 max 2000",
        };
        for (const char* k : known)
            if (l == k) return;
        fail("unexpected option line " + shown(l));
    }

    void infoString(const std::string& l) {
        if (l.size() <= std::strlen("info string ")) fail("an empty info string");
        if (starts(l, "info string position ignored: ") ||
            starts(l, "info string position needs startpos or fen") ||
            starts(l, "info string position startpos takes nothing"))
            lastRefusal = true;
        if (starts(l, "info string illegal move ")) {
            const std::string rest = l.substr(std::strlen("info string illegal move "));
            const size_t sp = rest.find(" in the move list");
            if (sp == std::string::npos) fail("odd illegal-move line " + shown(l));
            stoppedAt = rest.substr(0, sp);
        }
        if (starts(l, "info string the game is too long: ")) stoppedAt = "long";
    }

    // "info" and its fields.
    void info(const std::string& l) {
        const std::vector<std::string> w = words(l);
        if (w.size() < 3) fail("a short info line " + shown(l));
        for (size_t i = 1; i < w.size(); i++) {
            const std::string& k = w[i];
            const auto number = [&](bool sign = false) -> int64_t {
                if (i + 1 >= w.size() || !integer(w[i + 1], sign))
                    fail("info field " + k + " without a number: " + shown(l));
                return std::stoll(w[++i]);
            };
            if (k == "depth" || k == "seldepth" || k == "nodes" || k == "nps" || k == "time" ||
                k == "currmovenumber") {
                number();
            } else if (k == "multipv") {
                const int64_t m = number();
                const int32_t allowed = searches.empty() ? 1 : searches.front()->multipv;
                if (m < 1 || m > allowed)
                    fail("multipv " + std::to_string(m) + " with MultiPV " + std::to_string(allowed) + ": " +
                         shown(l));
            } else if (k == "hashfull") {
                const int64_t h = number();
                if (h > 1000) fail("hashfull above 1000: " + shown(l));
            } else if (k == "score") {
                if (i + 1 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate"))
                    fail("score without cp or mate: " + shown(l));
                i++;
                number(true);
                if (i + 1 < w.size() && (w[i + 1] == "lowerbound" || w[i + 1] == "upperbound")) i++;
            } else if (k == "currmove") {
                if (i + 1 >= w.size() || !moveText(w[i + 1])) fail("currmove without a move: " + shown(l));
                i++;
            } else if (k == "pv") {
                if (i + 1 >= w.size()) fail("pv without moves: " + shown(l));
                for (i++; i < w.size(); i++)
                    if (!moveText(w[i])) fail("pv with " + shown(w[i]) + ": " + shown(l));
            } else {
                fail("unknown info field " + shown(k) + ": " + shown(l));
            }
        }
    }

    void bestmove(const std::string& l) {
        const std::vector<std::string> w = words(l);
        if (searches.empty()) fail("a bestmove without a search: " + shown(l));
        std::unique_ptr<Search> s = std::move(searches.front());
        searches.pop_front();
        if (!(w.size() == 2 || (w.size() == 4 && w[2] == "ponder"))) fail("malformed " + shown(l));
        const std::string& m = w[1];
        const std::string context = " (search " + shown(s->line) + ")";
        if (m == "0000") {
            if (!s->legal.empty()) fail("bestmove 0000 where " + s->legal[0] + " is legal" + context);
            if (w.size() != 2) fail("a ponder move after 0000" + context);
            return;
        }
        if (!moveText(m)) fail("bestmove " + shown(m) + " is no move" + context);
        if (std::find(s->legal.begin(), s->legal.end(), m) == s->legal.end())
            fail("bestmove " + m + " is not legal in the position searched" + context);
        if (!s->searchmoves.empty()) {
            // The from and to squares of one of the searchmoves (the engine
            // searches a promotion as a queen's whatever letter it was given).
            const bool among =
                std::any_of(s->searchmoves.begin(), s->searchmoves.end(),
                            [&](const std::string& x) { return x.substr(0, 4) == m.substr(0, 4); });
            if (!among) fail("bestmove " + m + " is none of the searchmoves" + context);
        }
        if (w.size() == 4) {
            const std::string& p = w[3];
            if (!moveText(p)) fail("ponder " + shown(p) + " is no move" + context);
            B& b = *scratch().after;
            b = *scratch().board;
            b.ghostking = 0;
            b.generatenocapture = true;
            b.generateMovesAllPieces(s->colour);
            b.moveLast();
            int32_t found = 0;
            for (int32_t mv = b.moveNext(); mv != 0; mv = b.moveNext())
                if (b.move2String(mv) == m) found = mv;
            if (found == 0) fail("bestmove " + m + " is not generated" + context);
            b.doMove(found);
            const std::vector<std::string> replies = legality::legalMoves(b, s->colour ^ B::Black);
            if (std::find(replies.begin(), replies.end(), p) == replies.end())
                fail("ponder " + p + " is not legal after " + m + context);
        }
    }

    ObrixPlus& engine;
    std::deque<std::unique_ptr<Search>> searches;
    int goCount = 0;
    int benches = 0;
    bool lastRefusal = false;
    std::string stoppedAt;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    capture().reset();
    platform::setOutput(&captureStream());
    {
        ObrixPlus engine(Seed);
        engine.command("setoption name Hash value 1");
        if (!capture().take().empty()) fail("setting the table to 1 MiB printed a line");
        if (engine.hashMiB() != 1) fail("the table did not become 1 MiB");
        Harness h(engine);
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        size_t i = 0;
        bool quit = false;
        while (i < text.size()) {
            const size_t nl = std::min(text.find('\n', i), text.size());
            const size_t length = nl - i;
            std::string line(text.substr(i, std::min(length, ObrixPlus::MaxLine)));
            i = nl + 1;
            if (!h.feed(std::move(line), length)) {
                quit = true;
                break;
            }
        }
        if (!quit) h.end();
    }
    if (!capture().take().empty()) fail("lines after the engine ended");
    platform::setOutput(nullptr);
    return 0;
}
