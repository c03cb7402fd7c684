// HelperPool: the threads that search beside the main search of
// obrix-plus. Every helper searches the same root on a copy of the main
// game, with a board, search state (stack, history, killers, counters,
// noise) and repetition marks of its own; all share the transposition
// table, so each finds what the others have stored, and the main search
// goes deeper sooner. Helpers print nothing and never answer: the main
// search reads the clock and the input, stops the helpers when it ends,
// and gives the answer.
//
// The reader thread resizes the pool and the main search starts and stops
// it; neither happens while the other runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Board13;
class Game14;
class HashTable6;

class HelperPool {
   public:
    explicit HelperPool(HashTable6& sharedTable);
    ~HelperPool();
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;

    // count helpers, their boards copies of board (the same keys). Only
    // while no search runs.
    void resize(int32_t count, const Board13& board);
    int32_t size() const { return static_cast<int32_t>(helpers.size()); }
    // Starts every helper on lead's game; returns at once.
    void start(const Game14& lead);
    // Tells every helper to stop and waits until all have.
    void stop();
    // Nodes the helpers have searched since start, as last published.
    int64_t nodes() const;
    // Whether a helper is still in a search.
    bool searching() const;

   private:
    struct Helper;
    // A helper thread's life: wait for a search, run it, report done.
    void serve(Helper& helper);
    // Ends every helper thread.
    void quitAll();

    HashTable6& table;
    std::vector<std::unique_ptr<Helper>> helpers;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    std::condition_variable wake, idle;
    uint64_t generation = 0;  // searches started
    int32_t running = 0;      // helpers in a search
    bool quitting = false;
};
