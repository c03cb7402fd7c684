// Game14: the game controller. It owns the state of the game (the move
// history shared by the game record and the search, the clock fields the
// front end sets) and runs the search on the one thread.
//
// Members are defined by subsystem:
//   search/game.cpp        construction, initGame, move input, history
//   search/driver.cpp      search (iterative deepening)
//   search/reporting.cpp   clock, time budget, polls (pollGates), output
//                          lines, the root's reports, print
//   search/alphabeta.cpp   alphaBeta, quiescenceReply, fullWidth and its
//                          steps
//   search/selective.cpp   historyCredit and the conditions of the
//                          selective steps not inline
//   search/quiesce.cpp     Quiesc, quiesceCaptures
//   here, inline           adjustMateScore, prefetchAfter and the simpler
//                          conditions of the selective steps
// Legality tests come from movegen/legality.h.
//   search/selector.cpp    MoveSelector, Killers
//   eval/eval.cpp          Eval
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/Board13.h"
#include "search/HashTable6.h"
#include "search/InputPoller.h"
#include "search/SearchLimits.h"
#include "search/SearchPly.h"
#include "search/SearchReporter.h"

class Game14 {
   public:
    static constexpr int32_t MATESCORE = 32000;
    static constexpr int32_t WHITE = 0, BLACK = 8;
    static constexpr int32_t WhiteKing = 7, BlackKing = 15, WhiteKnight = 1;
    static constexpr int8_t ALPHANODE = 1, BETANODE = 2, PVNODE = 3;
    static constexpr int32_t PVMAX = 20;

    // The move selector's stages in the order a node goes through them; a
    // stage with nothing to give falls through to the next in the same call.
    enum Stage : int32_t {
        HashMoveStage = 0,  // the stored move, wherever it sits
        ShallowStage = 1,   // above depth 99: everything by shallow-search score
        CaptureStage = 2,   // captures, promotions and castling by value
        KillerStage = 3,    // the parent's refutation, among the quiet moves
        LateMarkStage = 4,  // hands out nothing: marks that the late moves begin
        QuietStage = 5,     // the rest by history value: the late moves
    };

    // Slots of a move-history entry.
    static constexpr int BEST = 0, ACTUAL = 1, HISTORY1 = 2, MOBILITY = 3, HISTORYMATE = 4, THREAT = 5,
                         FLAGS = 6, LEGALS = 7;

    // The history holds the longest game a controller can send (a game
    // under the fifty-move rule lasts fewer than 12,000 plies) plus the
    // deepest search line on top of it.
    static constexpr int32_t Maxgameplies = 12000;
    static constexpr int32_t Maxmovenumber = Maxgameplies + 2 * Board13::Maxply;

    // ---- References ---------------------------------------------------------
    Board13& b;
    HashTable6& ht;
    // Where this controller marks the positions of its game and search
    // path: the table itself, or, for a thread that shares the table with
    // others, a table of its own, so that no thread sees another's path.
    HashTable6& marks;
    // The last probe of the table (each thread has its own).
    HashTable6::Probe probe;
    InputPoller* uci = nullptr;
    // When to stop and what to print: the classic rules unless a front end
    // sets its own.
    ClassicLimits classiclimits;
    ClassicReporter classicreporter;
    SearchLimits* limits = &classiclimits;
    SearchReporter* reporter = &classicreporter;

    // ---- Game state -----------------------------------------------------------
    int32_t turn = 0;
    std::vector<int32_t> movehistory;  // Maxmovenumber entries of 8 slots
    int32_t historyindex = 0;
    // Repetition marks made by the game's moves (hashLow, side index): a new
    // game from the start position removes just these instead of sweeping
    // all 4,194,304 slots, which took about 100 ms per "position" command.
    std::vector<std::pair<int32_t, int32_t>> gamemarks;

    // ---- Clock and settings -------------------------------------------------
    int32_t time = 300;
    int32_t inc = 0;
    int32_t moves = 0;
    bool ponder = false;
    bool stopflag = false;  // the "stop" field; stop() sets it
    bool debug = false;
    int8_t debugdepth = 2;
    int32_t MAXMOVES = 0;
    // Last iteration of a search outside debug mode (the bench lowers it).
    int32_t depthlimit = 64;
    // Iterations skipped by a search that helps another: in blocks of
    // skipsize depths, every other block, shifted by skipphase; so that
    // helpers spread over the depths instead of searching the main
    // search's. 0: none skipped.
    int32_t skipsize = 0, skipphase = 0;
    bool skipsIteration(int32_t d) const { return skipsize != 0 && ((d + skipphase) / skipsize) % 2 != 0; }

