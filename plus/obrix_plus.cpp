// obrix-plus: construction, the command table, the search thread.
#include <algorithm>
#include <cctype>
#include <new>

#include "movegen/legality.h"
#include "plus/ObrixPlus.h"
#include "plus/Tokens.h"

namespace {

// Entries of the largest power of two that fits in mib MiB.
int32_t entriesFor(int32_t mib) {
    // The shift is done in 64 bits, since 2048 MiB is already 2^31 bytes. The loop doubles from 1,
    // so even a tiny size gives one entry, and its bound of 2^30 entries keeps the result inside
    // int32_t.
    const uint64_t bytes = static_cast<uint64_t>(mib) << 20;
    uint64_t entries = 1;
    while (entries * 2 * HashTable6::WORDS * sizeof(int32_t) <= bytes && entries * 2 <= (uint64_t{1} << 30))
        entries *= 2;
    return static_cast<int32_t>(entries);
}

}  // namespace

// Game14 keeps references to the board and the table, so both objects must stay in place as long
// as the game does; resizeTable therefore resizes the table it has instead of making another.
ObrixPlus::ObrixPlus(uint64_t seed)
    : board_(std::make_unique<Board13>(seed, 0)),
      table_(std::make_unique<HashTable6>(entriesFor(DefaultHashMiB), HashTable6::Quiet{})),
      game_(std::make_unique<Game14>(*board_, *table_, static_cast<uint32_t>(seed ^ (seed >> 32)))),
      skill_(seed) {
    limits.setHelpers(&helpers);
    game_->limits = &limits;
    game_->reporter = &reporter;
    // A move whose scout search beat alpha but whose re-search failed or was cut short is then not
    // played.
    game_->answerexact = true;
    game_->initGame(true);
    // The side to move is kept twice and the two must agree: go plans the clock and searches for
    // turn, while the reporter builds its lines from the game's own copy.
    turn = Game14::WHITE;
    game_->turn = turn;
}

// The stop comes before the join, because an infinite or pondering search holds its answer until
// released and the join would wait for it.
ObrixPlus::~ObrixPlus() {
    limits.requestStop();
    searchThread.join();
}

// Returns false for "quit" alone, which ends the caller's read loop; a bad line is reported and
// reading goes on.
bool ObrixPlus::command(const std::string& line, size_t length) {
    if (length > MaxLine) {
        platform::writeLine("info string input line of " + std::to_string(length) +
                            " bytes ignored: lines may hold at most " + std::to_string(MaxLine));
        return true;
    }
    const std::vector<std::string> tokens = tokensOf(line);
    if (tokens.empty()) return true;
    const std::string& c = tokens[0];

    // Honoured while a search runs.
    if (c == "isready") {
        isready();
    } else if (c == "uci") {
        uci();
    } else if (c == "stop") {
        // No join here: the search thread prints its own bestmove while this thread goes on
        // reading.
        limits.requestStop();
    } else if (c == "ponderhit") {
        limits.ponderhit();
    } else if (c == "quit") {
        limits.requestStop();
        searchThread.join();
        quitting = true;
        return false;
    } else if (c == "debug" || c == "register") {
        // Nothing to switch on or register.
    } else if (c == "ucinewgame" || c == "position" || c == "go" || c == "setoption" || c == "bench") {
        // Everything else waits for the search's answer.
        finishSearch();
        // The search thread works on the same board, table and game, so these handlers may touch
        // them only after it has been joined.
        if (c == "ucinewgame") newGame();
        if (c == "position") position(tokens);
        if (c == "go") go(tokens);
        if (c == "setoption") setoption(tokens);
        if (c == "bench") {
            int64_t depth = 7;
            // "bench" alone keeps depth 7; "bench 0", "bench 65" and "bench x" get the message.
            if (tokens.size() > 1 && (!parseInteger(tokens[1], depth) || depth < 1 || depth > 64)) {
                platform::writeLine("info string bench takes a depth from 1 to 64");
            } else {
                bench(static_cast<int32_t>(depth), threads_);
            }
        }
    } else {
        platform::writeLine("info string unknown command: " + c);
    }
    return true;
}

// A search with a depth or a clock runs on to its own answer, so piped input still gets its
// bestmove; only one that would wait for a command is stopped.
void ObrixPlus::endOfInput() {
    // Nobody can send "stop" any more.
    if (limits.holdsAnswer()) limits.requestStop();
    searchThread.join();
}

// Unlike finishSearch this asks for no stop, so the search ends by its own limits.
void ObrixPlus::waitForSearch() { searchThread.join(); }

void ObrixPlus::finishSearch() {
    if (!searchThread.joinable()) return;
    limits.requestStop();
    searchThread.join();
}

void ObrixPlus::uci() {
    platform::writeLine(std::string("id name ") + Name);
    platform::writeLine("id author the Obrix developers");
    platform::writeLine("option name Threads type spin default 1 min 1 max " + std::to_string(MaxThreads));
    platform::writeLine("option name Hash type spin default " + std::to_string(DefaultHashMiB) + " min 1 max " +
                        std::to_string(MaxHashMiB));
    platform::writeLine("option name Clear Hash type button");
    platform::writeLine("option name Ponder type check default false");
    platform::writeLine("option name MultiPV type spin default 1 min 1 max " + std::to_string(MaxMultiPV));
    platform::writeLine("option name Move Overhead type spin default " + std::to_string(DefaultMoveOverhead) +
                        " min 0 max " + std::to_string(MaxMoveOverhead));
    platform::writeLine("option name UCI_LimitStrength type check default false");
    platform::writeLine("option name UCI_Elo type spin default " + std::to_string(Skill::DefaultElo) + " min " +
                        std::to_string(Skill::MinElo) + " max " + std::to_string(Skill::MaxElo));
    platform::writeLine("uciok");
}

