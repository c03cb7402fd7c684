// Placeholder: replaced by the implementation.
#include "board/Board13.h"

int32_t Board13::isCheck(int32_t pos, int32_t colour) const { (void)pos; (void)colour; return 0; }
bool Board13::isAttack(int32_t pos, int32_t to) const { (void)pos; (void)to; return false; }
bool Board13::moveInterception(int32_t move1, int32_t move2) const { (void)move1; (void)move2; return false; }