    // ---- Search results and counters ----------------------------------------
    int32_t bestmove = 0, pondermove = 0;
    int8_t depth = 0;
    int32_t maxply = 0;
    int64_t counter = 0, qnodes = 0;
    int32_t fullnodes = 0, captureextensions = 0;
    int64_t starttime = 0, limit = 0, infoupdate = 0;
    // Quiescence moves after which the next poll is due even though the
    // counted moves have not reached limit: a tree of promotion races can
    // make millions of quiescence moves per counted move and would never
    // look at the clock or the input. Ordinary searches poll well before
    // (at most about 400,000 quiescence moves between two polls in the
    // bench positions to depth 10), so for them nothing changes; at some
    // 4 million moves per second the gap is a quarter of a second.
    static constexpr int64_t QuiescencePollGap = 1000000;
    int64_t qlimit = 0;
    // Quiescence moves have run past the gap since the last poll.
    bool quiescenceOverdue() const { return !debug && qnodes > qlimit; }
    bool printflag = false;
    std::string pv;
    int8_t pvlenght = 0;
    std::string infostring;
    int32_t iidflag = 0;

    // Noise under a node limit: uniform in [-3, 2], seeded once.
    std::mt19937 noise;

    // ---- Root lines --------------------------------------------------------
    // A search of several lines (multipv above 1) or of some root moves
    // only (the root filter) searches the root once per line, each time
    // without the moves of the lines above it. With one line and no filter
    // the root is searched as a node like any other.
    struct RootLine {
        int32_t move = 0, ponder = 0, value = 0;
        std::string pv;
    };
    int32_t multipv = 1;
    // The root moves the search may play, when rootfilter is set; the
    // lines of an iteration, best first.
    bool rootfilter = false;
    std::vector<int32_t> rootallowed;
    std::vector<RootLine> rootlines;
    int32_t rootlinesdone = 0;
    // Whether move may be searched at the root of a filtered search: in
    // rootallowed and not yet a line of this iteration.
    bool rootAllows(int32_t move) const;

    // ---- search/game.cpp ------------------------------------------------------
    Game14(Board13& board, HashTable6& table, uint32_t noiseSeed = 12345);
    Game14(Board13& board, HashTable6& table, HashTable6& markTable, uint32_t noiseSeed);
    void initGame(bool newgame);
    void move(const std::string& text);
    // The generated move of the side to move that text names (castling as
    // the king's move, a promotion with or without its letter), or 0. The
    // generation consumes epsquare and ghostking; a caller that does not
    // make the move restores them. text receives the name as the board
    // reads it.
    int32_t lookupMove(const std::string& input, std::string& text);
    // Makes found, a move lookupMove returned for input, as a game move.
    void playMove(int32_t found, const std::string& input);
    void stop() { stopflag = true; }
    // Takes over lead's game to search beside it: a copy of its board and
    // game history, its root settings (lines, root filter, last depth), and
    // its game's repetition marks, made again in this controller's own
    // marks table after the last game's are taken back. Copies into room
    // made at construction: nothing allocates after the first time.
    void followGame(const Game14& lead);

    void setHistory(int32_t index, int slot, int32_t value) {
        if (index >= 0 && index < Maxmovenumber) movehistory[static_cast<size_t>(index) * 8 + slot] = value;
    }
    int32_t getHistory(int32_t index, int slot) const {
        return (index >= 0 && index < Maxmovenumber) ? movehistory[static_cast<size_t>(index) * 8 + slot] : 0;
    }
    // The slots of entry index, unchecked: for the search's own entries,
    // which its guard against the end of the history keeps in range
    // (historyindex is never negative).
    int32_t* historyEntry(int32_t index) { return movehistory.data() + static_cast<size_t>(index) * 8; }
    void clearHistory(int32_t index) {
        for (int s = 0; s < 8; s++) setHistory(index, s, 0);
    }

    // ---- eval/eval.cpp --------------------------------------------------------
    int32_t Eval(int32_t c);

