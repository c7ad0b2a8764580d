#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <memory>

#include "board/chessboard.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "gui/chessboard_panel.hpp"
#include "gui/examine_game_dialog.hpp"
#include "gui/game_settings_dialog.hpp"
#include "gui/thinking_lines_frame.hpp"

// The main window of the desktop front end: the board view with the status bar beneath
// it, the menus, the end-of-game messages, and saving and loading of games. Building it
// shows the first settings dialog and waits until that is confirmed.
class ChessGUI final : public QWidget {
  public:
    ChessGUI();
    ~ChessGUI() override;

    // Serves all ten menu items, told apart by their text.
    class menuListener {
      public:
        explicit menuListener(ChessGUI& parent) : parent(parent) {}
        void actionPerformed(const QString& command);

        ChessGUI& parent;
    };

    // One ply back (for the examine dialog); always clears the end of the game.
    virtual void undoMove();
    // After every move and every load: the turn text and the end-of-game messages.
    virtual void changePlayer();
    virtual void resetTLframe();
    // The status line names the side to move; called after every change of the position.
    void showTurn();

    // The two halves of "Save As" and "Load game" after the file chooser.
    void saveGame(const QString& file);
    void loadGame(const QString& file);

    QFrame* statusBar;
    QLabel* statusLabel;
    std::unique_ptr<Chessboard> board;
    ChessboardPanel* game;
    GameSettingsDialog* gameSettingsDialog = nullptr;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Vog> vog;
    QString path;
    ThinkingLinesFrame* TLframe;
    ExamineGameDialog* examineGameDialog;
    QAction* flipBoardItem;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    // The chosen file's absolute path, or empty when the chooser was cancelled.
    QString chooseFile(bool save);
    void message(bool question, const QString& title, const QString& text);
    void warning(const QString& title, const QString& text);

    menuListener listener{*this};
};
