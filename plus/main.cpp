// obrix-plus: the engine for today's interfaces. "obrix-plus bench [depth
// [threads]]" runs the bench; otherwise it reads the protocol on standard
// input.
#include <charconv>
#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "platform/platform.h"
#include "plus/ObrixPlus.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
        // A whole number from low to high, or false.
        const auto number = [](const char* text, int low, int high, int& out) {
            const char* end = text + std::strlen(text);
            auto [ptr, ec] = std::from_chars(text, end, out);
            return ec == std::errc() && ptr == end && out >= low && out <= high;
        };
        int depth = 7, threads = 1;
        if (argc > 4 || (argc > 2 && !number(argv[2], 1, 64, depth)) ||
            (argc > 3 && !number(argv[3], 1, ObrixPlus::MaxThreads, threads))) {
            std::cerr << "usage: obrix-plus bench [depth [threads]]   (depth 1-64, default 7; threads 1-"
                      << ObrixPlus::MaxThreads << ", default 1)\n";
            return 2;
        }
        return ObrixPlus::bench(depth, threads);
    }
    try {
        const auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        ObrixPlus engine(seed);
        platform::LineReader reader(ObrixPlus::MaxLine);
        std::string line;
        size_t length = 0;
        while (reader.next(line, length))
            if (!engine.command(line, length)) return 0;
        engine.endOfInput();
    } catch (const std::exception& e) {
        // Nothing the input can do gets here; a failure of the machine
        // (memory) ends the engine with its reason.
        platform::writeLine(std::string("info string obrix-plus failed: ") + e.what());
        return 1;
    }
    return 0;
}
