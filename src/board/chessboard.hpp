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
    // spare slot past kPlySlots takes a move made without keys even at the last ply.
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
    static float pieceVal(char16_t letter) { return static_cast<float>(letterValue(letter)); }
    // Whether b is worth less than a, for the quiescence search's capture filter.
    static bool lesserValue(char16_t a, char16_t b) {
        const char16_t ub = upperLetter(b);
        switch (upperLetter(a)) {
            case u'Q':
                return ub != u'Q';
            case u'R':
                return ub != u'R' && ub != u'Q';
            case u'B':
            case u'N':
                return ub == u'P';
            case u'K':
            case u'P':
                return false;
            default:
                return unknownLesserValue(a);
        }
    }

    std::string toString() const;
    // Makes a move of the current position (from generation, or accepted by isLegalMove).
    void doMove(Move* m);
    // Takes back the last move; the caller guarantees that one was made.
    void undoMove();
    // The legal moves of the side to move in generation order.
    std::vector<Move*> legalMoves();
    void reset();
    // An empty square or a piece of the side not to move.
    bool canMoveTo(int row, int col) const {
        const char16_t c = board[row][col];
        if (c == u'.') return true;
        if (c == u'+') return false;
        return isWhitePiece(c) != wturn;
    }
    // A piece (a letter) of the side not to move.
    bool canCaptureAt(int row, int col) const {
        const char16_t c = board[row][col];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        return letter && isWhitePiece(c) != wturn;
    }
    // 0 a legal move exists, 1 checkmate, 2 stalemate.
    int checkMate();
    bool isDrawByRepetition() const;
    bool isTwoFoldRepetition() const;
    bool isDrawByInsufMat() const;
    // The exact test for a result line: no sequence of legal moves can mate. The search's own
    // isDrawByInsufMat also scores positions that are only very likely draws.
    bool isDeadByInsufMat() const;
    // Either king attacked, whichever side is to move.
    bool isCheck() const {
        return wthreats[bkingrow][bkingcol] > 0 || bthreats[wkingrow][wkingcol] > 0;
    }
    // The squares of one side's pieces, bit 8 * (row - 2) + col - 2: lowest bit first is the
    // board's scan order.
    std::uint64_t piecesOf(bool white) const { return white ? whitePieces : blackPieces; }
    std::uint64_t occupiedSquares() const { return whitePieces | blackPieces; }
    // The squares of the white and of the black pawns, in the same bit layout.
    void pawnSquares(std::uint64_t& white, std::uint64_t& black) const;
    std::int64_t getHashKey() const { return static_cast<std::int64_t>(hashKey[movenr - 1]); }
    // The key after m for an ordinary move (castling rights left as they are), for loading
    // the child's table buckets early; a wrong guess only wastes a prefetch.
    std::int64_t likelyKeyAfter(const Move* m) const;
    std::int64_t getPawnHashKey() const {
        return static_cast<std::int64_t>(pawnHashKey[movenr - 1]);
    }
    // Appends m at list[movecount] unless it leaves the mover's king attacked.
    void addMove(std::span<Move*> list, Move* m) {
        if (!isIllegal(m)) store(list, m);
    }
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

    // Reports a letter that lesserValue does not know; such a piece is worth more than any.
    static bool unknownLesserValue(char16_t a);

    void setUpStartPosition();
    void countMaterial();
    // Builds both maps of slot movenr from the board.
    void findThreats();
    // Sets one square and keeps both current maps exact for the board after the change.
    void setSquare(int row, int col, char16_t now);
    // Adds delta to the attacks of piece standing on the flat square index sq.
    void pieceAttacks(int sq, char16_t piece, int delta);
    // Lengthens (delta 1) or shortens (delta -1) the slider rays that run through a square.
    void shiftRaysThrough(int row, int col, int delta);
    // The same for one line, step apart on the board, index in the side masks' layout.
    template <bool Straight>
    void shiftLine(int sq, int index, int step, int delta);
    // Brings the square's bit in whitePieces and blackPieces in line with the board.
    void refreshSideMasks(int row, int col);
    std::int32_t* sideMap(char16_t piece);
    void updateMaterial(const Move* m, int sign);
    // The move's change of the squares: with both maps kept exact (make), or on the board
    // alone (the legality trial); and the board's reverse.
    void placeWithMaps(const Move* m, bool whiteMoves);
    void placeOnBoard(const Move* m, bool whiteMoves);
    void liftFromBoard(const Move* m, bool whiteMoved);
    void updateCastlingRights(const Move* m);
    void updateKeys(const Move* m);

    // Generation, in its fixed order; emit receives every candidate, with whether the
    // legality pre-filter sends it to the exact test.
    template <typename Emit>
    void generateCandidates(Emit&& emit);
    bool isIllegal(Move* m) { return potentialCheckAfterMove(m) && checkAfterMove(m); }
    // Appends m at list[movecount]; throws when the list is full.
    void store(std::span<Move*> list, Move* m) {
        if (static_cast<std::size_t>(movecount) >= list.size()) listFull();
        list[static_cast<std::size_t>(movecount++)] = m;
    }
    [[noreturn]] void listFull() const;
    // False when m certainly leaves the mover's king unattacked; true sends it to the exact
    // test.
    bool potentialCheckAfterMove(const Move* m) const {
        if (isCheck()) return true;
        if (m->enpassant) return true;
        const auto enemyThreats = wturn ? bthreats : wthreats;
        if (enemyThreats[m->orow][m->ocol] == 0) return false;
        const int kr = wturn ? wkingrow : bkingrow;
        const int kc = wturn ? wkingcol : bkingcol;
        return m->ocol == kc || m->orow == kr || m->orow - m->ocol == kr - kc ||
               m->orow + m->ocol == kr + kc;
    }
    bool checkAfterMove(Move* m);
    void unTryMove(const Move* m);
    // Whether a piece of that side attacks the square on the board as it stands.
    bool attackedBy(int row, int col, bool white) const;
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
    // The squares of each side's pieces, bit 8 * (row - 2) + col - 2: what generation scans.
    // Kept by make, unmake and the full map build, like the maps themselves.
    std::uint64_t whitePieces = 0;
    std::uint64_t blackPieces = 0;
};
