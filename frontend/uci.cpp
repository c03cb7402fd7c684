// The front end: the input polling loop and the command interpreter.
#include <algorithm>
#include <charconv>
#include <exception>
#include <string>

#include "board/Board13.h"
#include "frontend/UCI9.h"

namespace {

bool isSeparator(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Every separator ends a token, so two in a row leave an empty token
// between them; empty tokens at the end are dropped. A line without any
// separator is one token, even when it is empty.
std::vector<std::string> tokenise(const std::string& line) {
    if (std::none_of(line.begin(), line.end(), isSeparator)) return {line};
    std::vector<std::string> tokens(1);
    for (char ch : line) {
        if (isSeparator(ch))
            tokens.emplace_back();
        else
            tokens.back() += ch;
    }
    while (!tokens.empty() && tokens.back().empty()) tokens.pop_back();
    return tokens;
}

// Input text as one line of the engine's output: in double quotes, with
// control characters, bytes above ASCII, quotes and backslashes escaped, so
// that a controller reading the error line reads exactly one line. A long
// text is cut (its fault is in its first tokens) and marked with "...".
std::string quoted(const std::string& text) {
    static constexpr size_t Shown = 120;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < Shown; i++) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch < 0x20 || ch >= 0x7f) {
            out += "\\x";
            out += Hex[ch >> 4];
            out += Hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    out += '"';
    if (text.size() > Shown) out += "...";
    return out;
}

// A decimal 32-bit integer: an optional minus sign and digits, nothing else.
int32_t parseInt(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw UCIError("not a decimal 32-bit integer: " + quoted(text));
    return value;
}

}  // namespace

UCI9::UCI9(Game14& g, platform::CharSource* source) : game(g), input(source) {
    if (input == nullptr) {
        stdinSource = std::make_unique<platform::StdinSource>();
        input = stdinSource.get();
    }
    game.uci = this;
    state = FORCED;
}

void UCI9::run() {
    // A "quit" read during a search stays in force for the later polls of
    // that search, so nothing after it is read. The line being assembled
    // survives re-entries: half a "stop" must not be lost between polls.
    if (state != SEARCH) stop = false;
    while (!stop) {
        while (input->ready()) {
            c = input->read();
            if (c == '\n') {
                // Cleared before the command runs: a "go" reads more input
                // from inside its search, which must not be thrown away.
                const std::string line = std::move(com);
                com.clear();
                analyzeCommand(line);
                if (stop) break;
            } else {
                com += static_cast<char>(c);
            }
        }
        if (!stop && input->atEnd()) {
            endOfInput();
            if (stop) return;
        }
        if (state != FORCED) return;
        // Idle: wait for input at most 100 ms, but read a line as soon as it
        // arrives, so a controller's clock does not pay for the wait. After
        // "quit" the program ends one plain pause later.
        if (stop)
            platform::sleepMillis(100);
        else
            input->waitReady(100);
    }
}

const std::string& UCI9::token(size_t i) const {
    if (i >= cmd.size())
        throw UCIError("the command has no token " + std::to_string(i) + " (" + std::to_string(cmd.size()) +
                       " tokens)");
    return cmd[i];
}

void UCI9::playMoves(size_t first) {
    for (size_t i = first; i < cmd.size(); i++) {
        if (game.historyindex >= Game14::Maxgameplies) {
            platform::writeLine("info string Move list too long: " + cmd[i] +
                                " and the moves after it ignored");
            return;
        }
        game.move(cmd[i]);
        turn = 8 - turn;
    }
}

void UCI9::endOfInput() {
    // The controller has gone. A last line without its line feed is still
    // the line it meant.
    if (!com.empty()) {
        const std::string line = std::move(com);
        com.clear();
        analyzeCommand(line);
        if (stop) return;
    }
    // Nobody can send "quit" or "stop" any more. A timed search runs to its
    // end and answers; an infinite or pondering search ends as after
    // "stop"; the engine then ends as after "quit".
    if (state == SEARCH) {
        if (game.ponder) game.stop();
        return;
    }
    stop = true;
}

