// Attack maps: per square, how many pieces of each side attack it, whatever stands there.
#include <cstring>

#include "board/chessboard.hpp"
#include "board/directions.hpp"

using namespace directions;

void Chessboard::findThreats(int rebuildMode) {
    wthreats = oldwthreats[movenr];
    bthreats = oldbthreats[movenr];
    // Whole maps, frame included: the frame cells carry no meaning, but clearing them keeps
    // their counts from growing over a long run.
    if (rebuildMode == 1) {
        std::memcpy(bthreats, oldbthreats[movenr - 1], sizeof(ThreatMap));
    } else {
        std::memset(bthreats, 0, sizeof(ThreatMap));
    }
    if (rebuildMode == 2) {
        std::memcpy(wthreats, oldwthreats[movenr - 1], sizeof(ThreatMap));
    } else {
        std::memset(wthreats, 0, sizeof(ThreatMap));
    }

    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const char16_t c = board[row][col];
            const bool white = isWhitePiece(c);
            const bool black = isBlackPiece(c);
            if ((!white && !black) || (rebuildMode == 1 && black) || (rebuildMode == 2 && white)) {
                continue;
            }
            std::int32_t(*map)[12] = white ? wthreats : bthreats;
            switch (c) {
                case u'p':
                    ++map[row + 1][col + 1];
                    ++map[row + 1][col - 1];
                    break;
                case u'P':
                    ++map[row - 1][col + 1];
                    ++map[row - 1][col - 1];
                    break;
                case u'n':
                case u'N':
                    for (const auto& s : kKnightSteps)
                        ++map[row + s[0]][col + s[1]];
                    break;
                case u'k':
                case u'K':
                    for (const auto& s : kKingSteps)
                        ++map[row + s[0]][col + s[1]];
                    break;
                case u'b':
                case u'B':
                    for (const auto& r : kBishopRays)
                        addThreats2(row, col, map, r[0], r[1]);
                    break;
                case u'r':
                case u'R':
                    for (const auto& r : kRookRays)
                        addThreats2(row, col, map, r[0], r[1]);
                    break;
                case u'q':
                case u'Q':
                    for (const auto& r : kRookRays)
                        addThreats2(row, col, map, r[0], r[1]);
                    for (const auto& r : kBishopRays)
                        addThreats2(row, col, map, r[0], r[1]);
                    break;
                default:
                    break;
            }
        }
    }
}

void Chessboard::addThreats2(int row, int col, std::int32_t (*map)[12], int dRow, int dCol) {
    int r = row + dRow;
    int c = col + dCol;
    while (board[r][c] == u'.') {
        ++map[r][c];
        r += dRow;
        c += dCol;
    }
    if (board[r][c] != u'+') ++map[r][c];
}
