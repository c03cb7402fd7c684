// The bulk perft against the full one: the same counts and divide lines on
// every line of the perft data, the same legality answer as isLegalAfter for
// every move at every node of those trees, and on positions chosen for the
// rule's corners (castling across an attacked rook square, pins, en passant
// that uncovers a rank, archbishop and chancellor, double checks, kings side
// by side) and on random walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <tuple>

#include "board/MadeMove.h"
#include "board_fixture.h"
#include "movegen/legality.h"
#include "movegen/perft.h"
#include "perft_data.h"

namespace {

using B = Board13;
using perft::Method;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

struct Checked {
    // Nodes visited, moves decided, legal moves at the nodes of the last
    // ply (the leaves below them).
    uint64_t nodes = 0, moves = 0, leaves = 0;
    std::string firstMismatch;
};

std::string fenOf(const B& b, int32_t colour) {
    std::string out;
    for (int32_t row = 0; row < 8; row++) {
        int empty = 0;
        for (int32_t col = 0; col < 8; col++) {
            const int32_t p = b.squares[B::FirstPos + 16 * row + col];
            if (p == B::EmptySquare) {
                empty++;
                continue;
            }
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            out += tables::figureCode[static_cast<size_t>(p)];
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (row < 7) out += '/';
    }
    return out + (colour == B::White ? " w" : " b");
}

// Compares, at the current position, MoveLegality with isLegalAfter for
// every move colour's generation lists, and its check with inCheck; then
// goes on below every legal move while depth > 1. The position keeps its
// en passant square for the generation, as a perft node has it.
void checkNodes(B& b, int32_t colour, int depth, Checked& out) {
    out.nodes++;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    std::vector<int32_t> list;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext()) list.push_back(m);
    legality::MoveLegality rule(b, colour);
    const bool check = legality::inCheck(b, colour);
    if (rule.inCheck() != check && out.firstMismatch.empty())
        out.firstMismatch = fenOf(b, colour) + ": check " + std::to_string(rule.inCheck());
    std::vector<int32_t> legal;
    for (int32_t m : list) {
        const bool expected = legality::isLegalAfter(b, m, colour);
        const bool got = rule.legal(m);
        out.moves++;
        if (expected != got && out.firstMismatch.empty())
            out.firstMismatch = fenOf(b, colour) + ": " + b.move2String(m) + " legal " + std::to_string(got);
        if (expected) legal.push_back(m);
    }
    if (depth <= 1) {
        for (int32_t m : legal) out.leaves += (m & B::promotionmask) ? 4 : 1;
        return;
    }
    for (int32_t m : legal) {
        const MadeMove made(b, m);
        if ((m & B::promotionmask) == 0) {
            checkNodes(b, colour ^ B::Black, depth - 1, out);
            continue;
        }
        // Each promotion piece in its turn, as the perft walks them.
        const int32_t to = B::moveTo(m);
        for (int32_t piece : {B::WhiteQueen, B::WhiteRook, B::WhiteBishop, B::WhiteKnight}) {
            b.delPiece(b.squares[to], to);
            b.addPiece(colour | piece, to);
            checkNodes(b, colour ^ B::Black, depth - 1, out);
        }
        b.delPiece(b.squares[to], to);
        b.addPiece(colour | B::WhiteQueen, to);
    }
}

struct Placed {
    std::unique_ptr<B> board = boardtest::makeBoard();
    int32_t colour = B::White;
    explicit Placed(const std::string& fen) { EXPECT_EQ(board->setupFen(fen, colour), "") << fen; }
};

// Both methods divided, and the bulk count whole, from a freshly set up
// position each; returns the full method's total.
uint64_t expectMethodsAgree(const std::string& fen, int depth) {
    Placed bulk(fen), full(fen), whole(fen);
    const auto a = perft::divide(*bulk.board, bulk.colour, depth, {}, Method::Bulk);
    const auto b = perft::divide(*full.board, full.colour, depth, {}, Method::Full);
    EXPECT_EQ(a.size(), b.size()) << fen << " depth " << depth;
    uint64_t total = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        EXPECT_EQ(a[i], b[i]) << fen << " depth " << depth << ": " << a[i].text << " " << a[i].nodes << " vs "
                              << b[i].text << " " << b[i].nodes;
        total += b[i].nodes;
    }
    EXPECT_EQ(perft::count(*whole.board, whole.colour, depth, Method::Bulk), total)
        << fen << " depth " << depth;
    for (const Placed* p : {&bulk, &full, &whole}) {
        EXPECT_EQ(p->board->ply, 0);
        boardtest::expectSummariesMatchSquares(*p->board);
    }
    return total;
}

