// GoRequest: the limits of one "go" command, read from its keywords in any
// order, as interfaces write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GoRequest {
    // Clock fields in milliseconds; -1 where the command gave none.
    int64_t wtime = -1, btime = -1, winc = 0, binc = 0;
    int32_t movestogo = 0;
    int32_t depth = 0;    // 0: no depth limit
    int64_t nodes = 0;    // 0: no node limit
    int64_t movetime = 0; // 0: none
    int32_t mate = 0;     // 0: none
    bool infinite = false, ponder = false;
    std::vector<std::string> searchmoves;

    // Whether a clock is given for the side to move (0 White, 8 Black).
    bool hasClock(int32_t colour) const { return (colour == 0 ? wtime : btime) >= 0; }
};

// Reads tokens[1..] of a "go" line into request. Returns an empty string,
// or what is wrong with the line (then request is unusable).
std::string parseGo(const std::vector<std::string>& tokens, GoRequest& request);

// A whole decimal number in the range of int64_t (a leading sign allowed,
// values beyond the range clamped to it). False for anything else.
bool parseInteger(const std::string& text, int64_t& value);
