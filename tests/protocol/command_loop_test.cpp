// The engine's start-up and its command loop, driven through pipes like a GUI drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "board/hashtable64.hpp"
#include "protocol/vog_session.hpp"
#include "support/board_setup.hpp"

namespace {

using namespace vog_session;

class CommandLoopTest : public VogSession {
  protected:
    // The pawnhash line of the position after these moves from the start.
    std::string pawnHashAfter(const std::string& moves) {
        Chessboard board;
        play(board, moves);
        return "pawnhash=" + std::to_string(Hashtable64::pawnHashKey(board));
    }

    // The engine's move in the lines, checked against the mirror board and played on it.
    void expectEngineMove(const Lines& lines, Chessboard& mirror) {
        ASSERT_FALSE(lines.empty());
        const std::string& last = lines.back();
        ASSERT_EQ(last.rfind("move ", 0), 0u) << last;
        playPrinted(mirror, last.substr(5));
    }

    // Sends the opponent's move and plays it on the mirror board; the engine must echo it and
    // answer with a legal move, which is played there too.
    void expectAnswer(const std::string& move, Chessboard& mirror) {
        play(mirror, move);
        const Lines lines = say({move});
        ASSERT_EQ(lines.size(), 2u) << vog->transcript();
        EXPECT_EQ(lines[0], move);
        expectEngineMove(lines, mirror);
    }

