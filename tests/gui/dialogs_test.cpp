/*
 * Checks the two dialogs of the chess window, the game settings and the stepping through a game,
 * by operating them as a player would. Both run inside the menu call, or inside open at start-up,
 * so each test queues a function that receives the open dialog, presses its buttons and finally
 * closes it. Results inside the dialog are gathered in local lists and compared after the call has
 * returned. The settings tests look at which side the engine plays and whether it moves, the
 * examine tests at the main board, which follows each step back and forth.
 */
#include <gtest/gtest.h>

#include <QStyle>
#include <string>
#include <vector>

#include "gui/examine_game_dialog.hpp"
#include "gui/game_settings_dialog.hpp"
#include "gui_fixture.hpp"

namespace {

using Dialogs = GuiTest;

void press(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Goes through the dialog three times in one window: accepted at start-up, refused many times
// before a valid entry, and opened again to see what it remembers. Black for the engine is
// harmless at the start, as White is to move and no search begins.
TEST_F(Dialogs, SettingsOkWantsANumberAndAppliesTheChoice) {
    open(confirm("black", "7"));
    EXPECT_TRUE(gui->game->computerBlack);
    EXPECT_FALSE(gui->game->computerWhite);
    EXPECT_EQ(gui->game->seconds, 7);

    // A text that is no whole number keeps the dialog open, however the player leaves it,
    // and a message says why.
    const std::string whole = "Seconds per move must be a whole number.";
    const std::string range =
        "Seconds per move must be a whole number from -2147483648 to 2147483647.";
    // Two kinds of refusal with different messages: texts that are no whole number, and
    // 9999999999, which is one but exceeds 2147483647.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"abc", whole}, {"3x", whole}, {"5 s", whole},       {"", whole},
        {"2.5", whole}, {"-", whole},  {"9999999999", range}};
    // Collects every refusal after which the dialog was still visible. Seven texts with three ways
    // out each must give 21 entries, so one exit that slips through shows up in the count below.
    std::vector<std::string> keptOpen;
    answers.settings.push_back([&](GameSettingsDialog& dialog) {
        for (const auto& [text, why] : refused) {
            for (Exit exit : {Exit::Ok, Exit::Escape, Exit::Close}) {
                SCOPED_TRACE(testing::Message() << '"' << text << "\" " << nameOf(exit));
                answers.boxes.clear();
                dialog.secondsField->setText(text);
                leave(dialog, exit);
                if (dialog.isVisible()) keptOpen.push_back(text + std::string(" ") + nameOf(exit));
                // No ASSERT here: the dialog must still be confirmed below.
                EXPECT_EQ(answers.boxes.size(), 1u);
                // Skips the two reads of boxes[0] when no box came, as reading from an empty list
                // would be undefined.
                if (answers.boxes.empty()) continue;
                EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Warning);
                EXPECT_EQ(answers.boxes[0].text, why);
            }
        }
        answers.boxes.clear();
        // Ends the dialog with an entry that is accepted. The boxes are cleared just before, so
        // the later check for none concerns this entry alone.
        confirm("none", "2")(dialog);
    });
    menu("Game Settings");
    EXPECT_EQ(keptOpen.size(), 3 * refused.size());
    EXPECT_TRUE(answers.boxes.empty());  // what is accepted shows no message
    EXPECT_FALSE(gui->gameSettingsDialog->isVisible());
    EXPECT_FALSE(gui->game->computerWhite);
    EXPECT_FALSE(gui->game->computerBlack);
    EXPECT_EQ(gui->game->seconds, 2);

    // The dialog keeps its selection and text for the next use.
    answers.settings.push_back([&](GameSettingsDialog& dialog) {
        EXPECT_TRUE(dialog.noButton->isChecked());
        EXPECT_EQ(dialog.secondsField->text(), "2");
        press(dialog.okButton);
    });
    menu("Game Settings");
    // With "No computer" the engine never starts, whoever is to move.
    click("e2");
    click("e4");
    click("e7");
    click("e5");
    EXPECT_EQ(gui->board->movelist.size(), 2u);
}

