// Game controller: construction, a new game and the input of game moves.
#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "search/Game14.h"

namespace {
constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";
constexpr const char* PromotionLetters = "pnbarcqk";
}  // namespace

Game14::Game14(Board13& board, HashTable6& table, uint32_t noiseSeed) : Game14(board, table, table, noiseSeed) {}

Game14::Game14(Board13& board, HashTable6& table, HashTable6& markTable, uint32_t noiseSeed)
    : b(board), ht(table), marks(markTable), noise(noiseSeed) {
    movehistory.assign(static_cast<size_t>(Maxmovenumber) * 8, 0);
    gamemarks.reserve(static_cast<size_t>(Maxgameplies));
    historyindex = 0;
    // The sides' masks of the table index are the keys of piece codes 3 and
    // 5 (white archbishop and chancellor) on bit index 0 (a8). Such pieces
    // do reach the board, by the promotion letters a and c or the FEN
    // letters A and C; one standing on a8 cancels its key out of the index,
    // which only moves the position to another bucket: a hit still needs
    // both key words.
    ht.WHITEHASH = marks.WHITEHASH = b.hashcodes[3][0];
    ht.BLACKHASH = marks.BLACKHASH = b.hashcodes[5][0];
}

void Game14::initGame(bool newgame) {
    b.boardSetup(StartPosition);
    b.boardflags = Board13::WhiteCanCastleLong | Board13::WhiteCanCastleShort | Board13::BlackCanCastleLong |
                   Board13::BlackCanCastleShort | Board13::WhiteOpeningFlag | Board13::BlackOpeningFlag;
    turn = WHITE;
    historyindex = 0;
    clearHistory(0);
    ht.filled = 0;
    if (newgame) {
        ht.initHash();
    } else {
        for (const auto& [key, side] : gamemarks) marks.clearRepetition(key, side);
        // Marks left by anything else: fall back to clearing every slot.
        if (marks.repetitionMarkCount() != 0) marks.clearRepetitionAll();
    }
    gamemarks.clear();
    b.historyClear();
    b.fifty = 0;
}

void Game14::followGame(const Game14& lead) {
    for (const auto& [key, side] : gamemarks) marks.clearRepetition(key, side);
    if (marks.repetitionMarkCount() != 0) marks.clearRepetitionAll();
    b = lead.b;
    turn = lead.turn;
    historyindex = lead.historyindex;
    // The game's entries and the root's, which the search reads first.
    const auto used = static_cast<std::ptrdiff_t>(historyindex + 2) * 8;
    std::copy(lead.movehistory.begin(), lead.movehistory.begin() + used, movehistory.begin());
    gamemarks = lead.gamemarks;
    for (const auto& [key, side] : gamemarks) marks.checkRepetition(key, side);
    multipv = lead.multipv;
    rootfilter = lead.rootfilter;
    rootallowed = lead.rootallowed;
    depthlimit = lead.depthlimit;
    answerexact = lead.answerexact;
    debug = false;
    ponder = false;
    MAXMOVES = 0;
}

void Game14::move(const std::string& input) {
    // The search pushes its line on top of the game's entries; a game that
    // filled its share of the history takes no more moves.
    if (historyindex >= Maxgameplies) return;

    const int32_t epsquare = b.epsquare, ghostking = b.ghostking;
    std::string text;
    const int32_t found = lookupMove(input, text);
    if (found == 0) {
        platform::writeLine("info string Illegal move: " + text);
        std::string list = "info string Movelist: ";
        b.moveLast();
        for (int32_t mv = b.moveNext(); mv != 0; mv = b.moveNext()) list += b.movePrint(mv) + " ";
        platform::writeLine(list);
        // The generation consumed them; the position must stay as it was.
        // (A found move is made on the consumed squares, as the search makes
        // its moves, so no scope keeps them here.)
        b.epsquare = epsquare;
        b.ghostking = ghostking;
        return;
    }
    playMove(found, input);
}

int32_t Game14::lookupMove(const std::string& input, std::string& text) {
    b.generatenocapture = true;
    b.generateMovesAllPieces(turn);
    b.moveLast();

    // Castling arrives as the king's move; the board knows it as the rook
    // moving onto its own king.
    text = input;
    if (b.squares[Board13::WhiteKingRookPos - 3] == WhiteKing) {
        if (text == "e1g1") text = "h1e1";
        if (text == "e1c1") text = "a1e1";
    }
    if (b.squares[Board13::BlackKingRookPos - 3] == BlackKing) {
        if (text == "e8g8") text = "h8e8";
        if (text == "e8c8") text = "a8e8";
    }

    const int32_t parsed = b.moveParse(text);
    if (parsed == -1) return 0;
    for (int32_t mv = b.moveNext(); mv != 0; mv = b.moveNext())
        if ((mv & 0xFFFF) == (parsed & 0xFFFF)) return mv;
    return 0;
}

void Game14::playMove(int32_t found, const std::string& input) {
    b.doMove(found);
    b.ply -= 1;  // the game position stays at ply 0
    setHistory(historyindex, BEST, found);
    historyindex++;
    marks.checkRepetition(b.hashLow, turn >> 3);
    gamemarks.emplace_back(b.hashLow, turn >> 3);
    turn = 8 - turn;

    // The generator promotes to a queen; another letter swaps the piece.
    if (input.size() == 5 && (found & Board13::promotionmask) != 0) {
        const std::string_view letters = PromotionLetters;
        const size_t type = letters.find(input[4]);
        if (type != std::string_view::npos) {
            const int32_t colour = turn == WHITE ? BLACK : WHITE;
            const int32_t queen = Board13::WhiteQueen + colour;
            const int32_t chosen = static_cast<int32_t>(type) + colour;
            const int32_t to = Board13::moveTo(found);
            if (chosen != queen) {
                b.delPiece(queen, to);
                b.addPiece(chosen, to);
            }
        }
    }
}