    // ---- search/reporting.cpp -------------------------------------------------
    static int64_t now();
    int32_t timelimit() const;
    bool checkTime();
    static std::string score(int32_t v);
    std::string collectPV(int32_t side);
    // The table's line from the current position, colour to move, up to
    // its first move that is not legal (collectPV plays what it finds).
    // Walked on a copy of the board: the legality tests' generations must
    // not touch what the running search keeps on the board.
    std::string legalPV(int32_t colour);
    std::unique_ptr<Board13> pvboard;
    // The table's move for the position after move of colour, when it is
    // a legal reply there; else 0. Played on a copy of the board.
    int32_t replyInTable(int32_t move, int32_t colour);
    void print();
    void printLine(int32_t k, int32_t value, int32_t move, int32_t depth, int32_t alpha, int32_t beta);
    void progressLine(int32_t d, int32_t value, int64_t t, const std::string& variation);

    // ---- search/driver.cpp ----------------------------------------------------
    void search(int32_t colour);
    // One iteration of a multi-line or filtered search: the root once per
    // line. Returns the best line's value.
    int32_t searchRootLines(int32_t depth, int32_t colour, int32_t prevmove);

    // ---- search/alphabeta.cpp, search/quiesce.cpp -----------------------------
    // The search line, one record per level (search/SearchPly.h), built
    // with the controller. Each level below the root is a move's child (one
    // ply deeper) or a null move's child (the same ply), which never passes
    // again (the slot below it reads 0): a node at ply p stands at most at
    // level 2p + 1. No node at ply Maxply makes a move, so 2 * Maxply + 2
    // records hold the longest line.
    static constexpr int32_t Stackplies = 2 * Board13::Maxply + 2;
    SearchPly searchstack[Stackplies];

    // A search from the bottom of the line: the driver's root call (and the
    // tests'). It writes the root's record and runs its node.
    int32_t alphaBeta(int32_t alpha, int32_t beta, int32_t depth, int32_t colour, int32_t prevmove,
                      int8_t node, int32_t bonus, int32_t killer, int8_t nullmove);
    int32_t Quiesc(int32_t alpha, int32_t beta, int32_t colour, int32_t bonus);
    // The nodes: ss is the node's record, which its parent has written.
    int32_t alphaBeta(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth);
    int32_t Quiesc(SearchPly* ss, int32_t alpha, int32_t beta);
    // alphaBeta for a capture of quiescence, the most frequent node: depth
    // 0, the capture in a register, and (written into the record only when
    // the reply turns out to be full-width) an exact node, no killer, no
    // null move before it.
    int32_t quiescenceReply(SearchPly* ss, int32_t alpha, int32_t beta, int32_t capture);
    // The entry steps of both, inline in each (search/alphabeta.cpp).
    template <bool CaptureReply>
    int32_t enterNode(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth, int32_t prevmove);
    // Quiescence after the stand-pat test: e is the static score.
    int32_t quiesceCaptures(SearchPly* ss, int32_t alpha, int32_t beta, int32_t e);
    // The node after its horizon test: the table, the selective steps and
    // the generation, then its moves.
    int32_t fullWidth(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth);
    // A table hit at a full-width node (the entry in probe): true when the
    // stored result answers the node, with the score probe.v; else a stored
    // mate may still raise alpha.
    bool tableSettles(int32_t& alpha, int32_t beta, int32_t depth, int32_t side);
    // The null-move search's score, from this node's side.
    int32_t nullMoveValue(SearchPly* ss, int32_t beta, int32_t depth);
    // Internal iterative deepening: the best move of a shallower search of
    // this node, to try first.
    int32_t iidMove(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth);
    // The node's move loop and its exit (search/alphabeta.cpp).
    class MoveSelector;
    struct MoveLoop;
    int32_t searchMoves(SearchPly* ss, MoveLoop& loop);
    // One move of the loop: counted, made, searched, taken back. The value
    // is from this node's side.
    int32_t searchMove(SearchPly* ss, MoveLoop& loop, int32_t move);
    // The made move's score: refused, drawn, or its child's search.
    int32_t replyValue(SearchPly* ss, MoveLoop& loop, int32_t move);
    // What the loop keeps of a searched move: best score, window, the
    // children's node type, killers. False when the move fails high.
    bool scoreMove(SearchPly* ss, MoveLoop& loop, int32_t move, int32_t value);