// However the settings dialog is left, on each of its three openings, the choice it shows
// takes effect: Vog plays that side, at once when it is to move, else in answer to a move.
TEST_F(Dialogs, EveryWayOutOfTheSettingsAppliesThem) {
    // Three openings, three exits and two colours make 18 runs, each in a new window. The names
    // other than "start-up" double as the menu texts passed to menu below.
    for (const char* opening : {"start-up", "New game", "Game Settings"}) {
        for (Exit exit : {Exit::Ok, Exit::Escape, Exit::Close}) {
            for (const char* who : {"white", "black"}) {
                SCOPED_TRACE(testing::Message() << opening << ", " << nameOf(exit) << ", " << who);
                gui.reset();
                resetEngineState();  // the search's class-wide moves belonged to that board
                const bool atStart = std::string(opening) == "start-up";
                // At start-up the tested choice answers the first dialog. In the other runs that
                // dialog gets no computer and 5 seconds, values that differ from the tested ones,
                // so finding 0 seconds later proves that the second dialog took effect.
                open(atStart ? confirm(who, "0", exit) : confirm("none", "5"));
                if (!atStart) {
                    // Leaves a ply on the board that "New game" has to remove. When Vog plays
                    // Black, the check for an empty list further down would fail if it were still
                    // there.
                    if (std::string(opening) == "New game") play(*gui->board, "e2e4");
                    answers.settings.push_back(confirm(who, "0", exit));
                    menu(opening);
                }
                const bool white = std::string(who) == "white";
                EXPECT_FALSE(gui->gameSettingsDialog->isVisible());
                EXPECT_EQ(gui->game->computerWhite, white);
                EXPECT_EQ(gui->game->computerBlack, !white);
                EXPECT_EQ(gui->game->seconds, 0);
                // With White, Vog is to move at once and one ply is there without any click. With
                // Black the board stays empty until e2e4 is clicked, and the answer makes it two.
                if (white) {
                    EXPECT_EQ(gui->board->movelist.size(), 1u);  // Vog opened the game
                    continue;
                }
                EXPECT_TRUE(gui->board->movelist.empty());
                click("e2");
                click("e4");
                EXPECT_EQ(gui->board->movelist.size(), 2u);  // and Vog answered
            }
        }
    }
}

// With no move left for the engine, confirming the settings announces the end once.
TEST_F(Dialogs, ConfirmingInAFinishedGameAnnouncesTheEndOnce) {
    // In both positions Black has no legal move; the queen on f7 gives no check, the one on g7
    // does, which makes the difference between stalemate and mate.
    struct Case {
        const char* fen;
        const char* title;
    } cases[] = {{"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "Stalemate"},
                 {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "Checkmate"}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Clears the gameOver flag left by the case before. The position is then set on the board
        // directly, so the window does not yet know that the game has ended and finds out when the
        // settings are confirmed.
        gui->game->reset();
        BoardSetup::fromFen(*gui->board, c.fen);
        const std::string before = position();
        answers.boxes.clear();
        answers.settings.push_back(confirm("black", "0"));
        menu("Game Settings");
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].title, c.title);
        EXPECT_EQ(position(), before);
        EXPECT_TRUE(gui->game->gameOver);
    }
}

