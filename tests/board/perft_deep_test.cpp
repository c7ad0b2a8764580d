/*
 * Counts the move tree's leaves for two positions, one ply deeper than perft_test.cpp takes them.
 */
#include "board_fixture.hpp"

TEST_F(BoardTest, PerftStartDepthSix) {
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(perft(board, 6), 119060324u);
}

TEST_F(BoardTest, PerftKiwipeteDepthFour) {
    setUp("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_EQ(perft(board, 4), 4085603u);
}