void expectEveryNodeAgrees(const std::string& fen, int depth, Checked* result = nullptr) {
    Placed s(fen);
    Checked c;
    checkNodes(*s.board, s.colour, depth, c);
    EXPECT_EQ(c.firstMismatch, "") << fen << " depth " << depth;
    EXPECT_EQ(s.board->ply, 0);
    if (result) *result = c;
}

// The well-formed lines of the data file (the totals test reports the others).
std::vector<perftdata::PerftCase> dataLines() {
    std::vector<perftdata::PerftCase> out;
    for (const perftdata::PerftCase& c : perftdata::loadCases())
        if (c.depth > 0) out.push_back(c);
    return out;
}

class PerftMethods : public testing::TestWithParam<perftdata::PerftCase> {};

}  // namespace

TEST(PerftMethodsData, CoverEveryLine) { EXPECT_GE(dataLines().size(), 20u); }

TEST_P(PerftMethods, BulkAndFullGiveTheSameCountsAndDivide) {
    const perftdata::PerftCase& d = GetParam();
    // At the line's own depth in every build: the full method takes a few
    // seconds at most under the sanitizers.
    EXPECT_EQ(expectMethodsAgree(d.fen, d.depth), d.nodes);
}

// Every node that the bulk count meets one ply above the leaves, and all
// above them: the rule decides each listed move as the full method does.
TEST_P(PerftMethods, EveryMoveOfEveryNodeIsDecidedAsByTheFullRule) {
    const perftdata::PerftCase& d = GetParam();
    Checked c;
    expectEveryNodeAgrees(d.fen, d.depth, &c);
    EXPECT_GT(c.moves, 0u);
    EXPECT_EQ(c.leaves, d.nodes);
}

INSTANTIATE_TEST_SUITE_P(Data, PerftMethods, testing::ValuesIn(dataLines()), perftdata::caseName);

