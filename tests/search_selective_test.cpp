// The selective steps: the conditions of the static cutoff, the recapture
// and threat extensions, the null move, internal iterative deepening and
// late-move reductions, as the node applies them; and what must survive
// them (an en passant capture, the refusal of castling across an attacked
// square).
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "search_fixture.h"

namespace {

using namespace searchtest;
using B = Board13;
using G = Game14;

using boardtest::sq;

// A game entry below the node, so that entry h - 1 is a real move.
void afterMove(Engine& e, int32_t move) {
    e.game->setHistory(0, G::ACTUAL, move);
    e.game->historyindex = 1;
}

TEST(Selective, StaticCutoffOnlyAboveBetaPlus50AtDepthOne) {
    EXPECT_TRUE(G::staticCutoff(151, 100, 1, false, false));
    EXPECT_FALSE(G::staticCutoff(150, 100, 1, false, false));
    EXPECT_FALSE(G::staticCutoff(151, 100, 2, false, false));
    EXPECT_FALSE(G::staticCutoff(151, 100, 1, true, false));
    EXPECT_FALSE(G::staticCutoff(151, 100, 1, false, true));  // after an illegal king move

    // In the node: the cutoff returns e before generating (no move counted).
    Engine e;
    e.fen("4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1");
    const int32_t eval = e.game->Eval(B::White);
    e.game->counter = 0;
    EXPECT_EQ(e.game->alphaBeta(eval - 52, eval - 51, 1, B::White, 0, G::BETANODE, 0, 0, 0), eval);
    EXPECT_EQ(e.game->counter, 0);
    e.game->alphaBeta(eval - 51, eval - 50, 1, B::White, 0, G::BETANODE, 0, 0, 0);
    EXPECT_GT(e.game->counter, 0);
}

TEST(Selective, RecaptureExtensionNeedsTwoPieceCaptures) {
    Engine e;
    e.fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    e.board->ply = 2;
    e.game->historyindex = 2;
    const int32_t takesKnight = B::moveCreateCapture(sq("d4"), sq("c6"), B::WhiteBishop, B::BlackKnight);
    const int32_t takesBishop = B::moveCreateCapture(sq("b8"), sq("c6"), B::BlackKnight, B::WhiteBishop);
    const int32_t takesPawn = B::moveCreateCapture(sq("b8"), sq("c6"), B::BlackKnight, B::WhitePawn);
    const int32_t quiet = B::moveCreate(sq("b8"), sq("c6"), B::BlackKnight);
    const int32_t castle =
        B::moveCreateCapture(sq("h1"), sq("e1"), B::WhiteRook, B::WhiteKing) | B::shortcastlemask;
    struct Case {
        int32_t two, prev;
        bool check;
        int8_t nullmove;
        bool extends;
    } cases[] = {
        {takesKnight, takesBishop, false, 0, true}, {castle, takesBishop, false, 0, true},
        {takesKnight, takesPawn, false, 0, false},  {takesPawn, takesBishop, false, 0, false},
        {quiet, takesBishop, false, 0, false},      {takesKnight, quiet, false, 0, false},
        {takesKnight, takesBishop, true, 0, false}, {takesKnight, takesBishop, false, 1, false},
    };
    for (const Case& c : cases) {
        e.game->setHistory(0, G::ACTUAL, c.two);
        EXPECT_EQ(e.game->recaptureExtends(c.prev, c.check, c.nullmove, 2), c.extends)
            << std::hex << c.two << " " << c.prev;
    }
    e.game->setHistory(0, G::ACTUAL, takesKnight);
    EXPECT_FALSE(e.game->recaptureExtends(0, false, 0, 2));
    e.board->ply = 1;  // too near the root
    EXPECT_FALSE(e.game->recaptureExtends(takesBishop, false, 0, 2));
}

TEST(Selective, NullMoveConditions) {
    Engine e;
    const int32_t quiet = B::moveCreate(sq("g8"), sq("f6"), B::BlackKnight);
    e.fen("4k3/pppp4/8/8/8/8/PPPP4/4K1N1 w - - 0 1");  // only White has a piece
    afterMove(e, quiet);
    EXPECT_TRUE(e.game->nullMoveAllowed(3, false, 10, 10, 1, false));
    EXPECT_FALSE(e.game->nullMoveAllowed(3, false, 9, 10, 1, false));   // below beta
    EXPECT_FALSE(e.game->nullMoveAllowed(1, false, 10, 10, 1, false));  // depth 1
    EXPECT_FALSE(e.game->nullMoveAllowed(3, true, 10, 10, 1, false));   // in check
    EXPECT_FALSE(e.game->nullMoveAllowed(3, false, 10, 10, 1, true));   // after an illegal king move
    EXPECT_FALSE(e.game->nullMoveAllowed(3, false, 10, 10, 0, false));  // root: no entry below
    e.game->setHistory(0, G::ACTUAL, 0);                                // right after a null move
    EXPECT_FALSE(e.game->nullMoveAllowed(3, false, 10, 10, 1, false));
    // Pawns and kings only.
    e.fen("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1");
    afterMove(e, quiet);
    EXPECT_FALSE(e.game->nullMoveAllowed(3, false, 10, 10, 1, false));
    // Only the side not to move has a piece: still allowed.
    e.fen("4k1n1/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1");
    afterMove(e, quiet);
    EXPECT_TRUE(e.game->nullMoveAllowed(3, false, 10, 10, 1, false));
}

TEST(Selective, NullMoveCutoffReturnsExactlyBeta) {
    Engine e;
    // White is two queens up; passing still keeps it far above beta.
    e.fen("4k3/pppp4/8/8/8/8/PPPP4/QQ2K3 w - - 0 1");
    const int32_t quiet = B::moveCreate(sq("a7"), sq("a6"), B::BlackPawn);
    afterMove(e, quiet);
    e.game->debug = true;
    e.out.str("");
    const int32_t v = e.game->alphaBeta(0, 1, 3, B::White, quiet, G::BETANODE, 0, 0, 0);
    e.game->debug = false;
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(contains(e.out.str(), "info string Nullmove; Eval:")) << e.out.str();
    EXPECT_EQ(e.game->getHistory(1, G::BEST), 0);
    EXPECT_EQ(e.game->historyindex, 1);
}

TEST(Selective, ThreatExtensionConditions) {
    Engine e;
    // The knight that just came to c6 attacks the queen on d4.
    e.fen("4k3/8/2n5/8/3Q4/8/8/4K3 w - - 0 1");
    const int32_t prev = B::moveCreate(sq("b8"), sq("c6"), B::BlackKnight);
    const int32_t hash = B::moveCreate(sq("d4"), sq("d1"), B::WhiteQueen);
    const int32_t pawnHash = B::moveCreate(sq("d4"), sq("d1"), B::WhitePawn);  // difference below 100
    const int32_t sameTo = B::moveCreate(sq("d4"), sq("c6"), B::WhiteQueen);
    const int32_t unattacked = B::moveCreate(sq("e1"), sq("d1"), B::WhiteKing);
    // valdiff = 945 - 325 = 620: extends when alpha < e < alpha + 620.
    EXPECT_TRUE(e.game->threatExtends(prev, hash, false, false, 100, 0));
    EXPECT_FALSE(e.game->threatExtends(prev, hash, false, false, 0, 0));  // e not above alpha
    EXPECT_FALSE(
        e.game->threatExtends(prev, hash, false, false, 620, 0));  // still above alpha after the loss
    EXPECT_FALSE(e.game->threatExtends(prev, hash, true, false, 100, 0));
    EXPECT_FALSE(e.game->threatExtends(prev, hash, false, true, 100, 0));  // already capture-extended
    EXPECT_FALSE(e.game->threatExtends(0, hash, false, false, 100, 0));
    EXPECT_FALSE(e.game->threatExtends(prev, 0, false, false, 100, 0));
    EXPECT_FALSE(e.game->threatExtends(prev, pawnHash, false, false, 100, 0));
    EXPECT_FALSE(e.game->threatExtends(prev, sameTo, false, false, 100, 0));
    EXPECT_FALSE(e.game->threatExtends(prev, unattacked, false, false, 100, 0));
}

TEST(Selective, IidConditions) {
    const int32_t m = B::moveCreate(sq("e2"), sq("e4"), B::WhitePawn);
    EXPECT_TRUE(G::iidApplies(G::PVNODE, 0, 3));
    EXPECT_TRUE(G::iidApplies(G::BETANODE, 0, 3));
    EXPECT_FALSE(G::iidApplies(G::ALPHANODE, 0, 3));
    EXPECT_FALSE(G::iidApplies(G::PVNODE, m, 3));
    EXPECT_FALSE(G::iidApplies(G::PVNODE, 0, 2));
}

// A node reads what its parent handed it from its record, and the parent
// writes most of it once for all its moves: a search below that left a
// record changed would hand the next sibling another killer, node type or
// null-move count. At the root of an empty table the node deepens
// internally first (as itself, without its killer) and passes.
TEST(Selective, SearchLeavesTheRootRecordAsHandedDown) {
    Engine e;
    e.startpos({"e2e4", "e7e5"});
    const int32_t prev = e.game->getHistory(e.game->historyindex - 1, G::BEST);
    const int32_t killer = B::moveCreate(sq("g1"), sq("f3"), B::WhiteKnight);
    e.game->alphaBeta(-32000, 32000, 5, B::White, prev, G::PVNODE, 7, killer, 0);
    const SearchPly& root = e.game->searchstack[0];
    EXPECT_EQ(root.prevmove, prev);
    EXPECT_EQ(root.colour, B::White);
    EXPECT_EQ(root.bonus, 7);
    EXPECT_EQ(root.killer, killer);
    EXPECT_EQ(root.node, G::PVNODE);
    EXPECT_EQ(root.nullmove, 0);
}

TEST(Selective, EnPassantCaptureSurvivesIid) {
    Engine e;
    e.startpos({"e2e4", "a7a6", "e4e5", "d7d5"});
    const int32_t ep = B::moveCreateCapture(sq("e5"), sq("d6"), B::WhitePawn, B::BlackPawn) | B::epmask;
    e.game->debug = true;
    e.out.str("");
    // Empty table, expected exact node, depth 3: the node deepens first.
    const int32_t prev = e.game->getHistory(e.game->historyindex - 1, G::BEST);
    e.game->alphaBeta(-32000, 32000, 3, B::White, prev, G::PVNODE, 0, 0, 0);
    e.game->debug = false;
    const std::string text = e.out.str();
    const size_t end = text.find("info string IID end at depth 3");
    ASSERT_NE(end, std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("info string Depth: 3, move: " + e.board->movePrint(ep) + ",", end),
              std::string::npos);
}

TEST(Selective, LateMoveReductionSparesOrderedMoves) {
    const int32_t quiet = B::moveCreate(sq("g1"), sq("f3"), B::WhiteKnight);
    const int32_t capture = B::moveCreateCapture(sq("g1"), sq("f3"), B::WhiteKnight, B::BlackPawn);
    const int32_t castle =
        B::moveCreateCapture(sq("h1"), sq("e1"), B::WhiteRook, B::WhiteKing) | B::shortcastlemask;
    constexpr auto Late = G::QuietStage;
    EXPECT_TRUE(G::lmrApplies(G::ALPHANODE, 5, 3, false, quiet, Late, 0));
    EXPECT_FALSE(G::lmrApplies(G::ALPHANODE, 5, 3, false, capture, Late, 0));
    EXPECT_FALSE(G::lmrApplies(G::ALPHANODE, 5, 3, false, castle, Late, 0));
    EXPECT_FALSE(G::lmrApplies(G::ALPHANODE, 5, 2, false, quiet, Late, 0));  // fewer than three counted
    EXPECT_FALSE(G::lmrApplies(G::PVNODE, 5, 3, false, quiet, Late, 0));     // alpha raised
    EXPECT_FALSE(G::lmrApplies(G::ALPHANODE, 4, 3, false, quiet, Late, 0));
    EXPECT_FALSE(G::lmrApplies(G::ALPHANODE, 5, 3, true, quiet, Late, 0));
    EXPECT_FALSE(G::lmrApplies(G::ALPHANODE, 5, 3, false, quiet, Late, 1));
    EXPECT_FALSE(G::lmrApplies(G::ALPHANODE, 5, 3, false, quiet, G::LateMarkStage, 0));  // after the killer

    // Through the selector: the hash move, the captures and promotions, the
    // castling move and the killer come out in stages that are never
    // reduced; every other quiet move is.
    Engine e;
    e.fen("r3k2r/1P1p1ppp/8/3p4/4P3/8/P4PPP/R3K2R w KQkq - 0 1");
    std::vector<int32_t> all;
    B& b = *e.board;
    b.generatenocapture = true;
    b.generateMovesAllPieces(B::White);
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) all.push_back(m);
    const int32_t hash = B::moveCreate(sq("h2"), sq("h3"), B::WhitePawn);
    const int32_t killer = B::moveCreate(sq("g2"), sq("g3"), B::WhitePawn);
    G::MoveSelector ms(*e.game, B::White);
    std::set<int32_t> reduced;
    for (int32_t m = ms.selectMove(hash, killer, 6); m != 0; m = ms.selectMove(hash, killer, 6))
        if (G::lmrApplies(G::ALPHANODE, 6, 3, false, m, ms.searchstate, 0)) reduced.insert(m);
    std::set<int32_t> expected;
    for (int32_t m : all)
        if (!B::moveIsCapture(m) && !(m & B::promotionmask) && m != hash && m != killer) expected.insert(m);
    EXPECT_EQ(reduced, expected);
    EXPECT_EQ(reduced.count(hash) + reduced.count(killer), 0u);
}

