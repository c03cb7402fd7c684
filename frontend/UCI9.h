// UCI9: the front end. Its polling loop reads input one character at a
// time, assembles lines and hands each complete line to the interpreter.
// The same loop is the idle loop and, re-entered from the search's time
// check, the way "stop", "ponderhit", "isready" and "quit" reach a running
// search on the one thread.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "search/Game14.h"
#include "search/InputPoller.h"

// A command line the interpreter cannot read: a missing token or a value
// that is not a decimal 32-bit integer. It ends the program with
// "UCI error! " and the description, which names the line.
class UCIError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

class UCI9 final : public InputPoller {
   public:
    static constexpr int32_t FORCED = 0, PONDER = 1, ANALYZE = 2, SEARCH = 3;
    static constexpr int32_t WHITE = 0, BLACK = 8;

    // Reads from standard input unless a source is given (tests, fuzzers).
    explicit UCI9(Game14& game, platform::CharSource* source = nullptr);

    void run() override;
    void analyzeCommand(const std::string& line);

    Game14& game;
    platform::CharSource* input;
    int c = 0;
    std::string com;
    std::vector<std::string> cmd;
    // The line cmd was split from, for the error description.
    std::string cmdLine;
    bool stop = false;
    // Whether an "isready" has made the table resident yet.
    bool tableResident = false;
    int32_t state = FORCED;
    int32_t turn = 0;

   private:
    // The commands of cmd; a line it cannot read throws.
    void interpret();
    // The description of a failure on cmdLine: the line, then what is wrong.
    std::string cannotRead(const std::exception& e) const;
    // Token i of cmd; a missing token is a UCIError.
    const std::string& token(size_t i) const;
    void position();
    void go();
    // The last commands of a line; after a "go" they run on the last line
    // read during its search.
    void finishLine();
    // Plays cmd[first..] as game moves, flipping turn for each.
    void playMoves(size_t first);
    void quit();
    // At the end of input: the last unfinished line, then the end of the
    // engine, once a running search has answered.
    void endOfInput();

    std::unique_ptr<platform::StdinSource> stdinSource;
};
