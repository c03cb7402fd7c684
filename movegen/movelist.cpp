// Placeholder: replaced by the implementation.
#include "board/Board13.h"

void Board13::moveListClear() {}
void Board13::moveAdd(int32_t move) { (void)move; }
void Board13::moveAddCapture(int32_t move) { (void)move; }
void Board13::moveAddVirtual(int32_t to, int32_t piece) { (void)to; (void)piece; }
void Board13::moveFirst() {}
void Board13::moveLast() {}
int32_t Board13::moveNext() { return 0; }
int32_t Board13::moveNextCapture() { return 0; }
void Board13::moveRemove() {}
