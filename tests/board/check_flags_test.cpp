#include <random>

#include "board_fixture.hpp"

// While in check, generation marks each legal non-king move with whether it attacks the
// enemy king once made: compared here with the attack maps after a real make, over the
// checks that random games run into.
TEST_F(BoardTest, CheckFlagsInCheckMatchTheMapsAfterTheMove) {
    std::mt19937 random(1108);
    int checked = 0;
    for (int game = 0; game < 60; ++game) {
        board.reset();
        for (int ply = 0; ply < 200; ++ply) {
            const std::vector<Move*> moves = board.legalMoves();
            if (moves.empty() || board.isDrawByInsufMat()) break;
            if (board.isCheck()) {
                for (Move* m : moves) {
                    if (m->piece == u'k' || m->piece == u'K') continue;
                    const bool flag = m->check;
                    board.doMove(m);
                    const bool givesCheck =
                        board.wturn ? board.bthreats[board.wkingrow][board.wkingcol] > 0
                                    : board.wthreats[board.bkingrow][board.bkingcol] > 0;
                    board.undoMove();
                    ASSERT_EQ(flag, givesCheck) << board.toString() << m->toString();
                    ++checked;
                }
            }
            board.doMove(moves[random() % moves.size()]);
        }
    }
    EXPECT_GT(checked, 100);
}
