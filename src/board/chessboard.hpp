#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/castle_status.hpp"
#include "board/move.hpp"
#include "board/move_table.hpp"

// The position: a 12 x 12 board with a two-square frame ('+'), rows and columns 2 to 9
// being ranks and files 1 to 8. White pieces are lower case, Black upper case, '.' empty.
// Making a move stores the new ply's attack maps, keys and en passant column in the next
// slot of the per-ply history, so that unmaking is a step back with nothing recomputed.
class Chessboard {
  public:
    // Per-ply history slots. The position with movenr n uses slot n (maps, en passant
    // column) and n - 1 (keys), so at most kPlySlots - 2 = 398 moves stand in movelist at
    // once, the game and the search's line together. doMove refuses a move beyond that
    // with std::length_error and changes nothing, so front ends can refuse cleanly; one
    // spare slot past kPlySlots lets the legality test try a move even at the last ply.
    static constexpr int kPlySlots = 400;
    static constexpr int kMaxMoves = kPlySlots - 2;

    using ThreatMap = std::int32_t[12][12];

    Chessboard();
    Chessboard(const Chessboard&) = delete;
    Chessboard& operator=(const Chessboard&) = delete;

    // Colour of a board letter by code range: neither holds for '.' or '+'.
    static bool isWhitePiece(char16_t c) { return c > u'a'; }
    static bool isBlackPiece(char16_t c) { return c >= 47 && c <= 96; }
    // P 1, N 3, B 3, R 5, Q 9, anything else 0.
    static float pieceVal(char16_t letter);
    // Whether b is worth less than a, for the quiescence search's capture filter.
    static bool lesserValue(char16_t a, char16_t b);

    std::string toString() const;
    // Makes a move of the current position (from generation, or accepted by isLegalMove).
    void doMove(Move* m);
    // Takes back the last move; the caller guarantees that one was made.
    void undoMove();
    // The legal moves of the side to move in generation order.
    std::vector<Move*> legalMoves();
    void reset();
    bool canMoveTo(int row, int col) const;
    bool canCaptureAt(int row, int col) const;
    // 0 a legal move exists, 1 checkmate, 2 stalemate.
    int checkMate();
    bool isDrawByRepetition() const;
    bool isTwoFoldRepetition() const;
    bool isDrawByInsufMat() const;
    // The exact test for a result line: no sequence of legal moves can mate. The search's own
    // isDrawByInsufMat also scores positions that are only very likely draws.
    bool isDeadByInsufMat() const;
    bool isCheck() const;
    std::int64_t getHashKey() const { return static_cast<std::int64_t>(hashKey[movenr - 1]); }
    std::int64_t getPawnHashKey() const {
        return static_cast<std::int64_t>(pawnHashKey[movenr - 1]);
    }
    // Appends m at list[movecount] unless it leaves the mover's king attacked.
    void addMove(std::span<Move*> list, Move* m);
    // Plausibility test for a move that did not come from generation in this position.
    bool isLegalMove(const Move* m) const;
    // Fills list from index 0, stores null after the last move and returns the count
    // (also left in movecount). The list needs room for the moves plus the terminator.
    int legalMoves(std::span<Move*> list);

    // Moves that can still be made before the history is full.
    int roomLeft() const { return kPlySlots - 1 - movenr; }
    MoveTable& moveTable() { return *movetable; }

    char16_t board[12][12];
    std::int32_t (*bthreats)[12];  // Black's attack counts: always oldbthreats[movenr]
    std::int32_t (*wthreats)[12];  // White's attack counts: always oldwthreats[movenr]
    bool wturn;
    bool wcastleshort;
    bool wcastlelong;
    bool bcastleshort;
    bool bcastlelong;
    std::int32_t movenr;
    std::int32_t wkingrow, wkingcol;
    std::int32_t bkingrow, bkingcol;
    std::int32_t movecount = 0;
    std::vector<Move*> movelist;
    // The rights before each move of movelist, then the current rights.
    std::vector<const CastleStatus*> castleStatus;
    std::uint64_t hashKey[kPlySlots + 1] = {};  // hashKey[movenr - 1]: current position
    float whiteMaterial;
    float blackMaterial;
    std::int32_t ep_file[kPlySlots + 1] = {};  // column of a pawn that just double-stepped

  private:
    friend struct BoardSetup;  // the tests' FEN set-up writes the history slots directly

    void setUpStartPosition();
    void countMaterial();
    void findThreats(int rebuildMode);
    void addThreats2(int row, int col, std::int32_t (*map)[12], int dRow, int dCol);
    void updateMaterial(const Move* m, int sign);
    int rebuildMode(const Move* m) const;
    // The move's change of the squares alone, and its reverse.
    void placeOnBoard(const Move* m, bool whiteMoves);
    void liftFromBoard(const Move* m, bool whiteMoved);
    void updateCastlingRights(const Move* m);
    void updateKeys(const Move* m);

    // Generation, in its fixed order; emit receives every candidate.
    template <typename Emit>
    void generateCandidates(Emit&& emit);
    bool isIllegal(Move* m);
    bool potentialCheckAfterMove(const Move* m) const;
    bool checkAfterMove(Move* m);
    void unTryMove(const Move* m);
    bool isThreatenedByBQ(int row, int col, int rowStep, int colStep) const;
    bool isThreatenedBybq(int row, int col, int rowStep, int colStep) const;
    bool isThreatenedByRQ(int row, int col, int rowStep, int colStep) const;
    bool isThreatenedByrq(int row, int col, int rowStep, int colStep) const;
    int repetitionCount() const;

    std::unique_ptr<ThreatMap[]> oldwthreats;
    std::unique_ptr<ThreatMap[]> oldbthreats;
    std::vector<CastleStatus> cStatsStore;
    const CastleStatus* cStats[16];
    std::unique_ptr<MoveTable> movetable;
    bool hash;
    std::uint64_t pawnHashKey[kPlySlots + 1] = {};
};
