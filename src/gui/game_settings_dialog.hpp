#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

class ChessboardPanel;

// Chooses the colour the engine plays (or none) and its seconds per move; "Ok" applies
// them to the board view and starts the engine's turn when it is to move.
class GameSettingsDialog : public QDialog {
  public:
    explicit GameSettingsDialog(ChessboardPanel* cbPanel);

    // Escape and the window's close button confirm the dialog as "Ok" does: the player
    // never leaves it with a choice on screen that does not take effect.
    void reject() override;

    // Serves the dialog's one button, told apart by its text.
    class KnapLytter {
      public:
        explicit KnapLytter(GameSettingsDialog& dialog) : dialog(dialog) {}
        void actionPerformed(const QString& command);

      private:
        GameSettingsDialog& dialog;
    };

    ChessboardPanel* cbPanel;
    QLineEdit* secondsField;
    QRadioButton* whiteButton;
    QRadioButton* blackButton;
    QRadioButton* noButton;
    QPushButton* okButton;
    QLabel* label;
    std::int32_t secs = 0;
    GameSettingsDialog* gsd;

  private:
    QButtonGroup group;
    KnapLytter knapLytter{*this};
};
