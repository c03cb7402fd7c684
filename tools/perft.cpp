// obrix-perft [--slow] "<FEN>" <depth>: counts the legal move paths of a
// position, split by root move, to check the move generator against
// published totals. The last ply is counted in bulk, or with --slow by
// making every move (the two must agree). Counts go to standard output;
// timing and progress to standard error.
#include "movegen/perft.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "board/Board13.h"
#include "platform/platform.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "obrix-perft: %s\n", message.c_str());
    return 2;
}

// Progress lines only for runs long enough to want them.
constexpr int progressDepth = 6;

}  // namespace

int main(int argc, char** argv) {
    perft::Method method = perft::Method::Bulk;
    if (argc == 4 && std::strcmp(argv[1], "--slow") == 0) {
        method = perft::Method::Full;
        argv++;
        argc--;
    }
    if (argc != 3) return fail("usage: obrix-perft [--slow] \"<FEN>\" <depth>");
    const std::string depthText = argv[2];
    int depth = 0;
    bool digits = !depthText.empty() && depthText.size() <= 3;
    for (char c : depthText) digits = digits && c >= '0' && c <= '9';
    if (digits) depth = std::stoi(depthText);
    if (!digits || depth < 1 || depth > perft::MaxDepth)
        return fail("depth must be a whole number from 1 to " + std::to_string(perft::MaxDepth) + ", got \"" +
                    depthText + "\"");

    auto board = std::make_unique<Board13>(1);
    int32_t colour = Board13::White;
    if (std::string error = board->setupFen(argv[1], colour); !error.empty())
        return fail("invalid FEN: " + error);

    const int64_t start = platform::nowMillis();
    size_t total = 0;
    auto progress = [&](const perft::RootMove& r, size_t done) {
        if (depth < progressDepth) return;
        std::fprintf(stderr, "%s: %llu (root move %zu, %.1f s)\n", r.text.c_str(),
                     static_cast<unsigned long long>(r.nodes), done,
                     static_cast<double>(platform::nowMillis() - start) / 1000.0);
    };
    const std::vector<perft::RootMove> moves = perft::divide(*board, colour, depth, progress, method);
    const int64_t elapsed = platform::nowMillis() - start;

    uint64_t nodes = 0;
    for (const perft::RootMove& r : moves) {
        platform::writeLine(r.text + ": " + std::to_string(r.nodes));
        nodes += r.nodes;
        total++;
    }
    platform::writeLine("");
    platform::writeLine("Nodes searched: " + std::to_string(nodes));
    const double seconds = static_cast<double>(elapsed) / 1000.0;
    std::fprintf(stderr, "Time: %lld ms, %zu root moves, %.0f nodes per second\n",
                 static_cast<long long>(elapsed), total,
                 seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
    return 0;
}
