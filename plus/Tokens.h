// The words of a protocol line: split at blanks, tabs and the other
// white space interfaces put between them; empty words dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> tokensOf(std::string_view line) {
    std::vector<std::string> out;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) i++;
        size_t j = i;
        while (j < line.size() && !blank(line[j])) j++;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}