namespace {

struct Corner {
    const char* fen;
    const char* what;
};

// Positions for the corners of the rule; each is compared move by move
// and by perft to a small depth.
const Corner corners[] = {
    // Castling: the king's square, its target and the square it crosses
    // (where the rook lands) must be safe; the square beside the queen
    // rook's corner need not.
    {"4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", "pawn attacks both rook squares d1 and f1"},
    {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "promoting pawn capture onto f1"},
    {"4k3/8/8/8/8/8/1p6/R3K2R w KQ - 0 1", "pawn attacks c1, the long castling target"},
    {"4k3/8/8/8/8/8/p7/R3K2R w KQ - 0 1", "pawn attacks b1 only: long castling stays legal"},
    {"4k3/8/8/8/8/6n1/8/R3K2R w KQ - 0 1", "knight attacks f1"},
    {"4k3/8/8/8/8/4a3/8/R3K2R w KQ - 0 1", "archbishop attacks c1, d1, f1, g1"},
    {"4k3/8/8/8/8/1c6/8/R3K2R w KQ - 0 1", "chancellor attacks b1 and c1"},
    {"8/8/8/8/8/8/6k1/R3K2R w KQ - 0 1", "enemy king next to f1 and g1"},
    {"4k3/8/q7/8/8/8/8/R3K2R w KQ - 0 1", "queen on the long diagonal to f1"},
    {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "rook on the b-file: long castling legal"},
    {"r3k2r/4P3/8/8/8/8/8/4K3 b kq - 0 1", "white pawn attacks d8 and f8"},
    {"r3k2r/8/8/8/8/8/8/2R1K1R1 b kq - 0 1", "rooks on the castling targets' files"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "both sides may castle, rooks face each other"},
    {"r3k2r/1a4c1/8/8/8/8/1A4C1/R3K2R w KQkq - 0 1", "castling among archbishops and chancellors"},
    {"4k3/8/8/8/8/8/8/R3K2r w Q - 0 1", "in check along the first rank: no castling"},
    // Pins.
    {"4k3/8/8/8/4r3/8/4R3/4K3 w - - 0 1", "rook pinned on its file"},
    {"4k3/8/8/1b6/8/8/4P3/5K2 w - - 0 1", "pawn pinned on a diagonal cannot push"},
    {"4k3/8/8/8/8/3b4/4P3/5K2 w - - 0 1", "pinned pawn takes its pinner"},
    {"4k3/8/8/8/1q6/8/3A4/4K3 w - - 0 1", "archbishop pinned on a diagonal: no jumps"},
    {"4k3/4r3/8/8/8/8/4C3/4K3 w - - 0 1", "chancellor pinned on a file: no jumps"},
    {"4k3/8/8/8/8/8/8/c2RK3 w - - 0 1", "rook pinned by a chancellor along the rank"},
    {"4k3/8/8/8/8/8/4N3/4K2a w - - 0 1", "archbishop attacks next to the king"},
    {"3k4/8/8/8/8/8/3N4/3K4 w - - 0 1", "a king behind a piece pins nothing"},
    {"8/8/8/2k5/8/8/8/r2BKN1q w - - 0 1", "pieces pinned from both sides of the king"},
    {"7k/8/8/8/8/2q5/1P6/K7 w - - 0 1", "pawn pinned diagonally: push illegal, capture legal"},
    {"4k3/8/8/8/8/8/4P3/4K2Q b - - 0 1", "black to move, nothing pinned"},
    // En passant.
    {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "en passant uncovers the rank"},
    {"7K/8/8/8/kpP4R/8/8/8 b - c3 0 1", "the same for Black"},
    {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "the two pawns leave the rank"},
    {"8/8/2k5/8/3pP3/8/8/4K2B b - e3 0 1", "the taken pawn uncovers a diagonal"},
    {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "en passant takes the checking pawn"},
    {"8/8/8/8/3Pp3/8/4K3/k6R b - d3 0 1", "in check: en passant does not help"},
    {"8/8/8/k7/1pP5/8/8/4BK2 b - c3 0 1", "pinned pawn takes en passant along its pin"},
    // Checks, double checks, kings side by side.
    {"4k3/8/8/8/8/5n2/1Q6/r3K3 w - - 0 1", "rook and knight: a double check"},
    {"4k3/8/8/8/8/3a4/8/R3K3 w - - 0 1", "archbishop jump check: no block"},
    {"4k3/3R4/8/8/8/3a4/8/4K3 w - - 0 1", "archbishop jump check: its capture"},
    {"4k3/8/8/8/8/4B3/8/c3K3 w - - 0 1", "chancellor line check: a block"},
    {"4k3/8/8/8/8/3c4/8/4K3 w - - 0 1", "chancellor jump check"},
    {"4k3/8/8/8/1b6/5n2/8/4K2R w K - 0 1", "bishop and knight: a double check"},
    {"4k3/8/8/8/8/8/3r4/r3K3 w - - 0 1", "the king cannot stay on the checking line"},
    {"8/8/8/3k4/8/3K4/8/8 w - - 0 1", "kings side by side"},
    {"8/8/8/8/8/2k5/8/K1A5 b - - 0 1", "kings near an archbishop"},
    {"8/8/8/8/4k3/8/3C4/4K3 b - - 0 1", "black king in front of a chancellor"},
    {"3q4/8/8/8/8/4k3/8/3K4 w - - 0 1", "king steps beside the king and the queen's file"},
    // Promotions.
    {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "promotions with the rook on the file"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "promotion by push or by capture"},
    {"k7/8/8/8/8/8/1p6/2R1K3 b - - 0 1", "black promotions, by capture too"},
};

class PerftCorners : public testing::TestWithParam<Corner> {};

}  // namespace

