// Skill: obrix-plus's playing levels (UCI_LimitStrength, UCI_Elo). A level
// is a search cut short (a depth and a node limit, a share of the clock)
// that looks at a few candidate lines, and a pick among them that may give
// away some score: more at lower levels, and the more a line loses the less
// often it is played. So a weak level misses what lies beyond its horizon
// and now and then plays the second-best move, as weak players do; it does
// not play moves that no player would.
#pragma once

#include <cstddef>
#include <cstdint>

class Skill {
   public:
    static constexpr int32_t MinElo = 800, MaxElo = 2000, DefaultElo = 1500;
    // Candidate lines searched below the top level.
    static constexpr int32_t Lines = 4;
    // From this level up a mate in one and an obvious recapture are always
    // played.
    static constexpr int32_t GuardElo = 1000;

    struct Level {
        int32_t depth = 64;     // last iteration
        int64_t nodes = 0;      // node limit per move; 0: none
        int32_t weakness = 0;   // score in centipawns the pick's noise spans
        int32_t share = 1000;   // per mille of the full-strength time budget
        int32_t lines = 1;      // candidate lines (1: the search's own answer)
        bool guards = true;     // mate in one and recaptures always played
    };
    // The level of elo, clamped to [MinElo, MaxElo]; MaxElo is full strength.
    static Level levelOf(int32_t elo);

    // A root line of the last finished iteration, best first.
    struct Candidate {
        int32_t move = 0, ponder = 0, value = 0;
    };
    // The index of the candidate to play among the n of c (best first, n
    // at least 1): each line's value plus a random share of the weakness,
    // the highest wins. With guards, a mate in one or a recapture on the
    // square of lastMove (the opponent's capture) that no other line comes
    // close to is played as it stands. seed fixes the draw.
    static size_t pick(const Candidate* c, size_t n, const Level& level, int32_t lastMove, uint64_t seed);

    // The options.
    bool limited = false;
    int32_t elo = DefaultElo;
    // The level in force: full strength unless limited.
    Level level() const { return limited ? levelOf(elo) : Level{}; }

    // Seeds: one per game, drawn anew at each new game, and one per move
    // from it, so a game replays the same but two games differ.
    explicit Skill(uint64_t seed) : gameSeed(mix(seed)) {}
    void newGame() { gameSeed = mix(gameSeed + 0x9E3779B97F4A7C15ULL); }
    uint64_t moveSeed(int32_t ply) const { return mix(gameSeed ^ static_cast<uint64_t>(ply)); }

    static uint64_t mix(uint64_t x);

   private:
    uint64_t gameSeed;
};
