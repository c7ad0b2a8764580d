#include "gui/examine_game_dialog.hpp"

#include <QGridLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/chess_gui.hpp"

ExamineGameDialog::ExamineGameDialog(ChessGUI* mainWindow)
    : panel(new QWidget),
      playButton(new QPushButton("Play")),
      undoButton(new QPushButton("Undo")),
      undoAllButton(new QPushButton("Undo all")),
      stopExaminingButton(new QPushButton("Stop examining")),
      gui(mainWindow),
      dialog(this) {
    setWindowTitle("Examine game");
    setModal(true);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);  // the dialog's own layout gives the margin
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(5);
    grid->addWidget(playButton, 0, 0);
    grid->addWidget(undoButton, 0, 1);
    grid->addWidget(undoAllButton, 0, 2);
    grid->addWidget(stopExaminingButton, 1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    for (QPushButton* button : {playButton, undoButton, undoAllButton, stopExaminingButton}) {
        button->setAutoDefault(false);
        // The style's least button width would make the dialog wider than its 280 pixels;
        // the text and the style's margins are all that a button needs to be read.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) +
                                2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin));
        connect(button, &QPushButton::clicked, this,
                [this, button] { knapLytter.actionPerformed(button->text()); });
    }
    move(650, 100);
    resize(280, 100);
}

void ExamineGameDialog::KnapLytter::actionPerformed(const QString& command) {
    ExamineGameDialog& d = dialog;
    const auto size = static_cast<std::int32_t>(d.movelist.size());
    if (command == "Play") {
        // The button is disabled at the end of the list; the board must also have room.
        if (d.currentMove + 1 >= size || d.gui->board->roomLeft() <= 0) return;
        ++d.currentMove;
        d.gui->board->doMove(d.movelist[static_cast<std::size_t>(d.currentMove)]);
        d.gui->game->repaint();
        d.gui->changePlayer();
        if (d.currentMove + 1 == size) d.playButton->setEnabled(false);
    } else if (command == "Undo") {
        if (d.currentMove < 0) return;
        d.gui->undoMove();
        --d.currentMove;
        if (!d.movelist.empty()) d.playButton->setEnabled(true);
    } else if (command == "Undo all") {
        if (d.currentMove >= 0) {
            for (std::int32_t i = 0; i <= d.currentMove; ++i)
                d.gui->undoMove();
        }
        d.currentMove = -1;
        if (!d.movelist.empty()) d.playButton->setEnabled(true);
    } else if (command == "Stop examining") {
        d.reject();
    }
}
