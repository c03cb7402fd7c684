// Generation order and the by-products of generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "board_fixture.h"
#include "movegen/legality.h"

namespace {

using B = Board13;
using boardtest::sq;

struct Position {
    std::unique_ptr<B> board = boardtest::makeBoard();
    int32_t colour = B::White;
    explicit Position(const char* fen) {
        std::string error = board->setupFen(fen, colour);
        EXPECT_EQ(error, "") << fen;
    }
    void generate(bool quiet = true) {
        board->generatenocapture = quiet;
        board->generateMovesAllPieces(colour);
    }
    // What a full generation from zeroed accumulators credits to the side
    // not to move (the generator adds the mover's penalties and credits
    // there).
    int32_t opponentCredit() {
        board->whitemat = 0;
        board->blackmat = 0;
        generate();
        return colour == B::White ? board->blackmat : board->whitemat;
    }
};

// Capture side in list order, debug form.
std::vector<std::string> captureSide(B& b) {
    std::vector<std::string> out;
    b.moveLast();
    for (int32_t m = b.moveNextCapture(); m != 0; m = b.moveNextCapture()) out.push_back(b.movePrint(m));
    return out;
}

std::vector<std::string> quietSide(B& b) {
    std::vector<std::string> out;
    b.moveFirst();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) out.push_back(b.move2String(m));
    return out;
}

std::vector<int32_t> allMoves(B& b) {
    std::vector<int32_t> out;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) out.push_back(m);
    return out;
}

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

TEST(MovegenGenerate, StartPositionOrderAndByProducts) {
    Position p(startFen);
    p.board->blackmat = 1000;
    p.generate();
    EXPECT_TRUE(captureSide(*p.board).empty());
    const std::vector<std::string> white = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                            "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                            "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    EXPECT_EQ(quietSide(*p.board), white);
    // 20 moves at 4 each, minus 40 for each rook with pawns of both colours ahead.
    EXPECT_EQ(p.board->whitemat, 0);
    EXPECT_EQ(p.board->blackmat, 1000 - 80);
    EXPECT_EQ(p.board->wpawneval, 0);
    EXPECT_EQ(p.board->bpawneval, 0);
    EXPECT_FALSE(p.board->mate);
    EXPECT_FALSE(p.board->onlywhiteking);
    EXPECT_FALSE(p.board->onlyblackking);

    p.colour = B::Black;
    p.generate();
    const std::vector<std::string> black = {"b8c6", "b8a6", "g8h6", "g8f6", "a7a6", "a7a5", "b7b6",
                                            "b7b5", "c7c6", "c7c5", "d7d6", "d7d5", "e7e6", "e7e5",
                                            "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5"};
    EXPECT_EQ(quietSide(*p.board), black);
    EXPECT_EQ(p.board->blackmat, 0);
}

TEST(MovegenGenerate, CastlingEntriesAreTheCornerRooksTakingTheirKing) {
    Position w("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    w.generate();
    EXPECT_EQ(captureSide(*w.board),
              (std::vector<std::string>{"Re1c1(K)(O-O-O)", "Ra1a8(r)", "Re1g1(K)(O-O)", "Rh1h8(r)"}));
    EXPECT_FALSE(w.board->mate);  // taking its own king is not a king capture
    Position b("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    b.generate();
    EXPECT_EQ(captureSide(*b.board),
              (std::vector<std::string>{"re8c8(k)(O-O-O)", "ra8a1(R)", "rh8h1(R)", "re8g8(k)(O-O)"}));
    // Without the rights the rooks stop at their king.
    Position none("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    none.generate();
    EXPECT_EQ(captureSide(*none.board), (std::vector<std::string>{"Ra1a8(r)", "Rh1h8(r)"}));
}

// Only the corner rook castles: a rook brought to d1 or f1 meets its king
// and stops, even with every right still set.
TEST(MovegenGenerate, NoCastlingWithARookOffItsCorner) {
    const char* placements[] = {"4k3/8/8/8/8/8/8/R2RK3", "4k3/8/8/8/8/8/8/3RK3",  "4k3/8/8/8/8/8/8/4KR1R",
                                "4k3/8/8/8/8/8/8/4KR2",  "r2rk3/8/8/8/8/8/8/4K3", "4kr1r/8/8/8/8/8/8/4K3"};
    for (const char* placement : placements) {
        for (int32_t colour : {B::White, B::Black}) {
            auto b = boardtest::makeBoard();
            b->boardSetup(std::string(placement) + " w");
            b->boardflags = 63;
            b->generatenocapture = true;
            b->generateMovesAllPieces(colour);
            for (int32_t m : allMoves(*b)) {
                EXPECT_FALSE(B::isCastle(m)) << placement << " " << b->movePrint(m);
                EXPECT_FALSE(B::moveIsCapture(m)) << placement << " " << b->movePrint(m);
            }
        }
    }
    // The legal list agrees: no king move of two squares.
    Position d1("4k3/8/8/8/8/8/8/R2RK3 w Q - 0 1");
    auto moves = legality::legalMoves(*d1.board, d1.colour);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1c1"), 0);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "d1e1"), 0);
    Position f1("4k3/8/8/8/8/8/8/4KR1R w K - 0 1");
    moves = legality::legalMoves(*f1.board, f1.colour);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1g1"), 0);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "f1e1"), 0);
}

TEST(MovegenGenerate, PromotionsAndEnPassantOnTheCaptureSide) {
    Position promo("r6k/1P6/8/8/8/8/8/4K3 w - - 0 1");
    promo.generate();
    EXPECT_EQ(captureSide(*promo.board), (std::vector<std::string>{"Pb7a8q(r)q", "Pb7b8qq"}));
    B& b = *promo.board;
    b.moveLast();
    const int32_t take = b.moveNextCapture(), push = b.moveNextCapture();
    EXPECT_EQ(take & (B::promotionmask | B::captureflag), B::promotionmask | B::captureflag);
    EXPECT_EQ(push & (B::promotionmask | B::captureflag), B::promotionmask);
    // Promotions stay listed when only captures are asked for.
    promo.generate(false);
    EXPECT_EQ(captureSide(b).size(), 2u);

    Position blackPromo("4k3/8/8/8/8/8/6p1/4K2R b - - 0 1");
    blackPromo.generate();
    EXPECT_EQ(captureSide(*blackPromo.board), (std::vector<std::string>{"pg2h1q(R)q", "pg2g1qq"}));

    Position ep("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(ep.board->epsquare, sq("d6"));
    ep.generate();
    EXPECT_EQ(captureSide(*ep.board), (std::vector<std::string>{"Pe5d6(p)ep"}));
    EXPECT_EQ(ep.board->epsquare, 0);
    EXPECT_EQ(ep.board->ghostking, 0);

    Position blackEp("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
    blackEp.generate();
    EXPECT_EQ(captureSide(*blackEp.board), (std::vector<std::string>{"pe4d3(P)ep"}));
}

TEST(MovegenGenerate, CapturesOnlyStillCountQuietPieceMoves) {
    Position p(startFen);
    p.generate(false);
    EXPECT_TRUE(captureSide(*p.board).empty());
    EXPECT_TRUE(quietSide(*p.board).empty());
    // Four knight moves at 4; pawn pushes count nothing; the two rook penalties.
    EXPECT_EQ(p.board->whitemat, 16 - 80);

    // Lines and king steps count the same whether listed or not.
    Position q("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    q.generate(true);
    const int32_t listed = q.board->whitemat;
    q.generate(false);
    EXPECT_TRUE(quietSide(*q.board).empty());
    EXPECT_EQ(q.board->whitemat, listed);
    EXPECT_EQ(listed, 4 * (17 + 5));  // queen and king moves, none next to the black king
}

TEST(MovegenGenerate, KingCaptureAndGhostKingSetMate) {
    for (auto [placement, mate] : {std::pair{"4k3/8/8/4R3/8/8/8/4K3 w", true},
                                   {"4k3/4p3/8/4R3/8/8/8/4K3 w", false},
                                   {"8/8/8/3k4/4K3/8/8/8 w", true},
                                   {"8/8/8/8/8/8/3p4/4K2k w", false}}) {
        auto b = boardtest::makeBoard();
        b->boardSetup(placement);
        b->generateMovesAllPieces(B::White);
        EXPECT_EQ(b->mate, mate) << placement;
    }

    struct Case {
        const char* fen;
        bool mate;
    } cases[] = {
        {"4k3/8/8/8/2b5/8/8/4K2R w K - 0 1", true},   // bishop takes the rook on f1
        {"4k3/8/8/8/1b6/8/8/4K2R w K - 0 1", false},  // no black move ends on f1
    };
    for (const Case& c : cases) {
        Position p(c.fen);
        p.generate();
        int32_t castle = 0;
        for (int32_t m : allMoves(*p.board))
            if (B::isShortCastle(m)) castle = m;
        ASSERT_NE(castle, 0) << c.fen;
        p.board->doMove(castle);
        EXPECT_EQ(p.board->ghostking, sq("f1"));
        // The full pass and the capture side, which takes the quiet targets
        // of pieces as sets, must see the transit square alike.
        for (bool quiet : {true, false}) {
            p.board->ghostking = sq("f1");
            p.board->generatenocapture = quiet;
            p.board->generateMovesAllPieces(B::Black);
            EXPECT_EQ(p.board->mate, c.mate) << c.fen << " quiet " << quiet;
            EXPECT_EQ(p.board->ghostking, 0);
        }
    }

    // A transit square that a piece reaches as a quiet target, on either
    // pass: a piece of each kind that goes there as a set on the capture
    // side, and one that stops short.
    for (auto [fen, mate] : {std::pair{"4k3/8/8/8/2b5/8/8/K7 b - - 0 1", true},
                             {"4k3/8/8/8/8/8/5r2/K7 b - - 0 1", true},
                             {"4k3/8/8/8/8/4n3/8/K7 b - - 0 1", true},
                             {"4k3/8/8/8/8/8/8/6K1 w - - 0 1", true},
                             {"4k3/8/8/8/2b5/3p4/8/K7 b - - 0 1", false}}) {
        for (bool quiet : {true, false}) {
            Position p(fen);
            p.board->ghostking = sq("f1");
            p.generate(quiet);
            EXPECT_EQ(p.board->mate, mate) << fen << " quiet " << quiet;
        }
    }
}

TEST(MovegenGenerate, RookPenaltyNeedsPawnsOfBothColoursAhead) {
    // The generating side is the other one, so the rook's own moves do not
    // enter its accumulator.
    struct Case {
        const char* fen;
        int32_t whitemat, blackmat;
    } cases[] = {
        {"4k3/8/3p4/8/3P4/8/8/3RK3 b - - 0 1", -40, 0}, {"4k3/8/3p4/8/3P4/8/8/2R1K3 b - - 0 1", 0, 0},
        {"4k3/8/8/8/3P4/8/8/3RK3 b - - 0 1", 0, 0},     {"3rk3/8/3p4/8/3P4/8/8/4K3 w - - 0 1", 0, -40},
        {"3rk3/8/8/8/3P4/8/8/4K3 w - - 0 1", 0, 0},     {"3rk3/8/3p4/8/8/8/8/4K3 w - - 0 1", 0, 0},
        {"4k3/8/8/3R4/8/3p4/3P4/7K b - - 0 1", 0, 0},  // both pawns behind the rook
    };
    for (const Case& c : cases) {
        Position p(c.fen);
        EXPECT_EQ(p.opponentCredit(), p.colour == B::Black ? c.whitemat : c.blackmat) << c.fen;
    }
}

TEST(MovegenGenerate, BareKingFlagsAndPawnAdvancement) {
    struct Case {
        const char* fen;
        bool onlywhiteking, onlyblackking;
        int32_t wpawneval, bpawneval;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, true, 0, 0},
        {"4k3/4P3/8/8/8/8/1p6/K7 w - - 0 1", false, false, 5, 5},
        {"4k3/8/3p4/8/8/2P5/8/4K2n w - - 0 1", false, false, 1, 1},
    };
    for (const Case& c : cases) {
        Position p(c.fen);
        p.generate();
        EXPECT_EQ(p.board->onlywhiteking, c.onlywhiteking) << c.fen;
        EXPECT_EQ(p.board->onlyblackking, c.onlyblackking) << c.fen;
        EXPECT_EQ(p.board->wpawneval, c.wpawneval) << c.fen;
        EXPECT_EQ(p.board->bpawneval, c.bpawneval) << c.fen;
    }
}

// Every capture-side entry (captures, castling, promotions) credits 16 to
// the mover's opponent, unless a pawn of the mover covers the target; a
// capturing pawn covers its own target.
TEST(MovegenGenerate, CaptureSideEntriesCreditTheOpponentUnlessCovered) {
    struct Case {
        const char* fen;
        int32_t credit;
    } cases[] = {
        // Nxb4 is uncovered; Nxd4 and exd4 land where the e5 pawn covers.
        {"4k3/8/2n5/4p3/1P1P4/8/8/4K3 b - - 0 1", 16}, {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", 16},  // Rxd5
        {"4k3/8/8/3p4/4P3/8/8/3RK3 w - - 0 1", 0},   // Rxd5 and exd5, both covered by e4
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 16},      // the castling entry
        {"3nk3/2P1P3/8/8/8/8/8/4K3 w - - 0 1", 16},  // the push c8; cxd8 and exd8 are covered
    };
    for (const Case& c : cases) {
        Position p(c.fen);
        EXPECT_EQ(p.opponentCredit(), c.credit) << c.fen;
    }
}

namespace {

// Everything one generation leaves behind that the search and the
// evaluation read, with the capture side in list order.
struct Generated {
    std::vector<int32_t> captures;
    int32_t whitemat, blackmat;
    bool mate;
    bool operator==(const Generated&) const = default;
};

Generated generateFrom(B& b, int32_t colour, bool quiet, int32_t ep, int32_t ghost) {
    b.epsquare = ep;
    b.ghostking = ghost;
    b.whitemat = 7000;
    b.blackmat = -3000;
    b.generatenocapture = quiet;
    b.generateMovesAllPieces(colour);
    Generated g{{}, b.whitemat, b.blackmat, b.mate};
    b.moveLast();
    for (int32_t m = b.moveNextCapture(); m != 0; m = b.moveNextCapture()) g.captures.push_back(m);
    return g;
}

// Mobility the quiet pawn moves of the full list earn: pawns count only
// there, 24 for a target next to the enemy king and 4 otherwise.
int32_t pawnPushCredit(B& b, int32_t colour) {
    const int32_t king = colour == B::White ? b.blackkingpos : b.whitekingpos;
    int32_t credit = 0;
    b.moveFirst();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) {
        if ((B::movePiece(m) & 7) != 0) continue;
        const int32_t to = B::moveTo(m);
        const int32_t rows = std::abs((to >> 4) - (king >> 4)), files = std::abs((to & 15) - (king & 15));
        credit += rows <= 1 && files <= 1 ? 24 : 4;
    }
    return credit;
}

}  // namespace

// The capture-side pass takes the quiet targets of pieces as sets; the full
// pass still walks them one by one. Along random games both must give the
// same capture side, king-capture flag and mobility, up to the credits of
// the quiet pawn moves that only the full pass counts.
TEST(MovegenGenerate, CaptureSidePassAgreesWithTheFullWalk) {
    std::vector<const char*> fens(std::begin(boardtest::WalkFens), std::end(boardtest::WalkFens));
    fens.push_back("4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1");
    // More than 21 white pieces: the capture side then tests the room at
    // every piece.
    fens.push_back("rnbqkbnr/pppppppp/8/8/8/NNNNNNNN/NNNNNNNN/RNBQKBNR w KQkq - 0 1");
    std::mt19937 rng(20240612);
    int positions = 0, withCaptures = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 150; game++) {
            Position p(fen);
            B& b = *p.board;
            int32_t colour = p.colour;
            for (int ply = 0; ply < 60; ply++, positions++) {
                const int32_t ep = b.epsquare, ghost = b.ghostking;
                const Generated fast = generateFrom(b, colour, false, ep, ghost);
                Generated full = generateFrom(b, colour, true, ep, ghost);
                const int32_t pushes = pawnPushCredit(b, colour);
                (colour == B::White ? full.whitemat : full.blackmat) -= pushes;
                ASSERT_EQ(fast, full) << fen << " game " << game << " ply " << ply;
                if (!fast.captures.empty()) withCaptures++;

                std::vector<int32_t> moves;
                for (int32_t m : allMoves(b))
                    if (B::moveCapturedPiece(m) != 7 || B::isCastle(m)) moves.push_back(m);
                if (moves.empty() || full.mate) break;
                b.doMove(moves[rng() % moves.size()]);
                colour ^= B::Black;
            }
        }
    }
    EXPECT_GT(positions, 10000);
    EXPECT_GT(withCaptures, 4000);
}
