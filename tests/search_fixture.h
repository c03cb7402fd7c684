// A whole engine in the test process: board with a fixed key seed, a small
// transposition table, the controller, an input poller that reads nothing,
// and the output captured into a string. Searches repeat exactly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board13.h"
#include "platform/platform.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "search/InputPoller.h"

namespace searchtest {

inline constexpr uint64_t Seed = 20240611;
inline constexpr int32_t TableEntries = 1 << 18;

// The search polls its input; in process there is none.
class NoInput final : public InputPoller {
   public:
    void run() override {}
};

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> t;
    std::istringstream in(line);
    for (std::string w; in >> w;) t.push_back(w);
    return t;
}

class Engine {
   public:
    explicit Engine(int32_t entries = TableEntries) {
        platform::setOutput(&out);
        board = std::make_unique<Board13>(Seed);
        table = std::make_unique<HashTable6>(entries);
        game = std::make_unique<Game14>(*board, *table);
        game->uci = &input;
        out.str("");
    }
    ~Engine() { platform::setOutput(nullptr); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // A full six-field FEN, castling rights and en passant square included.
    void fen(const std::string& text) {
        game->initGame(true);
        int32_t colour = 0;
        const std::string error = board->setupFen(text, colour);
        ASSERT_EQ(error, "") << text;
        game->turn = colour;
    }

    // The start position and game moves, as "position startpos moves ...".
    void startpos(const std::vector<std::string>& moves = {}) {
        game->initGame(false);
        for (const std::string& m : moves) game->move(m);
    }

    // Runs "go" for the side to move; returns the lines it printed.
    std::vector<std::string> go() {
        out.str("");
        game->search(game->turn);
        return splitLines(out.str());
    }

    // A timed search with a clock so large that only the budget, a mate or
    // the node counts end it.
    std::vector<std::string> goTimed(int32_t clock = 600000) {
        game->debug = false;
        game->ponder = false;
        game->moves = 0;
        game->time = clock;
        return go();
    }

    // A debug search of fixed depth.
    std::vector<std::string> goDebug(int8_t depth) {
        game->debug = true;
        game->debugdepth = depth;
        std::vector<std::string> lines = go();
        game->debug = false;
        return lines;
    }

    std::string bestText() const { return game->bestmove == 0 ? "0000" : board->move2String(game->bestmove); }

    std::ostringstream out;
    NoInput input;
    std::unique_ptr<Board13> board;
    std::unique_ptr<HashTable6> table;
    std::unique_ptr<Game14> game;
};

// The last line starting with prefix, or "" when none.
inline std::string lastWith(const std::vector<std::string>& lines, const std::string& prefix) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (startsWith(*it, prefix)) return *it;
    return "";
}

inline int countWith(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += startsWith(l, prefix);
    return n;
}

inline bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

}  // namespace searchtest
