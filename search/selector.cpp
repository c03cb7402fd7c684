// Placeholder: replaced by the implementation.
#include "search/Game14.h"

Game14::MoveSelector::MoveSelector(Game14& game, int32_t colour) : g(game), c(colour) {}
Game14::MoveSelector::MoveSelector(Game14& game, int32_t colour, int32_t unusedDepth) : g(game), c(colour) { (void)unusedDepth; }
int32_t Game14::MoveSelector::selectMove(int32_t hashmove, int32_t killer, int32_t depth) { (void)hashmove; (void)killer; (void)depth; return 0; }
int32_t Game14::MoveSelector::nextBest(int32_t type) { (void)type; return 0; }
void Game14::MoveSelector::shortCaptures(int32_t alpha, int32_t beta, int32_t depth) { (void)alpha; (void)beta; (void)depth; }
void Game14::MoveSelector::shortMoves(int32_t alpha, int32_t beta, int32_t depth) { (void)alpha; (void)beta; (void)depth; }
void Game14::Killers::insert(int32_t move, int32_t val) { (void)move; (void)val; }
