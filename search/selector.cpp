// Move selection for one node: the hash move, the captures best-first, the
// killer, then the quiet moves best-first. Each side of the ply's list is
// sorted into the selector at its stage's first pick (stably, so the order
// is the one repeated highest-value scans would give); the debug-depth
// stage scans the list for every pick and marks what it hands out. Also
// the killer table, which ranks the replies that refuted this node's moves
// by how often they did.
#include <cstring>
#include <utility>

#include "board/MadeMove.h"
#include "search/Game14.h"

using B = Board13;

// ---- Construction ------------------------------------------------------------

Game14::MoveSelector::MoveSelector(Game14& game, int32_t colour) : g(game), c(colour) {
    B& b = g.b;
    b.generatenocapture = true;
    b.generateMovesAllPieces(colour);
    b.moveLast();
    searchstate = HashMoveStage;
    // The evaluation compares the mobility of the plies above.
    g.setHistory(g.historyindex, MOBILITY, colour == WHITE ? b.whitemat : b.blackmat);
}

Game14::MoveSelector::MoveSelector(Game14& game, int32_t colour, int32_t unusedDepth) : g(game), c(colour) {
    (void)unusedDepth;
    B& b = g.b;
    b.generatenocapture = false;  // quiescence lists the capture side only
    b.generateMovesAllPieces(colour);
    b.moveLast();
    searchstate = HashMoveStage;
    g.setHistory(g.historyindex, MOBILITY, colour == WHITE ? b.whitemat : b.blackmat);
}

// ---- Best-first pick ---------------------------------------------------------
//
// The scans read the ply's region directly: capture-side move slots run down
// from the top of the region to a 0, quiet-side move slots up from base + 1
// to the 0 at the quiet end marker; 1 marks a move already handed out. The
// cursor is left where the list walk (moveNext) would leave it.

namespace {

// Removes move from the region when it is there: capture side first unless
// quietOnly. True when found.
bool takeMove(B& b, int32_t move, bool quietOnly) {
    int32_t* list = b.movelist;
    const int32_t base = b.regionBase();
    if (move == 1) quietOnly = true;  // the removal mark itself is never handed out
    if (!quietOnly) {
        for (int32_t p = base + B::Maxmoves - 1; list[p] != 0; p -= 2) {
            if (list[p] == move) {
                list[p] = 1;
                return true;
            }
        }
    }
    const int32_t last = list[base];
    for (int32_t p = base + 1; list[p] != 0; p += 2) {
        if (list[p] == move && move != 1) {
            list[p] = 1;
            return true;
        }
    }
    b.cursor() = last + 2;
    return false;
}

}  // namespace

int32_t Game14::MoveSelector::nextBest(int32_t type) {
    B& b = g.b;
    const int32_t* list = b.movelist;
    const int32_t base = b.regionBase();
    int32_t best = -32000, at = 0, pick = 0;
    // Capture side: the value sits in the slot below the move.
    int32_t p = base + B::Maxmoves - 1;
    for (int32_t m; (m = list[p]) != 0; p -= 2) {
        if (m != 1 && list[p - 1] > best) {
            best = list[p - 1];
            pick = m;
            at = p;
        }
    }
    b.cursor() = p - 2;
    if (type != 0) {
        // Quiet side: the value sits in the slot above the move.
        p = base + 1;
        for (int32_t m; (m = list[p]) != 0; p += 2) {
            if (m != 1 && list[p + 1] > best) {
                best = list[p + 1];
                pick = m;
                at = p;
            }
        }
        b.cursor() = p + 2;
    }
    score = best;
    index = at;
    return pick;
}

namespace {

// A sorted entry: the value, biased so that unsigned order is signed order,
// above the move. The sort compares values only, so equal values keep the
// list's order.
constexpr uint64_t sortKey(int32_t move, int32_t value) {
    return static_cast<uint64_t>(static_cast<uint32_t>(value) ^ 0x80000000u) << 32 |
           static_cast<uint32_t>(move);
}
using Selector = Game14::MoveSelector;
static_assert(Selector::keyValue(sortKey(5, -32000)) == -32000 && Selector::keyMove(sortKey(-7, 3)) == -7);
static_assert(sortKey(1, -1) < sortKey(0, 0) && sortKey(9, 0) < sortKey(0, 1));
static_assert((B::Maxmoves - 4) / 2 + 2 <= B::Maxmoves / 2, "a side's keys and both bounds fit");

}  // namespace

