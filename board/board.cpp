// Placeholder: replaced by the implementation.
#include "board/Board13.h"

Board13::Board13(uint64_t seed, int variant) { (void)seed; (void)variant; }
void Board13::boardClear() {}
void Board13::historyClear() {}
void Board13::historyAge() {}
