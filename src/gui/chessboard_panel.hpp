#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <array>
#include <cstdint>

#include "board/chessboard.hpp"
#include "engine/timer.hpp"

class ChessGUI;

// The board in the middle of the main window: draws the squares and pieces, takes the
// human's moves as two clicks, and runs the engine's turn.
class ChessboardPanel : public QWidget {
  public:
    ChessboardPanel(Chessboard* board, ChessGUI* gui);

    // Takes the two-click input from mouse presses; other mouse events do nothing.
    class GameListener {
      public:
        explicit GameListener(ChessboardPanel& panel) : panel(panel) {}
        void mousePressed(int x, int y);

      private:
        ChessboardPanel& panel;
    };

    // Clears the selection and the end of the game.
    virtual void reset();
    // The next click selects a piece again, and no square is outlined.
    void clearSelection();
    virtual void drawPieces(QPainter& g);
    // The engine's turn, when the engine plays the side to move.
    virtual void think();
    void paintComponent(QPainter& g);
    // The engine's search runs: the board is the search thread's until its move is played.
    bool isThinking() const { return thinking; }

    // The image of a piece letter on a light or dark square (null when not loaded).
    const QImage& image(char16_t piece, bool darkSquare) const;

    // The pixel where display row or column i (0 to 8) starts on a side of `extent` pixels;
    // i = 8 gives the far edge.
    static int edge(int i, int extent) { return (i * extent) >> 3; }
    // The display row or column whose drawn area holds pixel p, or -1 off the board.
    static int indexAt(int p, int extent);

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t sqheight = 0;
    std::int32_t sqwidth = 0;
    std::int32_t di = 0;
    Chessboard* board;
    ChessGUI* gui;
    bool firstclick = true;
    bool computerWhite = false;
    bool computerBlack = false;
    bool gameOver = false;
    bool flipboard = false;
    std::int32_t firstrow = 0;
    std::int32_t firstcol = 0;
    ChessboardPanel* panel;
    // Indexed by colour (White 0), piece (p r n b q k) and square (light 0), as the
    // files icons/wpw.gif ... icons/bkb.gif are named.
    std::array<QImage, 24> pieceImages;
    std::int32_t seconds = 0;
    QColor bgColor{64, 128, 128};
    Timer timer;

    QSize sizeHint() const override { return {600, 600}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void loadImages();
    // Runs the event loop for the given time, so that the windows paint and a request to
    // close the window is taken; the engine's input hold keeps the clicks for later.
    static void pauseWhileThinking(int milliseconds);
    void showThinking();
    void playPublishedMove();

    GameListener listener{*this};
    bool selected = false;  // the red outline of the first click is shown
    // The squares as last painted. While the engine thinks, the search thread moves pieces
    // on the board, so paints in that time show this copy and leave the board alone.
    char16_t shown[12][12] = {};
    bool thinking = false;
};
