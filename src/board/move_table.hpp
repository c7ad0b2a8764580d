#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "board/move.hpp"

// The factory of every Move that move generation hands out: each possible move exists once
// per board, built before play starts, so generation allocates nothing and the search may
// compare moves by identity. Pawn moves and castlings are built in code; the moves of the
// other pieces come from the ten move files read at the end of construction.
class MoveTable {
  public:
    // Square index of a playing square: a1 0, h1 7, a8 56, h8 63.
    static constexpr int sq(int row, int col) { return 8 * row + col - 18; }
    // Capture index: queen 0, rook 1, knight 2, bishop 3, pawn 4; -1 for anything else.
    static int captureIndex(char16_t letter);

    MoveTable();
    MoveTable(const MoveTable&) = delete;
    MoveTable& operator=(const MoveTable&) = delete;

    // Queen, rook, knight, bishop and king moves; null (with a message for a piece and
    // capture pair that no table holds) when there is no such record. Generation asks for
    // every move it lists, so the common case stays inline.
    Move* getMove(int orow, int ocol, int drow, int dcol, char16_t piece, char16_t capture) {
        const int o = sq(orow, ocol);
        const int d = sq(drow, dcol);
        const PieceTables* tables = piece < kLetters ? byLetter[piece] : nullptr;
        if (tables != nullptr && static_cast<unsigned>(o) < 64u && static_cast<unsigned>(d) < 64u) {
            if (capture == u'.') return (*tables->quiet)[o][d];
            if (capture < kLetters) {
                const int k = kOpponentCapture[tables->white ? 1 : 0][capture];
                if (k >= 0) return (*tables->captures)[o][d][k];
            }
        }
        return checkedMove(orow, ocol, drow, dcol, piece, capture);
    }
    // promotion is '.' for a pawn move that does not promote.
    Move* getPawnMove(int orow, int ocol, int drow, int dcol, char16_t piece, char16_t capture,
                      char16_t promotion);
    Move* getEnPassant(bool forWhite, int ocol, int dcol);
    Move* getCastle(bool forWhite, bool kingSide);

  private:
    using QuietTable = std::array<std::array<Move*, 64>, 64>;
    using CaptureTable = std::array<std::array<std::array<Move*, 5>, 64>, 64>;
    using PromotionTable = std::array<std::array<std::array<std::array<Move*, 4>, 5>, 8>, 8>;
    using FileTable = std::array<std::array<Move*, 8>, 8>;

    struct PieceTables {
        QuietTable* quiet;
        CaptureTable* captures;
        bool white;
    };
    static constexpr int kLetters = 128;
    // [white mover][letter]: the capture index of an opponent's piece letter, else -1.
    static constexpr auto kOpponentCapture = [] {
        std::array<std::array<std::int8_t, kLetters>, 2> index{};
        for (auto& row : index)
            row.fill(-1);
        const char16_t black[5] = {u'Q', u'R', u'N', u'B', u'P'};
        const char16_t white[5] = {u'q', u'r', u'n', u'b', u'p'};
        for (std::int8_t k = 0; k < 5; ++k) {
            index[1][black[k]] = k;
            index[0][white[k]] = k;
        }
        return index;
    }();

    // getMove for anything the inline path does not answer: the message, or the range error.
    Move* checkedMove(int orow, int ocol, int drow, int dcol, char16_t piece, char16_t capture);
    void buildPawnMoves();
    void buildPromotions();
    void buildEnPassant();
    // Reads the ten move files in their order (move_files.cpp).
    void loadMoveFiles();
    Move* make(int orow, int ocol, int drow, int dcol, char16_t piece, char16_t capture,
               char16_t promotion, bool enpassant, bool promote, bool castle);

    QuietTable wqmoves{}, bqmoves{}, wrmoves{}, brmoves{}, wnmoves{}, bnmoves{}, wbmoves{},
        bbmoves{}, wkmoves{}, bkmoves{};
    CaptureTable wqcmoves{}, bqcmoves{}, wrcmoves{}, brcmoves{}, wncmoves{}, bncmoves{}, wbcmoves{},
        bbcmoves{}, wkcmoves{}, bkcmoves{};
    std::array<std::array<Move*, 10>, 8> wNormalPawnMoves{};
    std::array<std::array<Move*, 10>, 9> bNormalPawnMoves{};
    std::array<Move*, 10> wDoubleAdvancePawnMoves{};
    std::array<Move*, 10> bDoubleAdvancePawnMoves{};
    PromotionTable wPromotions{}, bPromotions{};
    FileTable wEnPassant{}, bEnPassant{};
    CaptureTable wpcmoves{}, bpcmoves{};
    Move* wsc = nullptr;
    Move* wlc = nullptr;
    Move* bsc = nullptr;
    Move* blc = nullptr;
    std::array<PieceTables, 10> pieceTables{};
    std::array<const PieceTables*, kLetters> byLetter{};  // null for a letter with no tables

    // Owner of every record above; a deque keeps their addresses fixed.
    std::deque<Move> records;
};
