// Endgame: king activity, the defending king in front of a lone passer, and the races of
// pure pawn endings (rule of the square, key squares, opposition, rook pawns).
#include <cstdlib>

#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/pawn_structure.hpp"

namespace {

using PS = PawnStructure;
using E = Evaluation;

constexpr float kLittleMaterial = 9.0f;
constexpr float kNoPawnsFactor = 0.3f;
constexpr float kWonRace = 20.0f;
// Half of kWonRace, so a won verdict of 20 still passes even when the king terms in e take up to
// 10 off it.
constexpr float kStandsAsWon = 10.0f;
constexpr float kDrawish = 2.0f;
constexpr float kRaceMargin = 2.1f;
constexpr float kTempo = 0.5f;

// Adds row and column steps, which is not the number of king moves: (5,5) to (7,6) gives 3, though
// a king needs two moves. Results are only compared with each other.
int distance(int row1, int col1, int row2, int col2) {
    return std::abs(row1 - row2) + std::abs(col1 - col2);
}

// The file index of the side's only passed pawn, -1 when it has none or several.
int lonePassedFile(const bool (&passed)[PS::kFiles], int& count) {
    count = 0;
    int file = -1;
    for (int f = 0; f < PS::kFiles; ++f) {
        if (passed[f]) {
            ++count;
            file = f;
        }
    }
    return count == 1 ? file : -1;
}

bool isRookFile(int col) {
    return col == 2 || col == 9;
}

// Key squares two rows in front of the pawn: the king on one of them, or one of them held
// by the attacker alone.
bool keySquareHeld(const Chessboard& b, int keyRow, int c, bool white) {
    const int kingRow = white ? b.wkingrow : b.bkingrow;
    const int kingCol = white ? b.wkingcol : b.bkingcol;
    const auto own = white ? b.wthreats : b.bthreats;
    const auto enemy = white ? b.bthreats : b.wthreats;
    if (kingRow == keyRow && std::abs(kingCol - c) <= 1) return true;
    // The callers leave out the rook files, so c - 1 and c + 1 stay within columns 2 to 9.
    for (int kc : {c, c + 1, c - 1}) {
        if (own[keyRow][kc] == 1 && enemy[keyRow][kc] == 0) return true;
    }
    return false;
}

// Expects a pure pawn ending in which White has one passer, at row w and column c, and Black has
// none. A pawn that outruns the king or is well escorted adds 20 to e; any result under 10 is
// replaced by -2.
float whiteLonePasser(const Chessboard& b, float e, int w, int c) {
    const int dW = distance(b.wkingrow, b.wkingcol, w, c);
    const int dB = distance(b.bkingrow, b.bkingcol, w, c);
    float r = e;
    if (!E::insidePassedPawnsSquare(w, c)) {
        r = e + kWonRace;
    } else if (!isRookFile(c)) {
        // Equal distance goes to the side on move.
        if (dW < dB || (dW == dB && b.wturn)) {
            const bool opposition =
                E::opposition() == 1 && b.board[b.wkingrow + 1][b.wkingcol] == u'.';
            const bool key = keySquareHeld(b, w + 2, c, true);
            // Ahead of its pawn the king needs just one of the three conditions; level or behind,
            // it needs opposition and row 7 together. With king (7,5), pawn (5,5) and Black's king
            // (9,5), the distances are 2 and 4 and the king stands on key row 5 + 2 = 7: won.
            const bool won = b.wkingrow > w ? (opposition || key || b.wkingrow == 7)
                                            : (opposition && b.wkingrow == 7);
            if (won) r = e + kWonRace;
        }
    }
    if (isRookFile(c)) {
        const int cornerCol = c == 2 ? 3 : 8;
        // The king must be nearer than Black's both to the pawn and to the square diagonally off
        // the promotion corner. The bonus goes on r, not e, so a pawn that also outruns the king
        // gets 40.
        if (dW < dB && distance(b.wkingrow, b.wkingcol, 8, cornerCol) <
                           distance(b.bkingrow, b.bkingcol, 8, cornerCol)) {
            r += kWonRace;
        }
    }
    return r >= kStandsAsWon ? r : -kDrawish;
}

// Mirrors whiteLonePasser with rows counted downwards and wins negative; any result above -10
// becomes +2.
float blackLonePasser(const Chessboard& b, float e, int bp, int c) {
    const int dW = distance(b.wkingrow, b.wkingcol, bp, c);
    const int dB = distance(b.bkingrow, b.bkingcol, bp, c);
    float r = e;
    if (!E::insidePassedPawnsSquare(bp, c)) {
        r = e - kWonRace;
    } else if (!isRookFile(c)) {
        if (dB < dW || (dB == dW && !b.wturn)) {
            const bool opposition =
                E::opposition() == -1 && b.board[b.bkingrow - 1][b.bkingcol] == u'.';
            const bool key = keySquareHeld(b, bp - 2, c, false);
            const bool won = b.bkingrow < bp ? (opposition || key || b.bkingrow == 4)
                                             : (opposition && b.bkingrow == 4);
            if (won) r = e - kWonRace;
        }
    }
    if (isRookFile(c)) {
        const int cornerCol = c == 2 ? 3 : 8;
        if (dB < dW && distance(b.bkingrow, b.bkingcol, 3, cornerCol) <
                           distance(b.wkingrow, b.wkingcol, 3, cornerCol)) {
            r -= kWonRace;
        }
    }
    return r <= -kStandsAsWon ? r : kDrawish;
}

float passerAgainstPasser(const Chessboard& b, float e, int w, int cW, int bp, int cB) {
    const bool whiteCaught = E::insidePassedPawnsSquare(w, cW);
    const bool blackCaught = E::insidePassedPawnsSquare(bp, cB);
    // If just one pawn can be caught, the other side wins outright; the step count matters only
    // when both run free.
    if (whiteCaught && blackCaught) return e;
    if (whiteCaught) return e - kWonRace;
    if (blackCaught) return e + kWonRace;
    const float steps = static_cast<float>(w + bp - 9);
    const float x = b.wturn ? steps - kTempo : steps + kTempo;
    if (x > kRaceMargin) return e + kWonRace;
    if (x < -kRaceMargin) return e - kWonRace;
    return e;
}

}  // namespace

