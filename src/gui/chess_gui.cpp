/*
 * Builds the main window and connects its menus to one board, one board panel and one engine
 * object. Each menu item sends its label to a single dispatcher, which resets, rewinds, saves or
 * replays the game on the shared board and then refreshes the status text and the thinking-lines
 * frame. Saving writes the board's move list to a file, and loading resets the board and plays the
 * file's moves again one at a time. The end of a game is worked out from the board after a load or
 * a change of turn and kept as a flag on the panel.
 */
#include "gui/chess_gui.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QVBoxLayout>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "board/move_stream_reader.hpp"
#include "board/move_stream_writer.hpp"
#include "engine/book.hpp"
#include "engine/evaluation.hpp"

namespace {

// The line breaks here are the ones shown: message() keeps white space as written, so a longer
// line widens the box instead of wrapping.
const char* const kHelpText =
    "This is the chess playing program Vog.\n"
    "\n"
    "To move a piece you click on it, then the square gets a red marking.\n"
    "Next, you click on the square you want to move the piece to.\n"
    "If the move is legal, it's played.\n"
    "\n"
    "Note, that underpromotion by the human player and the 50-moves-rule\n"
    "is not implemented in this GUI.";

// The verb is part of the result because loadGame() puts it before "loaded": 0 gives "0 moves
// were", 1 gives "1 move was".
QString movesText(int count) {
    return count == 1 ? QString("1 move was") : QString("%1 moves were").arg(count);
}

}  // namespace

ChessGUI::ChessGUI() {
    settings = std::make_unique<Settings>();
    // The engine is built from the settings object, so the settings have to exist first.
    vog = std::make_unique<Vog>(*settings);
    path = "./";
    TLframe = new ThinkingLinesFrame;
    examineGameDialog = new ExamineGameDialog(this);
    board = std::make_unique<Chessboard>();

    setWindowTitle("Vog v1.08");
    setFixedSize(600, 616);
    move(20, 20);

    // The panel gets a raw pointer to the board this window owns. A new or loaded game therefore
    // resets that board in place; replacing the object would leave the panel with a dangling
    // pointer.
    game = new ChessboardPanel(board.get(), this);
    statusBar = new QFrame;
    statusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(4, 1, 4, 1);
    statusLayout->setAlignment(Qt::AlignLeft);
    statusLabel = new QLabel("Turn: White");
    statusLabel->setFont(QFont("Times new roman", 10, QFont::Normal));
    statusLayout->addWidget(statusLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(game, 1);
    layout->addWidget(statusBar);
    buildMenus();

    // The window is shown before the settings dialog, whose exec() blocks, so the constructor
    // returns only once that dialog has been closed.
    show();
    gameSettingsDialog = new GameSettingsDialog(game);
    gameSettingsDialog->exec();
    // With this off, the search still hands its progress lines to setThinkingLine() but no longer
    // prints them to standard output.
    Vog::postThinking = false;
}

// This body runs before the base class deletes its child widgets. A dialog that is also a Qt child
// leaves its parent's list when deleted here, so it is not deleted twice.
ChessGUI::~ChessGUI() {
    delete gameSettingsDialog;
    delete examineGameDialog;
    delete TLframe;
}

// The label is also the command that actionPerformed() compares against, so changing one means
// changing the other. The window's layout must already be installed, since the bar is attached to
// it at the end.
void ChessGUI::buildMenus() {
    auto* bar = new QMenuBar(this);
    auto item = [this](QMenu* menu, const char* text) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this,
                [this, action] { listener.actionPerformed(action->text()); });
        return action;
    };
    QMenu* file = bar->addMenu("File");
    item(file, "New game");
    item(file, "Load game");
    item(file, "Save As");
    file->addSeparator();
    item(file, "Close");
    QMenu* gameMenu = bar->addMenu("Game");
    item(gameMenu, "Undo move");
    item(gameMenu, "Game Settings");
    item(gameMenu, "Examine game");
    flipBoardItem = item(gameMenu, "Flip board");
    flipBoardItem->setCheckable(true);
    // "Help" stands at the right end of the bar.
    auto* right = new QMenuBar(bar);
    QMenu* help = right->addMenu("Help");
    item(help, "Help");
    help->addSeparator();
    item(help, "About");
    bar->setCornerWidget(right, Qt::TopRightCorner);
    layout()->setMenuBar(bar);
}

