#pragma once

#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "board/move.hpp"

class ChessGUI;

// Steps backwards and forwards through the moves played so far on the main board.
class ExamineGameDialog : public QDialog {
  public:
    explicit ExamineGameDialog(ChessGUI* gui);

    // Serves the four buttons, told apart by their text.
    class KnapLytter {
      public:
        explicit KnapLytter(ExamineGameDialog& dialog) : dialog(dialog) {}
        void actionPerformed(const QString& command);

      private:
        ExamineGameDialog& dialog;
    };

    QWidget* panel;
    QPushButton* playButton;
    QPushButton* undoButton;
    QPushButton* undoAllButton;
    QPushButton* stopExaminingButton;
    std::vector<Move*> movelist;  // the game as it was when the dialog opened
    ChessGUI* gui;
    std::int32_t currentMove = -1;  // the last move of movelist now on the board
    ExamineGameDialog* dialog;

  private:
    KnapLytter knapLytter{*this};
};
