/*
 * Turns a FEN into a board ready for play, and finds, plays and counts moves on it. fromFen fills
 * the squares first, then the rights, the two set-up moves and the per-ply arrays, and last the
 * threats, keys and material. findMove picks a Move from the board's own legal list, which play
 * hands to doMove; perft walks the legal moves too, taking back each one it makes.
 */
#include "support/board_setup.hpp"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "board/hashtable64.hpp"

void BoardSetup::fromFen(Chessboard& board, const std::string& fen) {
    std::istringstream fields(fen);
    std::string placement, side, castling = "-", enPassant = "-";
    fields >> placement >> side >> castling >> enPassant;
    if (placement.empty() || (side != "w" && side != "b")) {
        throw std::invalid_argument("bad FEN: " + fen);
    }
    // A bad side field has thrown by now with the board untouched; errors found further down leave
    // it reset and partly filled.
    board.reset();
    // Playing squares run from 2 to 9 both ways, so a8 is row 9, column 2, and a full rank ends
    // with col at 10.
    int row = 9;
    int col = 2;
    for (char c : placement) {
        if (c == '/') {
            if (col != 10) throw std::invalid_argument("bad FEN rank: " + fen);
            --row;
            col = 2;
        } else if (c >= '1' && c <= '8') {
            for (int i = 0; i < c - '0'; ++i) {
                if (col > 9) throw std::invalid_argument("bad FEN rank: " + fen);
                board.board[row][col++] = u'.';
            }
        } else {
            if (row < 2 || col > 9 || std::string("pnbrqkPNBRQK").find(c) == std::string::npos) {
                throw std::invalid_argument("bad FEN piece: " + fen);
            }
            // FEN writes White in upper case; the board the other way round.
            const char16_t letter = (c >= 'a') ? c - 'a' + u'A' : c - 'A' + u'a';
            board.board[row][col] = letter;
            if (letter == u'k') {
                board.wkingrow = row;
                board.wkingcol = col;
            } else if (letter == u'K') {
                board.bkingrow = row;
                board.bkingcol = col;
            }
            ++col;
        }
    }
    if (row != 2 || col != 10) throw std::invalid_argument("bad FEN board: " + fen);

    board.wturn = side == "w";
    board.wcastleshort = castling.find('K') != std::string::npos;
    board.wcastlelong = castling.find('Q') != std::string::npos;
    board.bcastleshort = castling.find('k') != std::string::npos;
    board.bcastlelong = castling.find('q') != std::string::npos;
    // Each right is one bit of the index into cStats: KQkq gives 1 + 2 + 4 + 8 = 15, and Kq gives
    // 9.
    const int nr = int{board.wcastleshort} + 2 * int{board.wcastlelong} +
                   4 * int{board.bcastleshort} + 8 * int{board.bcastlelong};

    MoveTable& table = board.moveTable();
    Move* last = table.getCastle(true, true);  // any move that is no pawn double step
    int epColumn = 0;
    if (enPassant != "-") {
        if (enPassant.size() != 2 || enPassant[0] < 'a' || enPassant[0] > 'h') {
            throw std::invalid_argument("bad FEN en passant square: " + fen);
        }
        epColumn = enPassant[0] - 'a' + 2;
        // With White to move and e6 given, epColumn is 6 and the move is Black's pawn going from
        // row 8 to row 6; only the file letter of the field is used.
        last = board.wturn ? table.getPawnMove(8, epColumn, 6, epColumn, u'P', u'.', u'.')
                           : table.getPawnMove(3, epColumn, 5, epColumn, u'p', u'.', u'.');
    }
    board.movelist.assign(2, last);
    board.castleStatus.assign(3, board.cStats[nr]);
    // The current ply's keys sit at index movenr - 1 = 2, while its en passant column sits at
    // ep_file[movenr].
    board.movenr = 3;
    board.ep_file[2] = 0;
    board.ep_file[3] = epColumn;
    board.findThreats();
    board.hashKey[2] = static_cast<std::uint64_t>(Hashtable64::hashKey(board, board.wturn));
    board.pawnHashKey[2] = static_cast<std::uint64_t>(Hashtable64::pawnHashKey(board));
    board.countMaterial();
}

Move* findMove(Chessboard& board, const std::string& coordinates) {
    if (coordinates.size() < 4) return nullptr;
    const int ocol = coordinates[0] - 'a' + 2, orow = coordinates[1] - '1' + 2;
    const int dcol = coordinates[2] - 'a' + 2, drow = coordinates[3] - '1' + 2;
    for (Move* m : board.legalMoves()) {
        if (m->orow != orow || m->ocol != ocol || m->drow != drow || m->dcol != dcol) continue;
        // Setting bit 0x20 folds case, so q matches a promotion stored as Q; a letter on a move
        // that does not promote is ignored.
        if (coordinates.size() > 4 && m->promote &&
            (m->promotion | 0x20) != static_cast<char16_t>(coordinates[4] | 0x20)) {
            continue;
        }
        return m;
    }
    return nullptr;
}

void play(Chessboard& board, const std::string& moves) {
    std::istringstream words(moves);
    std::string word;
    while (words >> word) {
        Move* m = findMove(board, word);
        if (m == nullptr) throw std::invalid_argument("not a legal move here: " + word);
        board.doMove(m);
    }
}

namespace {

std::uint64_t perftAt(Chessboard& board, int depth, std::vector<Move*>* rows) {
    // Each depth has its own row, since the deeper calls run while this list is still being
    // walked.
    std::span<Move*> list(rows[depth]);
    const int count = board.legalMoves(list);
    // The last ply is counted without making its moves: from the starting position, depth 2 adds
    // 20 replies for each of 20 moves, 400.
    if (depth == 1) return static_cast<std::uint64_t>(count);
    std::uint64_t leaves = 0;
    for (int i = 0; i < count; ++i) {
        board.doMove(list[static_cast<std::size_t>(i)]);
        leaves += perftAt(board, depth - 1, rows);
        board.undoMove();
    }
    return leaves;
}

}  // namespace

std::uint64_t perft(Chessboard& board, int depth) {
    if (depth <= 0) return 1;
    // One move row per ply, as the search keeps them.
    std::vector<std::vector<Move*>> rows(static_cast<std::size_t>(depth) + 1,
                                         std::vector<Move*>(300));
    return perftAt(board, depth, rows.data());
}
