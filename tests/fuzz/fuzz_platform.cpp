// The platform layer as the fuzz targets need it: output goes to memory (a
// target reads it back and checks it), the clock is a counter that moves one
// millisecond per reading so that every run of an input takes the same path,
// and the idle sleep only advances that clock: an input that ends with
// "quit" costs no real waiting.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "tests/fuzz/fuzz_check.h"

namespace platform {

namespace {
int64_t fakeClock = 1000;
}

void writeLine(std::string_view text) {
    fuzzcheck::output().append(text);
    fuzzcheck::lineDone();
}

void writeText(std::string_view text) { fuzzcheck::output().append(text); }

void setOutput(std::ostream*) {}

int64_t nowMillis() { return fakeClock++; }

void sleepMillis(int ms) { fakeClock += ms; }

// The targets never read standard input.
bool StdinSource::ready() { return false; }
int StdinSource::read() { return -1; }
void StdinSource::waitReady(int ms) { sleepMillis(ms); }

}  // namespace platform
