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

// The largest number of seconds gives the largest budget rather than a wrapped one; a lone
// legal move comes back at once.
TEST_F(EngineTurn, TheLargestTimePerMoveDoesNotWrap) {
    open();
    BoardSetup::fromFen(*gui->board, "7k/5K2/8/8/8/8/8/8 b - - 0 1");
    answers.settings.push_back(confirm("black", "2147483647"));
    menu("Game Settings");
    EXPECT_EQ(Vog::time_pr_move, 2147483647);
    ASSERT_EQ(gui->board->movelist.size(), 3u);
    EXPECT_EQ(gui->board->board[8][9], u'K');  // Kh8-h7
}

}  // namespace
