// Placeholder: replaced by the implementation.
#include "search/Game14.h"

int32_t Game14::alphaBeta(int32_t alpha, int32_t beta, int32_t depth_, int32_t colour, int32_t prevmove, int8_t node, int32_t bonus, int32_t killer, int8_t nullmove) { (void)alpha; (void)beta; (void)depth_; (void)colour; (void)prevmove; (void)node; (void)bonus; (void)killer; (void)nullmove; return 0; }