void ObrixPlus::isready() {
    // The table's pages become resident while the interface waits for this
    // answer, not during the first search.
    if (!tableResident && !searching()) {
        // An isready during a search skips this and leaves the flag false, so the next one that
        // finds the engine idle does the work.
        table_->makeResident(threads_);
        tableResident = true;
    }
    platform::writeLine("readyok");
}

void ObrixPlus::newGame() {
    table_->initHash(threads_);
    game_->initGame(true);
    skill_.newGame();
    turn = Game14::WHITE;
    game_->turn = turn;
}

bool ObrixPlus::resizeTable(int32_t mib) {
    try {
        table_->resize(entriesFor(mib));
    } catch (const std::bad_alloc&) {
        return false;
    }
    tableResident = false;
    // The game's repetition marks live in the table and are lost with its old contents.
    remarkGame();
    return true;
}

void ObrixPlus::setThreads(int32_t count) {
    threads_ = count;
    // The main search counts as one thread: 4 threads mean 3 helpers, 1 means none.
    helpers.resize(count - 1, *board_);
    // The table's entries take another form when shared: it starts clear.
    table_->setShared(count > 1);
    table_->initHash(threads_);
    remarkGame();
}

// checkRepetition is called for the mark it leaves, and its result is dropped. Without these marks
// the search would not recognise a return to an earlier position of the game.
void ObrixPlus::remarkGame() {
    for (const auto& [key, side] : game_->gamemarks) table_->checkRepetition(key, side);
}

// The request and its searchmoves are checked before any search state changes, so an ignored go
// starts no thread and prints no bestmove. A valid one returns as soon as the thread is started.
void ObrixPlus::go(const std::vector<std::string>& tokens) {
    GoRequest request;
    if (std::string e = parseGo(tokens, request); !e.empty()) {
        platform::writeLine("info string go ignored: " + e);
        return;
    }
    Game14& g = *game_;
    const std::vector<int32_t> legal = legalRootMoves();
    std::vector<int32_t> allowed = legal;
    if (!request.searchmoves.empty()) {
        allowed.clear();
        for (const std::string& text : request.searchmoves) {
            const int32_t word = legalMoveWord(text);
            if (word == 0) {
                platform::writeLine("info string go ignored: searchmoves " + text + " is not a legal move here");
                return;
            }
            // Duplicates are dropped because the size of this list decides singleReply and caps
            // the number of lines: "e2e4 e2e4" is one move.
            if (std::find(allowed.begin(), allowed.end(), word) == allowed.end()) allowed.push_back(word);
        }
    }

    PlusLimits::Plan plan;
    plan.budget = TimeManager::plan(request, turn, moveOverhead_);
    plan.nodes = request.nodes;
    // iterationEnds stops once the depth reaches this value, so a 0 left here would end the search
    // after its first iteration.
    plan.depth = request.depth > 0 ? request.depth : 64;
    plan.mate = request.mate;
    plan.infinite = request.infinite;
    plan.ponder = request.ponder;
    // True also when searchmoves names one move. On a clock the search then ends after one
    // iteration, but a fixed movetime is still spent.
    plan.singleReply = allowed.size() == 1;
    // At a playing level the search runs candidate lines inside the level's
    // plan; the interface sees the lines it asked for.
    const Skill::Level level = skill_.level();
    const bool atLevel = level.lines > 1;
    if (atLevel)
        levelReporter.arm(plan, level, skill_.moveSeed(g.historyindex),
                          g.historyindex != 0 ? g.getHistory(g.historyindex - 1, Game14::BEST) : 0);
    g.reporter = atLevel ? static_cast<SearchReporter*>(&levelReporter) : &reporter;
    // Arming copies the plan, so changes to it must come earlier. It also clears the stop that
    // finishSearch may have left, which would otherwise end the new search at its first poll.
    limits.arm(plan, platform::nowMillis());
    reporter.reset();
    reporter.showLines(multipv_);

    // No more lines than moves: MultiPV 5 with three allowed moves gives 3. The inner maximum
    // keeps one line when there is no legal move.
    g.multipv = std::min<int32_t>(atLevel ? std::max(level.lines, multipv_) : multipv_,
                                  static_cast<int32_t>(std::max<size_t>(allowed.size(), 1)));
    // Several lines need the filter even without searchmoves, since each line searches the root
    // without the moves of those above it; rootallowed then holds all legal moves.
    g.rootfilter = !request.searchmoves.empty() || g.multipv > 1;
    g.rootallowed = allowed;
    g.depthlimit = plan.depth;
    g.debug = false;
    g.ponder = false;
    // Zero keeps the quick exit in searchPoll open; node limits are kept by limits instead.
    g.MAXMOVES = 0;
    const int32_t colour = turn;

    // Cleared before the thread starts, or a very short search could set it first and have its
    // true overwritten.
    searchDone.store(false);
    searchThread.start(
        [this, colour, none = legal.empty()] {
            Game14& game = *game_;
            if (none) {
                // Mated or stalemated: nothing to search, the answer is none.
                const bool mated = legality::inCheck(game.b, colour);
                platform::writeLine(mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
                // Even with nothing to search, an infinite or pondering go may not answer before
                // "stop" or "ponderhit".
                limits.waitForRelease();
                platform::writeLine("bestmove 0000");
            } else {
                game.search(colour);
            }
            searchDone.store(true);
        },
        SearchStack);
}
