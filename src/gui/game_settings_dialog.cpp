/*
 * Asks for the engine's colour and its seconds per move and hands both to the board view. The Ok
 * button, Escape and the close button all end in KnapLytter::actionPerformed, which either
 * explains a bad number and keeps the dialog open, or closes it, sets the panel's fields and calls
 * think.
 */
#include "gui/game_settings_dialog.hpp"

#include <QGridLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <charconv>

#include "gui/chessboard_panel.hpp"

GameSettingsDialog::GameSettingsDialog(ChessboardPanel* panel)
    : cbPanel(panel),
      secondsField(new QLineEdit("3")),
      whiteButton(new QRadioButton("Vog plays white")),
      blackButton(new QRadioButton("Vog plays black")),
      noButton(new QRadioButton("No computer")),
      okButton(new QPushButton("Ok")),
      label(new QLabel("Seconds per move")),
      gsd(this) {
    setWindowTitle("Game settings");
    setModal(true);
    group.setExclusive(true);
    for (QRadioButton* button : {whiteButton, blackButton, noButton})
        group.addButton(button);
    blackButton->setChecked(true);
    // Room for three digits.
    secondsField->setFixedWidth(secondsField->fontMetrics().horizontalAdvance("000") + 16);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(5);
    grid->addWidget(whiteButton, 0, 0);
    grid->addWidget(blackButton, 0, 1);
    grid->addWidget(noButton, 0, 2);
    grid->addWidget(label, 1, 0);
    grid->addWidget(secondsField, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(okButton);
    connect(okButton, &QPushButton::clicked, this,
            [this] { knapLytter.actionPerformed(okButton->text()); });
    okButton->setDefault(true);

    move(200, 200);
    resize(700, 100);
    adjustSize();
}

// Not passed on to QDialog::reject, so a number that cannot be read keeps the dialog open here
// too.
void GameSettingsDialog::reject() {
    knapLytter.actionPerformed(okButton->text());
}

void GameSettingsDialog::KnapLytter::actionPerformed(const QString& command) {
    if (command != "Ok") return;
    // A decimal integer with an optional sign; anything else keeps the dialog open.
    const std::string text = dialog.secondsField->text().toStdString();
    // from_chars takes a minus sign but no plus, so a leading '+' is stepped over.
    const char* begin = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // Refused in turn: an empty field or a lone '+', text without a number or out of range, and
    // leftovers, as in "3.5", where reading stops at the point.
    if (begin == text.data() + text.size() || error != std::errc() ||
        end != text.data() + text.size()) {
        // The dialog stays open; the player is told why.
        QMessageBox why(QMessageBox::Warning, dialog.windowTitle(),
                        error == std::errc::result_out_of_range
                            ? "Seconds per move must be a whole number from -2147483648 to "
                              "2147483647."
                            : "Seconds per move must be a whole number.",
                        QMessageBox::Ok, &dialog);
        why.exec();
        return;
    }
    dialog.secs = value;
    // Closed before think, which returns only after the search when the engine is to move. The
    // colours and seconds must be set before that call, because think reads them.
    dialog.accept();
    ChessboardPanel& panel = *dialog.cbPanel;
    panel.repaint();
    panel.computerWhite = dialog.whiteButton->isChecked();
    panel.computerBlack = dialog.blackButton->isChecked();
    panel.seconds = dialog.secs;
    panel.think();
}
