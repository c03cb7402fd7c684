// Placeholder: replaced by the implementation.
#include "board/Board13.h"

std::string Board13::move2String(int32_t move) const { (void)move; return ""; }
std::string Board13::movePrint(int32_t move) const { (void)move; return ""; }
int32_t Board13::moveParse(std::string_view text) const { (void)text; return -1; }