// White may castle short by its rights, but the bishop on a6 covers f1; the
// castling would give check and earn the castling bonus.
constexpr const char* GhostFen = "5k2/8/b7/8/8/8/PPPP2PP/RNBQK2R w K - 0 1";

TEST(Selective, CastlingAcrossAnAttackedSquareIsRefusedAtEveryDepth) {
    Engine e;
    e.fen(GhostFen);
    const int32_t castle =
        B::moveCreateCapture(sq("h1"), sq("e1"), B::WhiteRook, B::WhiteKing) | B::shortcastlemask;
    const std::vector<std::string> lines = e.goDebug(6);
    const std::string tag = ", move: " + e.board->movePrint(castle) + ", value: ";
    std::set<int> depths;
    for (size_t i = 1; i < lines.size(); i++) {
        // Root lines only (a null move lets White move at ply 1 too): a
        // root move's D3 line follows its D2 line at board ply 0.
        const std::string& l = lines[i];
        if (!startsWith(l, "info string Depth: ") || !contains(l, tag) ||
            !startsWith(lines[i - 1], "info string Line: Depth 0, "))
            continue;
        // At depth 1 the child stands pat before it generates, so the
        // refusal shows from depth 2 on.
        const int depth = std::stoi(l.substr(19));
        depths.insert(depth);
        if (depth >= 2) {
            EXPECT_TRUE(contains(l, tag + "-31999,")) << l;
        }
    }
    EXPECT_GE(depths.size(), 5u);
    // Deeper iterations deepen internally at the castling child first.
    EXPECT_GT(countWith(lines, "info string IID start at depth "), 0);
    EXPECT_NE(e.game->bestmove, castle);
    EXPECT_FALSE(contains(lines.back(), "e1g1")) << lines.back();
}

