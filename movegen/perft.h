// Perft: legal-move counting on top of the pseudo-legal generator, whole or
// split by root move, with the legality rule of movegen/legality.h.
//
// Two methods give the same counts. Full makes every move down to the
// leaves and asks the reply generation whether it was legal. Bulk does the
// same down to one ply above the leaves and there counts the legal moves of
// the listed ones without making most of them (legality::MoveLegality).
//
// The counts use the move lists of the current ply and the plies above it,
// and overwrite the generation by-products.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/Board13.h"

namespace perft {

// Deepest count the move-list regions allow from ply 0.
inline constexpr int MaxDepth = Board13::Maxply - 1;

enum class Method { Bulk, Full };

// Number of leaf positions depth plies below the current position; 0 when
// the move lists cannot hold that many plies above the current one.
uint64_t count(Board13& board, int32_t colour, int depth, Method method = Method::Bulk);

struct RootMove {
    std::string text;
    uint64_t nodes;
    bool operator==(const RootMove&) const = default;
};

// count() split by legal root move, in the engine's list order (capture
// side first, each promotion four times); progress, when given, is called
// after every root move.
std::vector<RootMove> divide(Board13& board, int32_t colour, int depth,
                             const std::function<void(const RootMove&, size_t done)>& progress = {},
                             Method method = Method::Bulk);

}  // namespace perft
