#include "platform/platform.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <pthread.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

namespace platform {

namespace {
std::ostream* out = &std::cout;
// Lines from several threads (the reader's "readyok", a search's lines)
// must never mix.
std::mutex outputMutex;
}  // namespace

void writeLine(std::string_view text) {
    const std::lock_guard<std::mutex> lock(outputMutex);
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
    out->put('\n');
    out->flush();
}

void writeText(std::string_view text) {
    const std::lock_guard<std::mutex> lock(outputMutex);
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool LineReader::next(std::string& line, size_t& length) {
    line.clear();
    length = 0;
    while (true) {
        if (pos == filled) {
            if (ended) return length != 0;
            ssize_t n;
            do {
                n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                // The last line may lack its line feed.
                ended = true;
                return length != 0;
            }
            pos = 0;
            filled = static_cast<size_t>(n);
        }
        const char ch = buffer[pos++];
        if (ch == '\n') return true;
        // Past the cap the line is only counted, so a huge line costs no
        // memory.
        if (length++ < cap) line += ch;
    }
}

namespace {
void* threadEntry(void* arg) {
    auto* body = static_cast<std::function<void()>*>(arg);
    (*body)();
    return nullptr;
}
}  // namespace

void Thread::start(std::function<void()> fn, size_t stackBytes) {
    join();
    body = std::move(fn);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t id;
    const int err = pthread_create(&id, &attr, threadEntry, &body);
    pthread_attr_destroy(&attr);
    if (err != 0) throw std::system_error(err, std::generic_category(), "thread");
    handle = id;
    running = true;
}

void Thread::join() {
    if (!running) return;
    pthread_join(static_cast<pthread_t>(handle), nullptr);
    running = false;
}

void setOutput(std::ostream* stream) { out = stream ? stream : &std::cout; }

std::ostream* output() { return out; }

int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepMillis(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool StdinSource::ready() {
    if (pending >= 0) return true;
    if (ended) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    // No standard input at all is an input that has ended.
    if (p.revents & POLLNVAL) {
        ended = true;
        return false;
    }
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
    // Readable may mean end of input: read the byte now so that the end is
    // never reported as ready, only by atEnd().
    unsigned char ch = 0;
    const ssize_t n = ::read(STDIN_FILENO, &ch, 1);
    if (n == 1) {
        pending = ch;
        return true;
    }
    // A read cut short by a signal is tried again at the next poll.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    ended = true;
    return false;
}

void StdinSource::waitReady(int ms) {
    // At end of input the descriptor is always readable: plain sleep then,
    // or the idle loop would spin.
    if (ended || pending >= 0) {
        if (ended) sleepMillis(ms);
        return;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    poll(&p, 1, ms);
}

int StdinSource::read() {
    int ch = pending;
    pending = -1;
    return ch;
}

}  // namespace platform
