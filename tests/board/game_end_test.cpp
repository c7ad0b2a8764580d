#include "board_fixture.hpp"

TEST_F(BoardTest, MateAndStalemate) {
    EXPECT_EQ(board.checkMate(), 0);
    play(board, "f2f3 e7e5 g2g4 d8h4");
    EXPECT_EQ(board.checkMate(), 1);
    EXPECT_TRUE(board.wturn);
    setUp("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(board.checkMate(), 2);
}

TEST_F(BoardTest, RepetitionNeedsEightMovesAndCountsEarlierOccurrences) {
    play(board, "g1f3 g8f6 f3g1 f6g8");
    EXPECT_FALSE(board.isTwoFoldRepetition());  // only four moves stand in the list
    EXPECT_FALSE(board.isDrawByRepetition());
    play(board, "g1f3 g8f6 f3g1 f6g8");
    EXPECT_TRUE(board.isTwoFoldRepetition());
    EXPECT_TRUE(board.isDrawByRepetition());

    board.reset();
    play(board, "g1f3 g8f6 b1c3 b8c6 c3b1 c6b8 b1c3 b8c6");
    EXPECT_TRUE(board.isTwoFoldRepetition());
    EXPECT_FALSE(board.isDrawByRepetition());
}

TEST_F(BoardTest, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool draw;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},      // K v K
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", true},     // K+N v K
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", true},    // K+N+N v K
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},     // K+B v K
        {"3bk3/8/8/8/8/8/8/3BK3 w - - 0 1", true},    // K+B v K+B
        {"3nk3/8/8/8/8/8/8/3BK3 w - - 0 1", true},    // K+B v K+N
        {"3nk3/8/8/8/8/8/8/3NK3 w - - 0 1", true},    // K+N v K+N
        {"3bk3/8/8/8/8/8/8/2NNK3 w - - 0 1", true},   // K+N+N v K+B
        {"4k3/8/8/8/8/8/8/2BNK3 w - - 0 1", false},   // K+B+N v K
        {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", false},   // K+B+B v K
        {"3nk3/8/8/8/8/8/8/2BNK3 w - - 0 1", false},  // K+B+N v K+N
        {"4k3/8/8/8/8/8/p7/4K3 w - - 0 1", false},   {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
        {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(board.isDrawByInsufMat(), c.draw) << c.fen;
    }
}

// The result line claims a draw only where mate cannot happen at all; the search's wider
// test above keeps scoring the likely draws.
TEST_F(BoardTest, DeadPositionsAreOnlyThoseWhereNoMateCanHappen) {
    struct Case {
        const char* fen;
        bool dead;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},      // K v K
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", true},     // K+N v K
        {"4k3/8/8/8/8/8/8/3BK3 b - - 0 1", true},     // K+B v K
        {"2b1k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},   // bishops on light squares only
        {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", true},   // two bishops on dark squares
        {"1Bb5/8/8/8/8/3k2K1/8/8 b - - 0 1", false},  // bishops on squares of both colours
        {"3nk3/8/8/8/8/8/8/3NK3 w - - 0 1", false},   // K+N v K+N
        {"3nk3/8/8/8/8/8/8/3BK3 w - - 0 1", false},   // K+B v K+N
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},   // K+N+N v K
        {"3bk3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},  // K+N+N v K+B
        {"4k3/8/8/8/8/8/p7/4K3 w - - 0 1", false},    // a pawn
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},    // a rook
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(board.isDeadByInsufMat(), c.dead) << c.fen;
    }
}
