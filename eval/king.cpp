// The king, development and castling terms as board members, and the
// material draw test. The terms themselves are in eval/king_terms.h.
#include "board/Board13.h"
#include "board/piece_counts.h"
#include "eval/king_terms.h"

int32_t Board13::evalKing() const { return kingterms::shelter(*this); }

int32_t Board13::evalOpening() { return kingterms::development(*this); }

int32_t Board13::evalcastle() const { return kingterms::castling(*this); }

// Neither side can mate: each has nothing, one knight or one bishop.
bool Board13::isDraw() const {
    return counts::noMatingMaterial(whitepieces) && counts::noMatingMaterial(blackpieces);
}
