// Drives the real engine binary over pipes: start it, write bytes or lines
// to its standard input, read its output line by line with a timeout, close
// its input, wait for its exit status, kill it. Every wait has a generous
// timeout so that a hung engine fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace enginepipe {

inline int64_t steadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class EnginePipe {
   public:
    // Starts the program at path with its standard input and output on
    // pipes; standard error is inherited.
    explicit EnginePipe(const std::string& path
#ifdef OBRIX_BINARY
                        = OBRIX_BINARY
#endif
    ) {
        // A write to an engine that has already ended must fail, not kill
        // the test process.
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
        startMillis = steadyMillis();
        pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toEngine = in[1];
        fromEngine = out[0];
        fcntl(toEngine, F_SETFD, FD_CLOEXEC);
        fcntl(fromEngine, F_SETFD, FD_CLOEXEC);
    }

    EnginePipe(const EnginePipe&) = delete;
    EnginePipe& operator=(const EnginePipe&) = delete;

    ~EnginePipe() {
        kill();
        closeInput();
        if (fromEngine >= 0) close(fromEngine);
    }

    // Writes bytes as they are (no line feed added). False when the engine
    // no longer reads its input.
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            if (toEngine < 0) return false;
            ssize_t n = ::write(toEngine, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Writes one line and its line feed.
    bool send(std::string_view line) { return write(std::string(line) + "\n"); }

    // Closes the engine's standard input (end of input).
    void closeInput() {
        if (toEngine >= 0) close(toEngine);
        toEngine = -1;
    }

    // The next output line without its line feed; nullopt on timeout or
    // when the engine closed its output.
    std::optional<std::string> readLine(int timeoutMs = 10000) {
        const int64_t deadline = steadyMillis() + timeoutMs;
        for (;;) {
            size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            if (eof) return std::nullopt;
            int64_t left = deadline - steadyMillis();
            if (left <= 0) return std::nullopt;
            if (!fill(static_cast<int>(left))) return std::nullopt;
        }
    }

    // Lines up to and including the first one that satisfies done; the
    // lines read so far (without a match) on timeout or end of output.
    std::vector<std::string> readUntil(const std::function<bool(const std::string&)>& done,
                                       int timeoutMs = 30000) {
        std::vector<std::string> lines;
        const int64_t deadline = steadyMillis() + timeoutMs;
        for (;;) {
            int64_t left = deadline - steadyMillis();
            if (left <= 0) return lines;
            auto line = readLine(static_cast<int>(left));
            if (!line) return lines;
            lines.push_back(*line);
            if (done(*line)) return lines;
        }
    }

    // Lines up to and including the first line equal to last.
    std::vector<std::string> readUntilLine(const std::string& last, int timeoutMs = 30000) {
        return readUntil([&](const std::string& l) { return l == last; }, timeoutMs);
    }

    // Lines up to and including the first one that starts with prefix.
    std::vector<std::string> readUntilPrefix(const std::string& prefix, int timeoutMs = 30000) {
        return readUntil([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, timeoutMs);
    }

    // Every line printed until the output has been silent for quietMs.
    std::vector<std::string> readQuiet(int quietMs = 500) {
        std::vector<std::string> lines;
        while (auto line = readLine(quietMs)) lines.push_back(*line);
        return lines;
    }

    // Every line until the engine closes its output (normally: it ended).
    std::vector<std::string> readAll(int timeoutMs = 30000) {
        return readUntil([](const std::string&) { return false; }, timeoutMs);
    }

    // Text printed after the last line feed so far (an unfinished line).
    const std::string& pending() const { return buffer; }

    // True while the process has not ended.
    bool alive() {
        if (exitStatus) return false;
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            exitStatus = decode(status);
            exitMillis = steadyMillis();
            return false;
        }
        return true;
    }

    // Waits for the process to end: its exit code (128 + signal number when
    // a signal ended it), or nullopt when it is still running at the timeout.
    std::optional<int> waitExit(int timeoutMs = 10000) {
        const int64_t deadline = steadyMillis() + timeoutMs;
        while (alive()) {
            if (steadyMillis() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return exitStatus;
    }

    // Ends the process with SIGKILL and reaps it (no effect once it ended).
    void kill() {
        if (pid > 0 && alive()) {
            ::kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            exitStatus = decode(status);
            exitMillis = steadyMillis();
        }
    }

    pid_t pid = -1;
    int64_t startMillis = 0;  // when the process was started
    int64_t exitMillis = 0;   // when its end was first seen

   private:
    static int decode(int status) {
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }

    // Waits up to timeoutMs for output and appends what arrived; false on
    // timeout.
    bool fill(int timeoutMs) {
        pollfd p{fromEngine, POLLIN, 0};
        int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) return true;
        if (r <= 0) return false;
        char chunk[4096];
        ssize_t n = ::read(fromEngine, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) {
            eof = true;
            return true;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int toEngine = -1;
    int fromEngine = -1;
    std::string buffer;
    bool eof = false;
    std::optional<int> exitStatus;
};

}  // namespace enginepipe
