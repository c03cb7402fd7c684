// Placeholder: replaced by the implementation.
#include "search/Game14.h"

int32_t Game14::Eval(int32_t c) { (void)c; return 1; }