// Once the game is over, confirming the settings with Vog to move plays nothing and shows
// the end no more; the clicks stay refused.
TEST_F(Dialogs, OkInAFinishedGamePlaysNoMoveAndShowsNoBoxAgain) {
    struct Case {
        const char* what;
        std::vector<const char*> clicks;
        const char* title;
        // Chosen so that Vog would have to move as soon as the settings are confirmed: after the
        // 11 plies of the repetition Black is on move, after the 4 plies of the mate White.
        const char* vog;  // the side on move at the end
    } cases[] = {
        {"repetition",
         {"e2", "e4", "e7", "e5", "g1", "f3", "b8", "c6", "f3", "g1", "c6",
          "b8", "g1", "f3", "b8", "c6", "f3", "g1", "c6", "b8", "g1", "f3"},
         "Draw",
         "black"},
        {"mate", {"f2", "f3", "e7", "e5", "g2", "g4", "d8", "h4"}, "Checkmate", "white"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.settings.push_back(confirm("none", "0"));
        menu("New game");
        for (const char* square : c.clicks)
            click(square);
        ASSERT_EQ(answers.boxes.size(), 1u);
        ASSERT_EQ(answers.boxes[0].title, c.title);
        ASSERT_TRUE(gui->game->gameOver);
        const std::size_t plies = gui->board->movelist.size();
        answers.boxes.clear();
        answers.settings.push_back(confirm(c.vog, "0"));
        menu("Game Settings");
        EXPECT_TRUE(answers.boxes.empty());
        EXPECT_EQ(gui->board->movelist.size(), plies);
        EXPECT_TRUE(gui->game->gameOver);
        // Tries a pawn move for either side, since the human's colour differs between the cases.
        click("a2");
        click("a3");
        click("a7");
        click("a6");
        EXPECT_EQ(gui->board->movelist.size(), plies);
    }
}

TEST_F(Dialogs, ExamineHasItsSizeWithEveryButtonReadable) {
    open();
    answers.examine.push_back([](ExamineGameDialog& dialog) {
        EXPECT_EQ(dialog.size(), QSize(280, 100));
        for (QPushButton* button : {dialog.playButton, dialog.undoButton, dialog.undoAllButton,
                                    dialog.stopExaminingButton}) {
            // Measures the text in the button's own font and adds the style's margin on both
            // sides, so the check adapts to the font in use while the dialog's size stays fixed.
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            EXPECT_GE(button->width(), text + 2 * margin) << button->text().toStdString();
        }
        dialog.reject();
    });
    menu("Examine game");
}

// One snapshot taken after a button press. currentMove is the index of the last move on the board,
// so it is plies - 1: 2 with three plies and -1 at the start position.
struct ExamineState {
    std::int32_t currentMove;
    bool playEnabled;
    std::size_t plies;  // on the main board
};

TEST_F(Dialogs, ExamineStepsThroughTheGame) {
    open();
    play(*gui->board, "e2e4 e7e5 g1f3");
    const std::string end = position();
    std::vector<ExamineState> seen;
    answers.examine.push_back([&](ExamineGameDialog& dialog) {
        // Records instead of comparing, so the whole sequence can be checked against one table
        // once the dialog is closed.
        auto note = [&] {
            seen.push_back(
                {dialog.currentMove, dialog.playButton->isEnabled(), gui->board->movelist.size()});
        };
        note();
        for (int i = 0; i < 4; ++i) {  // the fourth does nothing
            press(dialog.undoButton);
            note();
        }
        press(dialog.undoAllButton);  // at the start: nothing to take back
        note();
        for (int i = 0; i < 3; ++i) {
            press(dialog.playButton);
            note();
        }
        press(dialog.stopExaminingButton);
    });
    menu("Examine game");
    // Nine snapshots: one on opening, four undos, one undo all and three plays. Play is disabled
    // only while the last move is on the board; at -1 with moves still ahead it is enabled.
    const std::vector<std::tuple<int, bool, std::size_t>> expected = {
        {2, false, 3}, {1, true, 2}, {0, true, 1}, {-1, true, 0}, {-1, true, 0},
        {-1, true, 0}, {0, true, 1}, {1, true, 2}, {2, false, 3}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].currentMove, std::get<0>(expected[i]));
        EXPECT_EQ(seen[i].playEnabled, std::get<1>(expected[i]));
        EXPECT_EQ(seen[i].plies, std::get<2>(expected[i]));
    }
    EXPECT_EQ(position(), end);
    EXPECT_FALSE(gui->examineGameDialog->isVisible());
}

TEST_F(Dialogs, ExamineLeavesTheBoardWhereTheUserStopped) {
    open();
    play(*gui->board, "e2e4 e7e5 g1f3");
    answers.examine.push_back([&](ExamineGameDialog& dialog) {
        // Goes back to the start and one move forward, so the dialog is left between the two ends
        // of the game. The board must stay at that ply and not return to the third.
        press(dialog.undoAllButton);
        press(dialog.playButton);
        press(dialog.stopExaminingButton);
    });
    menu("Examine game");
    EXPECT_EQ(gui->board->movelist.size(), 1u);
    EXPECT_EQ(gui->statusLabel->text(), "Turn: Black.");
}

TEST_F(Dialogs, ExamineOnAnEmptyGameDoesNothing) {
    open();
    const std::string start = position();
    std::vector<ExamineState> seen;
    answers.examine.push_back([&](ExamineGameDialog& dialog) {
        for (QPushButton* button : {dialog.playButton, dialog.undoButton, dialog.undoAllButton}) {
            press(button);
            seen.push_back(
                {dialog.currentMove, dialog.playButton->isEnabled(), gui->board->movelist.size()});
        }
        press(dialog.stopExaminingButton);
    });
    menu("Examine game");
    ASSERT_EQ(seen.size(), 3u);
    // Here -1 comes with play disabled, unlike at the start of a game that has moves: there is
    // nothing ahead to play.
    for (const ExamineState& s : seen) {
        EXPECT_EQ(s.currentMove, -1);
        EXPECT_FALSE(s.playEnabled);
        EXPECT_EQ(s.plies, 0u);
    }
    EXPECT_EQ(position(), start);
}

}  // namespace
