// doMove and undoMove for every kind of move word: the position after the
// move, and an exact restoration of everything the word can restore.
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/board_fixture.h"

using B = Board13;
using boardtest::makeBoard;
using boardtest::Snapshot;
using boardtest::sq;

namespace {

// One row of the move table: the board to set up, the state the FEN reader leaves alone, the move
// word, and what doMove must leave behind. The fields are filled by position, so their order must
// stay in step with the rows.
struct MoveCase {
    const char* name;
    const char* fen;
    int32_t move;
    // boardSetup reads only the placement and touches neither boardflags nor fifty, so each row
    // gives both and the test sets them by hand.
    int32_t flagsBefore;
    int8_t fiftyBefore;
    // After doMove:
    int32_t epsquare, ghostking, flags;
    // Pawn moves and captures reset it to 0; other moves add one. A castle adds one too, although
    // its word is built like a capture.
    int8_t fifty;
    // Only the squares worth checking are listed, and an empty list is allowed: the recount of the
    // summaries and the snapshot after undoMove cover the rest.
    std::vector<std::pair<const char*, int32_t>> squares;  // contents, EmptySquare included
    // Counted from White's side, so a gain for Black is negative. A white pawn that takes a rook
    // and promotes gives 945 - 90 + 500 = 1355.
    int32_t materialDelta;
};

// Builds the word from the arguments alone, without looking at a board, so the caller must name
// the piece that really stands on the from square, unless a misfit is wanted.
int32_t mv(const char* from, const char* to, int32_t piece) { return B::moveCreate(sq(from), sq(to), piece); }
// The captured piece is part of the word. Castling uses the same form: the rook goes from its
// corner and "captures" its own king, with a castle mask added by the caller.
int32_t cap(const char* from, const char* to, int32_t piece, int32_t captured) {
    return B::moveCreateCapture(sq(from), sq(to), piece, captured);
}

// Only kings and rooks, so nothing stands between them and all four castles can be played from the
// one position.
const char* const Castles = "r3k2r/8/8/8/8/8/8/R3K2R w";
// Keeps the rows of the table below short.
constexpr int8_t E = B::EmptySquare;

// Columns: name, position, move, boardflags and fifty before; after doMove
// epsquare, ghostking, boardflags, fifty, square contents, material change.
// clang-format off
std::vector<MoveCase> moveCases() {
    const char* const start = boardtest::StartFen;
    // Squares in the expected columns are raw cell numbers, 48 for a8 and 16 more for each rank
    // down. After e2-e4, 132 = 48 + 16 * 5 + 4 is e3, the square passed over. After a castle,
    // ghostking is the square the king crossed, where the rook now stands: 165 is f1, 51 is d8. In
    // boardflags, 1 and 2 are White's long and short rights, 4 and 8 Black's, so a1 takes a8 turns
    // 63 into 63 - 1 - 4 = 58.
    return {
        {"knight", start, mv("g1", "f3", B::WhiteKnight), 63, 5,
         0, 0, 63, 6, {{"g1", E}, {"f3", B::WhiteKnight}}, 0},
        {"white single step", start, mv("e2", "e3", B::WhitePawn), 63, 5,
         0, 0, 63, 0, {{"e2", E}, {"e3", B::WhitePawn}}, 0},
        {"white double step", start, mv("e2", "e4", B::WhitePawn), 63, 5,
         132, 0, 63, 0, {{"e2", E}, {"e3", E}, {"e4", B::WhitePawn}}, 0},
        {"black double step", start, mv("e7", "e5", B::BlackPawn), 63, 5,
         84, 0, 63, 0, {{"e7", E}, {"e5", B::BlackPawn}}, 0},
        {"black single step", start, mv("e7", "e6", B::BlackPawn), 63, 5,
         0, 0, 63, 0, {{"e6", B::BlackPawn}}, 0},
        {"capture", "4k3/8/8/4p3/8/5N2/8/4K3 w", cap("f3", "e5", B::WhiteKnight, B::BlackPawn), 0, 33,
         0, 0, 0, 0, {{"f3", E}, {"e5", B::WhiteKnight}}, 90},
        {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3 w", cap("e5", "d6", B::WhitePawn, B::BlackPawn) | B::epmask, 0, 7,
         0, 0, 0, 0, {{"e5", E}, {"d5", E}, {"d6", B::WhitePawn}}, 90},
        {"black en passant", "4k3/8/8/8/3pP3/8/8/4K3 b", cap("d4", "e3", B::BlackPawn, B::WhitePawn) | B::epmask, 0, 7,
         0, 0, 0, 0, {{"d4", E}, {"e4", E}, {"e3", B::BlackPawn}}, -90},
        {"white promotion", "k7/4P3/8/8/8/8/8/4K3 w", mv("e7", "e8", B::WhitePawn) | B::promotionmask, 0, 9,
         0, 0, 0, 0, {{"e7", E}, {"e8", B::WhiteQueen}}, 945 - 90},
        {"white promotion capture", "k3r3/3P4/8/8/8/8/8/4K3 w",
         cap("d7", "e8", B::WhitePawn, B::BlackRook) | B::promotionmask, 0, 9,
         0, 0, 0, 0, {{"d7", E}, {"e8", B::WhiteQueen}}, 1355},
        {"black promotion capture", "4k3/8/8/8/8/8/3p4/2N1K3 b",
         cap("d2", "c1", B::BlackPawn, B::WhiteKnight) | B::promotionmask, 0, 9,
         0, 0, 0, 0, {{"d2", E}, {"c1", B::BlackQueen}}, -945 + 90 - 325},
        {"white short castle", Castles, cap("h1", "e1", B::WhiteRook, B::WhiteKing) | B::shortcastlemask, 63, 4,
         0, 165, 60, 5, {{"e1", E}, {"h1", E}, {"g1", B::WhiteKing}, {"f1", B::WhiteRook}}, 0},
        {"white long castle", Castles, cap("a1", "e1", B::WhiteRook, B::WhiteKing) | B::longcastlemask, 63, 4,
         0, 163, 60, 5, {{"e1", E}, {"a1", E}, {"b1", E}, {"c1", B::WhiteKing}, {"d1", B::WhiteRook}}, 0},
        {"black short castle", Castles, cap("h8", "e8", B::BlackRook, B::BlackKing) | B::shortcastlemask, 63, 4,
         0, 53, 51, 5, {{"e8", E}, {"h8", E}, {"g8", B::BlackKing}, {"f8", B::BlackRook}}, 0},
        {"black long castle", Castles, cap("a8", "e8", B::BlackRook, B::BlackKing) | B::longcastlemask, 63, 4,
         0, 51, 51, 5, {{"e8", E}, {"a8", E}, {"b8", E}, {"c8", B::BlackKing}, {"d8", B::BlackRook}}, 0},
        // Castling rights follow king moves, rooks leaving and captures on corners.
        {"rook leaves a1", Castles, mv("a1", "b1", B::WhiteRook), 63, 0,
         0, 0, 62, 1, {{"b1", B::WhiteRook}}, 0},
        {"rook leaves h8", Castles, mv("h8", "h5", B::BlackRook), 63, 0,
         0, 0, 55, 1, {}, 0},
        {"white king moves", Castles, mv("e1", "f2", B::WhiteKing), 63, 0,
         0, 0, 60, 1, {{"f2", B::WhiteKing}}, 0},
        {"black king moves", Castles, mv("e8", "d7", B::BlackKing), 15, 0,
         0, 0, 3, 1, {}, 0},
        {"capture on h8", "r3k2r/8/8/8/8/8/1B6/R3K2R w", cap("b2", "h8", B::WhiteBishop, B::BlackRook), 63, 3,
         0, 0, 55, 0, {{"h8", B::WhiteBishop}}, 500},
        {"rook takes rook a8", Castles, cap("a1", "a8", B::WhiteRook, B::BlackRook), 63, 3,
         0, 0, 58, 0, {}, 500},
        {"no rights left", Castles, mv("e1", "f2", B::WhiteKing), 48, 0,
         0, 0, 48, 1, {}, 0},
    };
}
// clang-format on

}  // namespace

