// Board13: the engine's one position object.
//
// The board is a 16 x 16 array of signed bytes; the 64 playing squares are
// rows 3..10, columns 0..7 (a8 = 48, h1 = 167) and every other cell holds
// Border for the whole run, so steps and slides need no bounds checks.
// Incremental summaries (keys, material, packed counts, pawn sets, king
// squares) change only through the placement members (addPiece, delPiece
// and their unreported and shifting forms). The board holds no
// side to move: operations that depend on it take the colour (0 or 8).
//
// Members are defined by subsystem:
//   board/    data, tables, keys, move word and text, make/unmake, FEN setup
//   movegen/  attack tests, move list, move generation
//   eval/     pawn, king, opening and castling terms
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/bits.h"
#include "board/tables.h"

// A failure while reading a position text (the text ends before the
// placement is complete). The front end turns it into its "UCI error! " line.
class SetupError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

// The 48-bit linear congruential generator that draws the key table
// (multiplier 0x5DEECE66D, addend 11). The seed is a parameter so that tests
// and the bench repeat; the engine passes the clock.
class KeyRandom {
   public:
    explicit KeyRandom(uint64_t seed) : s((seed ^ 0x5DEECE66DULL) & mask48) {}
    int32_t next(int nbits) {
        s = (s * 0x5DEECE66DULL + 11) & mask48;
        return static_cast<int32_t>(s >> (48 - nbits));
    }
    // Uniform value in [0, 1) from 53 random bits.
    double nextDouble() {
        int64_t hi = next(26);
        int64_t lo = next(27);
        return static_cast<double>((hi << 27) + lo) * (1.0 / static_cast<double>(1LL << 53));
    }

   private:
    static constexpr uint64_t mask48 = (1ULL << 48) - 1;
    uint64_t s;
};

// The incremental summaries a move changes and its unmake puts back: kept
// together so that the search saves and restores them as one block. Each
// side's occupied playing squares by bit index: generation walks the
// mover's lowest bit first, which is the a8 to h1 order of a full scan. The
// rook sets and the pawn-advance sums (rank - 2 for each white pawn, 7 -
// rank for each black one) give generation the other side's by-products
// without visiting its pieces. The sums lie between -64 and 384 whatever a
// position sets up, so 16 bits hold them and the block is 80 bytes, five
// 16-byte moves each way.
struct BoardSummary {
    uint64_t whitepawns = 0, blackpawns = 0;
    uint64_t whiteoccupied = 0, blackoccupied = 0;
    uint64_t whiterooks = 0, blackrooks = 0;
    int32_t hashLow = 0, hashHigh = 0;
    int32_t material = 0;
    int32_t whitepieces = 0, blackpieces = 0;
    int32_t whitekingpos = 0, blackkingpos = 0;
    int16_t wpawnadvance = 0, bpawnadvance = 0;
};
static_assert(sizeof(BoardSummary) == 80);

class Board13 : public BoardSummary {
   public:
    // ---- Colours, piece codes, squares -------------------------------------
    static constexpr int32_t White = 0;
    static constexpr int32_t Black = 8;

    static constexpr int8_t WhitePawn = 0, WhiteKnight = 1, WhiteBishop = 2, WhiteArchbishop = 3,
                            WhiteRook = 4, WhiteChancellor = 5, WhiteQueen = 6, WhiteKing = 7;
    static constexpr int8_t BlackPawn = 8, BlackKnight = 9, BlackBishop = 10, BlackArchbishop = 11,
                            BlackRook = 12, BlackChancellor = 13, BlackQueen = 14, BlackKing = 15;
    static constexpr int8_t EmptySquare = 16;
    static constexpr int8_t Border = -128;

    static constexpr int32_t Rows = 8, Lines = 8, FirstPos = 48;
    // Slots per ply region. Each region holds (Maxmoves - 4) / 2 entries:
    // enough for every legal chess position (at most 218 moves); the add
    // operations drop the excess of absurd set-up positions.
    static constexpr int32_t Maxmoves = 512;
    static constexpr int32_t Maxply = 80;

    static constexpr int32_t BlackQueenRookPos = 48, BlackKingRookPos = 55;
    static constexpr int32_t BlackQueenKnightPos = 49, BlackKingKnightPos = 54;
    static constexpr int32_t BlackQueenBishopPos = 50, BlackKingBishopPos = 53;
    static constexpr int32_t WhiteQueenRookPos = 160, WhiteKingRookPos = 167;
    static constexpr int32_t WhiteQueenKnightPos = 161, WhiteKingKnightPos = 166;
    static constexpr int32_t WhiteQueenBishopPos = 162, WhiteKingBishopPos = 165;
    // The kings' start squares (e1, e8); whitekingpos and blackkingpos
    // follow the kings.
    static constexpr int32_t WhiteKingHomePos = 164, BlackKingHomePos = 52;

