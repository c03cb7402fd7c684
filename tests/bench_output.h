// Runs a bench binary and reads what it prints: the per-position lines and
// the totals, and the pinned counts of tests/data.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace benchoutput {

struct BenchRun {
    int status = -1;
    std::string out;
};

inline BenchRun run(const std::string& binary, const std::string& args) {
    BenchRun r;
    const std::string cmd = "\"" + binary + "\" " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

struct Summary {
    std::vector<unsigned long long> perPosition;
    unsigned long long total = 0;
    bool hasRate = false, hasTime = false;
    // The count of the line testing frameworks read: "N nodes M nps".
    unsigned long long frameworkNodes = 0;
};

// A line "Position  7/40:   123456 nodes   42 ms  bestmove e2e4": its node
// count, or false when the line has another shape.
inline bool positionLine(const std::string& line, unsigned long long& nodes) {
    std::istringstream in(line);
    std::string word, count, unit, ms, msUnit, label, move, rest;
    if (!(in >> word >> count >> nodes >> unit >> ms >> msUnit >> label >> move) || in >> rest) return false;
    return word == "Position" && count.size() > 4 && count.substr(count.size() - 4) == "/40:" &&
           unit == "nodes" && msUnit == "ms" && label == "bestmove";
}

inline Summary parse(const std::string& out) {
    Summary s;
    std::istringstream lines(out);
    std::string line;
    const std::string total = "Nodes searched: ";
    while (std::getline(lines, line)) {
        unsigned long long n = 0;
        if (positionLine(line, n)) s.perPosition.push_back(n);
        if (line.rfind(total, 0) == 0) s.total = std::stoull(line.substr(total.size()));
        if (line.rfind("Nodes/second: ", 0) == 0) s.hasRate = true;
        if (line.rfind("Time (ms): ", 0) == 0) s.hasTime = true;
        std::istringstream words(line);
        unsigned long long count = 0, rate = 0;
        std::string unit, rateUnit, rest;
        if (words >> count >> unit >> rate >> rateUnit && !(words >> rest) && unit == "nodes" && rateUnit == "nps")
            s.frameworkNodes = count;
    }
    return s;
}

// The pinned signature: depth, seed and node total read from its file.
struct Pinned {
    std::string depth, seed;
    unsigned long long nodes = 0;
};

inline Pinned readPinned(const std::string& path) {
    Pinned p;
    std::ifstream in(path);
    std::string key;
    while (in >> key) {
        if (key[0] == '#') {
            std::getline(in, key);
            continue;
        }
        if (key == "depth")
            in >> p.depth;
        else if (key == "seed")
            in >> p.seed;
        else if (key == "nodes")
            in >> p.nodes;
    }
    return p;
}

}  // namespace benchoutput