TEST(Selective, CastlingChildRefusesItAfterDeepening) {
    Engine e;
    e.fen(GhostFen);
    const int32_t castle =
        B::moveCreateCapture(sq("h1"), sq("e1"), B::WhiteRook, B::WhiteKing) | B::shortcastlemask;
    // The child of the castling move, searched as an expected exact node
    // with no stored move: it deepens internally, then must still see that
    // the king crossed an attacked square.
    e.game->setHistory(0, G::ACTUAL, castle);
    e.game->historyindex = 1;
    e.board->doMove(castle);
    ASSERT_NE(e.board->ghostking, 0);
    EXPECT_TRUE(G::iidApplies(G::PVNODE, 0, 4));
    // No null move ever runs before the generation of such a node.
    ASSERT_TRUE(e.game->kingLeftCapturable(castle, B::Black));
    EXPECT_FALSE(e.game->nullMoveAllowed(4, false, 32000, -32000, 1, true));
    EXPECT_EQ(e.game->alphaBeta(-32000, 32000, 4, B::Black, castle, G::PVNODE, -50, 0, 0), G::MATESCORE);
    e.board->undoMove(castle);
}

// ---- After a king move --------------------------------------------------------

struct KingMoveCase {
    const char* fen;  // before the move, the mover to play
    int32_t move;
    bool capturable;
};