    // Root reporting (search/reporting.cpp). A new answer: the move and its ponder move, with a
    // progress line always or only under printflag or debug.
    void rootAnswer(int32_t move, int32_t ponder, int32_t depth, int32_t value, bool always);
    // A new best that raised alpha: stored, and reported with its line.
    void rootBest(int32_t move, int32_t ponder, int32_t depth, int32_t value, int32_t side);
    // The root move being searched, for the periodic line.
    void rootCurrentMove(int32_t depth, int32_t move, int32_t movenumber);
    // Debug trace of a null move that held beta.
    void traceNullMove(int32_t e, int32_t value, int32_t depth, int32_t alpha, int32_t beta);
    // A mate score one ply nearer the root moves one point toward 0.
    static constexpr int32_t adjustMateScore(int32_t v) {
        return v < -31900 ? v + 1 : (v > 31900 ? v - 1 : v);
    }

    // Node helpers (searchPoll and prefetchAfter inline, historyCredit in
    // search/selective.cpp).
    // The poll after each move of a full-width node: node limit, clock,
    // input. True when the node must return at once. Inline up to the
    // gates, which nearly every move finds closed.
    bool searchPoll() {
        if (MAXMOVES == 0 && counter <= limit && qnodes <= qlimit) return false;
        return pollGates();
    }
    // The poll past a gate that may be open (search/reporting.cpp).
    bool pollGates();
    // Starts loading the table bucket the reply to move probes, when it
    // probes (its repetition mark seldom reaches the table at all).
    [[gnu::always_inline]] void prefetchAfter(int32_t move, int32_t side, bool replyProbes) const {
        if (replyProbes) ht.prefetchBucket(b.hashLowAfter(move), 1 - side);
    }
    // Adds the ordering credit of a move reached at depth to the board's
    // history counter, saturating so that no counter turns negative.
    void historyCredit(int32_t move, int32_t depth);
    // First root move of this search that scored above -31900: the answer
    // when the search stops before any root report.
    int32_t rootmove = 0;
    // The last root move that raised alpha with an exact value (in a
    // multi-line search, the best line's). With
    // answerexact set, it is the answer; otherwise (the classic answer) a
    // move whose scout search beat alpha answers even when its re-search
    // then failed or never finished.
    bool answerexact = false;
    int32_t exactbest = 0;

    // Conditions of the selective steps, as the node applies them (those
    // with a body elsewhere are in search/selective.cpp).
    // Whether prevmove was a king move (castling included) that left its king
    // capturable: the king stands on, or castled across, a square that
    // colour attacks. Only this node's generation would find the king
    // capture; a static cutoff or a null move before it would score the
    // illegal move as a real one, so the node skips both. After a legal king
    // move they apply as after any other move. Costs nothing unless prevmove
    // moved a king.
    bool kingLeftCapturable(int32_t prevmove, int32_t colour) const;
    // Static cutoff: one ply above the horizon, far above beta.
    static bool staticCutoff(int32_t e, int32_t beta, int32_t depth, bool check, bool kingCapturable) {
        return e - 50 > beta && depth == 1 && !check && !kingCapturable;
    }
    // Recapture extension: this move and the own move two plies up both
    // took a piece other than a pawn (or castled).
    bool recaptureExtends(int32_t prevmove, bool check, int8_t nullmove, int32_t h) const;
    // Null move: deep enough, not in check, some piece besides pawns and
    // kings on the board, the static score at beta, and a real move before.
    bool nullMoveAllowed(int32_t depth, bool check, int32_t e, int32_t beta, int32_t h,
                         bool kingCapturable) const;
    // Threat extension: the move that led here attacks the piece the stored
    // move would move, and losing the difference would drop below alpha.
    bool threatExtends(int32_t prevmove, int32_t hashmove, bool check, bool captureExtended, int32_t e,
                       int32_t alpha) const;
    // Internal iterative deepening: an expected exact or cut node without a
    // stored move, with more than 2 plies to go.
    static bool iidApplies(int8_t node, int32_t hashmove, int32_t depth) {
        return (node == PVNODE || node == BETANODE) && hashmove == 0 && depth > 2;
    }
    // Late-move reduction: a quiet move from the selector's last stage at a
    // node that has not raised alpha after three moves that counted.
    static bool lmrApplies(int8_t node, int32_t depth, int8_t legalmoves, bool check, int32_t move,
                           Stage searchstate, int8_t nullmove) {
        return node == ALPHANODE && depth > 4 && legalmoves >= 3 && !check && !Board13::moveIsCapture(move) &&
               searchstate >= QuietStage && nullmove == 0;
    }

