// PlusReporter: the lines obrix-plus prints during a search, in the shape
// interfaces read: one "info depth ..." line per finished iteration (one
// per line of a multi-line search), new best moves and bounds of an
// iteration that runs longer than a second, the move being searched once a
// second, and "bestmove" once the answer may be given.
#pragma once

#include <cstdint>
#include <string>

#include "plus/PlusLimits.h"
#include "search/SearchReporter.h"

class PlusReporter final : public SearchReporter {
   public:
    explicit PlusReporter(PlusLimits& searchLimits) : limits(searchLimits) {}

    // Before each search.
    void reset();
    // Of a multi-line search, the first lines lines are shown (the search
    // may run more than the interface asked for).
    void showLines(int32_t lines) { shownLines = lines; }

    void rootBound(Game14& g, int32_t move, int32_t depth, int32_t value, bool always) override;
    void rootBest(Game14& g, int32_t depth, int32_t value) override;
    void periodic(Game14& g, int64_t elapsed) override;
    void iterationDone(Game14& g, int32_t depth, int32_t value, int64_t elapsed) override;
    void searchDone(Game14& g, int32_t value, int64_t elapsed) override;
    void bestMove(Game14& g, int32_t answer, int32_t ponder) override;

    // The score as the protocol writes it: "cp X" or "mate N" (negative when
    // the side to move is mated), from the side to move's point of view.
    static std::string scoreText(int32_t value);
    // Stored entries per thousand among the first thousand entries.
    static int32_t hashfull(const Game14& g);

    // One "info" line; bound is "", " lowerbound" or " upperbound".
    void infoLine(Game14& g, int32_t depth, int32_t multipv, int32_t value, const char* bound,
                  const std::string& pv);

   private:

    PlusLimits& limits;
    int32_t shownLines = INT32_MAX;
    int64_t lastCurrmove = 0;
    // The first move of the last line printed, and the best move's last
    // known value, so that the last line printed always shows the answer.
    int32_t lastShown = 0, lastValue = 0, lastDepth = 0;
    // The answer's line when it was proven, and at which depth.
    int32_t bestDepth = 0;
    std::string bestLine;
};
