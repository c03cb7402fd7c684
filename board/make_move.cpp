// Placeholder: replaced by the implementation.
#include "board/Board13.h"

void Board13::doMove(int32_t move) { (void)move; }
void Board13::undoMove(int32_t move) { (void)move; }
