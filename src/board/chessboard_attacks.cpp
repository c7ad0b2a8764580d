// Attack maps: per square, how many pieces of each side attack it, whatever stands there.
// A move changes a few squares; each change updates both maps exactly, so a new ply copies
// the previous ply's maps and applies its square changes instead of rescanning the board.
#include <cstring>

#include "board/chessboard.hpp"
#include "board/square_masks.hpp"

namespace {

// Square offsets in the flat 12 x 12 array (row step 12, column step 1).
constexpr int kRookSteps[4] = {12, -12, -1, 1};
constexpr int kBishopSteps[4] = {11, 13, -13, -11};
constexpr int kKnightSteps[8] = {23, 25, 10, 14, -25, -23, -14, -10};
constexpr int kKingSteps[8] = {12, 13, 11, 1, -1, -12, -13, -11};

bool movesStraight(char16_t c) {
    return c == u'r' || c == u'R' || c == u'q' || c == u'Q';
}

bool movesDiagonally(char16_t c) {
    return c == u'b' || c == u'B' || c == u'q' || c == u'Q';
}

// Adds delta to every square of the ray from sq (excluded) in the direction step, up to and
// including the first square that is not empty, unless that is the frame.
void addRay(const char16_t* board, std::int32_t* map, int sq, int step, int delta) {
    int s = sq + step;
    while (board[s] == u'.') {
        map[s] += delta;
        s += step;
    }
    if (board[s] != u'+') map[s] += delta;
}

}  // namespace

std::int32_t* Chessboard::sideMap(char16_t piece) {
    return isWhitePiece(piece) ? &wthreats[0][0] : &bthreats[0][0];
}

void Chessboard::pieceAttacks(int sq, char16_t piece, int delta) {
    const char16_t* b = &board[0][0];
    std::int32_t* map = sideMap(piece);
    switch (piece) {
        case u'p':
            map[sq + 13] += delta;
            map[sq + 11] += delta;
            break;
        case u'P':
            map[sq - 11] += delta;
            map[sq - 13] += delta;
            break;
        case u'n':
        case u'N':
            for (int s : kKnightSteps)
                map[sq + s] += delta;
            break;
        case u'k':
        case u'K':
            for (int s : kKingSteps)
                map[sq + s] += delta;
            break;
        case u'b':
        case u'B':
            for (int s : kBishopSteps)
                addRay(b, map, sq, s, delta);
            break;
        case u'r':
        case u'R':
            for (int s : kRookSteps)
                addRay(b, map, sq, s, delta);
            break;
        case u'q':
        case u'Q':
            for (int s : kRookSteps)
                addRay(b, map, sq, s, delta);
            for (int s : kBishopSteps)
                addRay(b, map, sq, s, delta);
            break;
        default:
            break;
    }
}

template <bool Straight>
void Chessboard::shiftLine(int sq, int index, int step, int delta) {
    using namespace square_masks;
    // The ray masks toward +step and -step: a row step is 12 squares here, 8 bits there.
    const auto& masks = Straight ? kRookRayMasks : kBishopRayMasks;
    const std::size_t up = Straight ? (step == 12 ? 0 : 3) : (step == 13 ? 1 : 0);
    const std::size_t down = Straight ? (step == 12 ? 1 : 2) : (step == 13 ? 2 : 3);
    const auto i = static_cast<std::size_t>(index);
    const std::uint64_t occupied = whitePieces | blackPieces;
    const char16_t* b = &board[0][0];
    auto slides = [](char16_t c) { return Straight ? movesStraight(c) : movesDiagonally(c); };
    // The first piece on each side of sq, as a square of the 12 x 12 board. The side masks
    // agree with the board here: each square change updates its bit at once.
    auto square = [](int bit) { return (bit >> 3) * 12 + (bit & 7) + 26; };
    const int low = firstBlocker(masks[down][i], occupied, false);
    const int high = firstBlocker(masks[up][i], occupied, true);
    // A slider on one side of sq reaches across it to the first piece on the other side.
    if (low >= 0) {
        const char16_t c = b[square(low)];
        if (slides(c)) addRay(b, sideMap(c), sq, step, delta);
    }
    if (high >= 0) {
        const char16_t c = b[square(high)];
        if (slides(c)) addRay(b, sideMap(c), sq, -step, delta);
    }
}

void Chessboard::shiftRaysThrough(int row, int col, int delta) {
    const int sq = row * 12 + col;
    // Every slider ray that reaches sq counts it, so an unattacked square has none to shift.
    if ((&wthreats[0][0])[sq] == 0 && (&bthreats[0][0])[sq] == 0) return;
    const int index = (row - 2) * 8 + col - 2;
    shiftLine<true>(sq, index, 12, delta);
    shiftLine<true>(sq, index, 1, delta);
    shiftLine<false>(sq, index, 13, delta);
    shiftLine<false>(sq, index, 11, delta);
}

void Chessboard::refreshSideMasks(int row, int col) {
    const std::uint64_t bit = std::uint64_t{1} << ((row - 2) * 8 + col - 2);
    const char16_t c = board[row][col];
    // Masks, not branches: which side stands on a square changes from move to move.
    const std::uint64_t white = 0 - static_cast<std::uint64_t>(isWhitePiece(c));
    const std::uint64_t black = 0 - static_cast<std::uint64_t>(isBlackPiece(c));
    whitePieces = (whitePieces & ~bit) | (bit & white);
    blackPieces = (blackPieces & ~bit) | (bit & black);
}

void Chessboard::setSquare(int row, int col, char16_t now) {
    const int sq = row * 12 + col;
    const char16_t was = board[row][col];
    if (was != u'.') pieceAttacks(sq, was, -1);
    // Filling a square cuts the rays that passed it; emptying one lets them through.
    if ((was == u'.') != (now == u'.')) shiftRaysThrough(row, col, now == u'.' ? 1 : -1);
    board[row][col] = now;
    refreshSideMasks(row, col);
    if (now != u'.') pieceAttacks(sq, now, 1);
}

void Chessboard::findThreats() {
    wthreats = oldwthreats[movenr];
    bthreats = oldbthreats[movenr];
    // Whole maps, frame included: the frame cells carry no meaning, but clearing them keeps
    // their counts from growing over a long run.
    std::memset(wthreats, 0, sizeof(ThreatMap));
    std::memset(bthreats, 0, sizeof(ThreatMap));
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            refreshSideMasks(row, col);
            const char16_t c = board[row][col];
            if (isWhitePiece(c) || isBlackPiece(c)) pieceAttacks(row * 12 + col, c, 1);
        }
    }
}
