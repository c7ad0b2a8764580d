#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

#include "gui_fixture.hpp"

namespace {

using EngineTurn = GuiTest;
using EngineTurnDeathTest = GuiTest;

// The main window, also while its constructor still runs the first engine turn.
ChessGUI* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* gui = dynamic_cast<ChessGUI*>(widget)) return gui;
    }
    return nullptr;
}

// Runs act on the main window after the given time, from the event loop that the engine's
// turn runs while Vog thinks.
void later(int milliseconds, std::function<void(ChessGUI&)> act) {
    QTimer::singleShot(milliseconds, [act] {
        ChessGUI* gui = mainWindow();
        ASSERT_NE(gui, nullptr);
        act(*gui);
    });
}

// A click as the window system hands it over: queued for the event loop, in window pixels.
void clickFromTheDisplay(ChessGUI& gui, const std::string& square) {
    const auto [r, c] = boardSquare(square);
    const ChessboardPanel& view = *gui.game;
    const int w = view.QWidget::width();
    const int h = view.QWidget::height();
    const QPoint onBoard(ChessboardPanel::edge(c - 2, w) + (w >> 4),
                         ChessboardPanel::edge(9 - r, h) + (h >> 4));
    const QPointF local = view.mapTo(&gui, onBoard);
    const QPointF global = gui.mapToGlobal(local);
    QWindowSystemInterface::handleMouseEvent(gui.windowHandle(), local, global, Qt::LeftButton,
                                             Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(gui.windowHandle(), local, global, Qt::NoButton,
                                             Qt::LeftButton, QEvent::MouseButtonRelease);
}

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

// A click made while Vog thinks waits for its move, and is then taken as it was made.
TEST_F(EngineTurn, AClickWhileVogThinksIsTakenAfterItsMove) {
    bool thinkingAtTheClick = false;
    bool heldWhileThinking = false;
    later(300, [&](ChessGUI& window) {
        thinkingAtTheClick = window.game->isThinking();
        clickFromTheDisplay(window, "e7");
        later(300, [&](ChessGUI& still) {
            heldWhileThinking = still.game->isThinking() && still.game->firstclick;
        });
    });
    open(confirm("white", "2"));
    QApplication::processEvents();
    EXPECT_TRUE(thinkingAtTheClick);
    EXPECT_TRUE(heldWhileThinking);
    ASSERT_EQ(gui->board->movelist.size(), 1u);  // Vog's first move, then the click
    EXPECT_FALSE(gui->game->firstclick);
    EXPECT_EQ(std::make_pair(gui->game->firstrow, gui->game->firstcol), boardSquare("e7"));
}

// The window's close request, as the window manager sends it, ends Vog at once while it
// thinks, although its search has a minute to go.
TEST_F(EngineTurnDeathTest, ClosingTheWindowWhileVogThinksEndsItAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            later(300, [](ChessGUI& window) {
                std::cerr << "close requested while thinking: " << window.game->isThinking()
                          << std::endl;
                QWindowSystemInterface::handleCloseEvent(window.windowHandle());
            });
            open(confirm("white", "60"));
        },
        testing::ExitedWithCode(0), "close requested while thinking: 1");
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
}

}  // namespace
