// Fuzz target: a position text, then generation, make and unmake.
//
// Input: one line, read as a FEN text: the placement (and whatever follows)
// goes to boardSetup; the second field picks the side ("w" White, anything
// else Black); the third grants the castling rights whose king and rook
// stand on their home squares (a game from the start position can reach no
// other), so that castling generation runs on arbitrary boards.
//
// Every generated move of the side to move is made and checked, every
// reply is made and checked, and each unmake must restore the position
// exactly. The evaluation and the check test run on every position.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "board/Board13.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using B = Board13;

// The evaluation lives on the controller; a tiny table is enough here.
struct World : fuzzcheck::World {
    World() : fuzzcheck::World(16), game(std::make_unique<Game14>(*board, *table)) {}
    std::unique_ptr<Game14> game;
};

World& world() {
    static World w;
    return w;
}

struct Snapshot {
    int8_t squares[256];
    int32_t hashLow, hashHigh, material, whitepieces, blackpieces, whitekingpos, blackkingpos, ply;
    uint64_t whitepawns, blackpawns;
    explicit Snapshot(const B& b)
        : hashLow(b.hashLow),
          hashHigh(b.hashHigh),
          material(b.material),
          whitepieces(b.whitepieces),
          blackpieces(b.blackpieces),
          whitekingpos(b.whitekingpos),
          blackkingpos(b.blackkingpos),
          ply(b.ply),
          whitepawns(b.whitepawns),
          blackpawns(b.blackpawns) {
        std::memcpy(squares, b.squares, sizeof squares);
    }
    // With two kings of a colour, taking one back in may make it the
    // recorded one; both squares then hold kings, which the caller checks.
    bool same(const B& b, bool whiteKingFixed, bool blackKingFixed) const {
        return std::memcmp(squares, b.squares, sizeof squares) == 0 && hashLow == b.hashLow &&
               hashHigh == b.hashHigh && material == b.material && whitepieces == b.whitepieces &&
               blackpieces == b.blackpieces && (!whiteKingFixed || whitekingpos == b.whitekingpos) &&
               (!blackKingFixed || blackkingpos == b.blackkingpos) && ply == b.ply &&
               whitepawns == b.whitepawns && blackpawns == b.blackpawns;
    }
};

std::string field(std::string_view text, int n) {
    size_t i = 0;
    for (int k = 0; k < n; k++) {
        i = text.find(' ', i);
        if (i == std::string_view::npos) return {};
        i++;
    }
    size_t j = text.find(' ', i);
    return std::string(text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
}

int32_t castlingRights(const B& b, const std::string& letters) {
    int32_t flags = 0;
    auto at = [&](int32_t s, int32_t piece) { return b.squares[s] == piece; };
    const bool wk = at(B::WhiteKingRookPos - 3, B::WhiteKing), bk = at(B::BlackKingRookPos - 3, B::BlackKing);
    for (char c : letters) {
        if (c == 'K' && wk && at(B::WhiteKingRookPos, B::WhiteRook)) flags |= B::WhiteCanCastleShort;
        if (c == 'Q' && wk && at(B::WhiteQueenRookPos, B::WhiteRook)) flags |= B::WhiteCanCastleLong;
        if (c == 'k' && bk && at(B::BlackKingRookPos, B::BlackRook)) flags |= B::BlackCanCastleShort;
        if (c == 'q' && bk && at(B::BlackQueenRookPos, B::BlackRook)) flags |= B::BlackCanCastleLong;
    }
    if (flags & 3) flags |= B::WhiteOpeningFlag;
    if (flags & 12) flags |= B::BlackOpeningFlag;
    return flags;
}

// The moves of the current ply's list, in list order.
int collect(B& b, int32_t* out, int cap) {
    int n = 0;
    b.moveLast();
    for (int32_t m = b.moveNext(); m != 0 && n < cap; m = b.moveNext()) out[n++] = m;
    return n;
}

void evaluate(Game14& g, B& b, int32_t colour) {
    (void)g.Eval(colour);
    (void)b.isCheck(colour == B::White ? b.whitekingpos : b.blackkingpos, colour);
    (void)b.evalKing();
    (void)b.isDraw();
}

void makeAll(Game14& g, B& b, int32_t colour, int depth, bool whiteKing, bool blackKing) {
    const int32_t them = colour ^ B::Black;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    fuzzcheck::board(b, "generation");
    int32_t moves[B::Maxmoves];
    const int n = collect(b, moves, B::Maxmoves);
    const Snapshot before(b);
    const bool single[2] = {fuzzcheck::kingCount(b, B::White) == 1, fuzzcheck::kingCount(b, B::Black) == 1};
    const int32_t flags = b.boardflags, ep = b.epsquare, ghost = b.ghostking;
    const int8_t fifty = b.fifty;
    for (int i = 0; i < n; i++) {
        const int32_t m = moves[i];
        if (B::moveFrom(m) > 255 || !fuzzcheck::playing(B::moveFrom(m)) || !fuzzcheck::playing(B::moveTo(m)))
            fuzzcheck::fail("generated move " + std::to_string(m) + " leaves the board");
        if (b.squares[B::moveFrom(m)] != B::movePiece(m))
            fuzzcheck::fail("generated move " + b.move2String(m) + " names a piece not on its square");
        b.epsquare = ep;
        b.ghostking = ghost;
        b.doMove(m);
        fuzzcheck::board(b, "doMove");
        // A taken king is off the board until the unmake.
        const bool kingTaken = (B::moveCapturedPiece(m) & 7) == 7 && B::moveIsCapture(m) && !B::isCastle(m);
        fuzzcheck::kings(b, whiteKing && !(kingTaken && colour == B::Black),
                         blackKing && !(kingTaken && colour == B::White), "doMove");
        if (depth > 1 && !kingTaken) {
            evaluate(g, b, them);
            makeAll(g, b, them, depth - 1, whiteKing, blackKing);
        }
        b.undoMove(m);
        b.boardflags = flags;
        b.fifty = fifty;
        fuzzcheck::board(b, "undoMove");
        fuzzcheck::kings(b, whiteKing, blackKing, "undoMove");
        if (!before.same(b, single[0], single[1]))
            fuzzcheck::fail("undoMove of " + b.move2String(m) + " did not restore the position");
    }
    b.epsquare = ep;
    b.ghostking = ghost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    fuzzcheck::resetOutput();
    B& b = *w.board;
    b = *w.pristine;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\n'));
    try {
        b.boardSetup(text);
    } catch (const SetupError&) {
        // A text that ends early leaves the board partly set up; it must
        // still be a sound board.
        fuzzcheck::board(b, "a failed setup");
        return 0;
    }
    fuzzcheck::board(b, "boardSetup");
    const bool whiteKing = fuzzcheck::kingCount(b, B::White) > 0,
               blackKing = fuzzcheck::kingCount(b, B::Black) > 0;
    fuzzcheck::kings(b, whiteKing, blackKing, "boardSetup");
    const int32_t colour = field(text, 1) == "w" ? B::White : B::Black;
    b.boardflags = castlingRights(b, field(text, 2));
    b.fifty = 0;
    Game14& g = *w.game;
    g.historyindex = 0;
    g.clearHistory(0);
    evaluate(g, b, colour);
    makeAll(g, b, colour, 2, whiteKing, blackKing);
    fuzzcheck::kings(b, whiteKing, blackKing, "the walk");
    return 0;
}
