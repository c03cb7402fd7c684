// Placeholder: replaced by the implementation.
#include "search/Game14.h"

Game14::Game14(Board13& board, HashTable6& table, uint32_t noiseSeed) : b(board), ht(table), noise(noiseSeed) { movehistory.assign(static_cast<size_t>(Maxmovenumber) * 8, 0); }
void Game14::initGame(bool newgame) { (void)newgame; }
void Game14::move(const std::string& text) { (void)text; }
