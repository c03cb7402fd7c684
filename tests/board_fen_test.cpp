// Position setup from FEN text: the placement reader and the full, checked
// six-field reader.
#include "tests/board_fixture.h"

using B = Board13;
using boardtest::makeBoard;
using boardtest::OutputCapture;
using boardtest::sq;

namespace {

// The placement as FEN would write it, read back from the squares, with
// "." for an empty square: a compact picture to compare against.
std::string picture(const Board13& b) {
    std::string out;
    for (int32_t row = 0; row < 8; row++) {
        if (row) out += '/';
        for (int32_t col = 0; col < 8; col++) {
            int32_t p = b.squares[48 + 16 * row + col];
            out += p == B::EmptySquare ? '.' : tables::figureCode[static_cast<size_t>(p)];
        }
    }
    return out;
}

const char* const EmptyPicture = "......../......../......../......../......../......../......../........";

}  // namespace

TEST(BoardFen, StartPosition) {
    auto b = makeBoard();
    b->boardflags = 7;
    b->fifty = 5;
    b->ply = 4;
    b->epsquare = 132;
    b->ghostking = 165;
    b->history[1][2] = 3;
    OutputCapture out;
    b->boardSetup(boardtest::StartFen);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(picture(*b), "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(b->material, 0);
    EXPECT_EQ(b->whitepieces, 18600);
    EXPECT_EQ(b->blackpieces, 18600);
    EXPECT_EQ(b->whitepawns, 0x00FF000000000000ULL);  // bits 48-55
    EXPECT_EQ(b->blackpawns, 0x000000000000FF00ULL);  // bits 8-15
    EXPECT_EQ(b->whitekingpos, B::WhiteKingHomePos);
    EXPECT_EQ(b->blackkingpos, B::BlackKingHomePos);
    EXPECT_EQ(b->ply, 0);
    EXPECT_EQ(b->epsquare, 0);
    EXPECT_EQ(b->ghostking, 0);
    // Only the placement is the board's business.
    EXPECT_EQ(b->boardflags, 7);
    EXPECT_EQ(b->fifty, 5);
    EXPECT_EQ(b->history[1][2], 3);
    boardtest::expectSummariesMatchSquares(*b);
    boardtest::expectBorderIntact(*b);
}

TEST(BoardFen, PlacementsAndTheirReports) {
    struct Case {
        const char *fen, *picture, *output;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", "....k.../......../......../......../......../......../......../....K...",
         ""},
        // No blank at all: the side letter read is the first character.
        {"4k3/8/8/8/8/8/8/4K3", "....k.../......../......../......../......../......../......../....K...",
         ""},
        // The last rank is one square short: the blank is reported and the
        // side letter "b" becomes a black bishop on h1.
        {"4k3/8/8/8/8/8/8/4K2 b", "....k.../......../......../......../......../......../......../....K..b",
         "Out of board. -1\n"},
        // A seven-square first rank leaves h8 empty and goes on at a7.
        {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
         "rnbqkbn./pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR", ""},
        {"AC2k3/8/8/8/8/8/8/ac2K3 w",
         "AC..k.../......../......../......../......../......../......../ac..K...", ""},
        {"4k3/8/8/x7/8/8/8/4K3 w", "....k.../......../......../......../......../......../......../....K...",
         "Out of board. -1\n"},
        // "0" skips ten, harmless before a "/"; "j" skips twenty, from a7
        // over the rank's end onto e6.
        {"0/jp/8/8/8/8/4K3 w", "......../......../....p.../......../......../......../......../....K...", ""},
        // Anything after a complete placement is not looked at.
        {"8/8/8/8/8/8/8/8 w KQkq - 0 1 xyz", EmptyPicture, ""},
    };
    for (const auto& c : cases) {
        auto b = makeBoard();
        OutputCapture out;
        b->boardSetup(c.fen);
        EXPECT_EQ(picture(*b), c.picture) << c.fen;
        EXPECT_EQ(out.text(), c.output) << c.fen;
        boardtest::expectSummariesMatchSquares(*b);
        boardtest::expectBorderIntact(*b);
    }
}

TEST(BoardFen, CompoundPiecesCountNoMaterial) {
    auto b = makeBoard();
    b->boardSetup("AC2k3/8/8/8/8/8/8/ac2K3 w");
    EXPECT_EQ(b->squares[sq("a8")], B::WhiteArchbishop);
    EXPECT_EQ(b->squares[sq("b8")], B::WhiteChancellor);
    EXPECT_EQ(b->squares[sq("a1")], B::BlackArchbishop);
    EXPECT_EQ(b->squares[sq("b1")], B::BlackChancellor);
    EXPECT_EQ(b->material, 0);
    EXPECT_EQ(b->whitepieces, 256 + 4096);
    EXPECT_EQ(b->blackpieces, 256 + 4096);
}

