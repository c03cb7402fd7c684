// Fuzz target: the interpreter. The input bytes are the engine's standard
// input: the polling loop assembles lines and hands them to the
// interpreter, also from inside a running search. "quit" is appended so
// that every run ends; a failure of a line ends the run as the top-level
// handler ends the program.
//
// Searches stay short: before each line the node limit is brought back to
// at most 30,000 (a "setoption name Maxmoves" line can set any value up to
// that, enough to reach the polls that read input during a search).
//
// At every line end the board must be sound; between commands the game
// position must be at ply 0 and the history index within the history.
#include <cstdint>
#include <memory>
#include <string>

#include "board/Board13.h"
#include "frontend/UCI9.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using B = Board13;

constexpr int32_t DefaultNodes = 200, MaxNodes = 30000;

using fuzzcheck::World;

World& world() {
    static World w(4194304);
    return w;
}

// Standard input from memory, checking the engine at every line end.
class CheckedSource final : public platform::CharSource {
   public:
    CheckedSource(std::string bytes, Game14& game) : data(std::move(bytes)), g(game) {}
    bool ready() override { return pos < data.size(); }
    int read() override {
        const int c = static_cast<unsigned char>(data[pos++]);
        if (c == '\n') lineEnd();
        return c;
    }
    UCI9* uci = nullptr;

   private:
    void lineEnd() {
        if (g.MAXMOVES == 0 || g.MAXMOVES > MaxNodes) g.MAXMOVES = DefaultNodes;
        const B& b = g.b;
        fuzzcheck::board(b, "a line");
        kings.check(b, "a line");
        if (uci && uci->state == UCI9::FORCED) {
            if (b.ply != 0) fuzzcheck::fail("between commands the board is at ply " + std::to_string(b.ply));
            if (g.historyindex < 0 || g.historyindex > Game14::Maxgameplies)
                fuzzcheck::fail("between commands the history index is " + std::to_string(g.historyindex));
        }
    }

    std::string data;
    size_t pos = 0;
    Game14& g;
    fuzzcheck::KingWatch kings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    fuzzcheck::resetOutput();
    B& b = *w.board;
    b = *w.pristine;
    Game14 g(b, *w.table);
    g.MAXMOVES = DefaultNodes;
    std::string input(reinterpret_cast<const char*>(data), size);
    input += "\nquit\n";
    CheckedSource source(std::move(input), g);
    UCI9 u(g, &source);
    source.uci = &u;
    try {
        u.run();
    } catch (const std::exception&) {
        // The top-level handler prints "UCI error! " and the program ends.
    }
    fuzzcheck::board(b, "the run");
    return 0;
}
