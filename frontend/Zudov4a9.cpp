// Placeholder: replaced by the implementation.
#include "frontend/Zudov4a9.h"
int Zudov4a9::main(int argc, char** argv) { (void)argc; (void)argv; return 0; }
