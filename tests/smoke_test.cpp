/*
 * Pins two Board13 encodings to fixed values.
 */
#include <gtest/gtest.h>

#include "board/Board13.h"

TEST(Smoke, BoardHeaderConstants) {
    EXPECT_EQ(Board13::moveBitpos(167), 63);
    // 29844 is 116 * 256 + 148, so the pawn adds nothing.
    EXPECT_EQ(Board13::moveCreate(148, 116, Board13::WhitePawn), 29844);
}