    // ---- boardflags ---------------------------------------------------------
    //   bit 0 (1)  WhiteCanCastleLong     bit 3 (8)   BlackCanCastleShort
    //   bit 1 (2)  WhiteCanCastleShort    bit 4 (16)  White opening flag
    //   bit 2 (4)  BlackCanCastleLong     bit 5 (32)  Black opening flag
    static constexpr int32_t WhiteCanCastleLong = 1, WhiteCanCastleShort = 2;
    static constexpr int32_t BlackCanCastleLong = 4, BlackCanCastleShort = 8;
    static constexpr int32_t WhiteCastlingRights = WhiteCanCastleLong | WhiteCanCastleShort;
    static constexpr int32_t BlackCastlingRights = BlackCanCastleLong | BlackCanCastleShort;
    static constexpr int32_t WhiteOpeningFlag = 16, BlackOpeningFlag = 32;

    // ---- Move word ------------------------------------------------------------
    //
    //  31 30 29 28 27 26 25 24 23....20 19....16 15.......8 7........0
    //  0  V  P  0  C  S  L  E  captured  piece    to-square  from-square
    //
    //  E epmask, L longcastlemask, S shortcastlemask, C captureflag,
    //  P promotionmask, V virtualmovemask (never set).
    // Castling is the rook "capturing" its own king: from = rook square,
    // to = king square, captured = the own king.
    static constexpr int32_t frommask = 0x000000FF;
    static constexpr int32_t tomask = 0x0000FF00, tooffset = 8;
    static constexpr int32_t piecemask = 0x000F0000, pieceoffset = 16;
    static constexpr int32_t capturemask = 0x00F00000, captureoffset = 20;
    static constexpr int32_t epmask = 0x01000000;
    static constexpr int32_t longcastlemask = 0x02000000;
    static constexpr int32_t shortcastlemask = 0x04000000;
    static constexpr int32_t captureflag = 0x08000000;
    static constexpr int32_t promotionmask = 0x20000000;
    static constexpr int32_t virtualmovemask = 0x40000000;

    static_assert((WhiteCanCastleLong << 25) == longcastlemask);
    static_assert((BlackCanCastleLong << 23) == longcastlemask);
    static_assert((WhiteCanCastleShort << 25) == shortcastlemask);
    static_assert((BlackCanCastleShort << 23) == shortcastlemask);

    static constexpr int32_t moveFrom(int32_t m) { return m & frommask; }
    static constexpr int32_t moveTo(int32_t m) { return (m & tomask) >> tooffset; }
    static constexpr int32_t movePiece(int32_t m) { return (m & piecemask) >> pieceoffset; }
    static constexpr int32_t moveCapturedPiece(int32_t m) { return (m & capturemask) >> captureoffset; }
    static constexpr bool moveIsCapture(int32_t m) { return (m & captureflag) != 0; }
    // The ordering value of a capture-side entry, read from bit 16 up: the
    // promotion flag, the capture flag, the captured type and the
    // mover's type XOR 7, so a promotion outranks every capture, a capture
    // ranks by its victim, then by the cheaper attacker.
    static constexpr int32_t mvvlvabits =
        (promotionmask | captureflag | (7 << captureoffset) | (7 << pieceoffset)) >> pieceoffset;
    static_assert(mvvlvabits == 0x2877);
    static constexpr int32_t moveMvvLva(int32_t m) { return ((m >> pieceoffset) & mvvlvabits) ^ 7; }
    static constexpr int32_t moveCreate(int32_t from, int32_t to, int32_t piece) {
        return from | (to << 8) | (piece << 16);
    }
    static constexpr int32_t moveCreateCapture(int32_t from, int32_t to, int32_t piece, int32_t captured) {
        return from | (to << 8) | (piece << 16) | (captured << 20) | captureflag;
    }
    // Parser only: the codes of EmptySquare and Border spill into the
    // fields above; only bits 0-15 of the result are meaningful.
    static constexpr int32_t moveCreateSpecial(int32_t from, int32_t to, int32_t piece, int32_t captured) {
        return static_cast<int32_t>(static_cast<uint32_t>(from) | (static_cast<uint32_t>(to) << 8) |
                                    (static_cast<uint32_t>(piece) << 16) |
                                    (static_cast<uint32_t>(captured) << 20));
    }
    static constexpr bool isCastle(int32_t m) { return (m & (longcastlemask | shortcastlemask)) != 0; }
    static constexpr bool isShortCastle(int32_t m) { return (m & shortcastlemask) != 0; }
    static constexpr bool isLongCastle(int32_t m) { return (m & longcastlemask) != 0; }

