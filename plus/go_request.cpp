// The "go" keywords. Numbers may be negative (an interface that let a clock
// run out writes "wtime -12"): they read as 0. Values beyond the range of
// a limit are clamped to it.
#include <algorithm>
#include <charconv>
#include <limits>

#include "plus/GoRequest.h"

// The whole text must be a number, so "12x" is refused; after a false return value may still have
// been overwritten with the leading digits.
bool parseInteger(const std::string& text, int64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but no plus, so a plus is stepped over here.
    if (first != last && *first == '+') first++;
    if (first == last) return false;
    auto [ptr, ec] = std::from_chars(first, last, value, 10);
    // Tested before the range: an overlong number still leaves ptr behind its last digit, so
    // trailing junk is refused rather than saturated.
    if (ptr != last) return false;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves value alone on overflow, so the sign picks the end of the range; the
        // caller's clamp then brings it down.
        value = *first == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        return true;
    }
    return ec == std::errc();
}

namespace {

// These words also end a searchmoves list. One added here without a branch in parseGo would have
// its number read and dropped.
constexpr const char* Keywords[] = {"wtime",    "btime", "winc",     "binc",   "movestogo",  "depth",
                                    "nodes",    "mate",  "movetime", "infinite", "ponder", "searchmoves"};

bool isKeyword(const std::string& token) {
    return std::find(std::begin(Keywords), std::end(Keywords), token) != std::end(Keywords);
}

int64_t clampTo(int64_t v, int64_t low, int64_t high) { return std::clamp(v, low, high); }

}  // namespace

// Returns an empty string or the complaint; fields read before an error stay set in r. A repeated
// number keyword overwrites the earlier one, while searchmoves accumulate.
std::string parseGo(const std::vector<std::string>& tokens, GoRequest& r) {
    constexpr int64_t MaxMillis = int64_t{1} << 40;  // some 35 years
    for (size_t i = 1; i < tokens.size(); i++) {
        const std::string& key = tokens[i];
        if (key == "infinite") {
            r.infinite = true;
            continue;
        }
        if (key == "ponder") {
            r.ponder = true;
            continue;
        }
        if (key == "searchmoves") {
            while (i + 1 < tokens.size() && !isKeyword(tokens[i + 1])) r.searchmoves.push_back(tokens[++i]);
            if (r.searchmoves.empty()) return "searchmoves needs at least one move";
            continue;
        }
        if (!isKeyword(key)) return "unknown go keyword \"" + key + "\"";
        int64_t v = 0;
        if (i + 1 >= tokens.size()) return key + " needs a number";
        if (!parseInteger(tokens[i + 1], v)) return key + " needs a number, not \"" + tokens[i + 1] + "\"";
        i++;
        if (key == "wtime") r.wtime = clampTo(v, 0, MaxMillis);
        if (key == "btime") r.btime = clampTo(v, 0, MaxMillis);
        if (key == "winc") r.winc = clampTo(v, 0, MaxMillis);
        if (key == "binc") r.binc = clampTo(v, 0, MaxMillis);
        if (key == "movestogo") r.movestogo = static_cast<int32_t>(clampTo(v, 0, 1000));
        // From here the floor is 1, not 0: "depth 0" and "depth -3" both read as 1.
        if (key == "depth") r.depth = static_cast<int32_t>(clampTo(v, 1, 64));
        if (key == "nodes") r.nodes = clampTo(v, 1, std::numeric_limits<int64_t>::max());
        if (key == "mate") r.mate = static_cast<int32_t>(clampTo(v, 1, 100));
        if (key == "movetime") r.movetime = clampTo(v, 1, MaxMillis);
    }
    return {};
}