float Evaluation::endgameEval() {
    const Chessboard& b = *cb;
    // A king belongs in the centre once the opponent can no longer mate it.
    float e = 0.0f;
    if (b.blackMaterial - static_cast<float>(PS::bpawnsum) <= kLittleMaterial) {
        e = static_cast<float>(kingsCentrality[b.wkingrow][b.wkingcol]) * KINGSC;
    }
    if (b.whiteMaterial - static_cast<float>(PS::wpawnsum) <= kLittleMaterial) {
        e -= KINGSC * static_cast<float>(kingsCentrality[b.bkingrow][b.bkingcol]);
    }
    // At this point e holds nothing but king centrality, so that alone is scaled.
    if (PS::wpawnsum + PS::bpawnsum == 0) e *= kNoPawnsFactor;

    int nW = 0;
    int nB = 0;
    const int fileW = lonePassedFile(PS::wpassedpawns, nW);
    const int fileB = lonePassedFile(PS::bpassedpawns, nB);
    // Without a single passer this gives row 0 and column 1, which are not squares of the board;
    // each use below first checks for a count of exactly 1.
    const int w = fileW >= 0 ? PS::wpawnsrow[fileW] : 0;
    const int cW = fileW + 2;
    const int bp = fileB >= 0 ? PS::bpawnsrow[fileB] : 0;
    const int cB = fileB + 2;

    if (nW == 1 && nB == 0) {
        // For a pawn on (5,6), a king on (6,6) costs the full term and one on (8,7) half; on (5,7)
        // it is no longer ahead and costs nothing.
        if (b.bkingrow == w + 1 && b.bkingcol == cW) {
            e -= KING_IFO_PASSER;
        } else if (b.bkingrow >= w + 1 && std::abs(b.bkingcol - cW) <= 1) {
            e -= 0.5f * KING_IFO_PASSER;
        }
    } else if (nB == 1 && nW == 0) {
        if (b.wkingrow == bp - 1 && b.wkingcol == cB) {
            e += KING_IFO_PASSER;
        } else if (b.wkingrow <= bp - 1 && std::abs(b.wkingcol - cB) <= 1) {
            e += 0.5f * KING_IFO_PASSER;
        }
    }

    // Material equal to the pawn count on both sides means no pieces are left, which the race
    // helpers rely on.
    const bool pawnEnding = b.whiteMaterial == static_cast<float>(PS::wpawnsum) &&
                            b.blackMaterial == static_cast<float>(PS::bpawnsum);
    if (!pawnEnding) return e;
    if (nW == 1 && nB == 0) return whiteLonePasser(b, e, w, cW);
    if (nW == 0 && nB == 1) return blackLonePasser(b, e, bp, cB);
    if (nW == 1 && nB == 1) return passerAgainstPasser(b, e, w, cW, bp, cB);
    return e;
}

// The side not on move holds the opposition: 1 for White, -1 for Black, 0 when the kings are not
// exactly two apart on a file or row. Squares between them are not examined.
int Evaluation::opposition() {
    const Chessboard& b = *cb;
    const bool sameFile = b.wkingcol == b.bkingcol && std::abs(b.wkingrow - b.bkingrow) == 2;
    const bool sameRow = b.wkingrow == b.bkingrow && std::abs(b.wkingcol - b.bkingcol) == 2;
    if (!sameFile && !sameRow) return 0;
    return b.wturn ? -1 : 1;
}

// The square must hold a pawn, as anything but u'p' is treated as Black's. For a white pawn on row
// 5, Black's king may be 4 columns away with White to move, or 5 and one row further back when
// Black moves first.
bool Evaluation::insidePassedPawnsSquare(int row, int col) {
    const Chessboard& b = *cb;
    if (b.board[row][col] == u'p') {
        if (b.wturn) return std::abs(b.bkingcol - col) <= 9 - row && b.bkingrow >= row;
        return std::abs(b.bkingcol - col) <= 10 - row && b.bkingrow >= row - 1;
    }
    if (!b.wturn) return std::abs(b.wkingcol - col) <= row - 2 && b.wkingrow <= row;
    return std::abs(b.wkingcol - col) <= row - 1 && b.wkingrow <= row + 1;
}
