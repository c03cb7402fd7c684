// obrix-plus as real interfaces drive it: the lines PyChess, gnome-chess
// and xboard through polyglot write, replayed over pipes to the binary
// (tests/data/clients/*.txt, one conversation a file). The game is replayed
// beside it on the engine's own board, so every answer is checked against
// the legal moves of the position the interface meant; castling in the
// move lists must be taken, clocks in any keyword order must be read for
// the side to move. Timing bounds are generous: they tell a clock that was
// read from one that was not, not how well it was spent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "movegen/legality.h"
#include "tests/engine_pipe.h"
#include "tests/search_fixture.h"

namespace {

using enginepipe::EnginePipe;
using searchtest::startsWith;
using searchtest::tokens;

struct Conversation {
    const char* file;
    const char* client;
};

const Conversation Conversations[] = {
    {"pychess.txt", "PyChess clock game"},
    {"pychess-level.txt", "PyChess fixed depth"},
    {"pychess-analysis.txt", "PyChess analysis"},
    {"gnome-chess.txt", "gnome-chess levels"},
    {"polyglot.txt", "xboard through polyglot"},
};

// The lines as the client writes them: comments and blank lines dropped, a
// line in single quotes sent as it stands inside them (its blanks kept).
std::vector<std::string> readConversation(const std::string& file) {
    std::ifstream in(std::string(OBRIX_SOURCE_DIR) + "/tests/data/clients/" + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.size() >= 2 && line.front() == '\'' && line.back() == '\'') line = line.substr(1, line.size() - 2);
        lines.push_back(line);
    }
    return lines;
}

// The number after key in a go line, or -1.
int64_t valueOf(const std::vector<std::string>& words, const std::string& key) {
    for (size_t i = 0; i + 1 < words.size(); i++)
        if (words[i] == key) return std::stoll(words[i + 1]);
    return -1;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The position the interface means, on the engine's own board and rules.
class Referee {
   public:
    // Follows a "position" line; a move the rules refuse fails the test.
    void follow(const std::vector<std::string>& words) {
        const auto moves = std::find(words.begin(), words.end(), "moves");
        if (words.size() > 1 && words[1] == "fen") {
            std::string fen;
            for (auto w = words.begin() + 2; w != moves; ++w) fen += (fen.empty() ? "" : " ") + *w;
            engine.fen(fen);
        } else {
            engine.startpos();
        }
        for (auto m = moves == words.end() ? moves : moves + 1; m < words.end(); ++m) {
            const std::vector<std::string> legal = legalMoves();
            ASSERT_NE(std::find(legal.begin(), legal.end(), *m), legal.end()) << "the conversation itself plays " << *m;
            engine.game->move(*m);
        }
    }
    std::vector<std::string> legalMoves() { return legality::legalMoves(*engine.board, engine.game->turn); }
    bool whiteToMove() const { return engine.game->turn == 0; }

   private:
    searchtest::Engine engine;
};

class ClientConversation : public ::testing::TestWithParam<Conversation> {
   protected:
    EnginePipe pipe{OBRIX_PLUS_BINARY};
    Referee referee;
    std::vector<std::string> printed;

    std::vector<std::string> keep(std::vector<std::string> lines) {
        printed.insert(printed.end(), lines.begin(), lines.end());
        return lines;
    }

    // Sends a go line and checks its answer against the position and the
    // limits the line sets.
    void search(const std::string& line) {
        const std::vector<std::string> words = tokens(line);
        const std::vector<std::string> legal = referee.legalMoves();
        const bool white = referee.whiteToMove();
        const int64_t clock = valueOf(words, white ? "wtime" : "btime");
        const int64_t movetime = valueOf(words, "movetime"), depth = valueOf(words, "depth");
        // Far beyond any budget the line allows: a hang fails, slowly.
        const int64_t allowed = std::max<int64_t>({clock, movetime, 0}) + 3000;

        const int64_t start = enginepipe::steadyMillis();
        ASSERT_TRUE(pipe.send(line)) << line;
        const std::vector<std::string> lines =
            keep(pipe.readUntilPrefix("bestmove", static_cast<int>(allowed + 30000)));
        const int64_t took = enginepipe::steadyMillis() - start;
        ASSERT_FALSE(lines.empty() || !startsWith(lines.back(), "bestmove ")) << "no answer to " << line;

        const std::string best = tokens(lines.back())[1];
        EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end())
            << "bestmove " << best << " is not legal for " << (white ? "White" : "Black");
        EXPECT_LT(took, allowed) << "answered after " << took << " ms";
        if (depth > 0) {
            for (const std::string& l : lines) {
                if (startsWith(l, "info depth ")) {
                    EXPECT_LE(valueOf(tokens(l), "depth"), depth) << l;
                }
            }
        }
        // A clock or a time that was read is spent, at least a little; a
        // forced move may be answered at once.
        const bool onClock = clock >= 10000 && depth < 0 && movetime < 0 && valueOf(words, "nodes") < 0;
        if (legal.size() > 1 && (onClock || movetime >= 300)) {
            EXPECT_GT(took, onClock ? 50 : movetime / 10)
                << "answered after " << took << " ms: the " << (white ? "White" : "Black") << " clock was not used";
        }
    }
};

}  // namespace

TEST_P(ClientConversation, EveryAnswerIsLegalAndNothingIsRefused) {
    const std::vector<std::string> conversation = readConversation(GetParam().file);
    ASSERT_FALSE(conversation.empty()) << GetParam().file;
    SCOPED_TRACE(GetParam().client);
    bool quit = false;
    for (const std::string& line : conversation) {
        SCOPED_TRACE(line);
        const std::vector<std::string> words = tokens(line);
        const std::string command = words.empty() ? "" : words[0];
        if (command == "go") {
            search(line);
            continue;
        }
        ASSERT_TRUE(pipe.send(line)) << "the engine stopped reading";
        if (command == "isready") {
            const std::vector<std::string> lines = keep(pipe.readUntilLine("readyok", 30000));
            ASSERT_FALSE(lines.empty() || lines.back() != "readyok") << "no readyok";
        } else if (command == "position") {
            referee.follow(words);
        } else if (command == "quit") {
            quit = true;
            keep(pipe.readAll(30000));
            EXPECT_EQ(pipe.waitExit(10000), 0);
        }
    }
    if (!quit) {
        pipe.send("quit");
        keep(pipe.readAll(30000));
        EXPECT_EQ(pipe.waitExit(10000), 0);
    }

    EXPECT_NE(std::find(printed.begin(), printed.end(), "uciok"), printed.end());
    for (const std::string& l : printed) {
        EXPECT_EQ(lower(l).find("error"), std::string::npos) << l;
        EXPECT_EQ(lower(l).find("illegal"), std::string::npos) << l;
    }
    // After the last answer, idle "stop" and "quit" bring no second one.
    const auto answers = std::count_if(printed.begin(), printed.end(), [](const std::string& l) {
        return startsWith(l, "bestmove");
    });
    const auto gos = std::count_if(conversation.begin(), conversation.end(), [](const std::string& l) {
        return startsWith(l, "go");
    });
    EXPECT_EQ(answers, gos);
}

INSTANTIATE_TEST_SUITE_P(PlusClients, ClientConversation, ::testing::ValuesIn(Conversations),
                         [](const ::testing::TestParamInfo<Conversation>& info) {
                             std::string name;
                             for (const char* c = info.param.file; *c && *c != '.'; c++)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });
