/*
 * Drives the whole chess window through its menus, clicks and dialogs and checks what the player
 * gets: message boxes, status line, drawn board and saved files, down to the byte. A test queues
 * its replies in answers before the menu call that opens a dialog, because they are used while
 * that call is still running; the boxes shown are then read from answers.boxes. Moves arrive in
 * two ways: play puts them straight on the board, so the window reacts only at a later call, while
 * click goes through the panel and its selection. Rows and columns of the board count from 2, so
 * e4 is board[5][6], and lower-case letters are White's pieces.
 */
#include "gui/chess_gui.hpp"

#include <gtest/gtest.h>

#include <QScreen>
#include <fstream>
#include <functional>
#include <sstream>

#include "board/move_stream.hpp"
#include "board/move_stream_writer.hpp"
#include "gui_fixture.hpp"

namespace {

using MainWindow = GuiTest;

// Binary mode keeps line ends untouched, so the sizes compared in the tests are the sizes on disk.
// A file that cannot be opened gives an empty string and no error.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held, so one name can serve case after case. The stream is a temporary
// and is closed at the end of the statement, before the file is loaded again. Zero bytes in the
// string are written like the others.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(MainWindow, BuildsItsWindowsAndMenus) {
    open();
    EXPECT_EQ(answers.settingsShown, 1);
    // Right after opening the text has no full stop; once a game is loaded or a move is clicked
    // the line reads "Turn: White." with one. Both spellings are checked exactly, here and in the
    // tests below.
    EXPECT_EQ(gui->statusLabel->text(), "Turn: White");
    EXPECT_EQ(gui->size(), QSize(600, 616));
    EXPECT_EQ(gui->gameSettingsDialog->windowTitle(), "Game settings");
    EXPECT_FALSE(gui->gameSettingsDialog->isVisible());
    EXPECT_TRUE(gui->TLframe->isVisible());
    EXPECT_FALSE(Vog::postThinking);
    for (const char* text : {"New game", "Load game", "Save As", "Close", "Undo move",
                             "Game Settings", "Examine game", "Flip board", "Help", "About"}) {
        EXPECT_NE(item(text), nullptr) << text;
    }
    menu("Help");
    // An ASSERT, since the lines below read boxes[0], which has to exist. The same holds for the
    // other size checks that stand before an index.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(answers.boxes[0].title, "Help");
    // Eight lines as written, none of them wrapped by the box.
    EXPECT_EQ(answers.boxes[0].text,
              "This is the chess playing program Vog.\n"
              "\n"
              "To move a piece you click on it, then the square gets a red marking.\n"
              "Next, you click on the square you want to move the piece to.\n"
              "If the move is legal, it's played.\n"
              "\n"
              "Note, that underpromotion by the human player and the 50-moves-rule\n"
              "is not implemented in this GUI.");
    EXPECT_EQ(answers.boxes[0].rows, 8);
}

// The moves are played on the board alone, so no box appears until changePlayer looks at the
// position. The last case ends in mate and repetition at once: both boxes are expected, mate
// first. Its four knight moves lead back to the start position and bring the game to 8 plies, the
// number from which positions are compared.
TEST_F(MainWindow, AnnouncesTheEndOfTheGame) {
    struct Case {
        const char* fen;  // empty: from the start position
        const char* moves;
        bool threefold;  // the position is made the third occurrence as well
        std::vector<std::pair<std::string, std::string>> boxes;
    } cases[] = {
        {"", "f2f3 e7e5 g2g4 d8h4", false, {{"Checkmate", "Checkmate!, Black player wins!"}}},
        {"",
         "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7",
         false,
         {{"Checkmate", "Checkmate!, White player wins"}}},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
         "",
         false,
         {{"Stalemate", "Stalemate!, The game was a draw."}}},
        {"",
         "g1f3 g8f6 f3g1 f6g8 f2f3 e7e5 g2g4 d8h4",
         true,
         {{"Checkmate", "Checkmate!, Black player wins!"},
          {"Draw", "The game was a draw by three fold repetition."}}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        // All cases share one window, so the moves, the gameOver flag and the boxes of the case
        // before have to go first. Otherwise gameOver would still be true and the last check of
        // the loop would prove nothing.
        gui->board->reset();
        gui->game->reset();
        answers.boxes.clear();
        if (*c.fen) BoardSetup::fromFen(*gui->board, c.fen);
        play(*gui->board, c.moves);
        if (c.threefold) {
            Chessboard& b = *gui->board;
            // Copies the last key over the ones two and four entries earlier, so the same key
            // stands there three times. After 8 plies there are enough entries for both steps
            // back.
            b.hashKey[b.movenr - 3] = b.hashKey[b.movenr - 5] = b.hashKey[b.movenr - 1];
        }
        gui->changePlayer();
        ASSERT_EQ(answers.boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(answers.boxes[i].icon, QMessageBox::Information);
            EXPECT_EQ(answers.boxes[i].title, c.boxes[i].first);
            EXPECT_EQ(answers.boxes[i].text, c.boxes[i].second);
        }
        EXPECT_TRUE(gui->game->gameOver);
    }
}

// A game without moves is still a valid file: four bytes that load again with no warning. A file
// of no bytes at all is another matter and is refused, as the test of damaged files shows.
TEST_F(MainWindow, SavesAnEmptyGameAsTheHeaderAlone) {
    open();
    const auto file = folder.path() / "empty.game";
    answers.files.push_back(choose(file));
    menu("Save As");
    // The length is passed because the literal contains a zero byte; without it the string would
    // end after two bytes.
    EXPECT_EQ(bytesOf(file), std::string("\xAC\xED\x00\x05", 4));
    answers.files.push_back(choose(file));
    menu("Load game");
    EXPECT_TRUE(gui->board->movelist.empty());
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(gui->statusLabel->text(), "Turn: White.");
}

TEST_F(MainWindow, ARecordPlayedTwiceIsSavedOnceInFullThenAsAReference) {
    open();
    play(*gui->board, "g1f3 g8f6 f3g1 f6g8 g1f3");
    // The list holds pointers, so this compares addresses: plies 1 and 5 are the same move, g1f3,
    // and share one record. The reference in the file depends on that, hence the check comes
    // before the save.
    ASSERT_EQ(gui->board->movelist[0], gui->board->movelist[4]);
    const auto file = folder.path() / "twice.game";
    gui->saveGame(QString::fromStdString(file.string()));
    const std::string bytes = bytesOf(file);
    // Header, the first record with the class descriptor, three records that refer to the
    // descriptor, and a 5-byte reference to the first record's handle.
    const std::size_t full = 1 + move_stream::kDescriptorBytes + move_stream::kRecordBytes;
    const std::size_t later = 1 + move_stream::kReferenceBytes + move_stream::kRecordBytes;
    // Five moves but only four records: ply 1 in full, plies 2 to 4 in the shorter form, and for
    // ply 5 nothing but the reference. This also makes sure that there are five bytes to cut off
    // in the next check.
    ASSERT_EQ(bytes.size(), 4 + full + 3 * later + move_stream::kReferenceBytes);
    EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("\x71\x00\x7E\x00\x01", 5));

    gui->loadGame(QString::fromStdString(file.string()));
    ASSERT_EQ(gui->board->movelist.size(), 5u);
    // Loading has to restore the sharing too, not only equal values: both entries must again be
    // one pointer.
    EXPECT_EQ(gui->board->movelist[0], gui->board->movelist[4]);
    EXPECT_TRUE(answers.boxes.empty());
}

TEST_F(MainWindow, AWholeGameRoundTripsThroughTheMenus) {
    open();
    play(*gui->board, "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7");
    const std::string end = position();
    // Copies the pointers, not the records. The comparison after loading therefore asks for the
    // same addresses, and two records with equal fields would not satisfy it.
    const std::vector<Move*> moves = gui->board->movelist;
    const auto file = folder.path() / "scholar.game";
    answers.files.push_back(choose(file));
    menu("Save As");
    // Empties the board between saving and loading, so that the position found afterwards can only
    // come from the file.
    menu("New game");
    EXPECT_TRUE(gui->board->movelist.empty());
    answers.files.push_back(choose(file));
    menu("Load game");
    EXPECT_EQ(position(), end);
    EXPECT_EQ(gui->board->movelist, moves);  // the board's own records again
    // The mate was played directly on the board, without a box. The one box counted here comes
    // from loading, which has to notice that the loaded game is already over.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, "Checkmate!, White player wins");
    EXPECT_TRUE(gui->game->gameOver);
}

TEST_F(MainWindow, CancelledChoosersChangeNothing) {
    open();
    play(*gui->board, "e2e4");
    const std::string before = position();
    // Counts the entries of the test folder by walking from the first to the end iterator. A
    // cancelled save must not leave even an empty file behind, so the count is taken before and
    // after.
    auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(folder.path()),
                             std::filesystem::directory_iterator());
    };
    const auto filesBefore = files();
    menu("Load game");  // no answer queued: the chooser is cancelled
    menu("Save As");
    EXPECT_EQ(position(), before);
    EXPECT_EQ(gui->board->movelist.size(), 1u);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(files(), filesBefore);
}

// Save As asks before it replaces a file, such as Vog's own settings beside the games.
TEST_F(MainWindow, SaveAsAsksBeforeItReplacesAFile) {
    open();
    play(*gui->board, "e2e4");
    const std::string settings = "hashsize=1000\n";
    folder.write("settings.ini", settings);
    const auto existing = folder.path() / "settings.ini";
    const auto fresh = folder.path() / "e4.game";

    // Declined: the file stays as it was and the chooser stays open for another name.
    int choosers = 0;
    // Both functions are used up within a single "Save As": the first picks the existing file, the
    // second runs only if the chooser asks again after the refusal. The counter proves that both
    // ran, as the EXPECT inside the second would pass unnoticed if it were never called.
    answers.files.push_back([&](QFileDialog& chooser) {
        ++choosers;
        choose(existing)(chooser);
    });
    answers.files.push_back([&](QFileDialog& chooser) {
        ++choosers;
        EXPECT_TRUE(chooser.isVisible());
        choose(fresh)(chooser);
    });
    // Answers the question about replacing the file. It is queued before the menu call, like the
    // file names, because the box appears while that call is running.
    answers.replies.push_back(QMessageBox::No);
    menu("Save As");
    EXPECT_EQ(choosers, 2);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_NE(answers.boxes[0].text.find("settings.ini already exists"), std::string::npos)
        << answers.boxes[0].text;
    EXPECT_EQ(folder.read("settings.ini"), settings);
    // Taken from the freshly named file and kept, since the second half compares the replaced
    // settings.ini with it: the same game must give the same bytes under either name.
    const std::string game = bytesOf(fresh);
    EXPECT_EQ(game.substr(0, 4), std::string("\xAC\xED\x00\x05", 4));
    EXPECT_GT(game.size(), 4u);

    // Confirmed: the file is replaced by the game.
    answers.boxes.clear();
    // One function is enough this time: after Yes the chooser closes with the name it has, and the
    // single box is the question itself.
    answers.files.push_back(choose(existing));
    answers.replies.push_back(QMessageBox::Yes);
    menu("Save As");
    EXPECT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(folder.read("settings.ini"), game);
}

// After "Undo move" the next click selects a piece, whatever was selected before.
TEST_F(MainWindow, UndoClearsTheSelection) {
    open();
    click("e2");
    click("e4");
    // Selects a black pawn and stops halfway, so the undo meets a pending first click. Without
    // this state the test could not tell a cleared selection from one that never existed.
    click("d7");
    ASSERT_FALSE(gui->game->firstclick);
    menu("Undo move");
    EXPECT_TRUE(gui->game->firstclick);
    const QImage shown = gui->game->grab().toImage();
    // The sample point lies one pixel inside the left edge and h >> 4, half a square's height,
    // below the top edge, where the outline of a selection runs. With a height of 577 that is 36
    // pixels down. The mask removes the alpha byte before the colours are compared.
    const int w = gui->game->QWidget::width();
    const int h = gui->game->QWidget::height();
    // d7's square (display column 3, row 1) has no red outline.
    EXPECT_NE(shown.pixel(ChessboardPanel::edge(3, w) + 1, ChessboardPanel::edge(1, h) + (h >> 4)) &
                  0xFFFFFF,
              0xFF0000u);
    click("e2");
    EXPECT_FALSE(gui->game->firstclick);
    EXPECT_EQ(std::make_pair(gui->game->firstrow, gui->game->firstcol), boardSquare("e2"));
    click("e4");
    // One ply, not two or three: the undo took back the first e2e4, and the clicks on e2 and e4
    // played it anew instead of finishing the old selection.
    ASSERT_EQ(gui->board->movelist.size(), 1u);
    EXPECT_EQ(gui->board->board[5][6], u'p');
}

// While the settings dialog of "New game" is open, the board behind it shows the start.
TEST_F(MainWindow, NewGameShowsTheStartPositionBehindItsDialog) {
    open();
    for (const char* square : {"f2", "f3", "e7", "e5", "g2", "g4", "d8", "h4"})
        click(square);
    // Makes sure that the board really shows something other than the start before "New game" is
    // chosen; the clicked moves end in mate.
    ASSERT_TRUE(gui->game->gameOver);
    QImage behind;
    // Runs while the dialog is open, the only time at which the picture behind it can be taken.
    // The click on OK at its end closes the dialog and lets the menu call return.
    answers.settings.push_back([&](GameSettingsDialog& dialog) {
        // What the window shows now, read from its surface on the screen.
        const QPoint corner = gui->game->mapTo(gui.get(), QPoint(0, 0));
        behind = gui->screen()
                     ->grabWindow(gui->winId(), corner.x(), corner.y(), gui->game->QWidget::width(),
                                  gui->game->QWidget::height())
                     .toImage();
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    });
    menu("New game");
    EXPECT_TRUE(gui->board->movelist.empty());
    // A null image means that the function above never ran or that the screen could not be read.
    // The comparison that follows brings both pictures to one format, so that only the visible
    // colours count.
    ASSERT_FALSE(behind.isNull());
    EXPECT_EQ(behind.convertToFormat(QImage::Format_RGB32),
              gui->game->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Saves a game of these moves into file, then sets the board back to the start.
std::filesystem::path savedGame(ChessGUI& gui, const std::filesystem::path& file,
                                const char* moves) {
    // Plays on from whatever the board holds, so callers use it on a fresh board. The reset
    // afterwards touches the board only; the window's own state is left as it was.
    play(*gui.board, moves);
    gui.saveGame(QString::fromStdString(file.string()));
    gui.board->reset();
    return file;
}

// Builds a stream of the given records with the project's writer.
std::string streamOf(const std::vector<Move>& records) {
    std::ostringstream out;
    MoveStreamWriter writer(out);
    for (const Move& m : records)
        writer.write(m);
    writer.close();
    return out.str();
}

TEST_F(MainWindow, DamagedFilesKeepTheMovesBeforeTheBadRecord) {
    open();
    Chessboard& b = *gui->board;
    play(b, "e2e4 e7e5 g1f3");
    // Copies the records by value. The board is reset and reloaded many times below, and pointers
    // from its list could then show other contents than the ones saved here.
    std::vector<Move> game;
    for (const Move* m : b.movelist)
        game.push_back(*m);
    const std::string whole = streamOf(game);
    b.reset();

    // Builds a full stream in which a single record is changed, so the bytes stay well formed and
    // only the move is wrong. The index counts from 0 but the message from 1: with(1, ...) is
    // reported as move 2. Setting orow to 5 in record 0 moves the origin from e2 to e4, which is
    // empty at the start.
    auto with = [&](std::size_t index, auto change) {
        std::vector<Move> records = game;
        change(records[index]);
        return streamOf(records);
    };
    const char* damaged = "it is not a saved game or it is damaged";
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t kept;
        const char* reason;
    } cases[] = {
        {"truncated in the third record", whole.substr(0, whole.size() - 10), 2, damaged},
        {"origin off the board", with(1, [](Move& m) { m.orow = 40; }), 1,
         "move 2 of the file is not a legal move"},
        {"negative square", with(1, [](Move& m) { m.dcol = -7; }), 1,
         "move 2 of the file is not a legal move"},
        {"empty origin", with(0, [](Move& m) { m.orow = 5; }), 0,
         "move 1 of the file is not a legal move"},
        {"move of the wrong side", streamOf({game[1]}), 0,
         "move 1 of the file is not a legal move"},
        {"promotion the position lacks", with(2, [](Move& m) { m.promote = true; }), 2,
         "move 3 of the file is not a legal move"},
        {"foreign file", "a text file, not a game\n", 0, damaged},
        {"empty file", "", 0, damaged},
        {"bad type code", whole.substr(0, 4) + "\x7A", 0, damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder.path() / "damaged.game";
        writeBytes(file, c.bytes);
        answers.boxes.clear();
        gui->loadGame(QString::fromStdString(file.string()));
        // The count is exact, not at least: moves kept from the case before would add to it, so
        // this also shows that each load starts from an empty game.
        ASSERT_EQ(b.movelist.size(), c.kept);
        for (std::size_t i = 0; i < c.kept; ++i) {
            EXPECT_EQ(b.movelist[i]->orow, game[i].orow);
            EXPECT_EQ(b.movelist[i]->dcol, game[i].dcol);
        }
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Warning);
        EXPECT_NE(answers.boxes[0].text.find(file.string()), std::string::npos);
        EXPECT_NE(answers.boxes[0].text.find(c.reason), std::string::npos) << answers.boxes[0].text;
        // Leaves out the plural ending, so "1 move" and "2 moves" both match.
        EXPECT_NE(answers.boxes[0].text.find(std::to_string(c.kept) + " move"), std::string::npos)
            << answers.boxes[0].text;
    }
}

TEST_F(MainWindow, AMissingFileLeavesTheStartPositionWithAWarning) {
    open();
    // Gives the board a move to lose: the failed load has to end at the start position, not at the
    // game played before.
    play(*gui->board, "e2e4");
    gui->loadGame(QString::fromStdString((folder.path() / "nothing.game").string()));
    EXPECT_TRUE(gui->board->movelist.empty());
    ASSERT_EQ(answers.boxes.size(), 1u);
    // The system's own error wording must stay out of the box; the player reads how many moves
    // were loaded instead.
    EXPECT_EQ(answers.boxes[0].text.find("No such file"), std::string::npos);
    EXPECT_NE(answers.boxes[0].text.find("0 moves were loaded"), std::string::npos);
}

TEST_F(MainWindow, AFailedSaveWarnsAndLeavesTheOldSaveWhole) {
    open();
    play(*gui->board, "e2e4 e7e5");
    const auto file = folder.path() / "kept.game";
    gui->saveGame(QString::fromStdString(file.string()));
    const std::string saved = bytesOf(file);
    // If the first save had written nothing, comparing two empty strings at the end would succeed
    // without showing anything.
    ASSERT_FALSE(saved.empty());
    // A folder where the file should be: nothing can be written there.
    std::filesystem::create_directory(folder.path() / "folder.game");
    gui->saveGame(QString::fromStdString((folder.path() / "folder.game").string()));
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Warning);
    EXPECT_NE(answers.boxes[0].text.find("not saved"), std::string::npos);
    EXPECT_EQ(bytesOf(file), saved);
}

TEST_F(MainWindow, UndoMoveTakesBackOnePlyAndClearsTheEnd) {
    open();
    // Set by hand, with no move on the board. The clicks further down depend on the flag being
    // cleared, because presses are ignored once the game is over.
    gui->game->gameOver = true;
    menu("Undo move");  // empty game: only the end is cleared
    EXPECT_FALSE(gui->game->gameOver);
    click("e2");
    click("e4");
    EXPECT_EQ(gui->statusLabel->text(), "Turn: Black.");
    menu("Undo move");
    EXPECT_TRUE(gui->board->movelist.empty());
    EXPECT_EQ(gui->statusLabel->text(), "Turn: White.");
}

// After every change of the position the status line names the side to move.
TEST_F(MainWindow, TheStatusLineNamesTheSideToMove) {
    open();
    // Saved first because savedGame resets the board; the steps below then count their plies from
    // zero.
    const auto file = savedGame(*gui, folder.path() / "three.game", "e2e4 e7e5 g1f3");

    using Button = QPushButton* ExamineGameDialog::*;
    // Returns an action instead of acting at once, so the table can be written first and run in
    // order later. The list of buttons is captured by value, since the parameter is gone by the
    // time the action runs. The final reject ends the dialog; without it the menu call would not
    // return.
    auto examine = [this](std::vector<Button> buttons) {
        return [this, buttons] {
            answers.examine.push_back([buttons](ExamineGameDialog& dialog) {
                for (Button button : buttons)
                    QTest::mouseClick(dialog.*button, Qt::LeftButton);
                dialog.reject();
            });
            menu("Examine game");
        };
    };
    auto move = [this](const char* from, const char* to) {
        return [this, from, to] {
            click(from);
            click(to);
        };
    };
    // The steps build on one another and cannot be reordered: the loaded game leaves 3 plies, the
    // two undos lead to 2 and 1, undo all to 0. With an even number of plies White is to move,
    // with an odd number Black.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::size_t plies;
        const char* status;
    } steps[] = {
        {"a move", move("d2", "d4"), 1, "Turn: Black."},
        {"undo move", [this] { menu("Undo move"); }, 0, "Turn: White."},
        {"a move again", move("d2", "d4"), 1, "Turn: Black."},
        {"a new game", [this] { menu("New game"); }, 0, "Turn: White."},
        {"a loaded game",
         [&] {
             answers.files.push_back(choose(file));
             menu("Load game");
         },
         3, "Turn: Black."},
        {"examine: undo", examine({&ExamineGameDialog::undoButton}), 2, "Turn: White."},
        {"examine: undo again", examine({&ExamineGameDialog::undoButton}), 1, "Turn: Black."},
        {"examine: undo all", examine({&ExamineGameDialog::undoAllButton}), 0, "Turn: White."},
        {"a move to examine", move("e2", "e4"), 1, "Turn: Black."},
        {"examine: undo all and play",
         examine({&ExamineGameDialog::undoAllButton, &ExamineGameDialog::playButton}), 1,
         "Turn: Black."},
        {"examine: undo and play",
         examine({&ExamineGameDialog::undoButton, &ExamineGameDialog::playButton}), 1,
         "Turn: Black."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(gui->board->movelist.size(), step.plies);
        EXPECT_EQ(gui->statusLabel->text().toStdString(), step.status);
    }
}

