// The order in which a node's moves are handed out: stored move, captures
// by value, killer, the rest by history value, each move exactly once.
#include <set>

#include "board_fixture.h"
#include "search_fixture.h"

namespace {

using namespace searchtest;
using B = Board13;
using Selector = Game14::MoveSelector;

using boardtest::sq;

// The generated move from..to, or 0.
int32_t findMove(Engine& e, int32_t colour, const char* from, const char* to) {
    B& b = *e.board;
    const int32_t ep = b.epsquare;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    b.epsquare = ep;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
        if (B::moveFrom(m) == sq(from) && B::moveTo(m) == sq(to)) return m;
    return 0;
}

std::vector<int32_t> drain(Selector& ms, int32_t hashmove, int32_t killer, int32_t depth,
                           std::vector<int32_t>* states = nullptr) {
    std::vector<int32_t> out;
    for (int32_t m = ms.selectMove(hashmove, killer, depth); m != 0;
         m = ms.selectMove(hashmove, killer, depth)) {
        out.push_back(m);
        if (states) states->push_back(ms.searchstate);
    }
    return out;
}

// White: Qd1xd7 and Nc3xd5 capture; plenty of quiet moves.
constexpr const char* Middle = "rnb1kbnr/pppq1ppp/8/3p4/8/2N5/PPPP1PPP/R1BQKBNR w KQkq - 0 1";

TEST(Selector, HashMoveFirstThenCapturesByValueThenQuiet) {
    Engine e;
    e.fen(Middle);
    const int32_t hash = findMove(e, B::White, "c3", "d5");  // a capture
    ASSERT_NE(hash, 0);
    Selector ms(*e.game, B::White);
    std::vector<int32_t> states;
    const std::vector<int32_t> moves = drain(ms, hash, 0, 5, &states);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0], hash);
    // Every move once, the hash move not again among the captures.
    EXPECT_EQ(std::set<int32_t>(moves.begin(), moves.end()).size(), moves.size());
    // Captures before quiet moves, by descending MVV/LVA value.
    size_t i = 1;
    int32_t last = INT32_MAX;
    for (; i < moves.size() && B::moveIsCapture(moves[i]); i++) {
        EXPECT_LE(B::moveMvvLva(moves[i]), last);
        last = B::moveMvvLva(moves[i]);
    }
    for (; i < moves.size(); i++) EXPECT_FALSE(B::moveIsCapture(moves[i]));
    // The late stage is marked only for the quiet moves after the killer stage.
    for (size_t k = 0; k < moves.size(); k++)
        EXPECT_EQ(states[k] == Game14::QuietStage, !B::moveIsCapture(moves[k]));
}

TEST(Selector, AbsentHashMoveFallsThroughToCaptures) {
    Engine e;
    e.fen(Middle);
    const int32_t absent = B::moveCreate(sq("a7"), sq("a6"), B::BlackPawn);  // not White's
    Selector ms(*e.game, B::White);
    const int32_t first = ms.selectMove(absent, 0, 5);
    EXPECT_TRUE(B::moveIsCapture(first));
    EXPECT_EQ(ms.searchstate, Game14::CaptureStage);
}

TEST(Selector, KillerAfterCapturesAndOnlyOnce) {
    Engine e;
    e.fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");  // no captures for White
    const int32_t killer = findMove(e, B::White, "a1", "a5");
    const int32_t hash = findMove(e, B::White, "e1", "d2");
    // The killer comes first when there is no hash move.
    {
        Selector ms(*e.game, B::White);
        std::vector<int32_t> states;
        const std::vector<int32_t> moves = drain(ms, 0, killer, 5, &states);
        ASSERT_GE(moves.size(), 2u);
        EXPECT_EQ(moves[0], killer);
        EXPECT_EQ(states[0], 4);  // the killer is never a late move
        EXPECT_EQ(std::count(moves.begin(), moves.end(), killer), 1);
    }
    // A killer that is also the hash move is handed out once, first.
    {
        Selector ms(*e.game, B::White);
        const std::vector<int32_t> moves = drain(ms, hash, hash, 5);
        EXPECT_EQ(moves[0], hash);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), hash), 1);
    }
    // A killer that is not a move here changes nothing.
    {
        Selector ms(*e.game, B::White);
        const int32_t stray = B::moveCreate(sq("h7"), sq("h6"), B::BlackPawn);
        const std::vector<int32_t> moves = drain(ms, 0, stray, 5);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), stray), 0);
        EXPECT_EQ(moves.size(), 15u);  // rook 10, king 5
    }
}

