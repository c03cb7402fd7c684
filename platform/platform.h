// Everything the engine needs from the operating system lives behind these
// few calls: line output with flush, a monotonic millisecond clock, the idle
// sleep and the non-blocking look at standard input. The rest of the engine
// never touches a file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Writes text and a line feed, then flushes, so the controller sees every
// line at once.
void writeLine(std::string_view text);

// Writes text without ending the line (the key-check report is finished by
// the next writeLine).
void writeText(std::string_view text);

// Redirects all output (tests capture it); nullptr restores standard output.
void setOutput(std::ostream* stream);
// Where output goes now, so that a redirection can be undone.
std::ostream* output();

// Milliseconds from an arbitrary origin; only differences are meaningful.
int64_t nowMillis();

// The idle loop's pause between polls.
void sleepMillis(int ms);

// A block of bytes that reads as zero, for the transposition table. Its
// pages are mapped only when first written. Large blocks are aligned to
// 2 MiB and offered to the kernel for huge pages, which spares the table's
// random probes most of their address-translation misses. Throws
// std::bad_alloc when the memory cannot be had.
void* zeroedBlock(size_t bytes);
// Returns a block from zeroedBlock of the same size.
void freeBlock(void* block, size_t bytes);
// Makes every page of a block from zeroedBlock resident now, its contents
// unchanged, so that nothing later waits for the kernel to supply them.
// A large block is split among threads threads.
void makeResident(void* block, size_t bytes, int threads = 1);
// Sets a block from zeroedBlock to zero, a large one split among threads
// threads.
void clearBlock(void* block, size_t bytes, int threads = 1);

// Source of input characters. The engine's reader polls standard input;
// tests and fuzzers feed bytes from memory.
class CharSource {
   public:
    virtual ~CharSource() = default;
    // True when one character can be read now without blocking. End of
    // input is never ready.
    virtual bool ready() = 0;
    // Reads one character; only called after ready() returned true.
    virtual int read() = 0;
    // True once the input has ended (the controller closed it): nothing is
    // ready now and nothing ever will be.
    virtual bool atEnd() { return false; }
    // The idle loop's pause: at most ms milliseconds, ended early when a
    // source can tell that input has arrived.
    virtual void waitReady(int ms) { sleepMillis(ms); }
};

// Standard input, read with a zero-timeout poll.
class StdinSource final : public CharSource {
   public:
    bool ready() override;
    int read() override;
    bool atEnd() override { return ended && pending < 0; }
    void waitReady(int ms) override;

   private:
    bool ended = false;
    int pending = -1;
};

// Whole lines of standard input, blocking: for a front end that reads its
// input on a thread of its own. A line keeps at most cap characters; the
// rest is only counted.
class LineReader {
   public:
    explicit LineReader(size_t lineCap) : cap(lineCap) {}
    // The next line without its line feed; length receives its full
    // length. False at the end of input.
    bool next(std::string& line, size_t& length);

   private:
    size_t cap;
    char buffer[65536];
    size_t pos = 0, filled = 0;
    bool ended = false;
};

// A thread with a stack of the size given: the search recurses deeply, and
// the default stack of a thread depends on the system's settings.
class Thread {
   public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { join(); }
    // Starts fn on a new thread (joining an earlier one first).
    void start(std::function<void()> fn, size_t stackBytes);
    // Waits for the thread to end; nothing when none runs.
    void join();
    bool joinable() const { return running; }

   private:
    std::function<void()> body;
    unsigned long handle = 0;
    bool running = false;
};

// Bytes from a string, handed out one at a time; empty once consumed.
class StringSource final : public CharSource {
   public:
    explicit StringSource(std::string bytes) : data(std::move(bytes)) {}
    bool ready() override { return pos < data.size(); }
    int read() override { return static_cast<unsigned char>(data[pos++]); }
    void append(std::string_view more) { data.append(more); }

   private:
    std::string data;
    size_t pos = 0;
};

}  // namespace platform
