// Placeholder: replaced by the implementation.
#include "board/Board13.h"

void Board13::generateMovesAllPieces(int32_t colour) { (void)colour; }
void Board13::generateMoves1piece(int32_t piece, int32_t pos) { (void)piece; (void)pos; }
void Board13::generateMoves1dir(int32_t piece, int32_t pos, int32_t dir) { (void)piece; (void)pos; (void)dir; }
void Board13::generateMoves1long(int32_t piece, int32_t pos) { (void)piece; (void)pos; }
void Board13::generateWhitePawnMoves(int32_t pos) { (void)pos; }
void Board13::generateBlackPawnMoves(int32_t pos) { (void)pos; }
bool Board13::whiterookBonus(int32_t square) const { (void)square; return false; }
bool Board13::blackrookBonus(int32_t square) const { (void)square; return false; }
