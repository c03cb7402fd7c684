// Fixed tables of the pawn terms, computed at compile time.
#pragma once

#include <array>
#include <cstdint>

namespace evaltables {

// Structure value of a file mask: pawn islands minus one, 0 for no files,
// and 2 for all eight files.
inline constexpr std::array<int8_t, 256> pawnstructure = [] {
    std::array<int8_t, 256> t{};
    for (int m = 1; m < 256; m++) {
        int islands = 0;
        for (int f = 0; f < 8; f++)
            if ((m >> f & 1) && !(f > 0 && (m >> (f - 1) & 1))) islands++;
        t[m] = static_cast<int8_t>(islands - 1);
    }
    t[255] = 2;
    return t;
}();

// Indexed by row of the bit index (0 = rank 8) plus 8 for Black.
inline constexpr std::array<int8_t, 16> passerValue = {0, 125, 100, 80, 60, 40,  20,  0,
                                                       0, 20,  40,  60, 80, 100, 125, 0};
inline constexpr std::array<int8_t, 16> candidateValue = {0, 110, 70, 40, 20, 10, 10,  0,
                                                          0, 10,  10, 20, 40, 70, 110, 0};

}  // namespace evaltables
