// Pseudo-legal move generation with the by-products the evaluation reads:
// the king-capture flag, bare-king flags, mobility, pawn advancement and the
// rook penalties. One pass over the 64 squares from a8 to h1.
#include "board/Board13.h"

namespace {

constexpr int32_t kingSteps[8] = {1, 17, 16, 15, -1, -17, -16, -15};
constexpr int32_t knightJumps[8] = {18, 33, 31, 14, -18, -33, -31, -14};

constexpr int32_t WhiteKingPos = 164, BlackKingPos = 52;

}  // namespace

void Board13::generateMovesAllPieces(int32_t colour) {
    moveListClear();
    mate = false;
    onlywhiteking = true;
    onlyblackking = true;
    wpawneval = 0;
    bpawneval = 0;
    if (colour == White)
        whitemat = 0;
    else
        blackmat = 0;

    for (int32_t row = 3; row < 3 + Rows; row++) {
        for (int32_t s = row * 16, end = row * 16 + Lines; s < end; s++) {
            const int32_t p = squares[s];
            if (p == EmptySquare) continue;
            if ((p & Black) == colour) generateMoves1piece(p, s);
            if ((p & 7) == 7) continue;
            if (p & Black)
                onlyblackking = false;
            else
                onlywhiteking = false;
            if (p == WhitePawn) {
                wpawneval += 9 - row;  // rank - 2
            } else if (p == BlackPawn) {
                bpawneval += row - 4;  // 7 - rank
            } else if (p == WhiteRook) {
                if (whiterookBonus(s)) whitemat = bits::sub32(whitemat, 40);
            } else if (p == BlackRook) {
                if (blackrookBonus(s)) blackmat = bits::sub32(blackmat, 40);
            }
        }
    }

    movelist[moveindex + 1] = 0;
    moveindex++;
    movelist[captureindex - 1] = 0;
    captureindex--;
    movelist[regionBase()] = moveindex;
    epsquare = 0;
    ghostking = 0;
}

void Board13::generateMoves1piece(int32_t piece, int32_t pos) {
    const int32_t t = piece & 7;
    if (t == 0) {
        if (piece == WhitePawn)
            generateWhitePawnMoves(pos);
        else
            generateBlackPawnMoves(pos);
        return;
    }
    if (t == 7) {
        generateMoves1long(piece, pos);
        return;
    }
    if (t & 4) {
        generateMoves1dir(piece, pos, 1);
        generateMoves1dir(piece, pos, 16);
        generateMoves1dir(piece, pos, -1);
        generateMoves1dir(piece, pos, -16);
    }
    if (t & 2) {
        generateMoves1dir(piece, pos, 15);
        generateMoves1dir(piece, pos, 17);
        generateMoves1dir(piece, pos, -15);
        generateMoves1dir(piece, pos, -17);
    }
    if (t & 1) generateMoves1long(piece, pos);
}

void Board13::generateMoves1dir(int32_t piece, int32_t pos, int32_t dir) {
    int32_t to = pos + dir;
    if (generatenocapture) {
        for (; squares[to] == EmptySquare; to += dir) addQuietEntry(moveCreate(pos, to, piece));
    } else {
        for (; squares[to] == EmptySquare; to += dir) addVirtualEntry(to, piece);
    }
    const int32_t q = squares[to];
    if (q == Border) return;
    if (((q ^ piece) & Black) != 0) {
        addCaptureEntry(moveCreateCapture(pos, to, piece, q));
        return;
    }
    // Castling is the corner rook reaching its own king on its start square.
    if (boardflags == 0 || q != (piece | 3) || (piece & 7) != 4) return;
    int32_t flag = 0;
    if (piece == WhiteRook) {
        if (to != WhiteKingPos) return;
        if (dir == 1 && pos == WhiteQueenRookPos && (boardflags & WhiteCanCastleLong)) flag = longcastlemask;
        if (dir == -1 && pos == WhiteKingRookPos && (boardflags & WhiteCanCastleShort))
            flag = shortcastlemask;
    } else {
        if (to != BlackKingPos) return;
        if (dir == 1 && pos == BlackQueenRookPos && (boardflags & BlackCanCastleLong)) flag = longcastlemask;
        if (dir == -1 && pos == BlackKingRookPos && (boardflags & BlackCanCastleShort))
            flag = shortcastlemask;
    }
    if (flag) addCaptureEntry(moveCreateCapture(pos, to, piece, q) | flag);
}

void Board13::generateMoves1long(int32_t piece, int32_t pos) {
    const int32_t* offsets = (piece & 7) == 7 ? kingSteps : knightJumps;
    for (int i = 0; i < 8; i++) {
        const int32_t to = pos + offsets[i];
        const int32_t q = squares[to];
        if (q == Border) continue;
        if (q == EmptySquare) {
            if (generatenocapture)
                addQuietEntry(moveCreate(pos, to, piece));
            else
                addVirtualEntry(to, piece);
        } else if (((q ^ piece) & Black) != 0) {
            addCaptureEntry(moveCreateCapture(pos, to, piece, q));
        }
    }
}

void Board13::generateWhitePawnMoves(int32_t pos) {
    const int32_t promo = pos - 17 < 56 ? promotionmask : 0;
    for (int32_t to : {pos - 17, pos - 15}) {
        const int32_t q = squares[to];
        if (q & Black) {  // Border and EmptySquare lack the colour bit
            addCaptureEntry(moveCreateCapture(pos, to, WhitePawn, q) | promo);
        } else if (to == epsquare) {
            addCaptureEntry(moveCreateCapture(pos, to, WhitePawn, BlackPawn) | epmask);
        }
    }
    const int32_t to = pos - 16;
    if (squares[to] != EmptySquare) return;
    if (promo)
        addCaptureEntry(moveCreate(pos, to, WhitePawn) | promotionmask);
    else if (generatenocapture)
        addQuietEntry(moveCreate(pos, to, WhitePawn));
    if (pos >= 143 && squares[pos - 32] == EmptySquare && generatenocapture)
        addQuietEntry(moveCreate(pos, pos - 32, WhitePawn));
}

void Board13::generateBlackPawnMoves(int32_t pos) {
    const int32_t promo = pos + 17 >= 160 ? promotionmask : 0;
    for (int32_t to : {pos + 17, pos + 15}) {
        const int32_t q = squares[to];
        if (q >= 0 && q < 8) {
            addCaptureEntry(moveCreateCapture(pos, to, BlackPawn, q) | promo);
        } else if (to == epsquare) {
            addCaptureEntry(moveCreateCapture(pos, to, BlackPawn, WhitePawn) | epmask);
        }
    }
    const int32_t to = pos + 16;
    if (squares[to] != EmptySquare) return;
    if (promo)
        addCaptureEntry(moveCreate(pos, to, BlackPawn) | promotionmask);
    else if (generatenocapture)
        addQuietEntry(moveCreate(pos, to, BlackPawn));
    if (pos < 80 && squares[pos + 32] == EmptySquare && generatenocapture)
        addQuietEntry(moveCreate(pos, pos + 32, BlackPawn));
}

bool Board13::whiterookBonus(int32_t square) const {
    return (KSBlack(whitepawns) & KSBlack(blackpawns)) >> moveBitpos(square) & 1;
}

bool Board13::blackrookBonus(int32_t square) const {
    return (KSWhite(whitepawns) & KSWhite(blackpawns)) >> moveBitpos(square) & 1;
}
