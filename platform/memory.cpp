// The transposition table's memory: anonymous pages, zero until written,
// aligned for huge pages where the kernel offers them.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr size_t HugePage = size_t{2} << 20;

// Mapped length of a block: whole pages.
size_t mappedLength(size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes == 0 ? page : (bytes + page - 1) / page * page);
}

void* mapZeroed(size_t length) {
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

// Runs work(from, length) over a block of bytes, split among threads
// threads in parts of whole huge pages; in this thread alone when the block
// is too small to be worth it.
template <class Work>
void splitAmong(void* block, size_t bytes, int threads, Work work) {
    constexpr size_t SplitBytes = size_t{64} << 20;
    char* const base = static_cast<char*>(block);
    if (threads <= 1 || bytes < SplitBytes) {
        work(base, bytes);
        return;
    }
    const size_t parts = static_cast<size_t>(threads);
    const size_t part = (bytes / parts + HugePage - 1) / HugePage * HugePage;
    std::vector<std::thread> workers;
    for (size_t from = 0; from < bytes; from += part)
        workers.emplace_back([=] { work(base + from, std::min(part, bytes - from)); });
    for (std::thread& t : workers) t.join();
}

void populate(void* block, size_t bytes) {
    const size_t length = mappedLength(bytes);
#ifdef MADV_POPULATE_WRITE
    if (madvise(block, length, MADV_POPULATE_WRITE) == 0) return;
#endif
    // Kernels without that advice: touch every page, rewriting the byte read.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    volatile unsigned char* p = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < length; i += page) p[i] = p[i];
}

}  // namespace

void platform::clearBlock(void* block, size_t bytes, int threads) {
    splitAmong(block, bytes, threads, [](char* from, size_t length) { std::memset(from, 0, length); });
}

void* platform::zeroedBlock(size_t bytes) {
    const size_t length = mappedLength(bytes);
    if (length < HugePage) return mapZeroed(length);
    // Map one huge page more than needed and give back both ends, leaving
    // a block that starts on a huge-page boundary.
    const size_t span = length + HugePage;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapZeroed(span));
    const uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
    if (aligned > start) munmap(reinterpret_cast<void*>(start), aligned - start);
    const uintptr_t end = aligned + length;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the table works the same, slower.
    madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void platform::makeResident(void* block, size_t bytes, int threads) {
    splitAmong(block, bytes, threads, populate);
}

void platform::freeBlock(void* block, size_t bytes) {
    if (block != nullptr) munmap(block, mappedLength(bytes));
}