TEST(Selector, QuietMovesByHistoryThenGenerationOrder) {
    Engine e;
    e.fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    e.board->historyClear();
    // Raise one rook move; all others tie at 0 and keep generation order.
    e.board->history[B::WhiteRook][B::moveBitpos(sq("a4"))] = 5;
    Selector ms(*e.game, B::White);
    const std::vector<int32_t> moves = drain(ms, 0, 0, 5);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0], findMove(e, B::White, "a1", "a4"));
    // The rest in the generator's order.
    B& b = *e.board;
    b.generatenocapture = true;
    b.generateMovesAllPieces(B::White);
    std::vector<int32_t> order;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
        if (m != moves[0]) order.push_back(m);
    EXPECT_EQ(std::vector<int32_t>(moves.begin() + 1, moves.end()), order);
}

// The late quiet moves come out exactly as picking the highest remaining
// value again and again would hand them out, the first of equal values
// first, around a stored move and a killer taken out of the middle. Few
// distinct values, so most moves tie with several others; the second set
// reaches the top of the counters' range, where a saturated counter ties.
TEST(Selector, QuietMovesFollowRepeatedBestPicksWithTies) {
    const auto small = [](int32_t piece, int32_t bit) { return (bit * 7 + piece) % 3; };
    const auto large = [](int32_t piece, int32_t bit) {
        constexpr int32_t values[] = {INT32_MAX, 0, INT32_MAX - 1, 1 << 30, INT32_MAX};
        return values[(bit * 5 + piece) % 5];
    };
    // Values below 0 never come from the history credit, but the list may
    // hold them: moves without history still go between them and the rest.
    const auto mixed = [](int32_t piece, int32_t bit) {
        constexpr int32_t values[] = {-7, 0, 3, 0, -1, 3, 0};
        return values[(bit * 3 + piece) % 7];
    };
    using Values = int32_t (*)(int32_t piece, int32_t bit);
    for (const Values value : {Values{small}, Values{large}, Values{mixed}}) {
        Engine e;
        e.fen(Middle);
        B& b = *e.board;
        b.historyClear();
        for (int32_t piece = 0; piece < 16; piece++)
            for (int32_t bit = 0; bit < 64; bit++) b.history[piece][bit] = value(piece, bit);
        const int32_t hash = findMove(e, B::White, "g1", "f3");
        const int32_t killer = findMove(e, B::White, "a2", "a4");
        ASSERT_NE(hash, 0);
        ASSERT_NE(killer, 0);

        // Reference: the quiet list as generated, picked by repeated scans.
        b.generatenocapture = true;
        b.generateMovesAllPieces(B::White);
        std::vector<std::pair<int32_t, int32_t>> rest;  // move, value
        b.moveFirst();
        for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
            if (m != hash && m != killer) rest.push_back({m, b.movelist[b.cursor() - 1]});
        std::vector<int32_t> expected;
        while (!rest.empty()) {
            size_t best = 0;
            for (size_t i = 1; i < rest.size(); i++)
                if (rest[i].second > rest[best].second) best = i;
            expected.push_back(rest[best].first);
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(best));
        }
        ASSERT_GT(expected.size(), 20u);

        Selector ms(*e.game, B::White);
        const std::vector<int32_t> moves = drain(ms, hash, killer, 5);
        std::vector<int32_t> late;
        for (int32_t m : moves)
            if (!B::moveIsCapture(m) && m != hash && m != killer) late.push_back(m);
        EXPECT_EQ(late, expected);
        EXPECT_EQ(moves[0], hash);
    }
}

