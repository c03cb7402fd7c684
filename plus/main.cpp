// obrix-plus: the engine for today's interfaces. "obrix-plus bench [depth]"
// runs the bench; otherwise it reads the protocol on standard input.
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
        int depth = 7;
        if (argc > 2) {
            const char* end = argv[2] + std::strlen(argv[2]);
            auto [ptr, ec] = std::from_chars(argv[2], end, depth);
            if (ec != std::errc() || ptr != end || depth < 1 || depth > 64) {
                std::cerr << "usage: obrix-plus bench [depth]   (depth 1-64, default 7)\n";
                return 2;
            }
        }
        return ObrixPlus::bench(depth);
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
