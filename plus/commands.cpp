// obrix-plus: "position" and "setoption", and the game moves they play.
#include <algorithm>
#include <cctype>

#include "movegen/legality.h"
#include "plus/GoRequest.h"
#include "plus/ObrixPlus.h"
#include "plus/PlusFen.h"

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string joined(const std::vector<std::string>& tokens, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < tokens.size(); i++) {
        if (!out.empty()) out += ' ';
        out += tokens[i];
    }
    return out;
}

}  // namespace

int32_t ObrixPlus::legalMoveWord(const std::string& text) {
    // Coordinate moves only: four characters, or five with a promotion
    // letter on a promotion.
    if (text.size() != 4 && text.size() != 5) return 0;
    Game14& g = *game_;
    Board13& b = *board_;
    g.turn = turn;
    const int32_t ep = b.epsquare, ghost = b.ghostking;
    std::string name;
    const int32_t found = g.lookupMove(text, name);
    b.epsquare = ep;
    b.ghostking = ghost;
    // Only the move's own name: the board also reads castling as the rook
    // moving onto its king ("h1e1"), which is no move of the protocol.
    if (found == 0 || b.move2String(found).compare(0, 4, text, 0, 4) != 0) return 0;
    const bool promotion = (found & Board13::promotionmask) != 0;
    if (text.size() == 5 && (!promotion || std::string_view("qrbn").find(text[4]) == std::string_view::npos))
        return 0;
    return legality::isLegalMove(b, found, turn) ? found : 0;
}

bool ObrixPlus::playGameMove(const std::string& text) {
    const int32_t found = legalMoveWord(text);
    if (found == 0) return false;
    // A move is made on the squares its generation consumed, as
    // Game14::move makes it: legalMoveWord put them back, and a capture,
    // castling or promotion would keep them (a stale en passant square
    // lets the other side take en passant a move too late).
    board_->epsquare = 0;
    board_->ghostking = 0;
    game_->playMove(found, text);
    turn = game_->turn;
    return true;
}

std::vector<int32_t> ObrixPlus::legalRootMoves() {
    std::vector<int32_t> words;
    for (const std::string& text : legality::legalMoves(*board_, turn)) {
        const int32_t word = legalMoveWord(text);
        if (word != 0 && std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
    }
    return words;
}

void ObrixPlus::position(const std::vector<std::string>& tokens) {
    if (tokens.size() < 2 || (tokens[1] != "startpos" && tokens[1] != "fen")) {
        platform::writeLine("info string position needs startpos or fen");
        return;
    }
    size_t moves = std::find(tokens.begin(), tokens.end(), "moves") - tokens.begin();
    std::string fen = StartFen;
    if (tokens[1] == "fen") {
        fen = joined(tokens, 2, moves);
    } else if (tokens.size() > 2 && moves != 2) {
        platform::writeLine("info string position startpos takes nothing but its moves");
        return;
    }

    // The text is tried on a copy first: a refused FEN changes nothing.
    plusfen::Setup setup;
    {
        Board13 trial = *board_;
        if (std::string e = plusfen::setup(trial, fen, setup); !e.empty()) {
            platform::writeLine("info string position ignored: " + e);
            return;
        }
    }
    Game14& g = *game_;
    g.initGame(false);
    plusfen::setup(*board_, fen, setup);
    turn = setup.colour;
    g.turn = turn;

    for (size_t i = moves + 1; i < tokens.size(); i++) {
        if (g.historyindex >= Game14::Maxgameplies) {
            platform::writeLine("info string the game is too long: " + tokens[i] + " and the moves after it ignored");
            return;
        }
        if (!playGameMove(tokens[i])) {
            platform::writeLine("info string illegal move " + tokens[i] + " in the move list: played up to the move before it");
            return;
        }
    }
}

void ObrixPlus::setoption(const std::vector<std::string>& tokens) {
    if (tokens.size() < 3 || tokens[1] != "name") {
        platform::writeLine("info string setoption needs: setoption name NAME [value VALUE]");
        return;
    }
    size_t valueAt = std::find(tokens.begin(), tokens.end(), "value") - tokens.begin();
    const std::string name = joined(tokens, 2, valueAt);
    const std::string key = lower(name);
    const bool hasValue = valueAt < tokens.size();
    const std::string value = hasValue ? joined(tokens, valueAt + 1, tokens.size()) : std::string();

    // Spin options: a number, clamped to the option's range.
    const auto spin = [&](int64_t low, int64_t high, int32_t& out) {
        int64_t v = 0;
        if (!hasValue || !parseInteger(value, v)) {
            platform::writeLine("info string option " + name + " needs a number, not \"" + value + "\"");
            return false;
        }
        out = static_cast<int32_t>(std::clamp(v, low, high));
        return true;
    };
    // Check options: true or false.
    const auto check = [&](bool& out) {
        const std::string v = lower(value);
        if (v != "true" && v != "false") {
            platform::writeLine("info string option " + name + " needs true or false, not \"" + value + "\"");
            return;
        }
        out = v == "true";
    };

    if (key == "hash") {
        int32_t mib = hashMiB_;
        if (!spin(1, MaxHashMiB, mib)) return;
        if (mib == hashMiB_) return;
        if (!resizeTable(mib)) {
            platform::writeLine("info string Hash " + std::to_string(mib) + " MiB cannot be had: it stays " +
                                std::to_string(hashMiB_) + " MiB");
            return;
        }
        hashMiB_ = mib;
    } else if (key == "clear hash") {
        table_->initHash(threads_);
        remarkGame();
    } else if (key == "ponder") {
        check(ponder_);
    } else if (key == "uci_limitstrength") {
        check(skill_.limited);
    } else if (key == "uci_elo") {
        spin(Skill::MinElo, Skill::MaxElo, skill_.elo);
    } else if (key == "multipv") {
        spin(1, MaxMultiPV, multipv_);
    } else if (key == "threads") {
        int32_t count = threads_;
        if (spin(1, MaxThreads, count) && count != threads_) setThreads(count);
    } else if (key == "move overhead") {
        spin(0, MaxMoveOverhead, moveOverhead_);
    } else {
        platform::writeLine("info string unknown option: " + name);
    }
}
