// obrix-plus in the test's process: the engine, its captured lines, and
// the reader's side of a search on its own thread.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "plus/ObrixPlus.h"
#include "tests/board_fixture.h"
#include "tests/search_fixture.h"

namespace plustest {

// The engine's lines, read only once no search runs.
struct Rig {
    boardtest::OutputCapture out;
    ObrixPlus engine{1};

    void run(std::initializer_list<const char*> lines) {
        for (const char* line : lines) engine.command(line);
    }
    std::string afterSearch() {
        engine.waitForSearch();
        return out.text();
    }
    // The lines printed since the last call, once the search has answered.
    std::vector<std::string> answer() {
        const std::string text = afterSearch();
        std::vector<std::string> lines = searchtest::splitLines(text.substr(seen));
        seen = text.size();
        return lines;
    }
    size_t seen = 0;
};

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace plustest
