// Mate, stalemate, repetition and insufficient material.
#include "board/chessboard.hpp"

int Chessboard::checkMate() {
    if (!legalMoves().empty()) return 0;
    if (wthreats[bkingrow][bkingcol] > 0) return 1;
    return bthreats[wkingrow][wkingcol] > 0 ? 1 : 2;
}

int Chessboard::repetitionCount() const {
    if (movelist.size() < 8) return 0;
    const std::uint64_t current = hashKey[movenr - 1];
    int count = 0;
    // Every earlier ply with the same side to move, back to the start of the game.
    for (int k = movenr - 3; k >= 0; k -= 2) {
        if (hashKey[k] == current) ++count;
    }
    return count;
}

bool Chessboard::isDrawByRepetition() const {
    return repetitionCount() > 1;
}

bool Chessboard::isTwoFoldRepetition() const {
    return repetitionCount() > 0;
}

bool Chessboard::isDrawByInsufMat() const {
    int wb = 0, bb = 0, wn = 0, bn = 0;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            switch (board[row][col]) {
                case u'p':
                case u'P':
                case u'q':
                case u'Q':
                case u'r':
                case u'R':
                    return false;
                case u'b':
                    ++wb;
                    break;
                case u'B':
                    ++bb;
                    break;
                case u'n':
                    ++wn;
                    break;
                case u'N':
                    ++bn;
                    break;
                default:
                    break;
            }
        }
    }
    if (wb > 1 || bb > 1) return false;
    if (wb == 0 && bb == 0) return true;
    if (wb + wn <= 1 && bb + bn <= 1) return true;
    if (wb == 0 && wn == 2 && bn == 0) return true;
    return bb == 0 && bn == 2 && wn == 0;
}

bool Chessboard::isDeadByInsufMat() const {
    // Only these positions can never end in mate, whatever both sides play: a lone minor
    // piece, or bishops that all run on one colour, since a mate needs a second guard on the
    // king's escape squares of the other colour.
    int minors = 0;
    bool knight = false;
    bool lightBishop = false;
    bool darkBishop = false;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            switch (board[row][col]) {
                case u'.':
                case u'k':
                case u'K':
                    break;
                case u'n':
                case u'N':
                    knight = true;
                    ++minors;
                    break;
                case u'b':
                case u'B':
                    ((row + col) % 2 == 0 ? darkBishop : lightBishop) = true;
                    ++minors;
                    break;
                default:
                    return false;
            }
        }
    }
    if (minors <= 1) return true;
    return !knight && !(lightBishop && darkBishop);
}