// A position seen for the second time plays on; its third occurrence is a draw. Positions
// are compared only once 8 plies are played, so the second occurrences come after that.
TEST_F(MainWindow, ADrawComesAtTheThirdOccurrenceOfAPosition) {
    open();
    // Seven plies. The last one repeats the position after ply 3, but it comes before the eighth
    // ply and so is not tested as a repetition yet.
    for (const char* square :
         {"e2", "e4", "e7", "e5", "g1", "f3", "b8", "c6", "f3", "g1", "c6", "b8", "g1", "f3"}) {
        click(square);
    }
    // The positions after plies 4, 5 and 6 for the second time.
    const std::vector<std::pair<const char*, const char*>> again = {
        {"b8", "c6"}, {"f3", "g1"}, {"c6", "b8"}};
    for (const auto& [from, to] : again) {
        SCOPED_TRACE(to);
        click(from);
        click(to);
        // Confirms that the board does see a second occurrence here; otherwise the missing box
        // could simply mean that nothing had been recognised.
        ASSERT_TRUE(gui->board->isTwoFoldRepetition());
        EXPECT_TRUE(answers.boxes.empty());
        EXPECT_FALSE(gui->game->gameOver);
    }
    EXPECT_EQ(gui->board->movelist.size(), 10u);
    click("g1");  // the position after ply 3 for the third time
    click("f3");
    // The deciding move is itself played and kept; the draw is announced after it, at plies 3, 7
    // and 11 of the same position.
    EXPECT_EQ(gui->board->movelist.size(), 11u);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "Draw");
    EXPECT_TRUE(gui->game->gameOver);
}

// A game loaded after a finished one takes clicks again, from a clean selection.
TEST_F(MainWindow, AGameLoadedAfterTheEndTakesClicksAgain) {
    open();
    // Has to come before the clicks: it plays on the board and resets it, which would spoil a game
    // already under way.
    const auto file = savedGame(*gui, folder.path() / "opening.game", "e2e4");
    for (const char* square : {"f2", "f3", "e7", "e5", "g2", "g4", "d8", "h4"})
        click(square);
    ASSERT_TRUE(gui->game->gameOver);
    EXPECT_FALSE(gui->game->firstclick);  // the mating click left the selection state

    answers.files.push_back(choose(file));
    menu("Load game");
    EXPECT_FALSE(gui->game->gameOver);
    EXPECT_TRUE(gui->game->firstclick);
    click("e7");
    click("e5");
    // The file holds one move, so Black is to play, and the two clicks add the second ply. A
    // pending selection from the finished game would have turned the first click into a
    // destination.
    ASSERT_EQ(gui->board->movelist.size(), 2u);
    EXPECT_EQ(gui->board->board[6][6], u'P');
}

}  // namespace
