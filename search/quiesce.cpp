// Placeholder: replaced by the implementation.
#include "search/Game14.h"

int32_t Game14::Quiesc(int32_t alpha, int32_t beta, int32_t colour, int32_t bonus) { (void)alpha; (void)beta; (void)colour; (void)bonus; return 0; }
