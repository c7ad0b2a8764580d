#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/chess_gui.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

// The one application object of a test process, on the offscreen platform so that no
// display is needed.
inline QApplication& application() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own globals may be gone by the time static objects are.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A message box as the user saw it.
struct Shown {
    QMessageBox::Icon icon;
    std::string title;
    std::string text;  // as read on the screen: rich text as its plain text
    int rows;          // the lines of text that the box's label is high
};

inline Shown shownBy(const QMessageBox& box) {
    const QString text = box.textFormat() == Qt::RichText
                             ? QTextDocumentFragment::fromHtml(box.text()).toPlainText()
                             : box.text();
    const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    const int rows = label == nullptr ? 0 : label->height() / label->fontMetrics().lineSpacing();
    return {box.icon(), box.windowTitle().toStdString(), text.toStdString(), rows};
}

// Answers the modal windows as they open, the way a user would: message boxes are
// recorded and closed, the other dialogs get the next queued answer of their kind (the
// settings dialog is confirmed as it stands when none is queued).
class ModalAnswers {
  public:
    ModalAnswers() {
        timer.setInterval(10);
        // Each answer runs from a timer of its own: a timer never fires again while its own
        // handler runs, and an answer can open a window that needs answering in turn.
        QObject::connect(&timer, &QTimer::timeout,
                         [this] { QTimer::singleShot(0, &timer, [this] { answer(); }); });
        timer.start();
    }

    std::vector<Shown> boxes;
    // The buttons that the next message boxes are answered with; with none queued a box is
    // accepted, which answers a question with neither Yes nor No.
    std::deque<QMessageBox::StandardButton> replies;
    std::deque<std::function<void(GameSettingsDialog&)>> settings;
    std::deque<std::function<void(ExamineGameDialog&)>> examine;
    std::deque<std::function<void(QFileDialog&)>> files;
    int settingsShown = 0;

  private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // An answer in progress can open further windows (a message box on the engine's
        // move): those are answered, the one in hand is not answered twice.
        if (std::find(answering.begin(), answering.end(), modal) != answering.end()) return;
        answering.push_back(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(shownBy(*box));
            QAbstractButton* reply = nullptr;
            if (!replies.empty()) {
                reply = box->button(replies.front());
                replies.pop_front();
            }
            if (reply != nullptr) {
                reply->click();
            } else {
                box->accept();
            }
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            if (files.empty()) {
                chooser->reject();
            } else {
                auto next = std::move(files.front());
                files.pop_front();
                next(*chooser);
            }
        } else if (auto* dialog = dynamic_cast<GameSettingsDialog*>(modal)) {
            ++settingsShown;
            if (settings.empty()) {
                QTest::mouseClick(dialog->okButton, Qt::LeftButton);
            } else {
                auto next = std::move(settings.front());
                settings.pop_front();
                next(*dialog);
            }
        } else if (auto* examining = dynamic_cast<ExamineGameDialog*>(modal)) {
            if (examine.empty()) {
                examining->reject();
            } else {
                auto next = std::move(examine.front());
                examine.pop_front();
                next(*examining);
            }
        }
        answering.pop_back();
    }

    QTimer timer;
    std::vector<QWidget*> answering;
};

// The ways out of the settings dialog: its button, Escape where the player typed, and the
// window's close button.
enum class Exit { Ok, Escape, Close };

inline const char* nameOf(Exit exit) {
    return exit == Exit::Ok ? "Ok" : exit == Exit::Escape ? "Escape" : "close button";
}

inline void leave(GameSettingsDialog& dialog, Exit exit) {
    switch (exit) {
        case Exit::Ok:
            QTest::mouseClick(dialog.okButton, Qt::LeftButton);
            break;
        case Exit::Escape:
            QTest::keyClick(dialog.secondsField, Qt::Key_Escape);
            break;
        case Exit::Close:
            dialog.close();  // the close event that the window's button sends
            break;
    }
}