    // Bit index of a playing square: a8 = 0, h8 = 7, a1 = 56, h1 = 63.
    static constexpr int32_t moveBitpos(int32_t s) { return (((s & 240) - FirstPos) >> 1) | (s & 7); }

    // Front fills: every member plus the squares in front of it toward
    // rank 8 (KSWhite, arithmetic right shifts) or toward rank 1 (KSBlack).
    static constexpr uint64_t KSWhite(uint64_t x) {
        int64_t v = static_cast<int64_t>(x);
        v |= bits::sar64(v, 8);
        v |= bits::sar64(v, 16);
        v |= bits::sar64(v, 32);
        return static_cast<uint64_t>(v);
    }
    static constexpr uint64_t KSBlack(uint64_t x) {
        x |= x << 8;
        x |= x << 16;
        x |= x << 32;
        return x;
    }

    static constexpr int32_t figval(int32_t piece) { return tables::figureValue[piece]; }

    // ---- Fields -------------------------------------------------------------
    // The summaries (keys, material, counts, pawn, rook and occupied sets,
    // king squares) are the BoardSummary base.
    int8_t squares[256];
    int32_t epsquare = 0;
    int32_t ghostking = 0;
    int32_t boardflags = 0;
    int8_t fifty = 0;
    int32_t ply = 0;
    int32_t hashcodes[16][128];
    // hashcodes[p][b] and hashcodes[p][64 + b] as one word, hashLow's in the
    // low half: a piece change flips both key words with one load and one
    // XOR. Drawn with hashcodes, never written elsewhere.
    uint64_t keypairs[16][64];
    int32_t history[16][64];

    // What doMove at ply p saved for undoMove: the incremental summaries
    // and the two squares the move word names.
    struct Undo {
        BoardSummary summary;
        int8_t fromSquare, toSquare;
    };
    Undo undostack[Maxply];

    // Move lists: region of ply p is movelist[p * Maxmoves .. +Maxmoves-1].
    int32_t movelist[Maxply * Maxmoves];
    int32_t movepointers[Maxply];
    int32_t moveindex = 0, captureindex = 0;

    // By-products of the most recent generation.
    int32_t whitemat = 0, blackmat = 0, wpawneval = 0, bpawneval = 0;
    bool onlywhiteking = false, onlyblackking = false, mate = false;
    bool generatenocapture = true;

    // ---- board/ -------------------------------------------------------------
    // Builds the tables and the key table from seed; the board starts empty.
    explicit Board13(uint64_t seed, int variant = 0);

    void boardClear();
    void historyClear();
    void historyAge();

    // Fills hashcodes from the 48-bit generator seeded with seed.
    void drawKeys(uint64_t seed);

