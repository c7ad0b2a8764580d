#include "gui/chessboard_panel.hpp"

#include <gtest/gtest.h>

#include "gui_fixture.hpp"

namespace {

using BoardView = GuiTest;

// In the window on an X display the panel is 600 x 575 (the offscreen platform's menu and
// status bars leave it 577): columns start every 75 pixels, rows at 0, 71, 143, 215, 287,
// 359, 431 and 503, drifting away from multiples of 71.
TEST_F(BoardView, APressSelectsTheSquareDrawnUnderThePointer) {
    open();
    ChessboardPanel& view = *gui->game;
    view.setFixedSize(600, 575);
    QApplication::processEvents();
    ASSERT_EQ(view.size(), QSize(600, 575));
    struct Case {
        bool flipped;
        int x, y;
        const char* square;  // null: off the board, the press is ignored
    } cases[] = {
        {false, 0, 0, "a8"},       {false, 74, 70, "a8"},     {false, 75, 71, "b7"},
        {false, 524, 286, "g5"},   {false, 525, 287, "h4"},   {false, 374, 430, "e3"},
        {false, 375, 431, "f2"},   {false, 449, 502, "f2"},   {false, 450, 503, "g1"},
        {false, 300, 568, "e1"},   {false, 599, 574, "h1"},   {false, 599, 0, "h8"},
        {true, 0, 0, "h1"},        {true, 74, 71, "h2"},      {true, 449, 502, "c7"},
        {true, 450, 503, "b8"},    {true, 0, 574, "h8"},      {true, 599, 574, "a8"},
        {false, -1, 10, nullptr},  {false, 600, 10, nullptr}, {false, 10, -1, nullptr},
        {false, 10, 575, nullptr}, {true, 599, 575, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flipped << " " << c.x << "," << c.y);
        view.flipboard = c.flipped;
        view.reset();
        click(QPoint(c.x, c.y));
        if (c.square == nullptr) {
            EXPECT_TRUE(view.firstclick);
            EXPECT_EQ(view.firstrow, 0);
            EXPECT_EQ(view.firstcol, 0);
            continue;
        }
        const auto [r, col] = boardSquare(c.square);
        EXPECT_EQ(view.firstrow, r);
        EXPECT_EQ(view.firstcol, col);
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

// The board holds no more moves: a click on a legal move plays nothing and nothing fails.
TEST_F(BoardView, AClickOnAFullBoardPlaysNothing) {
    open();
    Chessboard& b = *gui->board;
    const char* knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    while (b.roomLeft() > 0)
        play(b, knights[b.movelist.size() % 4]);
    ASSERT_EQ(b.movelist.size(), 398u);
    const std::string full = position();
    click("e2");
    click("e4");
    EXPECT_EQ(b.movelist.size(), 398u);
    EXPECT_EQ(position(), full);
}

QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// Every square is filled up to the next one's edge (no light lines through the dark
// squares), the top-left square is light in both orientations, and the red outline of a
// selection lies on the selected square's place in either orientation.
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
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                SCOPED_TRACE(testing::Message() << flipped << " row " << i << " column " << j);
                const int left = ChessboardPanel::edge(j, w);
                const int right = ChessboardPanel::edge(j + 1, w) - 1;
                const int top = ChessboardPanel::edge(i, h);
                const int bottom = ChessboardPanel::edge(i + 1, h) - 1;
                const QRgb expected = (i + j) % 2 == 1 ? dark : white;
                for (const QPoint corner : {QPoint(left, top), QPoint(right, top),
                                            QPoint(left, bottom), QPoint(right, bottom)}) {
                    EXPECT_EQ(pixel(shot, corner.x(), corner.y()), expected) << corner.y();
                }
            }
        }
    }

    struct Case {
        bool flipped;
        int col, row;  // the display square of e2
    } outlines[] = {{false, 4, 6}, {true, 3, 1}};
    for (const Case& c : outlines) {
        SCOPED_TRACE(c.flipped);
        view.flipboard = c.flipped;
        view.reset();
        click("e2");  // selected: red outline inside the square
        const QImage selected = view.grab().toImage();
        const int x = ChessboardPanel::edge(c.col, w);
        const int y = ChessboardPanel::edge(c.row, h);
        EXPECT_EQ(pixel(selected, x + 1, y + (h >> 4)), 0xFF0000u);
        EXPECT_EQ(pixel(selected, x + (w >> 4), y + 1), 0xFF0000u);
        click("e2");  // cancelled: the outline is gone
        EXPECT_NE(pixel(view.grab().toImage(), x + 1, y + (h >> 4)), 0xFF0000u);
    }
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