// Out of line: inlined into the stage code, its registers were saved at
// every pick, not only at the one sort (measured).
template <bool Marked>
[[gnu::noinline]] int32_t Game14::MoveSelector::sortSide(int32_t first, int32_t step) {
    const int32_t* const list = g.b.movelist;
    const int32_t* slot = list + first;
    const int32_t valueAt = step > 0 ? 1 : -1;
    // Above every key, so the insertion needs no bound test.
    keys[0] = ~uint64_t{0};
    uint64_t* last = keys;
    // A third of the quiet moves have no history yet. They keep the list's
    // order among themselves, so they wait apart and join the sorted ones
    // at the end, and no credited move is shifted past them one by one.
    uint64_t zeros[Board13::Maxmoves / 2];
    int32_t zeroCount = 0;
    for (int32_t m; (m = *slot) != 0; slot += step) {
        if (Marked && m == 1) continue;
        const int32_t value = slot[valueAt];
        if (step > 0 && value == 0) {
            zeros[zeroCount++] = sortKey(m, 0);
            continue;
        }
        const uint64_t key = sortKey(m, value);
        // Below this lies every key of a lower value, and only those.
        const uint64_t floor = key & ~uint64_t{0xFFFFFFFF};
        uint64_t* at = ++last;
        for (; at[-1] < floor; at--) *at = at[-1];
        *at = key;
    }
    if (zeroCount != 0) {
        // Between the positive values and the negative ones (keys[0] is
        // above every zero).
        uint64_t* at = last + 1;
        while (keyValue(at[-1]) < 0) at--;
        std::memmove(at + zeroCount, at, static_cast<size_t>(last + 1 - at) * sizeof(uint64_t));
        std::memcpy(at, zeros, static_cast<size_t>(zeroCount) * sizeof(uint64_t));
        last += zeroCount;
    }
    last[1] = sortKey(0, -32000);
    next = 1;
    return static_cast<int32_t>(slot - list);
}

// The captures, sorted at the first pick (a node has few).
template <bool Marked>
int32_t Game14::MoveSelector::nextCapture() {
    if (sorted != CaptureStage) {
        sorted = CaptureStage;
        g.b.cursor() = sortSide<Marked>(g.b.regionBase() + B::Maxmoves - 1, -2) - 2;
    }
    return handOut();
}

// The late moves. By then the capture stage has handed out every capture
// (their values are never below 0), so only the quiet side is left: it is
// sorted at the first pick, which also lets the search fetch the next move's
// table slots early.
int32_t Game14::MoveSelector::nextQuiet() {
    if (sorted != QuietStage) {
        sorted = QuietStage;
        g.b.cursor() = sortSide<true>(g.b.regionBase() + 1, 2) + 2;
    }
    return handOut();
}

int32_t Game14::MoveSelector::peekNext() const {
    if (sorted != searchstate || keyValue(keys[next]) <= -32000) return 0;
    return keyMove(keys[next]);
}

// ---- Stages --------------------------------------------------------------------

int32_t Game14::MoveSelector::selectCapture() {
    // selectMove(0, 0, 0): no stored move, and the captures end the node.
    searchstate = CaptureStage;
    const int32_t m = nextCapture<false>();
    return m != 0 && score > -50 ? m : 0;
}

int32_t Game14::MoveSelector::selectStage(int32_t hashmove, int32_t killer, int32_t depth) {
    B& b = g.b;
    // The stored move first, wherever it sits in the list.
    if (searchstate == HashMoveStage) {
        searchstate = depth > 99 ? ShallowStage : CaptureStage;
        if (hashmove != 0 && takeMove(b, hashmove, false)) {
            b.moveLast();
            return hashmove;
        }
    }
    // Above depth 99 everything goes by its shallow-search score.
    if (searchstate == ShallowStage) {
        const int32_t m = nextBest(1);
        if (m != 0) b.movelist[index] = 1;
        return m;
    }
    // Captures, promotions and castling by their MVV/LVA value.
    if (searchstate == CaptureStage) {
        const int32_t m = nextCapture<true>();
        if (m != 0 && score > -50) return m;
        if (depth == 0) return 0;  // quiescence ends with the captures
        searchstate = KillerStage;
    }
    // The killer, if the parent's refutation is a quiet move here.
    if (searchstate == KillerStage) {
        searchstate = LateMarkStage;
        if (killer != 0 && takeMove(b, killer, true)) {
            b.moveFirst();
            return killer;
        }
    }
    // The mark that the late moves begin.
    if (searchstate == LateMarkStage) searchstate = QuietStage;
    // The quiet moves by history value.
    return nextQuiet();
}

