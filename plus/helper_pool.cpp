// obrix-plus's helper threads.
#include "plus/HelperPool.h"

#include "board/Board13.h"
#include "platform/platform.h"
#include "plus/HelperLimits.h"
#include "plus/ObrixPlus.h"
#include "search/Game14.h"
#include "search/HashTable6.h"
#include "search/SearchReporter.h"

namespace {
// A helper's own repetition marks: its game and search path, a few
// hundred positions at most, in slots that cost nothing until marked.
constexpr int32_t MarkEntries = 1 << 15;

// Which iterations helper i skips (blocks of size depths, every other
// one, shifted by phase): a pattern that repeats every 20 helpers and
// spreads them over the depths around the main search's.
constexpr int32_t SkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int32_t SkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
}  // namespace

struct HelperPool::Helper {
    Helper(const Board13& lead, HashTable6& table, const std::atomic<bool>& stop, uint32_t seed)
        : board(lead), marks(MarkEntries, HashTable6::Quiet{}), game(board, table, marks, seed), limits(stop, nodes) {
        game.limits = &limits;
        game.reporter = &reporter;
    }

    Board13 board;
    HashTable6 marks;
    Game14 game;
    // Read by the main search at its polls: kept off the helper's own lines.
    alignas(64) std::atomic<int64_t> nodes{0};
    HelperLimits limits;
    SilentReporter reporter;
    uint64_t seen = 0;  // the last search started for this helper
    platform::Thread thread;
};

HelperPool::HelperPool(HashTable6& sharedTable) : table(sharedTable) {}

HelperPool::~HelperPool() { quitAll(); }

void HelperPool::resize(int32_t count, const Board13& board) {
    if (count == size()) return;
    quitAll();
    for (int32_t i = 0; i < count; i++) {
        auto helper = std::make_unique<Helper>(board, table, stopping, static_cast<uint32_t>(i + 1));
        helper->seen = generation;
        helper->game.skipsize = SkipSize[i % 20];
        helper->game.skipphase = SkipPhase[i % 20];
        Helper& h = *helper;
        helpers.push_back(std::move(helper));
        h.thread.start([this, &h] { serve(h); }, ObrixPlus::SearchStack);
    }
}

void HelperPool::quitAll() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    wake.notify_all();
    for (auto& h : helpers) h->thread.join();
    helpers.clear();
    quitting = false;
}

void HelperPool::serve(Helper& h) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return quitting || h.seen != generation; });
        if (quitting) return;
        h.seen = generation;
        lock.unlock();
        h.game.search(h.game.turn);
        lock.lock();
        if (--running == 0) idle.notify_all();
    }
}

void HelperPool::start(const Game14& lead) {
    if (helpers.empty()) return;
    stopping.store(false);
    for (auto& h : helpers) {
        h->game.followGame(lead);
        h->nodes.store(0, std::memory_order_relaxed);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        generation++;
        running = size();
    }
    wake.notify_all();
}

void HelperPool::stop() {
    if (helpers.empty()) return;
    stopping.store(true);
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return running == 0; });
}

int64_t HelperPool::nodes() const {
    int64_t total = 0;
    for (const auto& h : helpers) total += h->nodes.load(std::memory_order_relaxed);
    return total;
}

bool HelperPool::searching() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return running != 0;
}
