// The per-ply move lists. Region of ply p: slot base = p * Maxmoves holds the
// quiet end marker's slot index; quiet entries (move, value) grow up from
// base + 1, capture-side entries (move at the higher slot, value below it)
// grow down from base + Maxmoves - 1. Move slot 0 ends a side, 1 is removed.
#include "board/Board13.h"
#include "movegen/list_writer.h"

namespace {

// Writes one entry for a piece of colour through the generator's writer.
template <typename F>
void writeOne(Board13& b, int32_t colour, F&& write) {
    auto run = [&](auto&& w) {
        write(w);
        w.finish();
    };
    if (colour == Board13::White)
        run(movegen::ListWriter<Board13::White, true>(b));
    else
        run(movegen::ListWriter<Board13::Black, true>(b));
}

}  // namespace

void Board13::moveListClear() {
    const int32_t base = regionBase();
    moveindex = base;
    movelist[base] = 0;
    cursor() = base + 1;
    captureindex = base + Maxmoves;
}

void Board13::moveAddVirtual(int32_t to, int32_t piece) {
    writeOne(*this, piece & Black, [&](auto& w) { w.counted(to); });
}

void Board13::moveAdd(int32_t move) {
    const int32_t piece = movePiece(move);
    writeOne(*this, piece & Black,
             [&](auto& w) { w.quiet(move, moveTo(move), history[piece][moveBitpos(moveTo(move))]); });
}

void Board13::moveAddCapture(int32_t move) {
    writeOne(*this, movePiece(move) & Black, [&](auto& w) { w.capture(move, moveTo(move)); });
}

void Board13::moveFirst() { cursor() = regionBase() + 1; }

void Board13::moveLast() { cursor() = regionBase() + Maxmoves - 1; }

int32_t Board13::moveNext() {
    const int32_t base = regionBase();
    const int32_t last = movelist[base];
    int32_t& p = cursor();
    int32_t result;
    do {
        if (p <= last) {
            result = movelist[p];
            p += 2;
        } else {
            result = movelist[p];
            if (result == 0) {
                // Capture side done: go on with the quiet side.
                result = movelist[base + 1];
                p = base + 3;
            } else {
                p -= 2;
            }
        }
    } while (result == 1);
    return result;
}

int32_t Board13::moveNextCapture() {
    int32_t& p = cursor();
    int32_t result;
    do {
        result = movelist[p];
        p -= 2;
    } while (result == 1);
    return result;
}

void Board13::moveRemove() {
    const int32_t p = cursor();
    if (p <= movelist[regionBase()])
        movelist[p - 2] = 1;
    else
        movelist[p + 2] = 1;
}