TEST(BoardFen, KingSquaresSurviveAPositionWithoutKings) {
    auto b = makeBoard();
    b->boardSetup("4k3/8/8/8/8/8/8/K7 w");
    b->boardSetup("8/8/8/8/8/8/8/8 w");
    EXPECT_EQ(picture(*b), EmptyPicture);
    EXPECT_EQ(b->material, 0);
    EXPECT_EQ(b->hashLow | b->hashHigh, 0);
    EXPECT_EQ(b->whitekingpos, sq("a1"));
    EXPECT_EQ(b->blackkingpos, sq("e8"));
    // A second king of a colour overrides the first.
    b->boardSetup("k6k/8/8/8/8/8/8/K6K w");
    EXPECT_EQ(b->whitekingpos, sq("h1"));
    EXPECT_EQ(b->blackkingpos, sq("h8"));
}

TEST(BoardFen, PiecesBeyondTheEighthSquareAreDropped) {
    struct Case {
        const char *fen, *picture;
    } cases[] = {
        // Nine pieces in one rank.
        {"rnbqkbnrr/8/8/8/8/8/8/4K3 w",
         "rnbqkbnr/......../......../......../......../......../......../....K..."},
        // A skip that runs past the rank's end, then a piece letter.
        {"4k2p1p/8/8/8/8/8/8/4K3 w",
         "....k..p/......../......../......../......../......../......../....K..."},
        {"4k3pp/8/8/8/8/8/8/4K3 w",
         "....k.../......../......../......../......../......../......../....K..."},
        {"8/8/8/8/8/8/8/4K39N w", "......../......../......../......../......../......../......../....K..."},
        // A missing "/": the second rank's pieces are dropped, then reading
        // goes on at the next "/".
        {"rnbqkbnrpppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w",
         "rnbqkbnr/......../......../......../......../......../PPPPPPPP/RNBQKBNR"},
    };
    for (const auto& c : cases) {
        auto b = makeBoard();
        OutputCapture out;
        b->boardSetup(c.fen);
        EXPECT_EQ(picture(*b), c.picture) << c.fen;
        EXPECT_EQ(out.text(), "") << c.fen;
        boardtest::expectBorderIntact(*b);
        boardtest::expectSummariesMatchSquares(*b);
    }
}

TEST(BoardFen, TextEndingTooEarlyThrows) {
    struct Case {
        const char *fen, *output;
    } cases[] = {
        {"", ""},
        {"8/8/8/8/8/8/8", ""},
        // Seven ranks followed by " w": the blank and the "w" are reported,
        // then the text runs out.
        {"8/8/8/8/8/8/8 w", "Out of board. -1\nOut of board. -1\n"},
        // Complete placement, but the blank is the last character, so the
        // side letter after it is missing.
        {"4k3/8/8/8/8/8/8/4K3 ", ""},
    };
    for (const auto& c : cases) {
        auto b = makeBoard();
        OutputCapture out;
        try {
            b->boardSetup(c.fen);
            ADD_FAILURE() << "no SetupError for \"" << c.fen << '"';
        } catch (const SetupError& e) {
            EXPECT_NE(std::string(e.what()), "") << c.fen;
        }
        EXPECT_EQ(out.text(), c.output) << c.fen;
        boardtest::expectBorderIntact(*b);
        boardtest::expectSummariesMatchSquares(*b);
    }
}

TEST(BoardSetupFen, RejectsMalformedPositions) {
    struct Case {
        const char* fen;
        const char* error;  // a part of the message
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "six fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", "six fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than 8 ranks"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "8 squares"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 squares"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unexpected character"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQXBNR w KQkq - 0 1", "unexpected character"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1", "one king"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", "castling"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", "repeats"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1", "en passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", "side to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "counters"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "not to move is in check"},
    };
    for (const Case& c : cases) {
        auto b = boardtest::makeBoard();
        int32_t colour;
        const std::string error = b->setupFen(c.fen, colour);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.fen << " gave \"" << error << "\"";
    }
}

TEST(BoardSetupFen, DropsRightsAndSquaresThatCannotBeUsed) {
    auto b = boardtest::makeBoard();
    int32_t colour;
    // Rook off h1 and a d6 square with no pawn that could have passed it.
    ASSERT_EQ(b->setupFen("r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq d6 0 1", colour), "");
    EXPECT_EQ(b->boardflags, B::WhiteCanCastleLong | B::BlackCanCastleLong | B::BlackCanCastleShort);
    EXPECT_EQ(b->epsquare, 0);
    ASSERT_EQ(b->setupFen("4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", colour), "");
    EXPECT_EQ(colour, B::Black);
    EXPECT_EQ(b->epsquare, boardtest::sq("e3"));
}