// Inside the search's plies undoMove restores what doMove saved; beyond them
// it replays the piece changes backwards. Both must restore exactly.
TEST(BoardMakeMove, EveryKindOfMoveMadeAndTakenBack) {
    // Maxply - 1 is the last ply handled from saved state and Maxply the first one that is
    // replayed, so the two sides of the boundary are both tested.
    for (const int32_t startPly : {0, B::Maxply - 1, B::Maxply}) {
        for (const MoveCase& c : moveCases()) {
            SCOPED_TRACE(std::string(c.name) + " at ply " + std::to_string(startPly));
            auto b = makeBoard();
            b->boardSetup(c.fen);
            // These three come after boardSetup, which sets ply to 0, and before the snapshot,
            // which includes ply.
            b->boardflags = c.flagsBefore;
            b->fifty = c.fiftyBefore;
            b->ply = startPly;
            // The snapshot holds neither boardflags, fifty, epsquare nor ghostking, which is why
            // these are compared one by one below.
            const Snapshot before(*b);
            b->doMove(c.move);
            EXPECT_EQ(b->ply, startPly + 1);
            EXPECT_EQ(b->epsquare, c.epsquare);
            EXPECT_EQ(b->ghostking, c.ghostking);
            EXPECT_EQ(b->boardflags, c.flags);
            EXPECT_EQ(b->fifty, c.fifty);
            EXPECT_EQ(b->material - before.material, c.materialDelta);
            for (const auto& [name, piece] : c.squares) EXPECT_EQ(b->squares[sq(name)], piece) << name;
            // Recounts keys, material, piece counts and bit sets from the squares, so a square
            // changed without its summary fails even if the row does not list it. The king squares
            // are not part of this recount.
            boardtest::expectSummariesMatchSquares(*b);
            boardtest::expectBorderIntact(*b);

            b->undoMove(c.move);
            EXPECT_TRUE(Snapshot(*b) == before);
            // boardSetup left both at 0, so 0 is the value from before the move.
            EXPECT_EQ(b->epsquare, 0);
            EXPECT_EQ(b->ghostking, 0);
            EXPECT_EQ(b->boardflags, c.flags);  // the caller restores boardflags
            EXPECT_EQ(b->fifty, c.fifty);       // and fifty
        }
    }
}