TEST(Selector, QuiescenceHandsOutCapturesOnlyThenEnds) {
    Engine e;
    e.fen(Middle);
    Selector ms(*e.game, B::White, 0);
    const std::vector<int32_t> moves = drain(ms, 0, 0, 0);
    ASSERT_FALSE(moves.empty());
    for (int32_t m : moves) EXPECT_TRUE(B::moveIsCapture(m) || (m & B::promotionmask));
    // The quiescence loop's own pick hands out the same moves in the same order.
    Selector again(*e.game, B::White, 0);
    std::vector<int32_t> picked;
    for (int32_t m = again.selectCapture(); m != 0; m = again.selectCapture()) picked.push_back(m);
    EXPECT_EQ(picked, moves);
    EXPECT_EQ(again.selectCapture(), 0);
    // Without captures the first call ends the node.
    e.fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Selector quiet(*e.game, B::White, 0);
    EXPECT_EQ(quiet.selectMove(0, 0, 0), 0);
    Selector none(*e.game, B::White, 0);
    EXPECT_EQ(none.selectCapture(), 0);
}

TEST(Selector, AboveDepth99EverythingByScoreAndLosersNever) {
    Engine e;
    e.fen("4k3/8/8/8/8/8/3p4/R3K3 w - - 0 1");  // Kxd2 is the only capture
    B& b = *e.board;
    // Stand-in for the shallow searches: score every entry by hand. The
    // capture scores below a quiet move; a1a2 "loses the king".
    const int32_t capture = findMove(e, B::White, "e1", "d2");
    const int32_t loser = findMove(e, B::White, "a1", "a2");
    const int32_t top = findMove(e, B::White, "a1", "a8");
    Selector fresh(*e.game, B::White);
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) {
        const int32_t p = b.cursor();
        const bool captureSide = p > b.movelist[b.regionBase()];
        const int32_t value = m == top ? 500 : m == capture ? 100 : m == loser ? -32000 : 0;
        b.movelist[captureSide ? p + 1 : p - 1] = value;
    }
    std::vector<int32_t> states;
    const std::vector<int32_t> moves = drain(fresh, 0, 0, 100, &states);
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[0], top);
    EXPECT_EQ(moves[1], capture);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), loser), 0);
    for (int32_t s : states) EXPECT_EQ(s, 1);
}

}  // namespace

namespace {

// The ordering searches of very deep debug iterations score every move by a
// shallow search of its reply: each value slot gets a score, the node's
// flags, fifty count, key and generation figures come back, and the stage
// that follows hands the moves out by those scores.
TEST(Selector, OrderingSearchesScoreEveryMoveAndRestoreTheNode) {
    Engine e;
    e.fen(Middle);
    B& b = *e.board;
    b.fifty = 7;
    b.boardflags = 0;
    Selector ms(*e.game, B::White);
    const int32_t low = b.hashLow, flags = b.boardflags, wm = b.whitemat, bm = b.blackmat;
    // Depth 4 gives replies searched at depth 0 (quiescence), cheap enough;
    // the node is the root of the search line.
    SearchPly* const root = e.game->searchstack;
    ms.shortCaptures(root, -32000, 32000, 4);
    ms.shortMoves(root, -32000, 32000, 4);
    EXPECT_EQ(b.hashLow, low);
    EXPECT_EQ(b.boardflags, flags);
    EXPECT_EQ(b.fifty, 7);
    EXPECT_EQ(b.whitemat, wm);
    EXPECT_EQ(b.blackmat, bm);
    EXPECT_EQ(e.game->historyindex, 0);
    // The shallow stage (depth above 99) hands out everything by score, best first.
    std::vector<int32_t> scores;
    for (int32_t m = ms.selectMove(0, 0, 120); m != 0; m = ms.selectMove(0, 0, 120)) {
        scores.push_back(ms.score);
        EXPECT_EQ(ms.searchstate, Game14::ShallowStage);
    }
    ASSERT_GT(scores.size(), 20u);
    for (size_t i = 1; i < scores.size(); i++) EXPECT_LE(scores[i], scores[i - 1]);
    // Search scores replaced the capture values (2048 and up) and the
    // history values: no capture keeps its ordering key.
    EXPECT_LT(scores.front(), 2048);
    EXPECT_GT(scores.back(), -32000);
}

}  // namespace