    // Inline: make and unmake call them several times per move.
    [[gnu::always_inline]] void addPiece(int32_t piece, int32_t square) {
        if (ply < 0) reportNegativePly('A', piece, square);
        putOn(piece, square);
    }
    [[gnu::always_inline]] void delPiece(int32_t piece, int32_t square) {
        if (ply < 0) reportNegativePly('D', piece, square);
        takeOff(piece, square);
    }
    // addPiece and delPiece without the report, for boards within the
    // search's plies. Bit indexes are read unsigned: every playing square's
    // is 0 to 63, and the key rows are then addressed without a sign
    // extension.
    [[gnu::always_inline]] void putOn(int32_t piece, int32_t square) {
        const uint32_t b = static_cast<uint8_t>(tables::bitOfSquare[square]);
        const uint64_t bit = 1ULL << b;
        squares[square] = static_cast<int8_t>(piece);
        if (piece & Black) {
            blackoccupied |= bit;
            if (piece == BlackKing) blackkingpos = square;
            blackpieces += tables::packedCount[piece];
            if (piece == BlackPawn) {
                blackpawns |= bit;
                bpawnadvance += static_cast<int32_t>(b >> 3) - 1;
            } else if (piece == BlackRook) {
                blackrooks |= bit;
            }
        } else {
            whiteoccupied |= bit;
            if (piece == WhiteKing) whitekingpos = square;
            whitepieces += tables::packedCount[piece];
            if (piece == WhitePawn) {
                whitepawns |= bit;
                wpawnadvance += 6 - static_cast<int32_t>(b >> 3);
            } else if (piece == WhiteRook) {
                whiterooks |= bit;
            }
        }
        flipKeys(keypairs[piece][b]);
        material += tables::figureValue[piece];
    }
    [[gnu::always_inline]] void takeOff(int32_t piece, int32_t square) {
        const uint32_t b = static_cast<uint8_t>(tables::bitOfSquare[square]);
        const uint64_t bit = 1ULL << b;
        squares[square] = EmptySquare;
        if (piece & Black) {
            blackoccupied &= ~bit;
            blackpieces -= tables::packedCount[piece];
            if (piece == BlackPawn) {
                blackpawns ^= bit;
                bpawnadvance -= static_cast<int32_t>(b >> 3) - 1;
            } else if (piece == BlackRook) {
                blackrooks &= ~bit;
            }
        } else {
            whiteoccupied &= ~bit;
            whitepieces -= tables::packedCount[piece];
            if (piece == WhitePawn) {
                whitepawns ^= bit;
                wpawnadvance -= 6 - static_cast<int32_t>(b >> 3);
            } else if (piece == WhiteRook) {
                whiterooks &= ~bit;
            }
        }
        flipKeys(keypairs[piece][b]);
        material -= tables::figureValue[piece];
    }
    // A piece going from one square to another without taking anything:
    // exactly delPiece(piece, from) then addPiece(piece, to), whatever the
    // squares hold, for a board at ply 0 or deeper.
    [[gnu::always_inline]] void shiftPiece(int32_t piece, int32_t from, int32_t to) {
        const uint32_t bf = static_cast<uint8_t>(tables::bitOfSquare[from]);
        const uint32_t bt = static_cast<uint8_t>(tables::bitOfSquare[to]);
        const uint64_t bitF = 1ULL << bf, bitT = 1ULL << bt;
        squares[from] = EmptySquare;
        squares[to] = static_cast<int8_t>(piece);
        if (piece & Black)
            blackoccupied = (blackoccupied & ~bitF) | bitT;
        else
            whiteoccupied = (whiteoccupied & ~bitF) | bitT;
        flipKeys(keypairs[piece][bf] ^ keypairs[piece][bt]);
        // Counts and material lose and regain the same piece.
        if (piece == WhitePawn) {
            whitepawns = (whitepawns ^ bitF) | bitT;
            wpawnadvance += static_cast<int32_t>(bf >> 3) - static_cast<int32_t>(bt >> 3);
        } else if (piece == BlackPawn) {
            blackpawns = (blackpawns ^ bitF) | bitT;
            bpawnadvance += static_cast<int32_t>(bt >> 3) - static_cast<int32_t>(bf >> 3);
        } else if (piece == WhiteRook) {
            whiterooks = (whiterooks & ~bitF) | bitT;
        } else if (piece == BlackRook) {
            blackrooks = (blackrooks & ~bitF) | bitT;
        } else if (piece == WhiteKing) {
            whitekingpos = to;
        } else if (piece == BlackKing) {
            blackkingpos = to;
        }
    }
    // hashLow ^= the low half of pair, hashHigh ^= the high half: the two
    // words are neighbours, so as one 64-bit word.
    [[gnu::always_inline]] void flipKeys(uint64_t pair) {
        unsigned char* keys = reinterpret_cast<unsigned char*>(static_cast<BoardSummary*>(this)) +
                              offsetof(BoardSummary, hashLow);
        uint64_t both;
        std::memcpy(&both, keys, sizeof both);
        both ^= pair;
        std::memcpy(keys, &both, sizeof both);
    }
    // Printed when a piece changes while the board has been unwound past
    // its root, which means a new position arrived in the middle of a search.
    void reportNegativePly(char op, int32_t piece, int32_t square) const;
    // Packed-count increment of a piece type other than the king.
    static constexpr int32_t countIncrement(int32_t type) { return type == 0 ? 1 : 1 << (2 * type + 2); }

    std::string move2String(int32_t move) const;
    std::string movePrint(int32_t move) const;
    int32_t moveParse(std::string_view text) const;

    void doMove(int32_t move);
    // Takes move back. Inside the search's plies it restores what doMove
    // saved, which is exact and cheaper than replaying the piece changes.
    void undoMove(int32_t move);
    // hashLow after move, exact for plain moves and captures; promotions,
    // en passant and castling get a near guess. Lets the search fetch the
    // next position's table slots while it is still making the move.
    int32_t hashLowAfter(int32_t move) const {
        const int32_t p = movePiece(move);
        const uint32_t from = static_cast<uint8_t>(tables::bitOfSquare[moveFrom(move)]);
        const uint32_t to = static_cast<uint8_t>(tables::bitOfSquare[moveTo(move)]);
        uint64_t k = keypairs[p][from] ^ keypairs[p][to];
        if (moveIsCapture(move)) k ^= keypairs[moveCapturedPiece(move)][to];
        return hashLow ^ static_cast<int32_t>(static_cast<uint32_t>(k));
    }

