// Square tests and the legality filter of move generation: a cheap pre-filter on the attack
// maps, then an exact test that places the move on the board alone and scans the king's
// rays, or, while a king is in check, looks for any attacker of both kings' squares.
#include <iostream>

#include "board/chessboard.hpp"
#include "board/directions.hpp"

using namespace directions;

namespace {

bool onBoard(int row, int col) {
    return row >= 2 && row <= 9 && col >= 2 && col <= 9;
}

// The first square past the empty ones along a ray, from (row, col) excluded.
char16_t firstOnRay(const char16_t (&board)[12][12], int row, int col, int rowStep, int colStep) {
    int r = row + rowStep;
    int c = col + colStep;
    while (board[r][c] == u'.') {
        r += rowStep;
        c += colStep;
    }
    return board[r][c];
}

}  // namespace

bool Chessboard::checkAfterMove(Move* m) {
    int kr = wturn ? wkingrow : bkingrow;
    int kc = wturn ? wkingcol : bkingcol;
    if (m->piece == u'k' || m->piece == u'K') {
        const auto enemyThreats = m->piece == u'k' ? bthreats : wthreats;
        if (enemyThreats[m->drow][m->dcol] > 0) return true;
        kr = m->drow;
        kc = m->dcol;
    } else if (isCheck()) {
        // The move on the board alone, then the attack counts that a full make would give the
        // two king squares: above 0 exactly when some piece of that side attacks the square.
        placeOnBoard(m, wturn);
        const bool ownKingAttacked = attackedBy(kr, kc, !wturn);
        if (!ownKingAttacked) {
            const bool givesCheck = wturn ? attackedBy(bkingrow, bkingcol, true)
                                          : attackedBy(wkingrow, wkingcol, false);
            if (givesCheck) {
                m->setCheck();
            } else {
                m->check = false;
            }
        }
        unTryMove(m);
        return ownKingAttacked;
    }

    // The trial: the move on the board alone.
    placeOnBoard(m, wturn);
    bool attacked;
    if (wturn) {
        attacked = isThreatenedByBQ(kr, kc, 1, 1) || isThreatenedByBQ(kr, kc, 1, -1) ||
                   isThreatenedByBQ(kr, kc, -1, 1) || isThreatenedByBQ(kr, kc, -1, -1) ||
                   isThreatenedByRQ(kr, kc, 0, 1) || isThreatenedByRQ(kr, kc, 0, -1) ||
                   isThreatenedByRQ(kr, kc, 1, 0) || isThreatenedByRQ(kr, kc, -1, 0);
    } else {
        attacked = isThreatenedBybq(kr, kc, 1, 1) || isThreatenedBybq(kr, kc, 1, -1) ||
                   isThreatenedBybq(kr, kc, -1, 1) || isThreatenedBybq(kr, kc, -1, -1) ||
                   isThreatenedByrq(kr, kc, 0, 1) || isThreatenedByrq(kr, kc, 0, -1) ||
                   isThreatenedByrq(kr, kc, 1, 0) || isThreatenedByrq(kr, kc, -1, 0);
    }
    unTryMove(m);
    return attacked;
}

void Chessboard::unTryMove(const Move* m) {
    liftFromBoard(m, wturn);
}

bool Chessboard::attackedBy(int row, int col, bool white) const {
    const char16_t pawn = white ? u'p' : u'P';
    const char16_t knight = white ? u'n' : u'N';
    const char16_t king = white ? u'k' : u'K';
    const char16_t bishop = white ? u'b' : u'B';
    const char16_t rook = white ? u'r' : u'R';
    const char16_t queen = white ? u'q' : u'Q';
    // A pawn attacks diagonally forward, so it stands diagonally behind its target.
    const int pawnRow = white ? row - 1 : row + 1;
    if (board[pawnRow][col - 1] == pawn || board[pawnRow][col + 1] == pawn) return true;
    for (const auto& s : kKnightSteps) {
        if (board[row + s[0]][col + s[1]] == knight) return true;
    }
    for (const auto& s : kKingSteps) {
        if (board[row + s[0]][col + s[1]] == king) return true;
    }
    for (const auto& r : kBishopRays) {
        const char16_t c = firstOnRay(board, row, col, r[0], r[1]);
        if (c == bishop || c == queen) return true;
    }
    for (const auto& r : kRookRays) {
        const char16_t c = firstOnRay(board, row, col, r[0], r[1]);
        if (c == rook || c == queen) return true;
    }
    return false;
}

bool Chessboard::isThreatenedByBQ(int row, int col, int rowStep, int colStep) const {
    const char16_t c = firstOnRay(board, row, col, rowStep, colStep);
    return c == u'B' || c == u'Q';
}

bool Chessboard::isThreatenedBybq(int row, int col, int rowStep, int colStep) const {
    const char16_t c = firstOnRay(board, row, col, rowStep, colStep);
    return c == u'b' || c == u'q';
}

bool Chessboard::isThreatenedByRQ(int row, int col, int rowStep, int colStep) const {
    const char16_t c = firstOnRay(board, row, col, rowStep, colStep);
    return c == u'R' || c == u'Q';
}

bool Chessboard::isThreatenedByrq(int row, int col, int rowStep, int colStep) const {
    const char16_t c = firstOnRay(board, row, col, rowStep, colStep);
    return c == u'r' || c == u'q';
}

bool Chessboard::isLegalMove(const Move* m) const {
    // Book and table moves come from outside generation; a square off the playing area is
    // never plausible and must not index the board.
    if (m == nullptr || !onBoard(m->orow, m->ocol) || !onBoard(m->drow, m->dcol)) return false;
    if (isWhitePiece(m->piece) != wturn) return false;
    if (board[m->orow][m->ocol] != m->piece) return false;
    if (board[m->drow][m->dcol] == m->capture) return true;
    return m->enpassant;
}

bool Chessboard::unknownLesserValue(char16_t a) {
    std::cout << "ERROR: lesserValue out of switch! " << letterText(upperLetter(a)) << std::endl;
    return true;
}
