#include <gtest/gtest.h>

#include "gui/examine_game_dialog.hpp"
#include "gui/game_settings_dialog.hpp"
#include "gui_fixture.hpp"

namespace {

using Dialogs = GuiTest;

void press(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(Dialogs, SettingsOkWantsANumberAndAppliesTheChoice) {
    open(confirm("black", "7"));
    EXPECT_TRUE(gui->game->computerBlack);
    EXPECT_FALSE(gui->game->computerWhite);
    EXPECT_EQ(gui->game->seconds, 7);

    bool openAfterLetters = false;
    answers.settings.push_back([&](GameSettingsDialog& dialog) {
        dialog.secondsField->setText("abc");
        press(dialog.okButton);
        openAfterLetters = dialog.isVisible();
        confirm("none", "2")(dialog);
    });
    menu("Game Settings");
    EXPECT_TRUE(openAfterLetters);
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
    for (const ExamineState& s : seen) {
        EXPECT_EQ(s.currentMove, -1);
        EXPECT_FALSE(s.playEnabled);
        EXPECT_EQ(s.plies, 0u);
    }
    EXPECT_EQ(position(), start);
}

}  // namespace
