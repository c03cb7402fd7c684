// Placeholder: replaced by the implementation.
#include "search/Game14.h"
#include "platform/platform.h"

int64_t Game14::now() { return platform::nowMillis(); }
int32_t Game14::timelimit() const { return 0; }
bool Game14::checkTime() { return false; }
std::string Game14::score(int32_t v) { (void)v; return ""; }
std::string Game14::collectPV(int32_t side) { (void)side; return ""; }
void Game14::print() {}
void Game14::printLine(int32_t k, int32_t value, int32_t move, int32_t depth_, int32_t alpha, int32_t beta) { (void)k; (void)value; (void)move; (void)depth_; (void)alpha; (void)beta; }
void Game14::progressLine(int32_t d, int32_t value, int64_t t, const std::string& variation) { (void)d; (void)value; (void)t; (void)variation; }