    // A legal move of the side on move, played on the mirror board.
    static std::string anyMove(Chessboard& mirror) {
        Move* m = mirror.legalMoves().front();
        mirror.doMove(m);
        return coordinates(*m);
    }
};

TEST_F(CommandLoopTest, StartUpTellsWhetherTheSettingsFileCouldBeRead) {
    struct Case {
        const char* settings;  // null: no file
        Lines expected;
    };
    const Case cases[] = {
        {nullptr, {kSettingsMessage, kStarted}},
        {"hashsize=1000\nuseBook=false\n", {kStarted}},
        {"hashsize=lots\n", {kSettingsMessage, kStarted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings == nullptr ? "no settings.ini" : c.settings);
        if (c.settings != nullptr) folder.write("settings.ini", c.settings);
        EXPECT_EQ(start(), c.expected);
        EXPECT_EQ(say({"ping 100"}), Lines{"pong 100"});
        EXPECT_EQ(endWith({"quit"}), 0);
        if (c.settings == nullptr) {
            EXPECT_NE(vog->errorText().find("settings.ini"), std::string::npos);
        }
        stop();
    }
}

TEST_F(CommandLoopTest, TableTooLargeToBuildEndsTheStartWithStatusOne) {
    folder.write("settings.ini", "hashsize=2000000000\n");
    launch({});
    EXPECT_EQ(waitForEnd(), 1);
    EXPECT_EQ(vog->unreadLines(), Lines{});
    EXPECT_NE(vog->errorText().find("vog: cannot start: "), std::string::npos) << vog->errorText();
}

TEST_F(CommandLoopTest, WeightsNumberThatIsNoNumberEndsTheStartWithStatusOne) {
    for (const char* number : {"x", "3x", "", "99999999999"}) {
        SCOPED_TRACE(number);
        launch({"-lw", number});
        EXPECT_EQ(waitForEnd(), 1);
        EXPECT_EQ(vog->unreadLines(), Lines{kSettingsMessage});
        EXPECT_FALSE(vog->errorText().empty());
        stop();
    }
}

TEST_F(CommandLoopTest, WeightsFileIsReadAtTheFirstEngineMove) {
    folder.write("weights3.ini", "3.5\n1.0\n3.5\n7.0\n0\n");
    folder.write("weights4.ini", "3.5\nwide\n");
    struct Case {
        std::vector<std::string> args;
        Lines expected;     // before the engine's move
        const char* trace;  // expected on standard error, or null
    };
    const Case cases[] = {
        {{"-lw", "3"}, {"Evaluation weigths loaded successfully from ./weights3.ini."}, nullptr},
        {{"-lw", "4"}, {"Failed to load weights!"}, nullptr},
        {{"-lw", "5"}, {}, "vog: ./weights5.ini is missing from the working directory\n"},
        // Only "-lw" with exactly one number counts.
        {{"-lw", "3", "4"}, {}, nullptr},
        {{"-lw"}, {}, nullptr},
        {{"-unknown", "3"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
        start(c.args);
        Lines lines = say({"nopost", "go"});
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("move ", 0), 0u);
        lines.pop_back();
        EXPECT_EQ(lines, c.expected);
        if (c.trace != nullptr) {
            EXPECT_NE(vog->errorText().find(c.trace), std::string::npos) << vog->errorText();
        }
        stop();
    }
}

TEST_F(CommandLoopTest, ProtoverPingAndSilentCommands) {
    start();
    EXPECT_EQ(say({"xboard", "protover 2"}), Lines{kFeatures});
    EXPECT_EQ(say({"protover"}), Lines{kFeatures});
    EXPECT_EQ(say({"ping 7", "ping 8 9", "ping\t10", "  ping 11"}),
              (Lines{"pong 7", "pong 8", "pong 10", "pong 11"}));
    // Commands the engine takes without a word: the lines of a GUI's set-up and game.
    EXPECT_EQ(say({"accepted ping",
                   "accepted done",
                   "?",
                   "easy",
                   "hard",
                   "computer",
                   "draw",
                   "sd 4",
                   "random",
                   "name Someone Else",
                   "rating 2100 1900",
                   "post",
                   "nopost",
                   "level 40 5 0",
                   "level 0 2:30 12",
                   "level 0 0:10 0.1",
                   "time 6000",
                   "otim 5000",
                   "white",
                   "black",
                   "force",
                   "new",
                   "undo"}),
              Lines{});
}

TEST_F(CommandLoopTest, CommandsWithBadArgumentsAnswerWithAnErrorLineAndGoOn) {
    start();
    for (const char* line : {"ping",          "ping ",        "time",
                             "time x",        "time 1.5",     "time 99999999999",
                             "otim",          "otim -",       "otim 12a",
                             "level",         "level 40",     "level 40 5",
                             "level x 5 0",   "level 40 5 y", "level 40 y 0",
                             "level 1 :",     "level 1 5:",   "level 1 :30 0",
                             "level 1 5:x 0", "level 1 5:30", "level 0 5 0.1234",
                             "level 0 5 .5",  "level 0 5 1.", "level 0 5 0.x"}) {
        SCOPED_TRACE(line);
        const Lines lines = say({line});
        ASSERT_EQ(lines.size(), 1u);
        const std::string& error = lines[0];
        EXPECT_EQ(error.rfind("Error (", 0), 0u) << error;
        const std::string tail = std::string("): ") + line;
        EXPECT_TRUE(error.size() > tail.size() &&
                    error.compare(error.size() - tail.size(), tail.size(), tail) == 0)
            << error;
    }
}

TEST_F(CommandLoopTest, BlankLinesAreIgnored) {
    start();
    vog->write("\n   \n\t\n\f\n \t \r\n\r");
    EXPECT_EQ(say({"", "ping 3"}), Lines{"pong 3"});
}

TEST_F(CommandLoopTest, QuitEndsWithStatusZero) {
    start();
    vog->send("quit");
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(vog->unreadLines(), Lines{});
}

TEST_F(CommandLoopTest, EndOfInputEndsWithStatusOne) {
    start();
    EXPECT_EQ(endWith({}), 1);
    EXPECT_FALSE(vog->errorText().empty());
}

TEST_F(CommandLoopTest, LastLineWithoutLineFeedIsStillRead) {
    start();
    vog->write("ping 5");
    EXPECT_EQ(endWith({}), 1);
    EXPECT_EQ(vog->unreadLines(), Lines{"pong 5"});
}

TEST_F(CommandLoopTest, PawnHashFollowsTheMovesAndUndo) {
    start();
    const std::string startKey = pawnHashAfter("");
    EXPECT_EQ(say({"phash"}), Lines{startKey});
    EXPECT_EQ(say({"e2e4", "phash"}), (Lines{"e2e4", pawnHashAfter("e2e4")}));
    EXPECT_EQ(say({"g8f6", "phash"}), (Lines{"g8f6", pawnHashAfter("e2e4 g8f6")}));
    EXPECT_EQ(say({"undo", "undo", "phash"}), Lines{startKey});
    // Nothing left to take back.
    EXPECT_EQ(say({"undo", "phash", "e2e4"}), (Lines{startKey, "e2e4"}));
    EXPECT_NE(startKey, pawnHashAfter("e2e4"));
}

TEST_F(CommandLoopTest, NewSendsTheServerLinesWithIcs) {
    start({"-ics"});
    EXPECT_EQ(say({"new"}),
              (Lines{"tellics resume", "tellics seek 1 1 r 1800-9999",
                     "tellics seek 3 0 r 1800-9999", "tellics seek 5 0 r 1800-9999"}));
    EXPECT_EQ(say({"result 1-0 {White mates}"}),
              Lines{"tellics say Thanks for playing with me! -Vog v1.08"});
}

TEST_F(CommandLoopTest, ResultLinesKeepTheGameOnTheBoard) {
    start();
    for (const char* result :
         {"result 1-0 {Black resigns}", "RESULT", "Result 1/2-1/2 {Draw}", "result"}) {
        SCOPED_TRACE(result);
        EXPECT_EQ(say({"new", "force", "d2d4", "d7d5", result, "phash"}),
                  (Lines{"d2d4", "d7d5", pawnHashAfter("d2d4 d7d5")}));
        // The game goes on from where it stood.
        EXPECT_EQ(say({"c2c4", "phash"}), (Lines{"c2c4", pawnHashAfter("d2d4 d7d5 c2c4")}));
    }
}

// A GUI takes moves back after the end of a game and plays on: Edit Game and Back send
// "force" and "undo"s, Retract Move sends "remove".
TEST_F(CommandLoopTest, TakebacksAfterTheEndOfAGameFollowTheBoard) {
    start();
    say({"nopost"});
    const Lines mated = {"new", "force", "f2f3", "e7e5", "g2g4", "go"};
    const Lines mate = {"f2f3", "e7e5", "g2g4", "move d8h4", "0-1 {Black mates}"};

    // The engine mates as Black; the result, two undos, and White plays on in force mode.
    EXPECT_EQ(say(mated), mate);
    EXPECT_EQ(say({"result 0-1 {Black mates}", "force", "undo", "undo", "e1f2"}), Lines{"e1f2"});
    Chessboard mirror;
    play(mirror, "f2f3 e7e5 e1f2");
    Lines lines = say({"go"});  // the engine takes over Black, the side on move
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    expectEngineMove(lines, mirror);
    expectAnswer(coordinates(*mirror.legalMoves().front()), mirror);

    // The same mate, then two undos outside force mode: the engine still plays Black.
    EXPECT_EQ(say(mated), mate);
    EXPECT_EQ(say({"undo", "undo", "phash"}), Lines{pawnHashAfter("f2f3 e7e5")});
    Chessboard undone;
    play(undone, "f2f3 e7e5");
    expectAnswer("e1f2", undone);

    // The same mate, then Retract Move: White plays another move and Black still answers.
    EXPECT_EQ(say(mated), mate);
    Chessboard retracted;
    play(retracted, "f2f3 e7e5");
    EXPECT_EQ(say({"remove"}), Lines{});
    expectAnswer("b2b3", retracted);

    // The player mates the engine as White; two undos, and the engine plays Black from there.
    const Lines scholar = {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"};
    EXPECT_EQ(say({"new", "force"}), Lines{});
    EXPECT_EQ(say(scholar), scholar);
    EXPECT_EQ(say({"white", "h5f7"}), (Lines{"h5f7", "1-0 {White mates}"}));
    Chessboard before;
    play(before, "e2e4 e7e5 f1c4 b8c6 d1h5");
    EXPECT_EQ(say({"force", "undo", "undo", "phash"}),
              Lines{pawnHashAfter("e2e4 e7e5 f1c4 b8c6 d1h5")});
    lines = say({"go"});
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    expectEngineMove(lines, before);
    expectAnswer(coordinates(*before.legalMoves().front()), before);

    // The same mate, then Retract Move: the engine is on move as Black and answers.
    EXPECT_EQ(say({"new", "force"}), Lines{});
    EXPECT_EQ(say(scholar), scholar);
    EXPECT_EQ(say({"white", "h5f7"}), (Lines{"h5f7", "1-0 {White mates}"}));
    Chessboard retaken;
    play(retaken, "e2e4 e7e5 f1c4 b8c6 d1h5");
    EXPECT_EQ(say({"remove"}), Lines{});
    lines = say({"hint"});  // any line that is no command, on the engine's turn
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    expectEngineMove(lines, retaken);
    expectAnswer(coordinates(*retaken.legalMoves().front()), retaken);
}

TEST_F(CommandLoopTest, AfterNewTheEngineAnswersWhitesMoveAsBlack) {
    start();
    Chessboard mirror;
    say({"nopost", "new"});
    play(mirror, "e2e4");
    Lines lines = say({"e2e4"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(lines[0], "e2e4");
    expectEngineMove(lines, mirror);
    // The engine waits for White's next move and answers it.
    lines = say({"d2d4"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    play(mirror, "d2d4");
    expectEngineMove(lines, mirror);
}

TEST_F(CommandLoopTest, NewThenGoPlaysWhiteAtOnce) {
    start();
    Chessboard mirror;
    Lines lines = say({"nopost", "new", "go"});
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    expectEngineMove(lines, mirror);
    // Now Black's move is the opponent's, and the engine answers it as White.
    const std::string text = anyMove(mirror);
    lines = say({text});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(lines[0], text);
    expectEngineMove(lines, mirror);
}

TEST_F(CommandLoopTest, ForceModePlaysBothSidesUntilGo) {
    start();
    Chessboard mirror;
    say({"nopost"});
    EXPECT_EQ(say({"force", "e2e4", "e7e5", "g1f3"}), (Lines{"e2e4", "e7e5", "g1f3"}));
    play(mirror, "e2e4 e7e5 g1f3");
    // go: the engine takes the side on move, Black.
    Lines lines = say({"go"});
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    expectEngineMove(lines, mirror);
    // White's move is the opponent's now.
    lines = say({anyMove(mirror)});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    expectEngineMove(lines, mirror);
    // force again: the engine stops playing.
    const std::string black = anyMove(mirror);
    EXPECT_EQ(say({"force", black}), Lines{black});
}

TEST_F(CommandLoopTest, WhiteAndBlackGiveTheEngineTheOtherSide) {
    start();
    say({"nopost"});
    // white: White on move, the engine plays Black.
    Chessboard mirror;
    Lines lines = say({"white", "e2e4"});
    play(mirror, "e2e4");
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    expectEngineMove(lines, mirror);

    // black: Black on move, the engine plays White.
    Chessboard other;
    EXPECT_EQ(say({"new", "force", "e2e4", "black"}), Lines{"e2e4"});
    play(other, "e2e4 c7c5");
    lines = say({"c7c5"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    expectEngineMove(lines, other);
}

TEST_F(CommandLoopTest, UndoTakesBackMovesAndSwapsTheSides) {
    start();
    say({"nopost", "new"});
    Lines lines = say({"e2e4"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(say({"undo", "undo", "phash"}), Lines{pawnHashAfter("")});
    // White is on move again and the engine still plays Black.
    Chessboard mirror;
    play(mirror, "d2d4");
    lines = say({"d2d4"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    expectEngineMove(lines, mirror);
    // One undo leaves the engine on move: any line that is no command makes it think.
    Chessboard again;
    play(again, "d2d4");
    lines = say({"undo", "hint"});
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    expectEngineMove(lines, again);
}

TEST_F(CommandLoopTest, RemoveTakesBackTheEnginesAnswerAndTheMoveBefore) {
    start();
    say({"nopost", "new"});
    Lines lines = say({"e2e4"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(say({"remove", "phash"}), Lines{pawnHashAfter("")});
    // White is on move at the start again and the engine still answers as Black.
    Chessboard mirror;
    play(mirror, "d2d4");
    lines = say({"d2d4"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(lines[0], "d2d4");
    expectEngineMove(lines, mirror);
}

TEST_F(CommandLoopTest, RemoveWithFewerThanTwoMovesPlayedDoesNothing) {
    start();
    say({"nopost"});
    EXPECT_EQ(say({"new", "force", "remove", "phash"}), Lines{pawnHashAfter("")});
    EXPECT_EQ(say({"e2e4", "remove", "phash"}), (Lines{"e2e4", pawnHashAfter("e2e4")}));
    // 1. e4 still stands, so Black's answer is legal.
    EXPECT_EQ(say({"e7e5"}), Lines{"e7e5"});

    // With the engine on move, remove is no cue to think either.
    say({"new"});
    ASSERT_EQ(say({"e2e4"}).size(), 2u) << vog->transcript();
    EXPECT_EQ(say({"undo", "remove", "phash"}), Lines{pawnHashAfter("e2e4")});
    Chessboard mirror;
    play(mirror, "e2e4");
    const Lines lines = say({"hint"});
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    expectEngineMove(lines, mirror);
}

TEST_F(CommandLoopTest, ClockAlreadySpentMakesTheEngineMoveAfterItsFirstDepth) {
    start();
    // time 150: 1500 ms less the 2000 ms reserve leaves nothing for the engine's turn.
    const Lines lines = say({"post", "force", "time 150", "otim 150", "go"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(lines[0].rfind("2 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("move ", 0), 0u) << lines[1];
}

TEST_F(CommandLoopTest, ClockLeftLetsTheEngineSearchDeeper) {
    start();
    // 30 s on the clock: the search's own budget (half a second) ends it.
    const Lines lines = say({"post", "force", "time 3000", "otim 3000", "go"});
    ASSERT_GE(lines.size(), 3u) << vog->transcript();
    EXPECT_EQ(lines[0].rfind("2 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("3 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines.back().rfind("move ", 0), 0u);
}

}  // namespace
