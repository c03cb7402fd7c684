// Placeholder: replaced by the implementation.
#include "frontend/UCI9.h"

UCI9::UCI9(Game14& g, platform::CharSource* source) : game(g), input(source) { if (!input) { stdinSource = std::make_unique<platform::StdinSource>(); input = stdinSource.get(); } game.uci = this; }
void UCI9::run() {}
void UCI9::analyzeCommand(const std::string& line) { (void)line; }