// The king appears in a castling word only as the captured piece, so its square needs its own
// handling in doMove, and the recount of the summaries would not notice a stale one.
TEST(BoardMakeMove, CastlingMovesTheKingSquare) {
    // Squares are written as numbers here: a8 is 48, e8 is 52, h8 is 55, a1 is 160 and e1 is 164.
    // The king lands on 166 (g1), 162 (c1), 54 (g8) or 50 (c8), and the other king's square must
    // stay as it was.
    struct Case {
        int32_t move;
        int32_t whiteking, blackking;
    } cases[] = {
        {208970919, 166, 52},
        {B::moveCreateCapture(160, 164, B::WhiteRook, B::WhiteKing) | B::longcastlemask, 162, 52},
        {B::moveCreateCapture(55, 52, B::BlackRook, B::BlackKing) | B::shortcastlemask, 164, 54},
        {B::moveCreateCapture(48, 52, B::BlackRook, B::BlackKing) | B::longcastlemask, 164, 50},
    };
    for (const Case& c : cases) {
        auto b = makeBoard();
        b->boardSetup(Castles);
        b->doMove(c.move);
        EXPECT_EQ(b->whitekingpos, c.whiteking) << b->movePrint(c.move);
        EXPECT_EQ(b->blackkingpos, c.blackking) << b->movePrint(c.move);
        b->undoMove(c.move);
        EXPECT_EQ(b->whitekingpos, B::WhiteKingHomePos);
        EXPECT_EQ(b->blackkingpos, B::BlackKingHomePos);
    }
}

TEST(BoardMakeMove, PlainMoveClearsAStaleEnPassantSquare) {
    auto b = makeBoard();
    b->boardSetup(boardtest::StartFen);
    // Set by hand, as if White had just played e2-e4. The knight move sets no new square, so
    // doMove has to clear the old one itself; otherwise an en passant capture would stay open a
    // move too long.
    b->epsquare = 132;
    b->doMove(mv("b8", "c6", B::BlackKnight));
    EXPECT_EQ(b->epsquare, 0);
}

