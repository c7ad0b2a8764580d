// Full position and pawn keys of a board; the board keeps both incrementally and the
// result must always equal these.
#include "board/chessboard.hpp"
#include "board/hashtable64.hpp"

std::int64_t Hashtable64::hashKey(const Chessboard& board, bool whiteToMove) {
    std::uint64_t key = 0;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const char16_t c = board.board[row][col];
            // The test for '.' is needed because pieceToInt gives 0, the White pawn's row, for
            // anything that is no piece letter.
            if (c != u'.') key ^= zobrist[pieceToInt(c)][MoveTable::sq(row, col)];
        }
    }
    if (whiteToMove) key ^= WHITE_TURN_KEY;
    const int file = board.ep_file[board.movenr];
    // Any other column adds no term, and the test keeps the index inside the ten entries of
    // EP_FILES.
    if (file > 0 && file < 10) key ^= EP_FILES[file];
    // Reads the newest castling state, so castleStatus must never be empty here.
    key ^= CASTLE_RIGHTS[board.castleStatus.back()->nr];
    return static_cast<std::int64_t>(key);
}

std::int64_t Hashtable64::pawnHashKey(const Chessboard& board) {
    std::uint64_t key = 0;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const char16_t c = board.board[row][col];
            // Uses the same constants as hashKey but no turn, en passant or castling term; a board
            // without pawns gives 0.
            if (c == u'p' || c == u'P') key ^= zobrist[pieceToInt(c)][MoveTable::sq(row, col)];
        }
    }
    return static_cast<std::int64_t>(key);
}