    // ---- search/selector.cpp --------------------------------------------------
    // Hands out the moves of one node in stages: hash move, captures by
    // value, killer, the rest by value. Lives on the node's stack.
    class MoveSelector {
       public:
        // Full-width node: generates all moves.
        MoveSelector(Game14& g, int32_t colour);
        // Quiescence node: generates the capture side only.
        MoveSelector(Game14& g, int32_t colour, int32_t unusedDepth);

        // Inline while the quiet stage hands out the moves it has sorted;
        // selectStage does the rest.
        int32_t selectMove(int32_t hashmove, int32_t killer, int32_t depth) {
            if (sorted == QuietStage) return handOut();
            return selectStage(hashmove, killer, depth);
        }
        int32_t selectStage(int32_t hashmove, int32_t killer, int32_t depth);
        // The same for quiescence (no stored move, no killer, depth 0).
        int32_t selectCapture();
        int32_t nextBest(int32_t type);
        // The capture stage's and the quiet stage's picks: the order of
        // nextBest(0) and nextBest(1), from moves sorted once (Marked as for
        // sortSide).
        template <bool Marked>
        int32_t nextCapture();
        int32_t nextQuiet();
        // The move the selector hands out next, when its stage has sorted
        // its moves already; else 0.
        int32_t peekNext() const;
        // The ordering searches of the node whose record is ss.
        void shortCaptures(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth);
        void shortMoves(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth);

        Game14& g;
        Stage searchstate = HashMoveStage;
        int32_t c = 0;
        int32_t score = -32000;
        int32_t index = 0;

        // A sorted entry holds the value, biased so that unsigned order is
        // signed order, above the move (sortKey in search/selector.cpp).
        static constexpr int32_t keyValue(uint64_t key) {
            return static_cast<int32_t>(static_cast<uint32_t>(key >> 32) ^ 0x80000000u);
        }
        static constexpr int32_t keyMove(uint64_t key) {
            return static_cast<int32_t>(static_cast<uint32_t>(key));
        }

       private:
        // Copies the moves still on one side of the ply's region (step +2:
        // the quiet side, value above the move; -2: the capture side, value
        // below) into keys, stably and highest value first: handing them out
        // in that order is exactly what repeated scans would do (a scan keeps
        // the first of equal values). The list itself stays as it is: only
        // the selector reads it from then on. Returns the slot of the side's
        // end marker. Marked: the side may hold the mark of a move handed out
        // already; quiescence's never does, nothing is taken out before its
        // captures.
        template <bool Marked>
        int32_t sortSide(int32_t first, int32_t step);
        // The next sorted move, or 0 at the end.
        int32_t handOut() {
            // A scan hands out nothing that is not above -32000, so neither
            // is the end bound.
            const uint64_t key = keys[next];
            if (keyValue(key) > -32000) {
                score = keyValue(key);
                next++;
                return keyMove(key);
            }
            score = -32000;
            return 0;
        }
        // The stage whose side keys holds (CaptureStage or QuietStage, else
        // HashMoveStage for none) and its next key. keys[0] is a bound
        // above every key; the sorted keys end with one of value -32000.
        Stage sorted = HashMoveStage;
        int32_t next = 0;
        // A region's sides hold (Maxmoves - 4) / 2 moves: room for both
        // bounds.
        uint64_t keys[Board13::Maxmoves / 2];
    };

    // Replies that refuted moves of one node, most frequent first.
    class Killers {
       public:
        Killers() = default;
        // An empty table after insert(first, 32000), without the call: the
        // first slot holds first once (0 included, which keeps value 0).
        explicit Killers(int32_t first) : killer1(first), val1(first != 0 ? 32000 : 0), count1(1) {}
        void insert(int32_t move, int32_t val);
        int32_t getBest() const { return killer1; }

        int32_t killer1 = 0, killer2 = 0, killer3 = 0;
        int32_t val1 = 0, val2 = 0, val3 = 0;
        int8_t count1 = 0, count2 = 0, count3 = 0;
    };
};
