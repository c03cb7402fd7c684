// Searches in process, with a fixed key seed: mates, draws, evasions, the
// answer of positions without a move, and the table and history rules the
// search keeps.
#include <algorithm>
#include <climits>

#include "movegen/legality.h"
#include "search_fixture.h"

namespace {

using namespace searchtest;
using B = Board13;

struct MateCase {
    const char* fen;
    const char* best;   // expected first move
    const char* score;  // expected score text of the final progress line
};

class SearchMates : public ::testing::TestWithParam<MateCase> {};

TEST_P(SearchMates, FindsMateAndReportsItsDistance) {
    Engine e;
    e.fen(GetParam().fen);
    const std::vector<std::string> lines = e.goTimed();
    EXPECT_EQ(e.bestText(), GetParam().best);
    const std::string last = lastWith(lines, "info depth ");
    EXPECT_TRUE(contains(last, GetParam().score)) << last;
    EXPECT_TRUE(startsWith(lines.back(), std::string("bestmove ") + GetParam().best)) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Positions, SearchMates,
                         ::testing::Values(
                             // Back-rank mate.
                             MateCase{"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", " score mate 1 "},
                             // Knight sacrifice, then the bishop mates on f7.
                             MateCase{"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1",
                                      "d5f6", " score mate 2 "},
                             // Black hunts the white king in the centre.
                             MateCase{"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
                                      "f8c5", " score mate 3 "},
                             // The side being mated: its only move, then the rook mates.
                             MateCase{"k7/8/1K6/8/8/8/8/7R b - - 0 1", "a8b8", " score mate -1 "}));

TEST(SearchNoMove, StalemateAndCheckmateAnswerNullMove) {
    Engine e;
    // Stalemate given by FEN.
    e.fen("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    std::vector<std::string> lines = e.goTimed();
    EXPECT_EQ(lines.back(), "bestmove 0000");
    // Checkmate reached by game moves: the root knows it is in check.
    e.startpos({"f2f3", "e7e5", "g2g4", "d8h4"});
    lines = e.goTimed();
    EXPECT_EQ(lines.back(), "bestmove 0000");
    EXPECT_TRUE(contains(lastWith(lines, "info depth "), " score mate -0 "))
        << lastWith(lines, "info depth ");
}

TEST(SearchNoMove, StopBeforeAnyReportAnswersALegalMove) {
    Engine e;
    e.startpos({"e2e4"});
    e.game->MAXMOVES = -1;  // stops at the first poll
    const std::vector<std::string> lines = e.goTimed();
    const std::string move = lines.back().substr(9);
    std::vector<std::string> legal = legality::legalMoves(*e.board, B::Black);
    EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << lines.back();
}

TEST(SearchDraws, PerpetualCheckSavesTheLostSide) {
    Engine e;
    // White is a queen and a rook down but checks forever on e8 and h5.
    e.fen("6k1/6p1/8/8/8/7K/qr6/4Q3 w - - 0 1");
    const std::vector<std::string> lines = e.goTimed(60000);
    EXPECT_EQ(e.bestText(), "e1e8");
    EXPECT_TRUE(contains(lastWith(lines, "info depth "), " score cp 0 ")) << lastWith(lines, "info depth ");
}

TEST(SearchDraws, FiftyMoveCountTurnsALostPositionIntoADraw) {
    Engine e;
    const char* lost = "7k/8/8/8/3q4/8/4r3/K7 w - - 0 1";
    e.fen(lost);
    std::vector<std::string> lines = e.goDebug(3);
    const std::string before = lastWith(lines, "info depth ");
    EXPECT_FALSE(contains(before, " score cp 0 ")) << before;
    // One move before the limit: every quiet king move draws.
    e.fen(lost);
    e.board->fifty = 100;
    lines = e.goDebug(3);
    EXPECT_TRUE(contains(lastWith(lines, "info depth "), " score cp 0 ")) << lastWith(lines, "info depth ");
}

TEST(SearchDraws, SearchLeavesOnlyTheGameMarks) {
    Engine e;
    // A shuffling position close to the fifty-move limit: the search runs
    // into repetitions and fifty-move draws on many lines.
    e.startpos({"g1f3", "g8f6", "f3g1", "f6g8", "b1c3"});
    e.board->fifty = 98;
    std::vector<int32_t> marks(TableEntries);
    for (int32_t n = 0; n < TableEntries; n++) marks[n] = e.table->entry(n)[HashTable6::REPETITION];
    e.goDebug(4);
    int32_t changed = 0;
    for (int32_t n = 0; n < TableEntries; n++)
        changed += e.table->entry(n)[HashTable6::REPETITION] != marks[n];
    EXPECT_EQ(changed, 0);
}

// Root moves searched at depth 1 are the full-width moves counted.
int64_t rootMovesSearched(Engine& e) {
    e.goDebug(1);
    return e.game->counter;
}

TEST(SearchLegality, InCheckOnlyEvasionsAreSearched) {
    Engine e;
    // Qxf7+: the king takes or steps to e7; nothing else is tried.
    e.startpos({"e2e4", "e7e5", "d1h5", "b8c6", "h5f7"});
    EXPECT_EQ(rootMovesSearched(e), 2);
    const std::string best = e.bestText();
    EXPECT_EQ(best, "e8f7");
    // Knight on g6 checks the king on e7: the king steps to d6, e8 or f6,
    // or a pawn takes the knight (f7xg6, h7xg6).
    e.startpos({"g1f3", "e7e6", "f3e5", "e8e7", "e5g6"});
    EXPECT_EQ(rootMovesSearched(e), 5);
}

TEST(SearchLegality, PinnedPieceMovesAreRefused) {
    Engine e;
    // The knight on e2 shields its king from the rook on e8.
    e.fen("k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1");
    const std::vector<std::string> lines = e.goDebug(1);
    int refused = 0, rootLines = 0;
    for (const std::string& l : lines) {
        if (!startsWith(l, "info string Depth: 1, move: ") || !contains(l, "value:")) continue;
        rootLines++;
        refused += contains(l, "value: -31999,");
    }
    EXPECT_EQ(rootLines, 10);
    EXPECT_EQ(refused, 6);
    EXPECT_EQ(B::movePiece(e.game->bestmove), B::WhiteKing);
    EXPECT_EQ(e.game->getHistory(e.game->historyindex, Game14::LEGALS), 4);
}

TEST(SearchOutput, ShortSearchPrintsSummaryCountersAndBestmove) {
    Engine e;
    e.startpos({"e2e4"});
    const std::vector<std::string> lines = e.goTimed(300);
    ASSERT_GE(lines.size(), 3u);
    // A search this short never polls: besides the fail-high reports of
    // scout searches at the root (a single move as variation) it prints one
    // summary line, then the counters.
    EXPECT_GE(countWith(lines, "info depth "), 1);
    for (size_t i = 0; i + 3 < lines.size(); i++) {
        if (!startsWith(lines[i], "info depth ")) continue;
        const std::vector<std::string> r = tokens(lines[i]);
        EXPECT_EQ(r[r.size() - 2], "pv") << lines[i];
    }
    const std::vector<std::string> t = tokens(lines[lines.size() - 3]);
    ASSERT_GE(t.size(), 15u);
    const std::vector<std::string> names = {"info", "depth", "",      "seldepth", "",    "score", "cp", "",
                                            "time", "",      "nodes", "",         "nps", "",      "pv"};
    for (size_t i = 0; i < names.size(); i++) {
        if (!names[i].empty()) {
            EXPECT_EQ(t[i], names[i]) << lines[lines.size() - 3];
        }
    }
    EXPECT_TRUE(startsWith(lines[lines.size() - 2], "info string Move counters: "));
    EXPECT_TRUE(startsWith(lines.back(), "bestmove "));
    EXPECT_EQ(countWith(lines, "info string HASH ERROR!"), 0);
    // The nodes figure is the counter, the first figure of the counters line.
    EXPECT_EQ(t[11], std::to_string(e.game->counter));
}

TEST(SearchOutput, DebugDepthTwoPrintsTwoIterations) {
    Engine e;
    e.startpos({"d2d4", "d7d5"});
    const std::vector<std::string> lines = e.goDebug(2);
    int d1 = 0, d3 = 0, deeper = 0;
    for (const std::string& l : lines) {
        if (!startsWith(l, "info string Depth: ")) continue;
        (contains(l, ", alpha: ") ? d1 : d3)++;
        deeper += !startsWith(l, "info string Depth: 1,") && !startsWith(l, "info string Depth: 2,");
    }
    EXPECT_GT(d1, 0);
    EXPECT_GT(d3, 0);
    EXPECT_EQ(deeper, 0);
    EXPECT_GT(countWith(lines, "info string Line: "), 0);
    EXPECT_TRUE(startsWith(lines.back(), "bestmove "));
}

// A table of fewer than 1,001 entries has no whole thousandth: the
// hash-full figure of each iteration is then taken over the entry count.
TEST(SearchOutput, SmallTableReportsHashFull) {
    for (int32_t entries : {64, 512}) {
        Engine e(entries);
        e.startpos({"e2e4", "e7e5"});
        const std::vector<std::string> lines = e.goDebug(4);
        int reports = 0;
        for (const std::string& l : lines) {
            if (!startsWith(l, "info hashfull ")) continue;
            reports++;
            const int value = std::stoi(l.substr(14));
            EXPECT_GE(value, 0) << l;
            EXPECT_LE(value, 1000) << l;
        }
        EXPECT_EQ(reports, 4) << entries;
        EXPECT_EQ(lastWith(lines, "info hashfull "), "info hashfull " + std::to_string(e.table->filled * 1000 / entries))
            << entries;
        EXPECT_TRUE(startsWith(lines.back(), "bestmove ")) << entries;
    }
}

TEST(SearchOutput, NodeLimitStopsSoonAfterIt) {
    for (bool debug : {false, true}) {
        Engine e;
        e.startpos();
        e.game->MAXMOVES = 1000;
        e.game->debug = debug;
        e.game->debugdepth = 60;
        e.game->time = 600000;
        e.go();
        EXPECT_GT(e.game->counter, 1000) << debug;
        EXPECT_LE(e.game->counter, 1100) << debug;
        EXPECT_TRUE(e.game->stopflag);
    }
}

// "stop" as the input delivers it: read at the search's first poll.
class StopAtPoll final : public InputPoller {
   public:
    explicit StopAtPoll(Game14& game) : g(game) {}
    void run() override { g.stop(); }

   private:
    Game14& g;
};

// Whatever the table holds, a search ends soon after its node limit or a
// "stop". Here an earlier search has left the root exact to depth 30 and
// nothing below it, so the first iteration that searches starts 30 plies
// deep, every node below the root deepens internally first, and the nodes
// that are in their internal deepening when the stop comes have not
// searched a move yet.
TEST(SearchOutput, DeepTableRootStillStopsSoonAfterTheLimit) {
    struct Case {
        const char* name;
        int32_t maxmoves;
        bool stopAtFirstPoll;
        int64_t limit;  // counted moves at which the stop comes
    };
    const Case cases[] = {{"node limit", 1000, false, 1000}, {"stop", 0, true, 25000}};
    for (const Case& c : cases) {
        Engine e;
        StopAtPoll stopper(*e.game);
        if (c.stopAtFirstPoll) e.game->uci = &stopper;
        e.startpos();
        const int32_t e2e4 = B::moveCreate(148, 116, B::WhitePawn);
        e.table->hashStore(e.board->hashLow, e.board->hashHigh, e2e4, 0, 30, HashTable6::EXACT, 0, 0);
        e.game->MAXMOVES = c.maxmoves;
        e.game->time = 600000;
        const std::vector<std::string> lines = e.go();
        EXPECT_TRUE(e.game->stopflag) << c.name;
        EXPECT_GT(e.game->counter, c.limit) << c.name;
        EXPECT_LE(e.game->counter, c.limit + 100) << c.name;
        EXPECT_EQ(e.game->depth, 31) << c.name;  // the first iteration the table does not answer
        EXPECT_EQ(lines.back(), "bestmove e2e4") << c.name;
    }
}

// The key ignores castling rights: a stored castling move may meet the same
// placement without the right.
TEST(SearchTable, StaleRootMoveIsNeitherPlayedNorTrusted) {
    Engine e;
    e.fen("r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w - - 0 1");
    const int32_t castle = B::moveCreateCapture(167, 164, B::WhiteRook, B::WhiteKing) | B::shortcastlemask;
    e.table->hashStore(e.board->hashLow, e.board->hashHigh, castle, 30000, 100, HashTable6::EXACT, 0, 0);
    const std::vector<std::string> lines = e.goDebug(2);
    EXPECT_NE(e.game->bestmove, castle);
    EXPECT_FALSE(contains(lines.back(), "h1e1") || contains(lines.back(), "e1g1")) << lines.back();
    EXPECT_FALSE(contains(lastWith(lines, "info depth "), "score mate")) << lastWith(lines, "info depth ");
}

TEST(SearchTable, StalePonderMoveIsLeftOut) {
    Engine e;
    // Rxd8 wins the queen; after it the table offers Black a castling move
    // it has no right to.
    e.fen("3qk2r/8/8/8/8/8/8/3RK3 w - - 0 1");
    const int32_t capture = B::moveCreateCapture(163, 51, B::WhiteRook, B::BlackQueen);
    const int32_t castle = B::moveCreateCapture(55, 52, B::BlackRook, B::BlackKing) | B::shortcastlemask;
    e.board->doMove(capture);
    e.table->hashStore(e.board->hashLow, e.board->hashHigh, castle, -900, 100, HashTable6::EXACT, 0, 0);
    e.board->undoMove(capture);
    e.board->ply = 0;
    const std::vector<std::string> lines = e.goDebug(2);
    EXPECT_EQ(e.bestText(), "d1d8");
    EXPECT_EQ(lines.back(), "bestmove d1d8");
}

TEST(SearchHistory, CreditIsCappedAndSaturates) {
    Engine e;
    const int32_t move = B::moveCreate(166, 133, B::WhiteKnight);  // g1f3
    int32_t& slot = e.board->history[B::WhiteKnight][B::moveBitpos(133)];
    slot = 0;
    e.game->historyCredit(move, 31);  // 1 << 31 would wrap negative
    EXPECT_EQ(slot, 1 << 30);
    e.game->historyCredit(move, 3);
    EXPECT_EQ(slot, (1 << 30) + 8);
    e.game->historyCredit(move, 64);  // the sum passes the 32-bit range
    EXPECT_EQ(slot, INT32_MAX);
    e.game->historyCredit(move, 0);
    EXPECT_EQ(slot, INT32_MAX);
}

TEST(SearchLimits, NodesAtTheEndOfTheListsOrHistoryStopOnTheStaticScore) {
    Engine e;
    e.startpos({"e2e4", "c7c5"});
    // The evaluation may clear an opening flag: start each call alike.
    const int32_t flags = e.board->boardflags;
    const int32_t expected = e.game->Eval(B::White) + 7;
    e.board->ply = B::Maxply;
    e.board->boardflags = flags;
    EXPECT_EQ(e.game->alphaBeta(-32000, 32000, 4, B::White, 0, Game14::PVNODE, 7, 0, 0), expected);
    e.board->boardflags = flags;
    EXPECT_EQ(e.game->Quiesc(-32000, 32000, B::White, 7), expected);
    EXPECT_EQ(e.board->ply, B::Maxply);
    e.board->ply = 0;
    const int32_t h = e.game->historyindex;
    e.game->historyindex = Game14::Maxmovenumber - 1;
    e.board->boardflags = flags;
    EXPECT_EQ(e.game->alphaBeta(-32000, 32000, 4, B::White, 0, Game14::PVNODE, 7, 0, 0), expected);
    e.game->historyindex = h;
}

}  // namespace
