// The real engine over a pipe: what it prints for given input, and when it
// ends. Each case starts a fresh process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/engine_pipe.h"

namespace {

using enginepipe::EnginePipe;
using Lines = std::vector<std::string>;

const std::string HashLine = "info string Hash size = 4194304";

// Pattern of an expected line after "re:": "<int>" stands for a decimal
// integer with an optional minus sign, "<any>" for one or more characters.
bool patternMatch(std::string_view pattern, std::string_view actual) {
    if (pattern.empty()) return actual.empty();
    if (pattern.rfind("<int>", 0) == 0) {
        size_t i = !actual.empty() && actual[0] == '-' ? 1 : 0;
        const size_t digits = i;
        while (i < actual.size() && actual[i] >= '0' && actual[i] <= '9') i++;
        return i > digits && patternMatch(pattern.substr(5), actual.substr(i));
    }
    if (pattern.rfind("<any>", 0) == 0) {
        for (size_t n = 1; n <= actual.size(); n++)
            if (patternMatch(pattern.substr(5), actual.substr(n))) return true;
        return false;
    }
    return !actual.empty() && pattern[0] == actual[0] && patternMatch(pattern.substr(1), actual.substr(1));
}

// An expected line is matched exactly, by prefix when it ends in '*', or
// as a pattern after "re:".
bool lineMatches(const std::string& expected, const std::string& actual) {
    if (expected.rfind("re:", 0) == 0) return patternMatch(std::string_view(expected).substr(3), actual);
    if (!expected.empty() && expected.back() == '*')
        return actual.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
    return expected == actual;
}

void expectLines(const Lines& expected, const Lines& actual, const std::string& what) {
    std::string shown;
    for (const auto& l : actual) shown += "  |" + l + "\n";
    ASSERT_EQ(expected.size(), actual.size()) << what << "\nprinted:\n" << shown;
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_TRUE(lineMatches(expected[i], actual[i]))
            << what << "\nline " << i << " expected: " << expected[i] << "\nprinted:\n"
            << shown;
}

// The lines of a search that depend on the machine's speed left out.
Lines withoutProgress(const Lines& printed) {
    Lines shown;
    for (const std::string& l : printed)
        if (l.rfind("info depth ", 0) != 0 && l.rfind("info hashfull ", 0) != 0) shown.push_back(l);
    return shown;
}

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string KeyLine = "re:info string Hash key: <int>,<int>";
const std::string UCIErrorLine = "re:UCI error! <any>";

const Lines StartPrint = {
    "info string The board:",
    ".r.[n].b.[q].k.[b].n.[r]",
    "[p].p.[p].p.[p].p.[p].p.",
    "...[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ]...",
    "...[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ]...",
    ".P.[P].P.[P].P.[P].P.[P]",
    "[R].N.[B].Q.[K].B.[N].R.",
    "",
    "info string White movelist: Pa2a3 Pa2a4 Pb2b3 Pb2b4 Pc2c3 Pc2c4 Pd2d3 Pd2d4 Pe2e3 Pe2e4 Pf2f3 Pf2f4 "
    "Pg2g3 "
    "Pg2g4 Ph2h3 Ph2h4 Nb1a3 Nb1c3 Ng1f3 Ng1h3 ",
    "info string Black movelist: nb8c6 nb8a6 ng8h6 ng8f6 pa7a6 pa7a5 pb7b6 pb7b5 pc7c6 pc7c5 pd7d6 pd7d5 "
    "pe7e6 "
    "pe7e5 pf7f6 pf7f5 pg7g6 pg7g5 ph7h6 ph7h5 ",
    KeyLine,
};

// After 1. e4 a6 2. e5 d5: White may take on d6 en passant.
const Lines EnPassantPrint = {
    "info string The board:",
    ".r.[n].b.[q].k.[b].n.[r]",
    "[ ].p.[p]...[p].p.[p].p.",
    ".p.[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ].p.[P]...[ ]...",
    "...[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ]...",
    ".P.[P].P.[P]...[P].P.[P]",
    "[R].N.[B].Q.[K].B.[N].R.",
    "",
    "info string White movelist: Pe5d6(p)ep Bf1a6(p) Pe5e6 Pa2a3 Pa2a4 Pb2b3 Pb2b4 Pc2c3 Pc2c4 Pd2d3 Pd2d4 "
    "Pf2f3 Pf2f4 Pg2g3 Pg2g4 Ph2h3 Ph2h4 Nb1a3 Nb1c3 Qd1e2 Qd1f3 Qd1g4 Qd1h5 Ke1e2 Bf1e2 Bf1d3 Bf1c4 Bf1b5 "
    "Ng1e2 Ng1f3 Ng1h3 ",
    "info string Black movelist: ra8a7 nb8d7 nb8c6 bc8d7 bc8e6 bc8f5 bc8g4 bc8h3 qd8d7 qd8d6 ke8d7 ng8h6 "
    "ng8f6 "
    "pb7b6 pb7b5 pc7c6 pc7c5 pe7e6 pf7f6 pf7f5 pg7g6 pg7g5 ph7h6 ph7h5 pa6a5 pd5d4 ",
    KeyLine,
};

// White to move after 1. e4 e5: the list the illegal-move report prints.
const std::string AfterE4E5List =
    "info string Movelist: Pa2a3 Pa2a4 Pb2b3 Pb2b4 Pc2c3 Pc2c4 Pd2d3 Pd2d4 Pf2f3 Pf2f4 Pg2g3 Pg2g4 Ph2h3 "
    "Ph2h4 "
    "Nb1a3 Nb1c3 Qd1e2 Qd1f3 Qd1g4 Qd1h5 Ke1e2 Bf1e2 Bf1d3 Bf1c4 Bf1b5 Bf1a6 Ng1e2 Ng1f3 Ng1h3 ";

const Lines PromotedKnightPrint = {
    "info string The board:",
    ".N.[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ].k.",
    "...[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ]...",
    "...[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ]...",
    "...[ ]...[ ]...[ ]...[ ]",
    "[K]...[ ]...[ ]...[ ]...",
    "",
    "info string White movelist: Na8c7 Na8b6 Ka1b1 Ka1a2 Ka1b2 ",
    "info string Black movelist: kh7h6 kh7g6 kh7g7 kh7g8 kh7h8 ",
    KeyLine,
};

const Lines UnmovedPawnPrint = {
    "info string The board:",
    "...[ ]...[ ]...[ ]...[ ]",
    "[P]...[ ]...[ ]...[ ].k.",
    "...[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ]...",
    "...[ ]...[ ]...[ ]...[ ]",
    "[ ]...[ ]...[ ]...[ ]...",
    "...[ ]...[ ]...[ ]...[ ]",
    "[K]...[ ]...[ ]...[ ]...",
    "",
    "info string White movelist: Pa7a8qq Ka1b1 Ka1a2 Ka1b2 ",
    "info string Black movelist: kh7h6 kh7g6 kh7g7 kh7g8 kh7h8 ",
    KeyLine,
};

// Both rooks and the king at home, all four rights in the text: castling
// is refused, and reported in the rook-onto-king form.
const std::string NoCastlingList =
    "info string Movelist: Ra1a8(r) Rh1h8(r) Ra1b1 Ra1c1 Ra1d1 Ra1a2 Ra1a3 Ra1a4 Ra1a5 Ra1a6 Ra1a7 Ke1f1 "
    "Ke1d1 "
    "Ke1d2 Ke1e2 Ke1f2 Rh1g1 Rh1f1 Rh1h2 Rh1h3 Rh1h4 Rh1h5 Rh1h6 Rh1h7 ";

const Lines CastledDiagram = {
    "info string The board:",
    ".r.[ ].b.[q].k.[b]...[r]",
    "[p].p.[p].p.[ ].p.[p].p.",
    "...[ ].n.[ ]...[n]...[ ]",
    "[ ]...[ ]...[p]...[ ]...",
    "...[ ].B.[ ].P.[ ]...[ ]",
    "[ ]...[ ]...[ ].N.[ ]...",
    ".P.[P].P.[P]...[P].P.[P]",
    "[R].N.[B].Q.[ ].R.[K]...",
    "",
    "info string White movelist: *",
    "info string Black movelist: *",
    KeyLine,
};

std::string knightShuffles(int cycles) {
    std::string moves;
    for (int i = 0; i < cycles; i++) moves += " g1f3 g8f6 f3g1 f6g8";
    return moves;
}

struct PipeCase {
    const char* name;
    std::string input;  // written in one burst after the start-up line
    Lines expected;     // everything printed after the start-up line
    int exitStatus;
};

const std::vector<PipeCase>& pipeCases() {
    static const std::vector<PipeCase> cases = {
        // Start-up prints one line; "quit" ends the program silently.
        {"quit alone", "quit\n", {}, 0},
        {"uci", "uci\nquit\n", {"id name Obrix 4v18", "id author the Obrix developers", "uciok"}, 0},
        {"isready", "isready\nquit\n", {"readyok"}, 0},
        {"crlf lines", "isready\r\nquit\r\n", {"readyok"}, 0},
        {"two in one burst", "isready\nisready\nquit\n", {"readyok", "readyok"}, 0},
        {"lines after quit unread", "quit\nisready\nuci\n", {}, 0},
        {"unknown and misplaced words",
         "Isready\n isready\n\nhello world\nisready now\nquit\n",
         {"readyok"},
         0},
        {"settings print nothing",
         "setoption name debugdepth value 300\nsetoption name Maxmoves value -7\nsetoption name Hash value "
         "64\n"
         "setoption name debug value false\nucinewgame\nstop\nponderhit\nwhite\nblack\nquit\n",
         {},
         0},

        // Every failure: one "UCI error! " line, the rest of the input unread.
        {"blank line", "isready\n \nisready\n", {"readyok", UCIErrorLine}, 1},
        {"tab line", "\t\nisready\n", {UCIErrorLine}, 1},
        {"setoption 2 tokens", "setoption name\nisready\n", {UCIErrorLine}, 1},
        {"setoption debug 4 tokens", "setoption name debug value\nisready\n", {UCIErrorLine}, 1},
        {"setoption debugdepth 4 tokens", "setoption name debugdepth value\n", {UCIErrorLine}, 1},
        {"debugdepth not a number", "setoption name debugdepth value deep\n", {UCIErrorLine}, 1},
        {"Maxmoves plus sign", "setoption name Maxmoves value +5\n", {UCIErrorLine}, 1},
        {"Maxmoves beyond 32 bits", "setoption name Maxmoves value 2147483648\n", {UCIErrorLine}, 1},
        {"Maxmoves trailing junk", "setoption name Maxmoves value 10x\n", {UCIErrorLine}, 1},
        {"position alone", "position\n", {UCIErrorLine}, 1},
        {"position fen 3 tokens", "position fen 8/8/8/8/8/8/8/8\n", {UCIErrorLine}, 1},
        // The blank and the side letter are not placement characters.
        {"position fen placement too short",
         "position fen 8/8/8 w\nisready\n",
         {"Out of board. -1", "Out of board. -1", UCIErrorLine},
         1},
        {"go alone", "go\n", {UCIErrorLine}, 1},
        {"go depth", "go depth 5\n", {UCIErrorLine}, 1},
        {"go movetime", "go movetime 1000\n", {UCIErrorLine}, 1},
        {"go two blanks infinite", "go  infinite\n", {UCIErrorLine}, 1},
        {"go ponder short", "go ponder wtime 1000\n", {UCIErrorLine}, 1},
        {"wtime not a number", "go wtime abc btime 5\n", {UCIErrorLine}, 1},
        {"winc not a number", "go wtime 5 btime 5 winc 1x binc 0\n", {UCIErrorLine}, 1},
        {"movestogo not a number", "go wtime 5 btime 5 winc 0 binc 0 movestogo -\n", {UCIErrorLine}, 1},
        {"movestogo last of 11", "go ponder wtime 1 btime 1 winc 0 binc 0 movestogo\n", {UCIErrorLine}, 1},

        // Move input and the illegal-move report.
        {"castling text rewritten in the report",
         "position startpos moves e2e4 e7e5 e1g1\nquit\n",
         {"info string Illegal move: h1e1", AfterE4E5List},
         0},
        {"not a move text",
         "position startpos moves e2e4 e7e5 E2E4 e2\nquit\n",
         {"info string Illegal move: E2E4", AfterE4E5List, "info string Illegal move: e2", AfterE4E5List},
         0},
        {"castling played", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\nprint\nquit\n",
         CastledDiagram, 0},
        {"castling rights of a fen ignored",
         "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e1c1\nquit\n",
         {"info string Illegal move: h1e1", NoCastlingList, "info string Illegal move: a1e1", NoCastlingList},
         0},
        {"promotion to a knight", "position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n\nprint\nquit\n",
         PromotedKnightPrint, 0},
        {"moves keyword only at index 8", "position fen 8/P6k/8/8/8/8/8/K7 w - - moves a7a8n\nprint\nquit\n",
         UnmovedPawnPrint, 0},
        {"print start position", "position startpos\nprint\nquit\n", StartPrint, 0},
        {"print keeps the en-passant square",
         "position startpos moves e2e4 a7a6 e4e5 d7d5\nprint\nprint\nquit\n", EnPassantPrint + EnPassantPrint,
         0},
        {"move list longer than the history",
         "position startpos moves" + knightShuffles(2999) + " e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\nprint\nquit\n",
         Lines{"info string Move list too long: f1c4 and the moves after it ignored",
               "info string The board:", ".r.[ ].b.[q].k.[b].n.[r]", "[p].p.[p].p.[ ].p.[p].p.",
               "...[ ].n.[ ]...[ ]...[ ]", "[ ]...[ ]...[p]...[ ]...", "...[ ]...[ ].P.[ ]...[ ]",
               "[ ]...[ ]...[ ].N.[ ]...", ".P.[P].P.[P]...[P].P.[P]", "[R].N.[B].Q.[K].B.[ ].R.", "",
               "info string White movelist: *", "info string Black movelist: *", KeyLine},
         0},
    };
    return cases;
}

TEST(UciPipe, TableOfInputAndOutput) {
    for (const PipeCase& c : pipeCases()) {
        SCOPED_TRACE(c.name);
        EnginePipe engine;
        ASSERT_EQ(engine.readLine(30000), HashLine);
        ASSERT_TRUE(engine.write(c.input));
        Lines printed = engine.readAll(30000);
        expectLines(c.expected, printed, c.name);
        EXPECT_EQ(engine.waitExit(10000), c.exitStatus);
    }
}

// The error line names the line the engine could not read, escaped so that
// it stays one line, and then what was wrong with it.
TEST(UciPipe, ErrorLineNamesTheLineItCouldNotRead) {
    const std::string longGo = "go wtime 1 btime 1 winc 0 binc 0 movestogo x" + knightShuffles(5);
    struct Case {
        const char* name;
        std::string input;  // after the start-up line
        Lines expected;     // printed after it, progress lines left out
    };
    const std::vector<Case> cases = {
        {"go movetime", "go movetime 1000\n",
         {"UCI error! cannot read \"go movetime 1000\": the command has no token 3 (3 tokens)"}},
        {"go depth", "go depth 5\n",
         {"UCI error! cannot read \"go depth 5\": the command has no token 3 (3 tokens)"}},
        {"go alone", "go\n", {"UCI error! cannot read \"go\": the command has no token 1 (1 tokens)"}},
        {"blank line", " \n", {"UCI error! cannot read \" \": the command has no token 0 (0 tokens)"}},
        {"tab line", "\t\n", {"UCI error! cannot read \"\\t\": the command has no token 0 (0 tokens)"}},
        {"blank crlf line", "\r\n", {"UCI error! cannot read \"\\r\": the command has no token 0 (0 tokens)"}},
        {"not a number", "setoption name Maxmoves value 10x\n",
         {"UCI error! cannot read \"setoption name Maxmoves value 10x\": not a decimal 32-bit integer: \"10x\""}},
        {"quotes and control bytes", "go wtime \"5\"\x01\xc3\xa9 btime 5\n",
         {"UCI error! cannot read \"go wtime \\\"5\\\"\\x01\\xc3\\xa9 btime 5\": not a decimal 32-bit integer: "
          "\"\\\"5\\\"\\x01\\xc3\\xa9\""}},
        {"placement too short", "position fen 8/8/8 w\n",
         {"Out of board. -1", "Out of board. -1",
          "UCI error! cannot read \"position fen 8/8/8 w\": position text ends before the placement is "
          "complete: \"8/8/8 w\""}},
        {"long line cut", longGo + "\n",
         {"UCI error! cannot read \"" + longGo.substr(0, 120) + "\"...: not a decimal 32-bit integer: \"x\""}},
        // A line of white space read by a search does not end it, but it is
        // still the last line read when the search has answered.
        {"last line read by a search",
         "setoption name Maxmoves value 100000\nposition startpos\ngo infinite\n \n",
         {"UCI error", "info string Move counters: *", "bestmove *",
          "UCI error! cannot read \" \": the command has no token 0 (0 tokens)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnginePipe engine;
        ASSERT_EQ(engine.readLine(30000), HashLine);
        ASSERT_TRUE(engine.write(c.input));
        expectLines(c.expected, withoutProgress(engine.readAll(30000)), c.name);
        EXPECT_EQ(engine.waitExit(10000), 1);
    }
}

TEST(UciPipe, QuitEndsAboutATenthOfASecondLater) {
    EnginePipe engine;
    ASSERT_EQ(engine.readLine(30000), HashLine);
    const int64_t sent = enginepipe::steadyMillis();
    ASSERT_TRUE(engine.write("quit\nisready\n"));
    ASSERT_EQ(engine.waitExit(10000), 0);
    const int64_t elapsed = engine.exitMillis - sent;
    EXPECT_GE(elapsed, 95);    // the loop's last wait
    EXPECT_LE(elapsed, 2000);  // generous: at most one wait before the drain
    EXPECT_TRUE(engine.readAll(1000).empty());
}

// Lines that end an idle engine, read by the poll of a running search: a
// line of white space prints one "UCI error" line, the commands a search
// ignores print nothing, and the search goes on until "stop".
TEST(UciPipe, UnreadableLineDuringASearchLeavesItRunning) {
    struct Case {
        const char* line;
        long errors;
    };
    for (const Case& c : {Case{" \n", 1}, Case{"\t\n", 1}, Case{"setoption name debugdepth value deep\n", 0},
                          Case{"position\n", 0}, Case{"go  infinite\n", 0}}) {
        SCOPED_TRACE(c.line);
        const char* bad = c.line;
        EnginePipe engine;
        ASSERT_EQ(engine.readLine(30000), HashLine);
        ASSERT_TRUE(engine.write("position startpos\ngo infinite\n"));
        // A progress line: the search runs.
        ASSERT_FALSE(engine.readUntilPrefix("info depth ", 30000).empty());
        ASSERT_TRUE(engine.write(bad));
        ASSERT_TRUE(engine.write("isready\n"));
        Lines seen = engine.readUntilLine("readyok", 30000);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "UCI error"), c.errors);
        for (const std::string& l : seen) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
        EXPECT_TRUE(engine.alive());
        ASSERT_TRUE(engine.write("stop\n"));
        ASSERT_FALSE(engine.readUntilPrefix("bestmove ", 30000).empty());
        ASSERT_TRUE(engine.write("isready\nquit\n"));
        EXPECT_EQ(engine.readUntilLine("readyok", 30000).back(), "readyok");
        EXPECT_EQ(engine.waitExit(10000), 0);
    }
}

TEST(UciPipe, FinalLineWithoutLineFeedWaitsForIt) {
    EnginePipe engine;
    ASSERT_EQ(engine.readLine(30000), HashLine);
    ASSERT_TRUE(engine.write("isready\nqu"));
    EXPECT_EQ(engine.readLine(30000), "readyok");
    ASSERT_TRUE(engine.write("it"));
    EXPECT_EQ(engine.readLine(700), std::nullopt);
    EXPECT_TRUE(engine.alive());
    // The pieces assembled over several idle polls make one line.
    ASSERT_TRUE(engine.write("\n"));
    EXPECT_EQ(engine.waitExit(10000), 0);
}

// The end of input acts as "quit" once a running search has answered: a
// timed search runs to its end, an infinite or pondering one ends as after
// "stop". A last line without its line feed still counts.
struct EndCase {
    const char* name;
    std::string input;     // written in one burst after the start-up line
    int closeAfterMs;      // pause between the burst and the end of input
    Lines expected;        // printed after the start-up line, progress lines left out
    long long minCounted;  // the search's counted moves at least (0: no check)
};

const std::vector<EndCase>& endCases() {
    static const std::vector<EndCase> cases = {
        {"idle", "isready\n", 0, {"readyok"}, 0},
        {"idle after a while", "isready\n", 300, {"readyok"}, 0},
        {"last line without line feed",
         "isready\nuci",
         0,
         {"readyok", "id name Obrix 4v18", "id author the Obrix developers", "uciok"},
         0},
        {"last line without line feed after a while",
         "isready\nuci",
         300,
         {"readyok", "id name Obrix 4v18", "id author the Obrix developers", "uciok"},
         0},
        {"timed search",
         "position startpos\ngo wtime 5000 btime 5000\n",
         0,
         {"info string Move counters: *", "bestmove *"},
         0},
        // The end does not cut a timed search short: it runs to its node
        // limit, far past its first poll (25,000 counted moves).
        {"timed search to its node limit",
         "setoption name Maxmoves value 300000\nposition startpos\ngo wtime 9000000 btime 9000000\n",
         0,
         {"info string Move counters: *", "bestmove *"},
         300000},
        {"infinite search",
         "position startpos\ngo infinite\n",
         0,
         {"info string Move counters: *", "bestmove *"},
         0},
        {"infinite search, end during it",
         "position startpos\ngo infinite\n",
         500,
         {"info string Move counters: *", "bestmove *"},
         0},
        {"infinite search without line feed",
         "position startpos\ngo infinite",
         0,
         {"info string Move counters: *", "bestmove *"},
         0},
        {"ponder search, end during it",
         "position startpos moves e2e4\ngo ponder wtime 1000 btime 1000\n",
         500,
         {"info string Move counters: *", "bestmove *"},
         0},
    };
    return cases;
}

TEST(UciPipe, EndOfInputEndsTheProgram) {
    for (const EndCase& c : endCases()) {
        SCOPED_TRACE(c.name);
        EnginePipe engine;
        ASSERT_EQ(engine.readLine(30000), HashLine);
        ASSERT_TRUE(engine.write(c.input));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.closeAfterMs));
        engine.closeInput();
        const int64_t closed = enginepipe::steadyMillis();
        Lines printed = engine.readAll(30000);
        ASSERT_EQ(engine.waitExit(10000), 0);
        EXPECT_LT(engine.exitMillis - closed, 10000);
        const Lines shown = withoutProgress(printed);
        expectLines(c.expected, shown, c.name);
        if (c.minCounted > 0) {
            const auto counters = std::find_if(shown.begin(), shown.end(), [](const std::string& l) {
                return l.rfind("info string Move counters: ", 0) == 0;
            });
            ASSERT_NE(counters, shown.end());
            EXPECT_GT(std::stoll(counters->substr(27)), c.minCounted) << *counters;
        }
    }
}

TEST(UciPipe, KeyDependsOnPlacementOnly) {
    // Knights out and back: the same placement gives the same key line.
    EnginePipe engine;
    ASSERT_EQ(engine.readLine(30000), HashLine);
    ASSERT_TRUE(
        engine.write("position startpos\nprint\nposition startpos moves g1f3 g8f6 f3g1 f6g8\nprint\n"
                     "position startpos moves e2e4\nprint\nquit\n"));
    Lines printed = engine.readAll(30000);
    ASSERT_EQ(printed.size(), 3 * StartPrint.size());
    const std::string first = printed[StartPrint.size() - 1];
    EXPECT_EQ(printed[2 * StartPrint.size() - 1], first);
    EXPECT_NE(printed[3 * StartPrint.size() - 1], first);
    EXPECT_EQ(engine.waitExit(10000), 0);
}

}  // namespace
