// Fuzz target: move input, "position ... moves ..." lists.
//
// Input: the first line is what follows "position " (for example
// "startpos" or "fen 8/8/8/8/8/8/8/k6K w - - 0 1"); every further
// white-space separated token is one move text handed to the controller's
// move input, as the interpreter hands the tokens after "moves". After
// every move the board must be sound and the game position at ply 0. At the
// end "print" must leave the position as it was, and a short search must
// answer one "bestmove" that is legal in the position (or "0000" when there
// is no legal move).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board13.h"
#include "frontend/UCI9.h"
#include "movegen/legality.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using B = Board13;

using fuzzcheck::World;

World& world() {
    static World w(4194304);
    return w;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) i++;
        size_t j = i;
        while (j < text.size() && !isSpace(text[j])) j++;
        if (j > i) out.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

void sound(const B& b, fuzzcheck::KingWatch& kings, const char* step) {
    fuzzcheck::board(b, step);
    kings.check(b, step);
    if (b.ply != 0)
        fuzzcheck::fail(std::string("the game position is at ply ") + std::to_string(b.ply) + " after " +
                        step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    fuzzcheck::resetOutput();
    B& b = *w.board;
    b = *w.pristine;
    Game14 g(b, *w.table);
    platform::StringSource none("");
    UCI9 u(g, &none);
    fuzzcheck::KingWatch kings;

    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t nl = text.find('\n');
    const std::string first(text.substr(0, nl));
    const std::string_view rest = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    try {
        u.analyzeCommand("position " + first);
    } catch (const std::exception&) {
        // The program ends here with its "UCI error! " line; the board is
        // left as the failure found it and must still be sound.
        fuzzcheck::board(b, "a failed position line");
        return 0;
    }
    sound(b, kings, "the position line");

    for (const std::string& t : tokens(rest)) {
        const int32_t before = g.historyindex;
        g.move(t);
        u.turn = 8 - u.turn;
        sound(b, kings, "a move");
        if (g.historyindex != before && g.historyindex != before + 1)
            fuzzcheck::fail("one move text moved the history index by " +
                            std::to_string(g.historyindex - before));
        if (g.historyindex > Game14::Maxgameplies)
            fuzzcheck::fail("the game is longer than the history holds");
    }

    // "print" changes nothing, the en-passant square included.
    const int32_t low = b.hashLow, high = b.hashHigh, ep = b.epsquare, flags = b.boardflags;
    int8_t squares[256];
    std::memcpy(squares, b.squares, sizeof squares);
    u.analyzeCommand("print");
    if (low != b.hashLow || high != b.hashHigh || ep != b.epsquare || flags != b.boardflags ||
        std::memcmp(squares, b.squares, sizeof squares) != 0)
        fuzzcheck::fail("\"print\" changed the position");

    // A short search answers one legal "bestmove".
    const int32_t colour = u.turn;
    g.MAXMOVES = 150;
    const int64_t answers = fuzzcheck::bestmoveCount();
    u.analyzeCommand("go wtime 100 btime 100");
    sound(b, kings, "the search");
    if (fuzzcheck::bestmoveCount() != answers + 1)
        fuzzcheck::fail("a search answered " + std::to_string(fuzzcheck::bestmoveCount() - answers) +
                        " bestmove lines");
    std::string answer;
    for (auto it = fuzzcheck::lines().rbegin(); it != fuzzcheck::lines().rend(); ++it)
        if (it->rfind("bestmove ", 0) == 0) {
            answer = tokens(*it).at(1);
            break;
        }
    // Legality is well defined only with one king a side and the side not
    // to move not in check.
    if (fuzzcheck::kingCount(b, B::White) == 1 && fuzzcheck::kingCount(b, B::Black) == 1 &&
        !legality::inCheck(b, colour ^ B::Black)) {
        const std::vector<std::string> legal = legality::legalMoves(b, colour);
        bool found = false;
        for (const std::string& m : legal) found = found || m == answer;
        if (legal.empty() ? answer != "0000" : !found)
            fuzzcheck::fail("\"bestmove " + answer + "\" is not a legal move of the position searched");
    }
    return 0;
}
