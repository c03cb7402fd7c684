// ObrixPlus: the front end of obrix-plus, the engine for today's
// interfaces. The same board, generation, evaluation and search as the
// classic engine, behind the whole protocol: every "go" keyword in any
// order, six-field FENs, options, a time manager, multi-line analysis.
//
// Threads: the reader (main) thread runs command() for each input line;
// a search runs on a thread of its own, and with the Threads option above
// 1 the helpers (HelperPool) search beside it. While it runs, the reader answers
// "isready", "uci", "stop" and "ponderhit" at once; a command that changes
// the position, the table or the settings first stops the search and
// waits for its answer, so no command is lost and nothing hangs.
//
//   command       while a search runs
//   uci, isready  answered at once
//   stop          the search answers now
//   ponderhit     the search goes on with the clock running
//   quit          stops the search; the engine ends after its answer
//   position, go, setoption, ucinewgame, bench
//                 the search is stopped and answers first
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/Board13.h"
#include "platform/platform.h"
#include "plus/HelperPool.h"
#include "plus/LevelReporter.h"
#include "plus/PlusLimits.h"
#include "plus/PlusReporter.h"
#include "plus/Skill.h"
#include "search/Game14.h"
#include "search/HashTable6.h"

class ObrixPlus {
   public:
    static constexpr const char* Name = "Obrix Plus 4v18";
    static constexpr int32_t DefaultHashMiB = 128, MaxHashMiB = 32768;
    static constexpr int32_t MaxMultiPV = 256, MaxMoveOverhead = 5000, DefaultMoveOverhead = 30;
    static constexpr int32_t MaxThreads = 1024;
    // The search recurses up to some 160 levels with a move list's keys in
    // each frame; a generous stack of its own keeps every searching thread
    // off any system limit.
    static constexpr size_t SearchStack = size_t{64} << 20;
    // Input lines longer than this are refused whole: the longest game the
    // history takes, in coordinate moves, fits several times.
    static constexpr size_t MaxLine = 256 * 1024;

    // seed draws the position keys (the bench fixes it; play takes the clock).
    explicit ObrixPlus(uint64_t seed);
    ~ObrixPlus();

    // One input line (without its line feed) of length bytes, of which
    // line holds at most MaxLine. Returns false after "quit".
    bool command(const std::string& line, size_t length);
    bool command(const std::string& line) { return command(line, line.size()); }
    // The input has ended: an infinite or pondering search is stopped, a
    // timed one answers in its time.
    void endOfInput();
    // Waits for a running search's answer.
    void waitForSearch();
    bool searching() const { return searchThread.joinable() && !searchDone.load(); }

    // The bench: a fixed list of positions searched to depth, node counts
    // per position and the total; with threads threads searching.
    static int bench(int32_t depth, int32_t threads = 1);

    // Reader-side state, for the tests.
    Board13& board() { return *board_; }
    Game14& game() { return *game_; }
    int32_t hashMiB() const { return hashMiB_; }
    int32_t multiPV() const { return multipv_; }
    int32_t moveOverhead() const { return moveOverhead_; }
    int32_t threads() const { return threads_; }
    const HelperPool& helperPool() const { return helpers; }
    bool ponderOption() const { return ponder_; }
    const Skill& skill() const { return skill_; }

   private:
    void uci();
    void isready();
    void position(const std::vector<std::string>& tokens);
    void go(const std::vector<std::string>& tokens);
    void setoption(const std::vector<std::string>& tokens);
    void newGame();
    // Stops a running search and waits for its answer.
    void finishSearch();
    // Table of entries fitting in mib MiB; false (and the old table kept)
    // when the memory cannot be had.
    bool resizeTable(int32_t mib);
    // The game's repetition marks, written again after the table was
    // cleared or replaced.
    void remarkGame();
    // Plays text as a game move; false when it is not legal here.
    bool playGameMove(const std::string& text);
    // The legal root moves as move words (one per promotion square).
    std::vector<int32_t> legalRootMoves();
    // Move word of a legal move text, or 0.
    int32_t legalMoveWord(const std::string& text);
    // The threads that search: the main one and count - 1 helpers.
    void setThreads(int32_t count);

    std::unique_ptr<Board13> board_;
    std::unique_ptr<HashTable6> table_;
    std::unique_ptr<Game14> game_;
    HelperPool helpers{*table_};
    PlusLimits limits;
    PlusReporter reporter{limits};
    // The playing level (UCI_LimitStrength, UCI_Elo) and its searches.
    Skill skill_;
    LevelReporter levelReporter{reporter, limits};
    int32_t turn = 0;

    int32_t hashMiB_ = DefaultHashMiB;
    int32_t multipv_ = 1;
    int32_t moveOverhead_ = DefaultMoveOverhead;
    int32_t threads_ = 1;
    bool ponder_ = false;
    bool tableResident = false;

    platform::Thread searchThread;
    std::atomic<bool> searchDone{true};
    bool quitting = false;
};