void ChessGUI::closeEvent(QCloseEvent* event) {
    event->accept();
    if (game->isThinking()) {
        // The search stops only at the end of a depth, which can be minutes away, and the
        // window cannot be taken down under it: the process ends here, as closing asks.
        std::cout.flush();
        std::cerr.flush();
        // _Exit runs no destructors, so nothing the search is still using gets torn down. It need
        // not flush the streams either, hence the explicit flushes before it.
        std::_Exit(0);
    }
    QCoreApplication::exit(0);
}

// Takes back a single move of one side. The game-over flag is cleared as well, so play can go on
// after a mate or draw is undone.
void ChessGUI::undoMove() {
    if (!board->movelist.empty()) {
        board->undoMove();
        showTurn();
    }
    game->gameOver = false;
    // A piece picked before the takeback may belong to the side that is no longer on move.
    game->clearSelection();
    update();
}

void ChessGUI::showTurn() {
    statusLabel->setText(QString("Turn: ") + (board->wturn ? "White" : "Black") + ".");
}

void ChessGUI::changePlayer() {
    showTurn();
    update();
    // A result of 1 is mate and any other positive value is stalemate. The side to move is the
    // mated one, so White on move means Black has won.
    const int r = board->checkMate();
    if (r == 1) {
        message(false, "Checkmate",
                board->wturn ? "Checkmate!, Black player wins!" : "Checkmate!, White player wins");
        game->gameOver = true;
    } else if (r > 0) {
        message(false, "Stalemate", "Stalemate!, The game was a draw.");
        game->gameOver = true;
    }
    if (board->isDrawByRepetition()) {
        message(false, "Draw", "The game was a draw by three fold repetition.");
        game->gameOver = true;
    }
}

void ChessGUI::resetTLframe() {
    TLframe->clearText();
    TLframe->set(0.0f, 0);
    Evaluation::evaluationInfo();
    TLframe->setText("");
}

void ChessGUI::menuListener::actionPerformed(const QString& command) {
    ChessGUI& gui = parent;
    if (command == "New game") {
        gui.board->reset();
        gui.game->reset();
        gui.showTurn();
        gui.game->repaint();  // the start position behind the dialog, not the last game
        gui.gameSettingsDialog->exec();
        gui.resetTLframe();
        gui.update();
    } else if (command == "Undo move") {
        // Noted before the undo, because taking back the only move leaves the list empty and would
        // look as if nothing had been undone.
        const bool played = !gui.board->movelist.empty();
        gui.undoMove();
        if (played) gui.resetTLframe();
    } else if (command == "Load game") {
        const QString file = gui.chooseFile(false);
        if (!file.isEmpty()) gui.loadGame(file);
    } else if (command == "Save As") {
        const QString file = gui.chooseFile(true);
        if (!file.isEmpty()) gui.saveGame(file);
    } else if (command == "Game Settings") {
        gui.gameSettingsDialog->exec();
    } else if (command == "Examine game") {
        ExamineGameDialog& examine = *gui.examineGameDialog;
        examine.movelist = gui.board->movelist;
        // Index of the last move: 40 moves give 39 and an empty game gives -1. The cast comes
        // before the subtraction so that the arithmetic is signed.
        examine.currentMove = static_cast<std::int32_t>(examine.movelist.size()) - 1;
        examine.playButton->setEnabled(false);
        examine.exec();
    } else if (command == "Flip board") {
        // Qt switches a checkable action before it emits triggered, so this reads the new state.
        gui.game->flipboard = gui.flipBoardItem->isChecked();
        gui.game->repaint();
    } else if (command == "Close") {
        QCoreApplication::exit(0);
    } else if (command == "Help") {
        gui.message(true, "Help", kHelpText);
    } else if (command == "About") {
        gui.message(false, "About", "Vog v1.08, a chess engine with a desktop window.");
    }
}

