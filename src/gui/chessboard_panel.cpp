/*
 * Draws the board, turns pairs of mouse presses into moves and runs the engine's turn. A press
 * goes from mousePressEvent to the listener, which plays the matching legal move and then calls
 * think. think starts the search on a second thread, polls it while the event loop keeps the
 * windows alive, joins it and only then plays its move. Board rows and columns run from 2 to 9,
 * display rows and columns from 0 to 7, so drawing and clicking must convert alike.
 */
#include "gui/chessboard_panel.hpp"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>

#include "engine/book.hpp"
#include "engine/evaluation.hpp"
#include "engine/vog.hpp"
#include "gui/chess_gui.hpp"
#include "gui/input_hold.hpp"
#include "gui/thinking_lines_frame.hpp"

namespace {

constexpr char kPieceLetters[] = "prnbqk";
constexpr char kColours[] = "wb";

int pieceIndex(char16_t letter) {
    const char16_t lower = lowerLetter(letter);
    for (int i = 0; i < 6; ++i) {
        if (lower == static_cast<char16_t>(kPieceLetters[i])) return i;
    }
    return -1;
}

// Two slots per piece and six pieces per colour: a black knight on a dark square gets (1 * 6 + 2)
// * 2 + 1 = 17, and the last slot, the black king on dark, is 23.
std::size_t imageSlot(int colour, int piece, bool darkSquare) {
    return static_cast<std::size_t>((colour * 6 + piece) * 2 + (darkSquare ? 1 : 0));
}

std::string imagePath(int colour, int piece, bool darkSquare) {
    return std::string("icons/") + kColours[colour] + kPieceLetters[piece] +
           kColours[darkSquare ? 1 : 0] + ".gif";
}

[[noreturn]] void threadProblems() {
    std::cerr << "Vog had thread problems!" << std::endl;
    std::exit(1);
}

}  // namespace

ChessboardPanel::ChessboardPanel(Chessboard* b, ChessGUI* mainWindow)
    : board(b), gui(mainWindow), panel(this) {
    setMinimumSize(8, 8);
    gui->vog->set(board, 20);
    Evaluation::evaluationInfo();
    loadImages();
    std::memcpy(shown, board->board, sizeof shown);
}

// The paths are relative, so the icons are looked for from the process's working directory. A
// failed read leaves a null image, which drawPieces replaces by the piece's letter.
void ChessboardPanel::loadImages() {
    int missing = 0;
    std::string first;
    for (int colour = 0; colour < 2; ++colour) {
        for (bool dark : {false, true}) {
            for (int piece = 0; piece < 6; ++piece) {
                const std::string path = imagePath(colour, piece, dark);
                QImage& slot = pieceImages[imageSlot(colour, piece, dark)];
                slot = QImage(QString::fromStdString(path), "GIF");
                if (slot.isNull() && missing++ == 0) first = path;
            }
        }
    }
    if (missing > 0) {
        std::cerr << "vog: " << missing << " piece image(s) could not be read, " << first
                  << " first; those pieces show as letters" << std::endl;
    }
}

// The inverse of edge. With 603 pixels, column 1 starts at 603 / 8 = 75: pixel 74 gives 599 / 603
// = 0 and pixel 75 gives 607 / 603 = 1. The range test also keeps an extent of 0 away from the
// division.
int ChessboardPanel::indexAt(int p, int extent) {
    if (p < 0 || p >= extent) return -1;
    // The largest i with edge(i, extent) <= p.
    return (8 * p + 7) / extent;
}

const QImage& ChessboardPanel::image(char16_t piece, bool darkSquare) const {
    static const QImage none;
    const int index = pieceIndex(piece);
    if (index < 0) return none;
    const int colour = Chessboard::isWhitePiece(piece) ? 0 : 1;
    return pieceImages[imageSlot(colour, index, darkSquare)];
}

void ChessboardPanel::reset() {
    firstrow = 0;
    firstcol = 0;
    gameOver = false;
    clearSelection();
}

void ChessboardPanel::clearSelection() {
    firstclick = true;
    selected = false;
}

void ChessboardPanel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    paintComponent(g);
}

void ChessboardPanel::paintComponent(QPainter& g) {
    width = QWidget::width();
    height = QWidget::height();
    g.fillRect(rect(), Qt::white);
    sqwidth = width >> 3;
    sqheight = height >> 3;
    di = (width >> 4) - 19;
    if (!thinking) std::memcpy(shown, board->board, sizeof shown);
    drawPieces(g);
}

void ChessboardPanel::drawPieces(QPainter& g) {
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Display row 0 is the top. Unflipped, the bottom left square (i = 7, j = 0) reads
            // shown[2][2], which is a1; flipped, it reads shown[9][9], which is h8.
            const char16_t square = flipboard ? shown[i + 2][9 - j] : shown[9 - i][j + 2];
            const int x = edge(j, width);
            const int y = edge(i, height);
            // Turning the board round leaves the parity of i + j as it was, so one test serves
            // both views.
            const bool dark = (i + j) % 2 == 1;
            // Up to the next square's edge: where the size is no multiple of 8, a square is a
            // pixel larger than sqwidth or sqheight.
            if (dark) g.fillRect(x, y, edge(j + 1, width) - x, edge(i + 1, height) - y, bgColor);
            if (pieceIndex(square) < 0) continue;
            const QImage& picture = image(square, dark);
            if (!picture.isNull()) {
                g.drawImage(x + di, y + di, picture);
            } else {
                g.setPen(dark ? Qt::white : Qt::black);
                g.drawText(QRect(x, y, sqwidth, sqheight), Qt::AlignCenter, QString(QChar(square)));
            }
        }
    }
    if (selected && !gameOver) {
        const int row = flipboard ? firstrow - 2 : 9 - firstrow;
        const int col = flipboard ? 9 - firstcol : firstcol - 2;
        g.setPen(QPen(Qt::red, 2));
        g.setBrush(Qt::NoBrush);
        g.drawRect(edge(col, width) + 1, edge(row, height) + 1, sqwidth - 2, sqheight - 2);
    }
}

void ChessboardPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    listener.mousePressed(at.x(), at.y());
}

void ChessboardPanel::GameListener::mousePressed(int x, int y) {
    ChessboardPanel& p = panel;
    if (p.gameOver) return;
    // The square drawn under the pointer, by the drawing's own edges.
    const int col = indexAt(x, p.QWidget::width());
    const int row = indexAt(y, p.QWidget::height());
    if (col < 0 || row < 0) return;
    const int r = p.flipboard ? row + 2 : 9 - row;
    const int c = p.flipboard ? 9 - col : col + 2;

    if (p.firstclick) {
        // Stored before the tests below: a press on an empty square or on one of the engine's
        // pieces leaves firstclick set, and the next press starts afresh.
        p.firstrow = r;
        p.firstcol = c;
        const char16_t piece = p.board->board[r][c];
        if (piece == u'.') return;
        if ((p.computerWhite && Chessboard::isWhitePiece(piece)) ||
            (p.computerBlack && Chessboard::isBlackPiece(piece))) {
            return;
        }
        p.selected = true;
        p.repaint();
    } else {
        p.selected = false;
        if (p.board->roomLeft() > 0) {
            for (Move* m : p.board->legalMoves()) {
                // Only the squares are compared, so among moves that share them, such as
                // promotions to different pieces, the first in the list is played.
                if (m->orow == p.firstrow && m->ocol == p.firstcol && m->drow == r &&
                    m->dcol == c) {
                    p.board->doMove(m);
                    break;
                }
            }
        }
        p.repaint();
        p.gui->changePlayer();
        if (p.gameOver) return;
    }
    p.firstclick = !p.firstclick;
    p.think();
}

void ChessboardPanel::pauseWhileThinking(int milliseconds) {
    const Timer pause;
    while (pause.elapsed() < milliseconds) {
        // Not ExcludeUserInputEvents: the window system counts a close request as input.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const std::int64_t left = milliseconds - pause.elapsed();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::clamp<std::int64_t>(left, 0, 10)));
    }
}

void ChessboardPanel::showThinking() {
    const std::int64_t n = Vog::nodes;
    const std::int64_t q = Vog::qnodes;
    // A book move or a lone legal move is found without a node: its share is none, not 0/0.
    const float share = q + n == 0 ? 0.0f : static_cast<float>(q) / static_cast<float>(q + n);
    gui->TLframe->set(share, Vog::hashUsage());
    gui->TLframe->setText(Vog::thinkingLine());
}

// Called after the search thread is joined, since a running search may still replace bestSoFar.
// Without a published move nothing is played and the turn does not change.
void ChessboardPanel::playPublishedMove() {
    const Move* published = Vog::bestSoFar;
    if (published == nullptr) return;
    // The board's own record: the published one is a copy that the next search overwrites,
    // and the game's move list (undo, saving) must not hold it.
    Move* m = sharedMove(*board, *published);
    if (m == nullptr || board->roomLeft() <= 0) {
        std::cerr << "vog: the engine's move " << published->toString()
                  << " cannot be played in this position; nothing is played" << std::endl;
        return;
    }
    board->doMove(m);
}

void ChessboardPanel::think() {
    // A finished game has no turn to take, and its end has been announced.
    if (gameOver) return;
    const bool engineToMove = board->wturn ? computerWhite : computerBlack;
    if (!engineToMove) {
        Evaluation::evaluationInfo();
        return;
    }
    gui->changePlayer();
    gui->statusLabel->repaint();
    // Mated or stalemated: changePlayer has announced it, and there is no move to look for.
    if (board->checkMate() != 0) return;
    gui->TLframe->clearText();
    timer.restart();

    // 64-bit: seconds x 1000 does not fit 32 bits for large entries.
    const std::int64_t budget = std::int64_t{seconds} * 1000;
    // time_pr_move carries the budget to the engine; the cap is the limit of the polling loop
    // here, 3500 ms for an entry of 3 seconds. From -1 second down the cap is negative and the
    // loop is skipped.
    const std::int64_t cap = budget + 500;
    Vog::cb = board;
    Vog::time_pr_move =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(budget, INT32_MIN, INT32_MAX));
    Vog::searchState = 1;
    // Taken before the thread starts: the pauses below run the event loop, and a click or menu
    // choice could otherwise change the board under the search.
    InputHold hold;
    // Set before the thread starts and cleared after the join, so that no paint in between reads
    // the board.
    thinking = true;
    std::thread search;
    try {
        search = gui->vog->startSearch();
    } catch (const std::system_error&) {
        threadProblems();
    }
    while (timer.elapsed() < cap) {
        // The pause comes before the test of done, so a turn that enters the loop lasts at least
        // about 200 ms, and the loop can overrun the cap by nearly as much.
        pauseWhileThinking(200);
        showThinking();
        if (Vog::done) break;
    }
    // Asks a search that ran into the cap to end; the join then waits until the thread has
    // finished with the board.
    Vog::stop = true;
    try {
        search.join();
    } catch (const std::system_error&) {
        threadProblems();
    }
    thinking = false;

    playPublishedMove();
    Evaluation::evaluationInfo();
    showThinking();
    repaint();
    // The move is on the board: the clicks and menu choices made meanwhile are taken now.
    hold.release();
    gui->changePlayer();
    if (gameOver) return;
    gui->statusLabel->repaint();
    Evaluation::evaluationInfo();
}
