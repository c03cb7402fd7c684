// Placeholder: replaced by the implementation.
#include "search/Game14.h"

void Game14::search(int32_t colour) { (void)colour; }