TEST(BoardMakeMove, SequenceUnwoundInReverseRestoresTheKeys) {
    auto b = makeBoard();
    b->boardSetup(boardtest::StartFen);
    // boardSetup grants no castling rights, so they are all switched on here for the final check
    // of the flags to mean something.
    b->boardflags = 63;
    const Snapshot start(*b);
    // A playable opening that mixes double steps, captures by pawn and queen, quiet moves and a
    // castle, so that each undo has to work on a board shaped by other kinds of moves.
    const int32_t line[] = {mv("e2", "e4", B::WhitePawn),
                            mv("d7", "d5", B::BlackPawn),
                            cap("e4", "d5", B::WhitePawn, B::BlackPawn),
                            cap("d8", "d5", B::BlackQueen, B::WhitePawn),
                            mv("g1", "f3", B::WhiteKnight),
                            mv("c8", "g4", B::BlackBishop),
                            mv("f1", "e2", B::WhiteBishop),
                            mv("b8", "c6", B::BlackKnight),
                            cap("h1", "e1", B::WhiteRook, B::WhiteKing) | B::shortcastlemask};
    std::vector<Snapshot> seen;
    for (int32_t m : line) {
        // Entry i is the board before move i, and therefore what taking back move i must give.
        seen.emplace_back(*b);
        b->doMove(m);
        boardtest::expectSummariesMatchSquares(*b);
    }
    EXPECT_EQ(b->ply, 9);
    EXPECT_EQ(b->squares[sq("g1")], B::WhiteKing);
    // Only White's two rights, bits 1 and 2, are gone: 63 becomes 60. Black's king and rooks have
    // not moved.
    EXPECT_EQ(b->boardflags, 63 & ~3);
    // Moves must be taken back last first, since each undo expects the board its own move left.
    // The index is signed so that the loop can end at -1.
    for (int i = static_cast<int>(std::size(line)) - 1; i >= 0; i--) {
        b->undoMove(line[i]);
        EXPECT_TRUE(Snapshot(*b) == seen[static_cast<size_t>(i)]) << "after taking back move " << i;
    }
    EXPECT_TRUE(Snapshot(*b) == start);
}

// fifty is an int8_t, so one more after 127 is stored as -128. The wrap is pinned as it is, for
// quiet moves and castles alike, while a pawn move resets to 0 from whatever value.
TEST(BoardMakeMove, FiftyWrapsFrom127) {
    struct Case {
        int32_t move;
        int8_t before, after;
    } cases[] = {
        {mv("b1", "c3", B::WhiteKnight), 127, -128},
        {mv("b1", "c3", B::WhiteKnight), -1, 0},
        {cap("h1", "e1", B::WhiteRook, B::WhiteKing) | B::shortcastlemask, 127, -128},
        {mv("e2", "e3", B::WhitePawn), 127, 0},
    };
    for (const Case& c : cases) {
        auto b = makeBoard();
        // One position serves all four words: a knight on b1, a pawn on e2, and a free path
        // between the king and the h1 rook.
        b->boardSetup("r3k2r/8/8/8/8/8/4P3/RN2K2R w");
        b->fifty = c.before;
        b->doMove(c.move);
        EXPECT_EQ(b->fifty, c.after) << b->movePrint(c.move);
    }
}

// A plain move word made on a board it does not fit (a stored move after a
// key collision can be one) changes the summaries exactly as taking the
// piece off its square and putting it on the target would: the quick path
// for plain moves must not assume a sound word.
TEST(BoardMakeMove, PlainMoveOnAnyBoardEqualsTakingOffAndPuttingOn) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        int32_t piece;
    };
    // Chosen so that the misfit words have something to hit: d4 is empty, a2 holds a white pawn,
    // e5 a black pawn and h1 a rook.
    const char* const fen = "r3k2r/pp3ppp/8/3Pp3/8/8/PPP2PPP/R3K2R w";
    const Case cases[] = {
        {"white pawn", "c2", "c4", B::WhitePawn},           {"black pawn", "b7", "b6", B::BlackPawn},
        {"white rook", "a1", "d1", B::WhiteRook},           {"black rook", "h8", "g8", B::BlackRook},
        {"white king", "e1", "d2", B::WhiteKing},           {"black king", "e8", "d7", B::BlackKing},
        {"empty from square", "d4", "d3", B::WhiteKnight},  {"own piece on target", "a1", "a2", B::WhiteRook},
        {"enemy pawn on target", "d5", "e5", B::WhitePawn}, {"pawn word on a rook", "h1", "h3", B::WhitePawn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = makeBoard(), replayed = makeBoard();
        made->boardSetup(fen);
        replayed->boardSetup(fen);
        // The word names no captured piece, so whatever stands on the target is overwritten
        // without being taken off. In the d5 to e5 case the black pawn vanishes from its square
        // but stays in Black's counts.
        made->doMove(mv(c.from, c.to, c.piece));
        replayed->delPiece(c.piece, sq(c.from));
        replayed->addPiece(c.piece, sq(c.to));
        // Placing pieces does not count as a move, so ply is advanced by hand to let the snapshots
        // agree.
        replayed->ply++;
        EXPECT_TRUE(Snapshot(*made) == Snapshot(*replayed));
        // Snapshot lacks these six fields. A recount from the squares would be the wrong yardstick
        // here, because a misfit word may leave summaries that no longer match them. epsquare is
        // not compared, since a double step such as c2-c4 sets it in doMove alone.
        EXPECT_EQ(made->whiteoccupied, replayed->whiteoccupied);
        EXPECT_EQ(made->blackoccupied, replayed->blackoccupied);
        EXPECT_EQ(made->whiterooks, replayed->whiterooks);
        EXPECT_EQ(made->blackrooks, replayed->blackrooks);
        EXPECT_EQ(made->wpawnadvance, replayed->wpawnadvance);
        EXPECT_EQ(made->bpawnadvance, replayed->bpawnadvance);
    }
}

