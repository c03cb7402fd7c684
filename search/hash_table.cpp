// Placeholder: replaced by the implementation.
#include "search/HashTable6.h"

HashTable6::HashTable6(int32_t entries_, int32_t unused1, int32_t unused2) { (void)entries_; (void)unused1; (void)unused2; }
void HashTable6::initHash() {}
bool HashTable6::hashRead(int32_t hashL, int32_t hashH, int32_t depth1, int32_t alpha, int32_t beta, int32_t colour) { (void)hashL; (void)hashH; (void)depth1; (void)alpha; (void)beta; (void)colour; return false; }
void HashTable6::hashStore(int32_t hashL, int32_t hashH, int32_t move1, int32_t val, int8_t depth1, int8_t type, int32_t move2, int32_t ply) { (void)hashL; (void)hashH; (void)move1; (void)val; (void)depth1; (void)type; (void)move2; (void)ply; }
bool HashTable6::checkRepetition(int32_t hashL, int32_t colour) { (void)hashL; (void)colour; return false; }
void HashTable6::clearRepetition(int32_t hashL, int32_t colour) { (void)hashL; (void)colour; }
void HashTable6::clearRepetitionAll() {}
