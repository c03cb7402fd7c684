// SearchPly: one level of the search line. The parent writes what it hands
// its child into the child's record before the call: the move and the
// bonus for every move, the rest before its move loop and again only when
// it changes. The node adds what it finds on entry. A node never changes
// the fields its parent wrote, so they still hold for the next sibling.
//
// The controller keeps the records in one array, built with it: a node
// reads its own as ss and writes its child's as ss + 1. A move's child and a
// null move's child each take one level; the internal iterative deepening
// search reuses its node's level and puts the record back afterwards.
#pragma once

#include <cstdint>

struct SearchPly {
    // ---- From the parent ----------------------------------------------------
    int32_t prevmove = 0;  // the move that led here; 0 after a null move, or when there is none
    int32_t colour = 0;    // side to move: 0 White, 8 Black
    int32_t bonus = 0;     // castling bonus of the line, from the side to move's view
    int32_t killer = 0;    // the parent's first killer when it made the move
    int8_t node = 0;       // expected node type (PVNODE, BETANODE, ALPHANODE)
    int8_t nullmove = 0;   // null moves on the line so far (wraps as a signed byte)

    // ---- Found at the node's entry (full-width nodes only) -------------------
    bool quiescence = false;  // entered at depth 0: its moves count as quiescence moves
    int32_t checkmove = 0;    // the check on the side to move, 0 when none (movegen/check.h)
};