// Castling rights after every plain move and plain capture word, for every
// piece and every pair of playing squares, against the rule: a king move
// clears its side's rights whatever its squares (a set-up king off its home
// square included), and a move from or to a rook's corner clears that
// corner's right. The opening flags stay as they were.
TEST(BoardMakeMove, CastlingRightsFollowThePieceAndTheCorners) {
    // One empty board serves every word, because each is taken back before the next is made.
    auto b = makeBoard();
    b->boardSetup("8/8/8/8/8/8/8/8 w");
    std::vector<int32_t> cells;
    // Collects the 64 playing cells. Stepping by 16 per rank skips the border cells to the right
    // of each one.
    for (int32_t row = 0; row < 8; row++)
        for (int32_t col = 0; col < 8; col++) cells.push_back(B::FirstPos + 16 * row + col);
    // The rule stated plainly, with no table. The corner tests ignore the piece, so a rook
    // captured on its corner loses the right just as one that leaves does.
    const auto expected = [](int32_t flags, int32_t piece, int32_t from, int32_t to) {
        if (piece == B::WhiteKing) flags &= ~(B::WhiteCanCastleLong | B::WhiteCanCastleShort);
        if (piece == B::BlackKing) flags &= ~(B::BlackCanCastleLong | B::BlackCanCastleShort);
        if (from == sq("a8") || to == sq("a8")) flags &= ~B::BlackCanCastleLong;
        if (from == sq("h8") || to == sq("h8")) flags &= ~B::BlackCanCastleShort;
        if (from == sq("a1") || to == sq("a1")) flags &= ~B::WhiteCanCastleLong;
        if (from == sq("h1") || to == sq("h1")) flags &= ~B::WhiteCanCastleShort;
        return flags;
    };
    int32_t wrong = 0;
    // All flags, the four rights alone, no rights, the two long rights, and a mix of 58 = 32 + 16
    // + 8 + 2. A right that is already gone must not come back.
    for (const int32_t flags : {63, 15, 48, 5, 58})
        for (int32_t piece = 0; piece < 16; piece++)
            for (const int32_t from : cells)
                for (const int32_t to : cells) {
                    if (from == to) continue;
                    // Flips the colour bit and takes the type from the target's file, so the
                    // victim is always of the other side and every type occurs. For a white rook
                    // going to e8, 52 & 7 = 4 and the victim is 0 ^ 8 ^ 4 = 12, a black rook.
                    const int32_t victim = (piece & B::Black) ^ B::Black ^ (to & 7);
                    for (const int32_t move :
                         {B::moveCreate(from, to, piece), B::moveCreateCapture(from, to, piece, victim)}) {
                        // Set afresh for each word, since doMove changes the flags and undoMove
                        // does not bring them back.
                        b->boardflags = flags;
                        b->doMove(move);
                        // wrong counts every mismatch but only the first five are printed; a
                        // broken rule could otherwise flood the log with up to 645120 failures.
                        if (b->boardflags != expected(flags, piece, from, to) && wrong++ < 5)
                            ADD_FAILURE()
                                << b->movePrint(move) << " from flags " << flags << " gave " << b->boardflags;
                        b->undoMove(move);
                    }
                }
    EXPECT_EQ(wrong, 0);
    // After all those words the empty board must still have empty summaries, so a small drift left
    // by any undo adds up to a failure here.
    boardtest::expectSummariesMatchSquares(*b);
}

