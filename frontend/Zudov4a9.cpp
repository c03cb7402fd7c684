/*
 * Ties the engine's objects together, stays in the polling loop until "quit" or the end of input,
 * and turns an escaping exception into one output line and exit status 1.
 */
#include "frontend/Zudov4a9.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "board/Board13.h"
#include "frontend/UCI9.h"
#include "search/Game14.h"
#include "search/HashTable6.h"

int Zudov4a9::main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    try {
        // The keys differ from run to run; only their differences matter.
        const auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        auto board = std::make_unique<Board13>(seed, 0);
        HashTable6 table(4194304, 0, 0);
        Game14 game(*board, table, static_cast<uint32_t>(seed ^ (seed >> 32)));
        // The constructor stores its own address in game.uci, so game must exist first; declared
        // last, uci is destroyed before it.
        UCI9 uci(game);
        uci.run();
    } catch (const std::exception& e) {
        platform::writeLine(std::string("UCI error! ") + e.what());
        return 1;
    } catch (...) {
        platform::writeLine("UCI error! unknown failure");
        return 1;
    }
    return 0;
}