// Returns an empty string when the dialog is cancelled, which callers must test before using the
// path.
QString ChessGUI::chooseFile(bool save) {
    QFileDialog chooser(this, save ? "Save As" : "Load game", path);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return QFileInfo(chooser.selectedFiles().first()).absoluteFilePath();
}

// The flag only selects the icon; there is just an OK button and no answer is returned. The text
// is escaped because the box renders it as HTML.
void ChessGUI::message(bool question, const QString& title, const QString& text) {
    // The texts carry their own line breaks. As plain text the box would wrap a line that
    // is wider than its own limit; white space kept as written is never re-wrapped.
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Information, title,
                    "<p style=\"white-space:pre\">" + text.toHtmlEscaped() + "</p>",
                    QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void ChessGUI::warning(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.exec();
}

// The whole game is serialised in memory first, so the file is opened only once all its bytes are
// ready.
void ChessGUI::saveGame(const QString& file) {
    std::ostringstream bytes;
    MoveStreamWriter writer(bytes);
    for (const Move* m : board->movelist)
        writer.write(*m);
    writer.close();
    const std::string data = bytes.str();

    // The old file stays whole until the new one is complete.
    QSaveFile out(file);
    // Stays empty on success. A short write skips commit(), and QSaveFile then discards its
    // temporary file, leaving the old one untouched.
    QString reason;
    if (!out.open(QIODevice::WriteOnly)) {
        reason = "the file cannot be created or written in that folder";
    } else if (out.write(data.data(), static_cast<qint64>(data.size())) !=
                   static_cast<qint64>(data.size()) ||
               !out.commit()) {
        reason = "writing the file did not complete";
    }
    if (reason.isEmpty()) return;
    warning("Save As", QString("The game was not saved to %1: %2. A file that was there before "
                               "is unchanged.")
                           .arg(file, reason));
}

// The current game is dropped before the file is opened, so a file that cannot be opened leaves
// the starting position. If a later record fails, the moves already played stay on the board.
void ChessGUI::loadGame(const QString& file) {
    board->reset();
    game->reset();

    int played = 0;
    QString reason;
    std::ifstream in(file.toStdString(), std::ios::binary);
    if (!in) {
        reason = "the file cannot be opened";
    } else {
        // A deque keeps its elements' addresses when it grows at the end, so pointers to earlier
        // records remain valid.
        std::deque<Move> records;
        try {
            MoveStreamReader reader(in, records);
            // Each record is checked against the position and the board's own record
            // played, so that a damaged or foreign file can never put an impossible move on
            // the board.
            while (in.peek() != std::char_traits<char>::eof()) {
                const Move* record = reader.read();
                if (record == nullptr) break;
                Move* m = sharedMove(*board, *record);
                if (m == nullptr) {
                    // The count covers only moves already played, so after 12 good moves the
                    // message names move 13.
                    reason = QString("move %1 of the file is not a legal move in its position")
                                 .arg(played + 1);
                    break;
                }
                // Checked before the move is made, since doMove() needs a free place for it.
                if (board->roomLeft() <= 0) {
                    reason = "the game is longer than the board can hold";
                    break;
                }
                board->doMove(m);
                ++played;
            }
        } catch (const MoveStreamError& e) {
            reason = QString("it is not a saved game or it is damaged (%1)").arg(e.what());
        } catch (const std::exception& e) {
            reason = QString("reading it failed (%1)").arg(e.what());
        }
    }
    // Runs after failures too, as the moves that were played may already end the game in mate,
    // stalemate or repetition.
    changePlayer();
    resetTLframe();
    update();
    // The warning comes last: update() only schedules a repaint, which the dialog's event loop can
    // carry out behind it.
    if (!reason.isEmpty()) {
        warning("Load game", QString("The game in %1 was not loaded in full: %2. %3 loaded.")
                                 .arg(file, reason, movesText(played)));
    }
}