namespace {

// Everything a made move leaves on the board, the caller's state included.
struct Made {
    // Wider than Snapshot: it adds the occupied and rook sets, the pawn advance, epsquare,
    // ghostking, boardflags and fifty.
    std::array<int8_t, 256> squares;
    uint64_t sets[6];
    // ply must stay last, at index 12, because the test below overwrites that entry by number.
    int32_t scalars[13];
    int8_t fifty;

    explicit Made(const Board13& b)
        : sets{b.whitepawns, b.blackpawns, b.whiteoccupied, b.blackoccupied, b.whiterooks, b.blackrooks},
          scalars{b.hashLow,      b.hashHigh,     b.material,     b.whitepieces,  b.blackpieces,
                  b.whitekingpos, b.blackkingpos, b.wpawnadvance, b.bpawnadvance, b.epsquare,
                  b.ghostking,    b.boardflags,   b.ply},
          fifty(b.fifty) {
        std::copy(std::begin(b.squares), std::end(b.squares), squares.begin());
    }
    // Compares member by member, so a field added to the struct joins the check without further
    // work.
    bool operator==(const Made&) const = default;
};

}  // namespace

// Within the search's plies the commonest words take quick paths; beyond
// them every word goes piece by piece. Every generated move of random walks
// must leave the same board both ways, and come back the same.
TEST(BoardMakeMove, GeneratedMovesMadeWithinAndBeyondThePliesAlike) {
    // The fixed seed makes every run walk the same games, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    int32_t compared = 0;
    for (const char* fen : boardtest::WalkFens) {
        auto b = makeBoard();
        int32_t colour;
        ASSERT_EQ(b->setupFen(fen, colour), "") << fen;
        // ply grows by one with each step and is not reset, so the walk must stay shorter than
        // Maxply for the first of the two runs below to count as within the plies.
        for (int32_t step = 0; step < 40; step++) {
            b->generatenocapture = true;
            b->generateMovesAllPieces(colour);
            std::vector<int32_t> list;
            b->moveLast();
            // A move of 0 ends the list. The words are copied out before any of them is made, so
            // the loop below does not depend on the generator's own list. Words that capture a
            // king (type 7) are dropped, but a castle carries its own king in that field and is
            // kept.
            for (int32_t m = b->moveNext(); m != 0; m = b->moveNext())
                if (B::moveCapturedPiece(m) != 7 || B::isCastle(m)) list.push_back(m);
            if (list.empty()) break;
            // ply is saved because it is forced to Maxply below, flags and fifty because undoMove
            // leaves them to the caller.
            const int32_t ply = b->ply, flags = b->boardflags;
            const int8_t fifty = b->fifty;
            const Made before(*b);
            for (const int32_t m : list) {
                b->doMove(m);
                Made within(*b);
                b->undoMove(m);
                b->boardflags = flags;
                b->fifty = fifty;
                ASSERT_TRUE(Made(*b) == before) << b->movePrint(m);
                // Same board, same move, but now past the boundary. ply must keep this value until
                // undoMove has run, so that the move is taken back the same way it was made.
                b->ply = B::Maxply;
                b->doMove(m);
                Made beyond(*b);
                b->undoMove(m);
                b->ply = ply;
                b->boardflags = flags;
                b->fifty = fifty;
                ASSERT_TRUE(Made(*b) == before) << b->movePrint(m) << " beyond the plies";
                // The two plies differ by design: from ply 0 one run ends at 1 and the other at
                // Maxply + 1. Copying the entry leaves everything else to be compared.
                beyond.scalars[12] = within.scalars[12];
                ASSERT_TRUE(within == beyond) << b->movePrint(m);
                compared++;
            }
            // This move is not taken back; it leads to the next position of the walk, with its
            // changed flags, fifty and epsquare.
            b->doMove(list[rng() % list.size()]);
            colour ^= B::Black;
        }
    }
    // Guards against passing on nothing, for instance if the generator returned empty lists and
    // the walks ended at once.
    EXPECT_GT(compared, 5000);
}
