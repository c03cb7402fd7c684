// What every fuzz target checks after each step: the Border frame is intact,
// a king square holds its king, and the incremental summaries (both key
// words, material, packed piece counts, pawn sets) equal a recount from the
// squares. A broken invariant prints what broke and aborts, which the fuzzer
// reports as a crash with the input that caused it.
//
// The engine's output is kept in memory by the fuzz platform layer; lines
// that only a fault prints abort at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board13.h"
#include "search/HashTable6.h"

namespace fuzzcheck {

// The objects a target keeps for the whole process: a pristine board to
// restore before each input, the board under test and a table of the given
// size (the engine's full table is allocated once, not per input: clearing
// 128 MiB per input would dominate the run).
struct World {
    explicit World(int32_t entries)
        : pristine(std::make_unique<Board13>(20240611)),
          board(std::make_unique<Board13>(20240611)),
          table(std::make_unique<HashTable6>(entries)) {}
    std::unique_ptr<Board13> pristine;
    std::unique_ptr<Board13> board;
    std::unique_ptr<HashTable6> table;
};

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "\n*** fuzz invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// ---- Output ------------------------------------------------------------------

inline std::string& output() {
    static std::string text;
    return text;
}

inline std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
}

inline int64_t& bestmoveCount() {
    static int64_t n = 0;
    return n;
}

inline void resetOutput() {
    output().clear();
    lines().clear();
    bestmoveCount() = 0;
}

// Called by the platform layer at every line end.
inline void lineDone() {
    std::string line;
    line.swap(output());
    for (const char* bad : {"info string HASH ERROR!", "info string Hash error line: ", "info string Ply: "})
        if (line.rfind(bad, 0) == 0) fail("the engine printed \"" + line.substr(0, 200) + "\"");
    if (line.rfind("bestmove ", 0) == 0) bestmoveCount()++;
    // Keep the recent lines only: a long input must not grow memory.
    if (lines().size() >= 4096) lines().erase(lines().begin(), lines().begin() + 2048);
    lines().push_back(std::move(line));
}

// ---- Board -------------------------------------------------------------------

inline bool playing(int32_t s) { return s >= 48 && s < 176 && (s & 15) < 8; }

inline std::string where(const char* step) {
    return step ? std::string(" (after ") + step + ")" : std::string();
}

inline void borders(const Board13& b, const char* step = nullptr) {
    for (int32_t s = 0; s < 256; s++) {
        const int32_t p = b.squares[s];
        if (!playing(s)) {
            if (p != Board13::Border)
                fail("cell " + std::to_string(s) + " of the frame holds " + std::to_string(p) + where(step));
        } else if (p < 0 || p > Board13::EmptySquare) {
            fail("square " + std::to_string(s) + " holds code " + std::to_string(p) + where(step));
        }
    }
}

// Number of kings of a colour on the board.
inline int kingCount(const Board13& b, int32_t colour) {
    const int32_t king = colour | Board13::WhiteKing;
    int n = 0;
    for (int32_t s = 0; s < 256; s++)
        if (playing(s) && b.squares[s] == king) n++;
    return n;
}

// A colour whose king was placed (and not taken since) has it on its king
// square.
inline void kings(const Board13& b, bool white, bool black, const char* step = nullptr) {
    if (white &&
        (b.whitekingpos < 0 || b.whitekingpos > 255 || b.squares[b.whitekingpos] != Board13::WhiteKing))
        fail("white king square " + std::to_string(b.whitekingpos) + " holds no white king" + where(step));
    if (black &&
        (b.blackkingpos < 0 || b.blackkingpos > 255 || b.squares[b.blackkingpos] != Board13::BlackKing))
        fail("black king square " + std::to_string(b.blackkingpos) + " holds no black king" + where(step));
}

// Kings in a position whose history the caller does not follow: a colour
// with exactly one king on the board has it on its king square.
inline void singleKings(const Board13& b, const char* step = nullptr) {
    kings(b, kingCount(b, Board13::White) == 1, kingCount(b, Board13::Black) == 1, step);
}

// Kings over a run whose moves the caller does not follow one by one (move
// input and the search may take a king of an absurd position): a colour
// with exactly one king has it on its king square, unless the colour has
// had two or more kings in this run, when taking one may leave the square
// of the other unrecorded.
class KingWatch {
   public:
    void check(const Board13& b, const char* step = nullptr) {
        bool test[2];
        for (int side = 0; side < 2; side++) {
            const int n = kingCount(b, side * 8);
            if (n > 1) multi[side] = true;
            test[side] = n == 1 && !multi[side];
        }
        kings(b, test[0], test[1], step);
    }

   private:
    bool multi[2] = {false, false};
};

constexpr int32_t countIncrement(int32_t type) { return type == 0 ? 1 : 1 << (2 * type + 2); }

// The incremental summaries against a recount from the squares.
inline void summaries(const Board13& b, const char* step = nullptr) {
    int32_t low = 0, high = 0, material = 0, counts[2] = {0, 0};
    uint64_t pawns[2] = {0, 0}, occupied[2] = {0, 0}, rooks[2] = {0, 0};
    int32_t advance[2] = {0, 0};
    for (int32_t s = 0; s < 256; s++) {
        if (!playing(s)) continue;
        const int32_t p = b.squares[s];
        if (p == Board13::EmptySquare) continue;
        const int32_t bit = Board13::moveBitpos(s);
        low ^= b.hashcodes[p][bit];
        high ^= b.hashcodes[p][64 + bit];
        material += tables::figureValue[static_cast<size_t>(p)];
        if ((p & 7) != 7) counts[p >> 3] += countIncrement(p & 7);
        if (p == Board13::WhitePawn) pawns[0] |= 1ULL << bit;
        if (p == Board13::BlackPawn) pawns[1] |= 1ULL << bit;
        occupied[p >> 3] |= 1ULL << bit;
        if ((p & 7) == 4) rooks[p >> 3] |= 1ULL << bit;
        if (p == Board13::WhitePawn) advance[0] += 6 - (bit >> 3);
        if (p == Board13::BlackPawn) advance[1] += (bit >> 3) - 1;
    }
    if (low != b.hashLow || high != b.hashHigh)
        fail("keys " + std::to_string(b.hashLow) + "," + std::to_string(b.hashHigh) +
             " but the pieces give " + std::to_string(low) + "," + std::to_string(high) + where(step));
    if (material != b.material)
        fail("material " + std::to_string(b.material) + " != " + std::to_string(material) + where(step));
    if (counts[0] != b.whitepieces || counts[1] != b.blackpieces)
        fail("packed piece counts differ from the squares" + where(step));
    if (pawns[0] != b.whitepawns || pawns[1] != b.blackpawns)
        fail("pawn sets differ from the squares" + where(step));
    if (occupied[0] != b.whiteoccupied || occupied[1] != b.blackoccupied)
        fail("occupied sets differ from the squares" + where(step));
    if (rooks[0] != b.whiterooks || rooks[1] != b.blackrooks)
        fail("rook sets differ from the squares" + where(step));
    if (advance[0] != b.wpawnadvance || advance[1] != b.bpawnadvance)
        fail("pawn-advance sums differ from the squares" + where(step));
}

inline void board(const Board13& b, const char* step = nullptr) {
    borders(b, step);
    summaries(b, step);
}

}  // namespace fuzzcheck
