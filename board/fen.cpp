// Placeholder: replaced by the implementation.
#include "board/Board13.h"

void Board13::boardSetup(std::string_view fen) { (void)fen; }
