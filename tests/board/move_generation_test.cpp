#include "board_fixture.hpp"

using Texts = std::vector<std::string>;

TEST_F(BoardTest, StartPositionOrder) {
    EXPECT_EQ(moveTexts(), (Texts{"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                  "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                  "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
}

TEST_F(BoardTest, PromotionsStraightThenLeftThenRight) {
    setUp("n1b4k/1P6/8/8/8/8/8/K7 w - - 0 1");
    const Texts all = moveTexts();
    const Texts pawn(all.begin() + 3, all.end());  // after the king's a2, b2, b1
    EXPECT_EQ(pawn, (Texts{"b7b8q", "b7b8r", "b7b8n", "b7b8b", "b7a8q", "b7a8r", "b7a8n", "b7a8b",
                           "b7c8q", "b7c8r", "b7c8n", "b7c8b"}));
    setUp("nrb4k/1P6/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(moveTexts().size(), 3u + 8u);
}

TEST_F(BoardTest, QueenRaysInDirectionOrder) {
    setUp("7k/8/8/3Q4/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(moveTexts(), (Texts{"a1a2", "a1b2", "a1b1", "d5d6", "d5d7", "d5d8", "d5d4", "d5d3",
                                  "d5d2", "d5d1", "d5c5", "d5b5", "d5a5", "d5e5", "d5f5", "d5g5",
                                  "d5h5", "d5c6", "d5b7", "d5a8", "d5e6", "d5f7", "d5g8", "d5c4",
                                  "d5b3", "d5a2", "d5e4", "d5f3", "d5g2", "d5h1"}));
}

TEST_F(BoardTest, EnPassantComesFirstLowerColumnFirst) {
    play(board, "c2c4 a7a6 c4c5 a6a5 e2e4 a5a4 e4e5 d7d5");
    const Texts texts = moveTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "c5d6");
    EXPECT_EQ(texts[1], "e5d6");
    EXPECT_TRUE(board.legalMoves()[0]->enpassant);
}

TEST_F(BoardTest, NoEnPassantBeforeTheThirdPly) {
    // movenr 2: the double step stands as the only move; no capture is generated.
    play(board, "e2e4");
    for (const Move* m : board.legalMoves())
        EXPECT_FALSE(m->enpassant);
}

TEST_F(BoardTest, CastlingConditions) {
    // b1 attacked and no rook on a1: long castling still comes (the right stands for the rook).
    setUp("1r2k3/8/8/8/8/8/8/4K2R w KQ - 0 1");
    Texts texts = moveTexts();
    EXPECT_EQ(texts[0], "e1g1");
    EXPECT_EQ(texts[1], "e1c1");
    // f1 attacked: no short castling; the king not on e1: none at all.
    setUp("4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    texts = moveTexts();
    EXPECT_EQ(texts[0], "e1c1");
    EXPECT_NE(texts[1], "e1g1");
    setUp("4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1");
    for (const Move* m : board.legalMoves())
        EXPECT_FALSE(m->castle);
}

TEST_F(BoardTest, KingCannotStepAlongTheCheckingRay) {
    setUp("4k3/8/8/8/8/8/8/r2K4 w - - 0 1");
    const Texts texts = moveTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "d1e1"), 0);
    EXPECT_EQ(texts, (Texts{"d1d2", "d1e2", "d1c2"}));
}

TEST_F(BoardTest, EnPassantThatExposesTheKingIsIllegal) {
    auto hasEnPassant = [this] {
        const std::vector<Move*> moves = board.legalMoves();
        return std::any_of(moves.begin(), moves.end(), [](const Move* m) { return m->enpassant; });
    };
    // King, both pawns and an enemy rook on the fifth rank.
    setUp("4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1");
    EXPECT_FALSE(hasEnPassant());
    // The mirror case on the fourth rank for Black.
    setUp("8/8/8/8/R2Pp2k/8/8/4K3 b - d3 0 1");
    EXPECT_FALSE(hasEnPassant());
    // An enemy bishop on the diagonal b3-f7 through the captured pawn's square.
    setUp("8/5b2/8/3pP3/8/1K6/8/7k w - d6 0 1");
    EXPECT_FALSE(hasEnPassant());
    setUp("8/8/8/3pP3/8/1K6/8/7k w - d6 0 1");
    EXPECT_TRUE(hasEnPassant());
}

TEST_F(BoardTest, InCheckMovesCarryTheirCheckFlag) {
    // The rook h8 checks the king h1; Ng2-h4 blocks and checks the king f5, Ra3-h3 blocks
    // without check, Ra3-a4 leaves the check in place.
    setUp("7r/8/8/5k2/8/R7/6N1/7K w - - 0 1");
    MoveTable& table = board.moveTable();
    Move* knightBlock = table.getMove(3, 8, 5, 9, u'n', u'.');
    Move* rookBlock = table.getMove(4, 2, 4, 9, u'r', u'.');
    Move* stillInCheck = table.getMove(4, 2, 5, 2, u'r', u'.');
    knightBlock->check = false;
    rookBlock->check = true;
    stillInCheck->check = true;
    const std::vector<Move*> moves = board.legalMoves();
    EXPECT_EQ(moveTexts(), (Texts{"h1g1", "g2h4", "a3h3"}));
    EXPECT_TRUE(knightBlock->check);
    EXPECT_FALSE(rookBlock->check);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), stillInCheck), 0);
    EXPECT_TRUE(stillInCheck->check);
}

TEST_F(BoardTest, ArrayGeneratorMatchesTheList) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "7r/8/8/5k2/8/R7/6N1/7K w - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    Move junk(2, 2, 3, 2, u'r', u'.', u' ', false, false, false);
    std::vector<Move*> row(300, &junk);
    for (const char* fen : fens) {
        setUp(fen);
        const std::vector<Move*> list = board.legalMoves();
        const int count = board.legalMoves(std::span<Move*>(row));
        ASSERT_EQ(count, static_cast<int>(list.size())) << fen;
        EXPECT_EQ(board.movecount, count);
        EXPECT_TRUE(std::equal(list.begin(), list.end(), row.begin())) << fen;
        EXPECT_EQ(row[static_cast<std::size_t>(count)], nullptr);
    }
}

TEST_F(BoardTest, ArrayTooSmallIsAnErrorNotAnOverrun) {
    std::vector<Move*> row(20);  // 20 moves and no room for the terminator
    EXPECT_THROW(board.legalMoves(std::span<Move*>(row)), std::out_of_range);
    std::vector<Move*> tiny(5);
    EXPECT_THROW(board.legalMoves(std::span<Move*>(tiny)), std::out_of_range);
}