void UCI9::quit() {
    stop = true;
    // Also ends a running search, which then prints its "bestmove".
    if (state == SEARCH) game.stop();
}

void UCI9::analyzeCommand(const std::string& line) {
    cmd = tokenise(line);
    cmdLine = line;
    try {
        interpret();
    } catch (const UCIError& e) {
        throw UCIError(cannotRead(e));
    } catch (const SetupError& e) {
        throw UCIError(cannotRead(e));
    }
}

std::string UCI9::cannotRead(const std::exception& e) const {
    // After a "go", cmdLine is the last line its search read: the line whose
    // tokens failed, which is the one the controller must be told about.
    return "cannot read " + quoted(cmdLine) + ": " + e.what();
}

void UCI9::interpret() {
    // Commands that would change the position, the table or the settings
    // under a running search wait for the search to end (they are dropped).
    const bool idle = state != SEARCH;

    if (token(0) == "quit") quit();
    if (token(0) == "white") game.turn = WHITE;
    if (token(0) == "black") game.turn = BLACK;
    if (token(0) == "uci") {
        platform::writeLine("id name Obrix 4v18");
        platform::writeLine("id author the Obrix developers");
        platform::writeLine("uciok");
    }
    if (idle && token(0) == "setoption" && token(2) == "debug") game.debug = token(4) == "true";
    if (idle && token(0) == "setoption" && token(2) == "debugdepth")
        game.debugdepth = bits::toInt8(parseInt(token(4)));
    if (idle && token(0) == "setoption" && token(2) == "Maxmoves") game.MAXMOVES = parseInt(token(4));
    if (idle && token(0) == "ucinewgame") game.initGame(true);
    if (token(0) == "isready") {
        // The interface waits for this answer before its first "go": the
        // table's pages are made resident then, once, so that the first
        // search does not stall while the kernel supplies them.
        if (idle && !tableResident) {
            game.ht.makeResident();
            tableResident = true;
        }
        platform::writeLine("readyok");
    }
    if (idle && token(0) == "position") position();
    if (idle && token(0) == "go") go();
    finishLine();
}

void UCI9::finishLine() {
    // After a "go", cmd holds the last line its search read, not the "go":
    // these commands perform that line once more. So a "print" read during a
    // search, skipped then, prints after the "bestmove" line.
    if (token(0) == "ponderhit") game.ponder = false;
    if (token(0) == "stop") game.stop();
    if (token(0) == "quit") quit();
    if (state != SEARCH && token(0) == "print") game.print();
}

void UCI9::position() {
    if (token(1) == "startpos") {
        turn = WHITE;
        game.initGame(false);
        if (cmd.size() > 2 && cmd[2] == "moves") playMoves(3);
    }
    if (token(1) == "fen") {
        game.initGame(true);
        game.b.boardSetup(token(2) + " " + token(3));
        // Castling rights of the text are not read: such a position never castles.
        game.b.boardflags = 0;
        turn = cmd[3] == "w" ? WHITE : BLACK;
        game.turn = turn;
        if (cmd.size() > 8 && cmd[8] == "moves") playMoves(9);
    }
}

void UCI9::go() {
    game.ponder = false;
    game.moves = 0;
    if (token(1) == "infinite") {
        game.time = 40000000;
        game.ponder = true;
    } else {
        size_t p = 1;
        if (cmd[1] == "ponder") {
            game.ponder = true;
            p = 2;
        }
        if (token(p) == "wtime" && turn == WHITE) game.time = parseInt(token(p + 1));
        if (token(p + 2) == "btime" && turn == BLACK) game.time = parseInt(token(p + 3));
        if (cmd.size() >= 8 && token(p + 4) == "winc") game.inc = parseInt(token(p + 5));
        if (cmd.size() >= 11 && token(p + 8) == "movestogo") game.moves = parseInt(token(p + 9));
    }
    state = SEARCH;
    game.search(turn);
    state = FORCED;
}
