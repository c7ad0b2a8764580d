#include <gtest/gtest.h>

#include <algorithm>

#include "gui_fixture.hpp"

namespace {

using EngineTurn = GuiTest;

// Start-up as a user sees it, and Vog as Black answering a move made with two clicks; the
// event thread keeps painting and reading the search's counters while the search runs.
TEST_F(EngineTurn, VogAsBlackAnswersAHumanMove) {
    open(confirm("black", "1"));
    EXPECT_EQ(answers.settingsShown, 1);
    EXPECT_EQ(gui->statusLabel->text(), "Turn: White");
    EXPECT_TRUE(gui->board->movelist.empty());

    click("e2");
    click("e4");
    Chessboard& board = *gui->board;
    ASSERT_EQ(board.movelist.size(), 2u);
    EXPECT_TRUE(board.wturn);
    EXPECT_EQ(gui->statusLabel->text(), "Turn: White.");
    EXPECT_NE(gui->TLframe->depthLabel->text(), "Depth:");

    // The reply is the board's own record of a legal move, not the search's copy.
    Move* reply = board.movelist[1];
    EXPECT_NE(reply, &Vog::publishedCopy);
    board.undoMove();
    const std::vector<Move*> legal = board.legalMoves();
    EXPECT_NE(std::find(legal.begin(), legal.end(), reply), legal.end());
}

// Vog as White moves as soon as the settings are confirmed.
TEST_F(EngineTurn, VogAsWhiteMovesWhenTheSettingsAreConfirmed) {
    open(confirm("white", "0"));
    ASSERT_EQ(gui->board->movelist.size(), 1u);
    EXPECT_FALSE(gui->board->wturn);
    EXPECT_EQ(gui->statusLabel->text(), "Turn: Black.");
}

// The seconds of the dialog reach the search as milliseconds, the largest number as the
// largest budget rather than a wrapped one. A lone legal move comes back at once, found
// without a node, so the quiescence share shows 0.
TEST_F(EngineTurn, TheSecondsPerMoveReachTheSearchAsMilliseconds) {
    struct Case {
        const char* seconds;
        std::int32_t budget;
    } cases[] = {{"2", 2000}, {"2147483647", 2147483647}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        gui->game->reset();
        BoardSetup::fromFen(*gui->board, "7k/5K2/8/8/8/8/8/8 b - - 0 1");
        answers.settings.push_back(confirm("black", c.seconds));
        menu("Game Settings");
        EXPECT_EQ(Vog::time_pr_move, c.budget);
        ASSERT_EQ(gui->board->movelist.size(), 3u);
        EXPECT_EQ(gui->board->board[8][9], u'K');  // Kh8-h7
        EXPECT_EQ(gui->TLframe->qnodesLabel->text(), "Q.nodes: 0");
    }
}

}  // namespace
