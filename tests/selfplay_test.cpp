// The engine plays whole games against itself through its own front end,
// one "position startpos moves ..." and one "go wtime W btime B" line per
// move, each side on its own clock. The front end runs in process (fed no
// input during the search), so the clock is charged exactly for the time
// "go" takes; the binary's idle loop would add up to 100 ms of input
// latency per move that no search can win back. Every answer must be a
// legal move by the perft rule, the keys must come back, and no side may
// run out of time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frontend/UCI9.h"
#include "movegen/legality.h"
#include "search_fixture.h"

namespace {

using searchtest::Engine;

// The sanitizers slow the search several times over (and a small CI machine
// runs other tests beside it): fewer games on a clock that buys about the
// same number of nodes, so the first poll after 25,000 nodes still comes in
// time when the clock runs low.
#if defined(__SANITIZE_ADDRESS__)
constexpr int Games = 6;
constexpr int ClockMs = 4000;  // per side and game
#else
constexpr int Games = 20;
constexpr int ClockMs = 1000;  // per side and game
#endif
constexpr int MaxPlies = 160;

int64_t millis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Openings of two to four plies, so that the games differ.
const std::vector<std::vector<std::string>> Openings = {
    {"e2e4", "e7e5"},
    {"d2d4", "d7d5"},
    {"c2c4", "e7e5"},
    {"g1f3", "d7d5"},
    {"e2e4", "c7c5"},
    {"e2e4", "e7e6"},
    {"e2e4", "c7c6"},
    {"d2d4", "g8f6"},
    {"b2b3", "e7e5"},
    {"f2f4", "d7d5"},
    {"e2e4", "d7d5", "e4d5", "d8d5"},
    {"d2d4", "d7d5", "c2c4", "d5c4"},
    {"e2e4", "e7e5", "g1f3", "b8c6"},
    {"e2e4", "g8f6", "e4e5", "f6d5"},
    {"g2g3", "g7g6"},
    {"b1c3", "b8c6"},
    {"e2e3", "e7e6"},
    {"a2a4", "h7h5"},
    {"d2d4", "e7e5", "d4e5", "b8c6"},
    {"c2c4", "c7c5", "b1c3", "b8c6"},
};

struct Outcome {
    int plies = 0;
    std::string end;
};

// One game between two copies of the same engine state: one controller and
// front end play both sides, as the binary does for a GUI.
Outcome playGame(Engine& player, UCI9& front, const std::vector<std::string>& opening) {
    Engine referee;  // replays the game to know the legal moves
    std::vector<std::string> moves = opening;
    referee.startpos(moves);
    int32_t clock[2] = {ClockMs, ClockMs};
    std::map<std::pair<int32_t, int32_t>, int> seen;
    Outcome out;
    front.analyzeCommand("ucinewgame");
    for (int ply = static_cast<int>(moves.size()); ply < MaxPlies; ply++) {
        const int32_t colour = referee.game->turn;
        const std::vector<std::string> legal = legality::legalMoves(*referee.board, colour);
        if (legal.empty()) {
            out.end = legality::inCheck(*referee.board, colour) ? "mate" : "stalemate";
            break;
        }
        if (referee.board->fifty >= 100) {
            out.end = "fifty moves";
            break;
        }
        if (++seen[{referee.board->hashLow ^ colour, referee.board->hashHigh}] >= 3) {
            out.end = "repetition";
            break;
        }
        std::string position = "position startpos moves";
        for (const std::string& m : moves) position += " " + m;
        platform::setOutput(&player.out);  // the referee took it over
        player.out.str("");
        front.analyzeCommand(position);
        const int64_t start = millis();
        front.analyzeCommand("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]));
        const int64_t used = millis() - start;
        const std::vector<std::string> lines = searchtest::splitLines(player.out.str());
        if (lines.empty() || !searchtest::startsWith(lines.back(), "bestmove ")) {
            ADD_FAILURE() << "no answer after " << position;
            out.end = "no answer";
            break;
        }
        for (const std::string& l : lines) {
            EXPECT_EQ(l.find("HASH ERROR"), std::string::npos) << position;
            EXPECT_EQ(l.find("Hash error line"), std::string::npos) << position;
        }
        const std::string answer = searchtest::tokens(lines.back())[1];
        clock[colour >> 3] -= static_cast<int32_t>(used);
        if (clock[colour >> 3] < 0) {
            ADD_FAILURE() << "clock overstepped by " << -clock[colour >> 3] << " ms after " << position;
            out.end = "time";
            break;
        }
        if (std::find(legal.begin(), legal.end(), answer) == legal.end()) {
            ADD_FAILURE() << "illegal move " << answer << " after " << position;
            out.end = "illegal";
            break;
        }
        moves.push_back(answer);
        referee.game->move(answer);
        out.plies = ply + 1;
    }
    if (out.end.empty()) out.end = "ply limit";
    return out;
}

TEST(SelfPlay, GamesOnTheClockStayLegal) {
    Engine player;
    platform::StringSource noInput("");
    UCI9 front(*player.game, &noInput);
    std::map<std::string, int> endings;
    int plies = 0;
    for (int g = 0; g < Games; g++) {
        const Outcome o = playGame(player, front, Openings[static_cast<size_t>(g) % Openings.size()]);
        endings[o.end]++;
        plies += o.plies;
        if (HasFailure()) break;
    }
    std::printf("  %d games, %d plies:", Games, plies);
    for (const auto& [end, n] : endings) std::printf(" %s %d;", end.c_str(), n);
    std::printf("\n");
    EXPECT_EQ(endings.count("illegal") + endings.count("time") + endings.count("no answer"), 0u);
}

}  // namespace
