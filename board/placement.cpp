// Placeholder: replaced by the implementation.
#include "board/Board13.h"

void Board13::addPiece(int32_t piece, int32_t square) { (void)piece; (void)square; }
void Board13::delPiece(int32_t piece, int32_t square) { (void)piece; (void)square; }
