// The playing levels: the anchors the calibration matches set, and the
// pick among the candidate lines.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "board/Board13.h"
#include "plus/Skill.h"

namespace {

// One anchor every 200 points, set by calibration matches at 10+0.1 (from
// 1400 up against Stockfish at the same UCI_Elo, below against the level
// above); a level between two is interpolated, the node limit
// geometrically, since each doubling of the nodes is worth about the same.
// The node limit decides the strength, so a level plays alike on a faster
// machine; the depth limit only keeps the weakest from a deep line in a
// position with few moves. Full strength searches some four million nodes
// a move at 10+0.1, which the interpolation towards the top aims at.
struct Anchor {
    int32_t elo, depth;
    int64_t nodes;
    int32_t weakness, share;
};
constexpr Anchor Anchors[] = {
    {800, 5, 2600, 185, 300},      {1000, 6, 4200, 165, 350},     {1200, 7, 9000, 145, 450},
    {1400, 8, 18000, 110, 550},    {1600, 11, 120000, 60, 650},   {1800, 16, 650000, 30, 800},
    {2000, 64, 4000000, 0, 1000},
};
constexpr int32_t AnchorGap = 200;
static_assert(Anchors[0].elo == Skill::MinElo && std::end(Anchors)[-1].elo == Skill::MaxElo);

// A line that beats every other by this much is the recapture itself, not
// one of several ways to win the piece back.
constexpr int32_t RecaptureMargin = 150;
// Values at and above this are a mate in one.
constexpr int32_t MateInOne = 32000 - 2;

int32_t between(int32_t low, int32_t high, int32_t part) {
    return low + (high - low) * part / AnchorGap;
}

}  // namespace

uint64_t Skill::mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

Skill::Level Skill::levelOf(int32_t elo) {
    elo = std::clamp(elo, MinElo, MaxElo);
    Level level;
    if (elo == MaxElo) return level;
    const size_t i = static_cast<size_t>((elo - MinElo) / AnchorGap);
    const Anchor& lo = Anchors[i];
    const Anchor& hi = Anchors[i + 1];
    const int32_t part = elo - lo.elo;
    level.depth = between(lo.depth, hi.depth, part);
    level.nodes = static_cast<int64_t>(std::llround(static_cast<double>(lo.nodes) *
                                                    std::pow(static_cast<double>(hi.nodes) / static_cast<double>(lo.nodes),
                                                             static_cast<double>(part) / AnchorGap)));
    level.weakness = between(lo.weakness, hi.weakness, part);
    level.share = between(lo.share, hi.share, part);
    level.lines = Lines;
    level.guards = elo >= GuardElo;
    return level;
}

size_t Skill::pick(const Candidate* c, size_t n, const Level& level, int32_t lastMove, uint64_t seed) {
    if (n <= 1) return 0;
    // A line recaptures when it takes on the square where the opponent just took.
    const auto recaptures = [lastMove](const Candidate& line) {
        return Board13::moveIsCapture(lastMove) && Board13::moveIsCapture(line.move) &&
               Board13::moveTo(line.move) == Board13::moveTo(lastMove);
    };
    bool onlyRecaptures = false;
    if (level.guards) {
        if (c[0].value >= MateInOne) return 0;
        if (recaptures(c[0])) {
            onlyRecaptures = true;
            for (size_t k = 1; k < n; k++)
                if (!recaptures(c[k]) && c[0].value - c[k].value < RecaptureMargin) onlyRecaptures = false;
        }
    }
    size_t best = 0;
    int64_t bestScore = INT64_MIN;
    uint64_t draw = seed;
    for (size_t k = 0; k < n; k++) {
        draw = mix(draw);
        if (onlyRecaptures && !recaptures(c[k])) continue;
        const int64_t noise = (static_cast<int64_t>(level.weakness) * static_cast<int64_t>(draw & 1023)) >> 10;
        const int64_t score = static_cast<int64_t>(c[k].value) + noise;
        if (score > bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}
