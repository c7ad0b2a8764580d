#include <cstdlib>
#include <cstring>

#include "board_fixture.hpp"

TEST_F(BoardTest, StartPositionAttackCounts) {
    EXPECT_EQ(board.wthreats[4][4], 3);  // c3: pawns b2 and d2, knight b1
    EXPECT_EQ(board.wthreats[3][5], 4);  // d2: king, queen, bishop c1, knight b1
    EXPECT_EQ(board.wthreats[2][3], 1);  // b1: rook a1
    EXPECT_EQ(board.wthreats[2][2], 0);  // a1
    for (int row = 5; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col)
            EXPECT_EQ(board.wthreats[row][col], 0);
    }
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            EXPECT_EQ(board.bthreats[row][col], board.wthreats[11 - row][col]);
        }
    }
}

TEST_F(BoardTest, RaysStopAtTheFirstPieceWithoutXRay) {
    // Rooks doubled on the d-file, a black pawn on d6, the white king on h1.
    setUp("4k3/8/3p4/8/8/8/3R4/3R3K w - - 0 1");
    EXPECT_EQ(board.wthreats[3][5], 1);  // d2 itself: defended by the rear rook only
    EXPECT_EQ(board.wthreats[4][5], 1);  // d3, beyond the front rook: 1, not 2
    EXPECT_EQ(board.wthreats[7][5], 1);  // d6: the pawn counts
    EXPECT_EQ(board.wthreats[8][5], 0);  // d7: behind the pawn
    EXPECT_EQ(board.wthreats[2][2], 1);  // a1 along rank 1
    EXPECT_EQ(board.bthreats[6][4] + board.bthreats[6][6], 2);  // pawn d6 attacks c5 and e5
}

TEST_F(BoardTest, QuietMoveAwayFromAttacksKeepsTheOpponentMap) {
    Chessboard::ThreatMap before;
    std::memcpy(before, board.bthreats, sizeof before);
    play(board, "g1f3");  // neither g1 nor f3 is attacked by Black
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col)
            EXPECT_EQ(board.bthreats[row][col], before[row][col]);
    }
    EXPECT_EQ(board.wthreats[6][6] + board.wthreats[6][8], 2);  // knight f3 hits e5 and g5
}

TEST_F(BoardTest, CaptureRebuildsBothMaps) {
    setUp("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    EXPECT_GT(board.bthreats[3][5], 0);
    play(board, "d2d5");
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const bool kingSquare = std::abs(row - 9) <= 1 && std::abs(col - 6) <= 1;
            if (!kingSquare) {
                EXPECT_EQ(board.bthreats[row][col], 0) << row << "," << col;
            }
        }
    }
}