int32_t castling(const char* rook, const char* king, int32_t rookCode, int32_t kingCode, int32_t mask) {
    return B::moveCreateCapture(sq(rook), sq(king), rookCode, kingCode) | mask;
}

TEST(Selective, KingLeftCapturableOnlyAfterAnIllegalKingMove) {
    const KingMoveCase cases[] = {
        // Next to the other king; onto a square a rook covers; a step that is fine.
        {"8/8/8/3k4/8/4K3/8/8 w - - 0 1", B::moveCreate(sq("e3"), sq("e4"), B::WhiteKing), true},
        {"4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", B::moveCreate(sq("e1"), sq("d2"), B::WhiteKing), true},
        {"4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", B::moveCreate(sq("e1"), sq("f1"), B::WhiteKing), false},
        // Taking a defended piece.
        {"4k3/8/8/8/8/8/3r4/3rK3 w - - 0 1",
         B::moveCreateCapture(sq("e1"), sq("d2"), B::WhiteKing, B::BlackRook), true},
        // Onto the jump of an archbishop or a chancellor, which the check test does not see.
        {"4k3/8/8/8/6a1/8/8/4K3 w - - 0 1", B::moveCreate(sq("e1"), sq("f2"), B::WhiteKing), true},
        {"4k3/8/8/8/8/1c6/8/4K3 w - - 0 1", B::moveCreate(sq("e1"), sq("d2"), B::WhiteKing), true},
        // A black king step into a pawn's capture.
        {"4k3/8/3P4/8/8/8/8/4K3 b - - 0 1", B::moveCreate(sq("e8"), sq("e7"), B::BlackKing), true},
        // Castling into an attack, across one (the rook's square), and clear.
        {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1",
         castling("h1", "e1", B::WhiteRook, B::WhiteKing, B::shortcastlemask), true},
        {"5k2/8/b7/8/8/8/8/4K2R w K - 0 1",
         castling("h1", "e1", B::WhiteRook, B::WhiteKing, B::shortcastlemask), true},
        {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1",
         castling("a8", "e8", B::BlackRook, B::BlackKing, B::longcastlemask), true},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1",
         castling("a8", "e8", B::BlackRook, B::BlackKing, B::longcastlemask), false},
        // Not a king move: a king left in check is the generation's business.
        {"4k3/8/8/8/8/8/4r3/4K1N1 w - - 0 1", B::moveCreate(sq("g1"), sq("f3"), B::WhiteKnight), false},
    };
    for (const KingMoveCase& c : cases) {
        Engine e;
        e.fen(c.fen);
        const int32_t mover = e.game->turn;
        e.board->doMove(c.move);
        EXPECT_EQ(e.game->kingLeftCapturable(c.move, 8 - mover), c.capturable)
            << c.fen << " " << e.board->movePrint(c.move);
        e.board->undoMove(c.move);
    }
}

