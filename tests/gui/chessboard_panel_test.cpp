#include "gui/chessboard_panel.hpp"

#include <gtest/gtest.h>

#include "gui_fixture.hpp"

namespace {

using BoardView = GuiTest;

TEST_F(BoardView, MapsPressesToSquaresInBothOrientations) {
    open();
    struct Case {
        bool flipped;
        int col, row;  // display square, 0 0 top left
        int r, c;      // board coordinates
    } cases[] = {{false, 0, 0, 9, 2}, {false, 7, 7, 2, 9}, {false, 4, 6, 3, 6},
                 {true, 0, 0, 2, 9},  {true, 7, 7, 9, 2},  {true, 4, 6, 8, 5}};
    ChessboardPanel& view = *gui->game;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flipped << " " << c.col << " " << c.row);
        view.flipboard = c.flipped;
        view.reset();
        const int w = view.QWidget::width();
        const int h = view.QWidget::height();
        click(QPoint(((c.col * w) >> 3) + 3, ((c.row * h) >> 3) + 3));
        EXPECT_EQ(view.firstrow, c.r);
        EXPECT_EQ(view.firstcol, c.c);
    }
}

TEST_F(BoardView, TwoClicksPlayAMoveAndAnIllegalDestinationCancels) {
    open();
    const std::string start = position();
    click("e2");
    EXPECT_FALSE(gui->game->firstclick);
    click("e5");  // no legal destination: nothing is played, the selection is gone
    EXPECT_TRUE(gui->game->firstclick);
    EXPECT_EQ(position(), start);
    EXPECT_EQ(gui->statusLabel->text(), "Turn: White.");
    click("e3");  // empty: selects nothing
    EXPECT_TRUE(gui->game->firstclick);
    click("e2");
    click("e4");
    ASSERT_EQ(gui->board->movelist.size(), 1u);
    EXPECT_EQ(gui->board->board[5][6], u'p');
    EXPECT_EQ(gui->statusLabel->text(), "Turn: Black.");
}

TEST_F(BoardView, APromotionByClicksBecomesAQueen) {
    open();
    BoardSetup::fromFen(*gui->board, "7k/P7/8/8/8/8/8/K7 w - - 0 1");
    click("a7");
    click("a8");
    EXPECT_EQ(gui->board->board[9][2], u'q');
    EXPECT_EQ(gui->board->board[8][2], u'.');
}

TEST_F(BoardView, TheLeftoverStripNamesAFrameSquare) {
    open();
    // 597 x 565: neither side is a multiple of 8, so a strip of 5 pixels is left over.
    gui->game->setFixedSize(597, 565);
    QApplication::processEvents();
    ASSERT_EQ(gui->game->QWidget::width(), 597);
    const std::string start = position();
    click(QPoint(596, 564));
    EXPECT_EQ(gui->game->firstrow, 1);
    EXPECT_EQ(gui->game->firstcol, 10);
    EXPECT_FALSE(gui->game->firstclick);  // a frame letter can be selected
    click("e4");
    EXPECT_TRUE(gui->game->firstclick);
    EXPECT_EQ(position(), start);
}

TEST_F(BoardView, IgnoresPressesAfterTheEndOfTheGameAndTheEnginesColour) {
    open();
    gui->game->computerWhite = true;  // not started: only the selection rule is tested
    click("e2");                      // the engine's own colour cannot be selected
    EXPECT_TRUE(gui->game->firstclick);
    gui->game->gameOver = true;
    click("e7");
    EXPECT_TRUE(gui->game->firstclick);
    EXPECT_EQ(gui->game->firstrow, 3);
}

QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST_F(BoardView, DrawsSquaresOutlineAndBothOrientations) {
    open();
    ChessboardPanel& view = *gui->game;
    const int w = view.QWidget::width();
    const int h = view.QWidget::height();
    const QRgb dark = QColor(64, 128, 128).rgb() & 0xFFFFFF;
    const QRgb white = 0xFFFFFF;
    for (bool flipped : {false, true}) {
        view.flipboard = flipped;
        const QImage shot = view.grab().toImage();
        EXPECT_EQ(pixel(shot, 2, 2), white) << flipped;            // a8 or h1
        EXPECT_EQ(pixel(shot, (w >> 3) + 2, 2), dark) << flipped;  // b8 or g1
        EXPECT_EQ(pixel(shot, ((2 * w) >> 3) + 2, ((2 * h) >> 3) + 2), white) << flipped;  // c6, f3
        EXPECT_EQ(pixel(shot, 2, ((3 * h) >> 3) + 2), dark) << flipped;  // a5 or h4
    }
    view.flipboard = false;

    click("e2");  // selected: red outline inside the square
    const QImage selected = view.grab().toImage();
    const int x = (4 * w) >> 3;
    const int y = (6 * h) >> 3;
    EXPECT_EQ(pixel(selected, x + 1, y + (h >> 4)), 0xFF0000u);
    click("e2");  // cancelled: the outline is gone
    EXPECT_NE(pixel(view.grab().toImage(), x + 1, y + (h >> 4)), 0xFF0000u);
}

TEST_F(BoardView, FlipBoardItemTurnsTheBoardAndBack) {
    open();
    ASSERT_NE(item("Flip board"), nullptr);
    EXPECT_TRUE(item("Flip board")->isCheckable());
    const QImage first = gui->game->grab().toImage();
    menu("Flip board");
    EXPECT_TRUE(gui->game->flipboard);
    EXPECT_NE(gui->game->grab().toImage(), first);
    menu("Flip board");
    EXPECT_FALSE(gui->game->flipboard);
    EXPECT_EQ(gui->game->grab().toImage(), first);
}

TEST_F(BoardView, AMissingImageShowsTheLetterInstead) {
    std::filesystem::remove_all(folder.path() / "icons");
    testing::internal::CaptureStderr();
    open();
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("24 piece image(s) could not be read"), std::string::npos) << trace;
    EXPECT_TRUE(gui->game->image(u'k', false).isNull());
    // The white king's square e1 (dark) now holds dark text-coloured pixels only around the
    // letter; drawing must not fail.
    EXPECT_FALSE(gui->game->grab().toImage().isNull());
}

}  // namespace