// ---- Shallow-search ordering (debug depths above 99 only) ---------------------

namespace {

// Saves what a shallow search of one move disturbs at the node.
struct OrderingState {
    explicit OrderingState(B& board)
        : b(board),
          flags(board.boardflags),
          fifty(board.fifty),
          wpe(board.wpawneval),
          bpe(board.bpawneval),
          wm(board.whitemat),
          bm(board.blackmat) {}
    ~OrderingState() {
        b.wpawneval = wpe;
        b.bpawneval = bpe;
        b.whitemat = wm;
        b.blackmat = bm;
    }
    B& b;
    int32_t flags;
    int8_t fifty;
    int32_t wpe, bpe, wm, bm;
};

}  // namespace

namespace {

// One ordering search: the reply to m at a quarter of the node's depth with
// the window widened by 100, unadjusted. The node's flags and fifty count
// are put back after the unmake.

// The record every ordering reply of the node at ss is handed: an exact
// node, no castling bonus, no killer, no null move before it.
SearchPly* orderingChild(SearchPly* ss, int32_t colour) {
    SearchPly* const child = ss + 1;
    child->colour = 8 - colour;
    child->bonus = 0;
    child->killer = 0;
    child->node = Game14::PVNODE;
    child->nullmove = 0;
    return child;
}

int32_t orderingSearch(Game14& g, SearchPly* child, const OrderingState& saved, int32_t m, int32_t alpha,
                       int32_t beta, int32_t depth) {
    B& b = g.b;
    const int32_t h = g.historyindex;
    int32_t value;
    {
        const MadeMove made(b, m, saved.flags, saved.fifty);
        g.setHistory(h, Game14::ACTUAL, m);
        g.historyindex = h + 1;
        child->prevmove = m;
        value = -g.alphaBeta(child, -beta - 100, -alpha + 100, (depth >> 2) - 1);
    }
    g.historyindex = h;
    g.setHistory(h, Game14::ACTUAL, 0);
    return value;
}

}  // namespace

void Game14::MoveSelector::shortCaptures(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth) {
    B& b = g.b;
    OrderingState saved(b);
    SearchPly* const child = orderingChild(ss, c);
    b.moveLast();
    for (int32_t m = b.moveNextCapture(); m != 0; m = b.moveNextCapture())
        b.movelist[b.cursor() + 1] = orderingSearch(g, child, saved, m, alpha, beta, depth);
}

void Game14::MoveSelector::shortMoves(SearchPly* ss, int32_t alpha, int32_t beta, int32_t depth) {
    B& b = g.b;
    OrderingState saved(b);
    SearchPly* const child = orderingChild(ss, c);
    b.moveFirst();
    for (int32_t m = b.moveNext(); m != 0; m = b.moveNext())
        b.movelist[b.cursor() - 1] = orderingSearch(g, child, saved, m, alpha, beta, depth);
}

// ---- Killers -------------------------------------------------------------------

void Game14::Killers::insert(int32_t move, int32_t val) {
    // (move, val) is the candidate; a displaced killer becomes the candidate
    // for the slot below.
    bool found = false;
    if (count1 == 0 || (count1 == 1 && val < val1) || move == killer1) {
        if (move == killer1) {
            found = true;
            if (val < val1) val1 = val;
            count1 = bits::inc8(count1);
        } else {
            std::swap(move, killer1);
            std::swap(val, val1);
            count1 = 1;
        }
    }
    if ((count2 == 0 || (count2 == 1 && val < val2) || move == killer2) && !found && move != 0) {
        if (move == killer2) {
            found = true;
            if (val < val2) val2 = val;
            if (count2 == count1) {
                std::swap(killer1, killer2);
                std::swap(val1, val2);
                count1 = bits::inc8(count1);
            } else {
                count2 = bits::inc8(count2);
            }
        } else {
            std::swap(move, killer2);
            std::swap(val, val2);
            count2 = 1;
        }
    }
    if ((count3 <= 1 || move == killer3) && !found && move != 0) {
        if (move == killer3) {
            if (val < val3) val3 = val;
            if (count3 == count2) {
                if (count3 == count1) {
                    std::swap(killer1, killer3);
                    std::swap(val1, val3);
                    count1 = bits::inc8(count1);
                } else {
                    std::swap(killer2, killer3);
                    std::swap(val2, val3);
                    count2 = bits::inc8(count2);
                }
            } else {
                count3 = bits::inc8(count3);
            }
        } else {
            killer3 = move;
            val3 = val;
            count3 = 1;
        }
    }
}
