#include "platform/platform.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace platform {

namespace {
std::ostream* out = &std::cout;
}

void writeLine(std::string_view text) {
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
    out->put('\n');
    out->flush();
}

void writeText(std::string_view text) { out->write(text.data(), static_cast<std::streamsize>(text.size())); }

void setOutput(std::ostream* stream) { out = stream ? stream : &std::cout; }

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
