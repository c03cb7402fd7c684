/*
 * Process entry point, whose exit status is the engine's own result.
 */
#include "frontend/Zudov4a9.h"

int main(int argc, char** argv) { return Zudov4a9::main(argc, argv); }