// After a king move, a node one ply above the horizon far above beta (and a
// deeper one where the null move's conditions hold) stops before generating
// when the king move was legal, and finds the king capture when it was not.
TEST(Selective, CutoffsAfterALegalKingMoveStandAndAfterAnIllegalOneDoNot) {
    const int32_t step = B::moveCreate(sq("e8"), sq("f8"), B::BlackKing);
    struct Case {
        const char* fen;
        bool legal;
    } cases[] = {
        {"4k3/pppp4/8/8/8/8/PPPP4/QQ2K3 b - - 0 1", true},
        {"4k3/pppp4/8/8/8/8/PPPP4/QQ2KR2 b - - 0 1", false},  // the rook covers f8
    };
    for (const Case& c : cases) {
        for (const int32_t depth : {1, 3}) {
            Engine e;
            e.fen(c.fen);
            e.board->doMove(step);
            afterMove(e, step);
            const int32_t eval = e.game->Eval(B::White);
            // Depth 1: beta 51 below the score; depth 3: beta so far below
            // that passing holds it.
            const int32_t beta = depth == 1 ? eval - 51 : eval - 200;
            e.game->counter = 0;
            e.game->debug = true;
            e.out.str("");
            const int32_t v = e.game->alphaBeta(beta - 1, beta, depth, B::White, step, G::BETANODE, 0, 0, 0);
            e.game->debug = false;
            const std::string text = e.out.str();
            SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(depth));
            if (!c.legal) {
                EXPECT_EQ(v, G::MATESCORE);
                EXPECT_FALSE(contains(text, "Nullmove")) << text;
            } else if (depth == 1) {
                EXPECT_EQ(v, eval);
                EXPECT_EQ(e.game->counter, 0);
            } else {
                EXPECT_EQ(v, beta);
                EXPECT_TRUE(contains(text, "info string Nullmove; Eval:" + std::to_string(eval) + "\n"))
                    << text;
            }
        }
    }
}

