// The window's input while Vog thinks: the window system's own events, queued as a display
// hands them over, reach the windows through the engine turn's event loop.
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>

#include "gui_fixture.hpp"

namespace {

using EngineTurnInput = GuiTest;
using EngineTurnInputDeathTest = GuiTest;

// The main window, also while its constructor still runs the first engine turn.
ChessGUI* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* gui = dynamic_cast<ChessGUI*>(widget)) return gui;
    }
    return nullptr;
}

// Runs act on the main window as soon as Vog thinks, from the engine turn's event loop.
void onceThinking(std::function<void(ChessGUI&)> act) {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        ChessGUI* gui = mainWindow();
        if (gui == nullptr || !gui->game->isThinking()) return;
        poll->stop();
        poll->deleteLater();
        act(*gui);
    });
    poll->start();
}

// A click as the window system hands it over: queued for the event loop, in window pixels.
void clickFromTheDisplay(ChessGUI& gui, const std::string& square) {
    const QPointF local = gui.game->mapTo(&gui, centreOf(*gui.game, square));
    const QPointF global = gui.mapToGlobal(local);
    QWindowSystemInterface::handleMouseEvent(gui.windowHandle(), local, global, Qt::LeftButton,
                                             Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(gui.windowHandle(), local, global, Qt::NoButton,
                                             Qt::LeftButton, QEvent::MouseButtonRelease);
}

// A click made while Vog thinks waits for its move, and is then taken as it was made.
TEST_F(EngineTurnInput, AClickWhileVogThinksIsTakenAfterItsMove) {
    bool clicked = false;
    bool heldWhileThinking = false;
    onceThinking([&](ChessGUI& window) {
        clickFromTheDisplay(window, "e7");
        clicked = true;
        QTimer::singleShot(300, [&] {
            ChessGUI* still = mainWindow();
            heldWhileThinking = still->game->isThinking() && still->game->firstclick;
        });
    });
    open(confirm("white", "2"));
    QApplication::processEvents();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(heldWhileThinking);
    ASSERT_EQ(gui->board->movelist.size(), 1u);  // Vog's first move, then the click
    EXPECT_FALSE(gui->game->firstclick);
    EXPECT_EQ(std::make_pair(gui->game->firstrow, gui->game->firstcol), boardSquare("e7"));
}

// The window's close request, as the window manager sends it, ends Vog at once while it
// thinks, although its search has a minute to go.
TEST_F(EngineTurnInputDeathTest, ClosingTheWindowWhileVogThinksEndsItAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            onceThinking([](ChessGUI& window) {
                std::cerr << "close requested while Vog thinks" << std::endl;
                QWindowSystemInterface::handleCloseEvent(window.windowHandle());
            });
            open(confirm("white", "60"));
        },
        testing::ExitedWithCode(0), "close requested while Vog thinks");
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
}

}  // namespace
