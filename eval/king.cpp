// Placeholder: replaced by the implementation.
#include "board/Board13.h"

int32_t Board13::evalKing() const { return 0; }
int32_t Board13::evalOpening() { return 0; }
int32_t Board13::evalcastle() const { return 0; }
bool Board13::isDraw() const { return false; }