// Mates whose king escapes are all covered: by the checking rook along its
// own rank (also behind the king), by a second rook, by the other king. The
// node is searched with a window whose escapes would stand pat one ply
// above the horizon if their illegality were not seen first.
TEST(Selective, MateByCoveredEscapesIsFound) {
    const int32_t mate = B::moveCreate(sq("a1"), sq("a8"), B::WhiteRook);
    for (const char* fen : {"4k3/1R6/8/8/8/8/8/R5K1 w - - 0 1", "4k3/8/4K3/8/8/8/8/R7 w - - 0 1"}) {
        Engine e;
        e.fen(fen);
        e.board->doMove(mate);
        afterMove(e, mate);
        // Ply 1 and beta below -300: no check extension, the escapes are
        // searched at depth 1 with beta 400 for White.
        const int32_t escaped = B::moveCreate(sq("e8"), sq("f8"), B::BlackKing);
        e.board->doMove(escaped);
        ASSERT_GT(e.game->Eval(B::White) - 50, 400) << fen;
        e.board->undoMove(escaped);
        e.game->counter = 0;
        e.game->limit = INT64_MAX;  // no clock in this test
        EXPECT_EQ(e.game->alphaBeta(-401, -400, 2, B::Black, mate, G::ALPHANODE, 0, 0, 0), -31999) << fen;
        EXPECT_EQ(e.game->getHistory(1, G::LEGALS), 0) << fen;
        EXPECT_EQ(e.game->counter, 5) << fen;  // d8, f8, d7, e7, f7; none stands
    }
}

// The root counts only its legal moves: the king steps onto the rook's file
// (and, in the second position, next to the other king) are refused,
// while a legal king step's child stands pat by the static cutoff: its
// debug line follows the step's own line directly.
TEST(Selective, RootCountsOnlyLegalKingMovesAndLegalOnesStandPat) {
    struct Case {
        const char* fen;
        std::vector<const char*> refused;
        const char* standing;
        int legal;
    } cases[] = {
        {"4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", {"Ke1d2"}, "Ke1f1", 17},
        {"8/8/8/3r4/8/6k1/8/3QK3 w - - 0 1", {"Ke1d2", "Ke1f2"}, "Ke1f1", 16},
    };
    for (const Case& c : cases) {
        Engine e;
        e.fen(c.fen);
        const std::vector<std::string> lines = e.goDebug(2);
        std::string last;
        size_t refusedSeen = 0, standingSeen = 0;
        for (size_t i = 0; i + 1 < lines.size(); i++) {
            const std::string& l = lines[i];
            if (!startsWith(l, "info string Depth: 2, move: ")) continue;
            if (contains(l, ", legal moves: ")) last = l;
            for (const char* m : c.refused) {
                if (contains(l, std::string("move: ") + m + ", value: ")) {
                    refusedSeen++;
                    EXPECT_TRUE(contains(l, ", value: -31999,")) << l;
                }
            }
            if (contains(l, std::string("move: ") + c.standing + ", alpha: ")) {
                standingSeen++;
                EXPECT_TRUE(startsWith(lines[i + 1], "info string Line: Depth 0, 2: ")) << lines[i + 1];
                EXPECT_TRUE(contains(lines[i + 1], std::string(" ") + c.standing + ", Value: "))
                    << lines[i + 1];
            }
        }
        EXPECT_EQ(refusedSeen, c.refused.size()) << c.fen;
        EXPECT_EQ(standingSeen, 1u) << c.fen;
        EXPECT_TRUE(contains(last, ", legal moves: " + std::to_string(c.legal))) << c.fen << "\n" << last;
    }
}

}  // namespace