// Settings answers: pick a button, set the seconds, leave the dialog ("Ok" unless said).
inline std::function<void(GameSettingsDialog&)> confirm(const char* who, const char* seconds,
                                                        Exit exit = Exit::Ok) {
    return [who, seconds, exit](GameSettingsDialog& dialog) {
        const std::string choice = who;
        QRadioButton* button = choice == "white"   ? dialog.whiteButton
                               : choice == "black" ? dialog.blackButton
                                                   : dialog.noButton;
        button->setChecked(true);
        dialog.secondsField->setText(seconds);
        leave(dialog, exit);
    };
}

// Board coordinates (row, column) of a square named like "e2".
inline std::pair<int, int> boardSquare(const std::string& square) {
    return {square[1] - '1' + 2, square[0] - 'a' + 2};
}

// The centre of a square given by name ("e2") as the board view shows it now.
inline QPoint centreOf(const ChessboardPanel& view, const std::string& square) {
    const auto [r, c] = boardSquare(square);
    const int row = view.flipboard ? r - 2 : 9 - r;
    const int col = view.flipboard ? 9 - c : c - 2;
    const int w = view.QWidget::width();
    const int h = view.QWidget::height();
    return {ChessboardPanel::edge(col, w) + (w >> 4), ChessboardPanel::edge(row, h) + (h >> 4)};
}

// A file chooser answer that approves the given path.
inline std::function<void(QFileDialog&)> choose(const std::filesystem::path& file) {
    return [file](QFileDialog& chooser) {
        // Typed into the file name field, as a user does (selectFile leaves a field that has
        // the focus alone).
        auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // With the focus in the field, as when a user types there: the chooser then drops
        // a name that was picked before.
        QApplication::setActiveWindow(&chooser);
        name->setFocus(Qt::OtherFocusReason);
        name->setText(QString::fromStdString(file.string()));
        static_cast<QDialog&>(chooser).accept();  // as the chooser's own button does
    };
}

// A test inside a fresh working folder (move files and piece images) with a main window
// whose first settings dialog was answered with "No computer" unless the test says else.
class GuiTest : public EngineStateTest {
  protected:
    GuiTest() {
        std::error_code ignored;
        std::filesystem::copy(std::filesystem::path(VOG_RUN_DIR) / "icons", folder.path() / "icons",
                              std::filesystem::copy_options::recursive, ignored);
    }
    ~GuiTest() override {
        gui.reset();
        QApplication::processEvents();
    }

    void open(std::function<void(GameSettingsDialog&)> first = confirm("none", "3")) {
        answers.settings.push_back(std::move(first));
        gui = std::make_unique<ChessGUI>();
        QApplication::processEvents();
    }

    // The centre of a square given by name ("e2") as the board is shown now.
    QPoint at(const std::string& square) const { return centreOf(*gui->game, square); }

    void click(const QPoint& point) {
        if (!point.isNull()) {
            QTest::mouseClick(gui->game, Qt::LeftButton, {}, point);
            return;
        }
        // QTest takes the null point for the widget's centre; the top-left pixel is pressed
        // like any other.
        const QPointF global = gui->game->mapToGlobal(QPointF(point));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(gui->game, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(gui->game, &release);
    }
    void click(const std::string& square) { click(at(square)); }

    // A menu item by its text (not the menu of the same name).
    QAction* item(const QString& text) const {
        QList<QAction*> menus;
        for (QMenu* menu : gui->findChildren<QMenu*>())
            menus.push_back(menu->menuAction());
        for (QAction* action : gui->findChildren<QAction*>()) {
            if (action->text() == text && !menus.contains(action)) return action;
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    void menu(const QString& text) {
        if (QAction* action = item(text)) action->trigger();
    }

    std::string position() const { return gui->board->toString(); }

    bool applicationReady = (application(), true);  // before any Qt object below
    WorkFolder folder;
    ModalAnswers answers;
    std::unique_ptr<ChessGUI> gui;
};
