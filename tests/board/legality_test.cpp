#include "board_fixture.hpp"

TEST_F(BoardTest, SquareTests) {
    EXPECT_TRUE(board.canMoveTo(5, 5));   // empty
    EXPECT_TRUE(board.canMoveTo(8, 5));   // black pawn, White to move
    EXPECT_FALSE(board.canMoveTo(3, 5));  // own pawn
    EXPECT_FALSE(board.canMoveTo(0, 0));  // frame
    EXPECT_FALSE(board.canCaptureAt(5, 5));
    EXPECT_TRUE(board.canCaptureAt(9, 6));
    EXPECT_FALSE(board.canCaptureAt(2, 6));
    EXPECT_FALSE(board.canCaptureAt(1, 1));
    EXPECT_FALSE(board.isCheck());
}

TEST_F(BoardTest, IsCheckLooksAtBothKings) {
    // Black's king stands attacked while White is to move (not reachable by play).
    setUp("4k3/8/8/8/8/8/8/4R2K w - - 0 1");
    EXPECT_TRUE(board.isCheck());
    setUp("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_FALSE(board.isCheck());
    setUp("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_TRUE(board.isCheck());
}

TEST_F(BoardTest, PinnedPieces) {
    // Bishop e2 pinned against the king e1 by the rook e8: no bishop move.
    setUp("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
    for (const Move* m : board.legalMoves())
        EXPECT_NE(m->piece, u'b');
    // A rook pinned on the file may still move along it, up to the capture.
    setUp("4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1");
    std::vector<std::string> rook;
    for (const Move* m : board.legalMoves()) {
        if (m->piece == u'r') rook.push_back(coordinates(*m));
    }
    EXPECT_EQ(rook, (std::vector<std::string>{"e2e3", "e2e4", "e2e5", "e2e6", "e2e7", "e2e8"}));
}

TEST_F(BoardTest, KingInCheckFromARookOnItsRank) {
    // Away from the rook along the rank is no escape although the map shows e1 free.
    setUp("7k/8/8/8/8/8/8/2rK4 w - - 0 1");
    std::vector<std::string> texts = moveTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "d1e1"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "d1c1"), 1);  // undefended: take it
    setUp("7k/8/8/8/8/8/1b6/2rK4 w - - 0 1");
    texts = moveTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "d1c1"), 0);  // the bishop defends it
}

TEST_F(BoardTest, IsLegalMoveIsOnlyAPlausibilityTest) {
    MoveTable& table = board.moveTable();
    // A rook move "through" the pawn a2: the path is not looked at.
    EXPECT_TRUE(board.isLegalMove(table.getMove(2, 2, 4, 2, u'r', u'.')));
    // An en passant record whose pawn stands on its origin, with no double step played.
    setUp("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(board.isLegalMove(table.getEnPassant(true, 6, 5)));
    // A move of the side not to move, and one whose capture does not match.
    EXPECT_FALSE(board.isLegalMove(table.getMove(9, 6, 9, 5, u'K', u'.')));
    EXPECT_FALSE(board.isLegalMove(table.getMove(2, 6, 3, 6, u'k', u'Q')));
    // Squares off the playing area are rejected without indexing.
    Move offBoard(2, 6, 30, -4, u'k', u'.', u' ', false, false, false);
    EXPECT_FALSE(board.isLegalMove(&offBoard));
    EXPECT_FALSE(board.isLegalMove(nullptr));
}

TEST(Chessboard, LesserValue) {
    struct Case {
        char16_t a, b;
        bool lesser;
    };
    const Case cases[] = {{u'q', u'r', true},  {u'Q', u'K', true},  {u'Q', u'q', false},
                          {u'R', u'Q', false}, {u'r', u'b', true},  {u'N', u'B', false},
                          {u'b', u'p', true},  {u'K', u'P', false}, {u'p', u'P', false}};
    for (const Case& c : cases)
        EXPECT_EQ(Chessboard::lesserValue(c.a, c.b), c.lesser);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Chessboard::lesserValue(u'x', u'p'));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: lesserValue out of switch! X\n");
}
