// The lines of tests/data/perft.txt ("FEN;depth;leaf count", # comments),
// read once for every test that walks them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace perftdata {

struct PerftCase {
    std::string fen;
    int depth;
    uint64_t nodes;
    int line;
};

// Malformed lines are kept with depth 0 so that a shape test can report them.
inline std::vector<PerftCase> loadCases() {
    std::vector<PerftCase> out;
    std::ifstream in(std::string(OBRIX_SOURCE_DIR) + "/tests/data/perft.txt");
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        PerftCase c{"", 0, 0, line};
        const size_t a = text.find(';'), b = text.find(';', a + 1);
        if (a != std::string::npos && b != std::string::npos) {
            c.fen = text.substr(0, a);
            c.depth = std::atoi(text.substr(a + 1, b - a - 1).c_str());
            c.nodes = std::strtoull(text.substr(b + 1).c_str(), nullptr, 10);
        }
        out.push_back(c);
    }
    return out;
}

inline std::string caseName(const testing::TestParamInfo<PerftCase>& info) {
    return "line" + std::to_string(info.param.line) + "_depth" + std::to_string(info.param.depth);
}

}  // namespace perftdata