TEST_P(PerftCorners, BulkAndFullAgreeMoveByMoveAndByCount) {
    const Corner& c = GetParam();
    const int depth = Sanitized ? 3 : 4;
    Checked nodes;
    expectEveryNodeAgrees(c.fen, depth, &nodes);
    for (int d = 1; d <= depth; d++) {
        const uint64_t total = expectMethodsAgree(c.fen, d);
        if (d == depth) {
            EXPECT_EQ(total, nodes.leaves) << c.fen;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corners, PerftCorners, testing::ValuesIn(corners),
                         [](const testing::TestParamInfo<Corner>& info) {
                             return "corner" + std::to_string(info.index);
                         });

// The corners are what they say: the castling cases end as the rule of
// chess has them.
TEST(PerftCorners, CastlingCasesEndAsChessHasThem) {
    struct Case {
        const char* fen;
        const char* castle;
        bool legal;
    } cases[] = {
        {"4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", "e1c1", false},
        {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "e1c1", true},
        {"4k3/8/8/8/8/8/1p6/R3K2R w KQ - 0 1", "e1c1", false},
        {"4k3/8/8/8/8/8/p7/R3K2R w KQ - 0 1", "e1c1", true},
        {"4k3/8/8/8/8/6n1/8/R3K2R w KQ - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/4a3/8/R3K2R w KQ - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/4a3/8/R3K2R w KQ - 0 1", "e1c1", false},
        {"4k3/8/8/8/8/1c6/8/R3K2R w KQ - 0 1", "e1c1", false},
        {"4k3/8/8/8/8/1c6/8/R3K2R w KQ - 0 1", "e1g1", true},
        {"8/8/8/8/8/8/6k1/R3K2R w KQ - 0 1", "e1g1", false},
        {"8/8/8/8/8/8/6k1/R3K2R w KQ - 0 1", "e1c1", true},
        {"4k3/8/q7/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
        {"r3k2r/4P3/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", false},
        {"r3k2r/4P3/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", false},
    };
    for (const Case& c : cases) {
        Placed s(c.fen);
        const std::vector<std::string> moves = legality::legalMoves(*s.board, s.colour);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), c.castle) == 1, c.legal) << c.fen << " " << c.castle;
    }
    // En passant that uncovers the rank is refused; the one that takes the
    // checking pawn is allowed.
    for (const auto& [fen, ep, legal] : {std::tuple{"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5c6", false},
                                         std::tuple{"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "d4e3", false},
                                         std::tuple{"8/8/2k5/8/3pP3/8/8/4K2B b - e3 0 1", "d4e3", false},
                                         std::tuple{"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", true}}) {
        Placed s(fen);
        const std::vector<std::string> moves = legality::legalMoves(*s.board, s.colour);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), ep) == 1, legal) << fen << " " << ep;
    }
}

// Random walks, with archbishops and chancellors among the pieces: at every
// position reached, each listed move is decided as by isLegalAfter.
TEST(PerftMethodsProperty, RandomWalksDecideEveryMoveAsTheFullRule) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1a1k2r/pp1cpppp/8/2pP4/8/8/PPPP1PPP/R1C1KA1R w KQkq c6 0 1",
        "r3k2r/1a4c1/8/8/8/8/1A4C1/R3K2R w KQkq - 0 1",
        "4k3/2a1c3/8/8/8/8/2A1C3/4K3 w - - 0 1",
        "rnacqkbr/pppppppp/8/8/8/8/PPPPPPPP/RNACQKBR b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "3k4/8/3a4/8/8/3C4/8/3K4 w - - 0 1",
    };
    std::mt19937 rng(20240611);
    const int walks = Sanitized ? 150 : 300;
    uint64_t positions = 0, moves = 0;
    for (const char* fen : fens) {
        Placed s(fen);
        B& b = *s.board;
        const int32_t rootEp = b.epsquare;
        for (int w = 0; w < walks; w++) {
            b.epsquare = rootEp;
            std::vector<std::pair<int32_t, int32_t>> made;  // move, boardflags before it
            std::vector<int8_t> fifties;
            int32_t colour = s.colour;
            const int length = 1 + static_cast<int>(rng() % 40);
            for (int ply = 0; ply < length; ply++) {
                Checked c;
                const int32_t ep = b.epsquare;
                checkNodes(b, colour, 1, c);
                ASSERT_EQ(c.firstMismatch, "") << fen << " walk " << w;
                positions++;
                moves += c.moves;
                // A legal move at random, made on the en passant square the
                // generation saw.
                b.epsquare = ep;
                b.generatenocapture = true;
                b.generateMovesAllPieces(colour);
                std::vector<int32_t> legal;
                b.moveLast();
                for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
                    if (legality::isLegalAfter(b, m, colour)) legal.push_back(m);
                if (legal.empty()) break;
                const int32_t m = legal[rng() % legal.size()];
                made.push_back({m, b.boardflags});
                fifties.push_back(b.fifty);
                b.doMove(m);
                colour ^= B::Black;
            }
            while (!made.empty()) {
                b.undoMove(made.back().first);
                b.boardflags = made.back().second;
                b.fifty = fifties.back();
                made.pop_back();
                fifties.pop_back();
            }
        }
    }
    EXPECT_GT(positions, Sanitized ? 10000u : 20000u);
    EXPECT_GT(moves, Sanitized ? 200000u : 400000u);
}
