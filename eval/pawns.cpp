// Placeholder: replaced by the implementation.
#include "board/Board13.h"

int32_t Board13::evalPawn(int32_t colour) const { (void)colour; return 0; }
int32_t Board13::evalPassedPawns(uint64_t p, int32_t colour, int32_t sidetomove) const { (void)p; (void)colour; (void)sidetomove; return 0; }