    // Places the position of a FEN placement field. Throws SetupError when
    // the text ends before the placement is complete.
    void boardSetup(std::string_view fen);
    // Sets up a full six-field FEN, checked: placement, castling rights into
    // boardflags, the en passant square into epsquare (dropped when no pawn
    // can just have passed it), fifty and ply set to 0 (the counters are
    // checked, not read). Returns an empty string on success, else a
    // one-line description of what is wrong; colour receives the side to
    // move. Every check but one: whether the side not to move is in check
    // needs the attack tests, which setupFen adds.
    std::string readFen(std::string_view fen, int32_t& colour);

    // ---- movegen/ -------------------------------------------------------------
    // readFen, and a position whose side not to move is in check refused:
    // the one FEN reader of the tools and tests.
    std::string setupFen(std::string_view fen, int32_t& colour);
    int32_t isCheck(int32_t pos, int32_t colour) const;
    bool isAttack(int32_t pos, int32_t to) const;
    bool moveInterception(int32_t move1, int32_t move2) const;
    // Whether any piece of colour (kings and compound pieces included)
    // attacks pos, whatever stands on pos, with the square vacated (0 for
    // none) taken as empty. A full test, for the rare places that need one:
    // the search asks it only after a king move, perft for a king's step.
    bool isSquareAttacked(int32_t pos, int32_t colour, int32_t vacated = 0) const;

    void generateMovesAllPieces(int32_t colour);

    // Entries and their bookkeeping go through movegen/list_writer.h, the
    // generator's own writer.
    void moveListClear();
    void moveAdd(int32_t move);
    void moveAddCapture(int32_t move);
    void moveAddVirtual(int32_t to, int32_t piece);
    void moveFirst();
    void moveLast();
    int32_t moveNext();
    int32_t moveNextCapture();
    void moveRemove();

    // Region base and cursor of the current ply.
    int32_t regionBase() const { return ply * Maxmoves; }
    int32_t& cursor() { return movepointers[ply]; }

    // ---- eval/ ----------------------------------------------------------------
    int32_t evalPawn(int32_t colour) const;
    int32_t passerKingTerms(uint64_t passers, int32_t colour) const;
    int32_t evalKing() const;
    int32_t evalOpening();
    int32_t evalcastle() const;
    bool isDraw() const;

    // Structure terms by pair of pawn sets (eval/pawns.cpp). The search
    // meets the same few structures over and over; the entry is exact, so
    // the cache changes no score. The front passers of both sides and their
    // rank values depend on the sets alone too; only the rest of their value
    // reads the kings: the entry keeps that part for the last pair of king
    // squares it was asked with (kings: white | black << 8, NoKings before).
    struct PawnEntry {
        static constexpr uint16_t NoKings = 0xFFFF;  // no pair of king cells
        uint64_t white, black;
        uint64_t passers;
        int32_t score;
        uint16_t kings = NoKings;
        int16_t kingSteps = 0;
    };
    static_assert(sizeof(PawnEntry) == 32);
    static constexpr size_t PawnEntries = 16384;
    void pawnCacheInit();
    mutable std::vector<PawnEntry> pawncache;
};

// flipKeys reads hashLow as the low half of the pair word.
static_assert(offsetof(BoardSummary, hashHigh) == offsetof(BoardSummary, hashLow) + 4 &&
              offsetof(BoardSummary, hashLow) % 8 == 0 && std::endian::native == std::endian::little);
static_assert(Board13::moveBitpos(48) == 0 && Board13::moveBitpos(55) == 7 &&
              Board13::moveBitpos(160) == 56 && Board13::moveBitpos(167) == 63);
static_assert(Board13::moveCreate(148, 116, Board13::WhitePawn) == 0x7494);
static_assert(Board13::moveMvvLva(Board13::moveCreateCapture(100, 52, 0, 14)) == 2151);
static_assert([] {
    for (int32_t s = 0; s < 256; s++)
        if (tables::bitOfSquare[s] != Board13::moveBitpos(s)) return false;
    return true;
}());
static_assert([] {
    for (int32_t p = 0; p < 16; p++)
        if (tables::packedCount[p] != ((p & 7) == 7 ? 0 : Board13::countIncrement(p & 7))) return false;
    return true;
}());
