#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "support/board_setup.hpp"
#include "support/engine_process.hpp"
#include "support/work_folder.hpp"

// Sessions with the real engine binary in a fresh work folder holding the move files.
namespace vog_session {

using Lines = std::vector<std::string>;

inline const std::string kSettingsMessage =
    "Error in settings file. Please correct or delete file to use standard values.";
inline const std::string kStarted = "Vog v1.08 started succesfully";
inline const std::string kFeatures =
    "feature myname=\"Vog v1.08\" analyze=0 ping=1 usermove=0 sigint=0 sigterm=0 reuse=1 "
    "time=1 done=1";

inline bool isResultLine(const std::string& line) {
    return line.rfind("1-0 {", 0) == 0 || line.rfind("0-1 {", 0) == 0 ||
           line.rfind("1/2-1/2 {", 0) == 0;
}

// The result line that the engine prints for the board's position, empty while the game
// goes on (the resignation rule aside).
inline std::string resultLine(Chessboard& board) {
    const int mate = board.checkMate();
    if (mate == 1) return board.wturn ? "0-1 {Black mates}" : "1-0 {White mates}";
    if (mate == 2) return "1/2-1/2 {Stalemate}";
    if (board.isDrawByRepetition()) return "1/2-1/2 {Draw by repetition}";
    if (board.isDeadByInsufMat()) return "1/2-1/2 {Draw. Insufficient material}";
    const std::vector<Move*>& played = board.movelist;
    if (played.size() <= 101) return "";
    for (std::size_t i = played.size() - 100; i < played.size(); ++i) {
        if (played[i]->piece == u'P' || played[i]->piece == u'p' || played[i]->capture != u'.') {
            return "";
        }
    }
    return "1/2-1/2 {Draw. 50-moves rule}";
}

// The king move that the protocol sends for the castling text of the side to move.
inline std::string kingMoveOf(const std::string& text, bool whiteMoves) {
    if (text == "O-O") return whiteMoves ? "e1g1" : "e8g8";
    if (text == "O-O-O") return whiteMoves ? "e1c1" : "e8c8";
    return text;
}

// Coordinate text of a move as the protocol sends it to the engine (castling as the king's
// move, promotions with a lower-case letter).
inline std::string coordinates(const Move& m) {
    std::string text = {static_cast<char>('a' + m.ocol - 2), static_cast<char>('0' + m.orow - 1),
                        static_cast<char>('a' + m.dcol - 2), static_cast<char>('0' + m.drow - 1)};
    if (m.promote) text += static_cast<char>(m.promotion | 0x20);
    return text;
}

// Checks that text is how the engine must print the legal move it names on board (castling
// as "O-O"/"O-O-O", promotions with a lower-case letter) and plays it there.
inline void playPrinted(Chessboard& board, const std::string& text) {
    Move* m = findMove(board, kingMoveOf(text, board.wturn));
    if (m == nullptr) throw std::invalid_argument("not a legal move here: " + text);
    const std::string expected = m->castle ? (m->dcol == 4 ? "O-O-O" : "O-O") : coordinates(*m);
    if (text != expected) throw std::invalid_argument(text + " should be printed " + expected);
    board.doMove(m);
}

// Sends the lines, then "ping number", and returns what the engine printed before its pong.
inline Lines exchange(EngineProcess& engine, const Lines& lines, int number,
                      EngineProcess::Millis timeout = EngineProcess::kPatience) {
    for (const std::string& line : lines)
        engine.send(line);
    const std::string pong = "pong " + std::to_string(number);
    engine.send("ping " + std::to_string(number));
    Lines got = engine.readUntil([&](const std::string& line) { return line == pong; }, timeout);
    got.pop_back();
    return got;
}

// No sanitizer in the engine has reported anything.
inline void expectNoSanitizerReport(const EngineProcess& engine) {
    EXPECT_EQ(engine.errorText().find("Sanitizer"), std::string::npos) << engine.errorText();
    EXPECT_EQ(engine.errorText().find("runtime error"), std::string::npos) << engine.errorText();
}

// A test with the engine running in its own work folder. When a test is done with an
// engine, one that still runs must take "quit" and end with status 0.
class VogSession : public testing::Test {
  protected:
    WorkFolder folder;
    std::unique_ptr<EngineProcess> vog;

    // Starts the engine with these arguments, after ending an earlier one.
    void launch(const std::vector<std::string>& args = {}) {
        stop();
        vog = std::make_unique<EngineProcess>(VOG_BINARY, args);
        ended = false;
    }

    // Starts the engine and returns its start-up lines, the last being kStarted.
    Lines start(const std::vector<std::string>& args = {}) {
        launch(args);
        return vog->readUntil([](const std::string& line) { return line == kStarted; });
    }

    // Sends the lines, then a ping, and returns what the engine printed before its pong.
    Lines say(const Lines& lines, EngineProcess::Millis timeout = EngineProcess::kPatience) {
        return exchange(*vog, lines, ++pings, timeout);
    }

    // The engine's status after it has read the lines and then the end of its input.
    int endWith(const Lines& lines) {
        for (const std::string& line : lines)
            vog->send(line);
        vog->closeInput();
        return waitForEnd();
    }

    // Waits for an engine that the test has made to end; returns its status.
    int waitForEnd() {
        ended = true;
        return vog->wait();
    }

    // Ends the session with the engine.
    void stop() {
        if (vog == nullptr) return;
        if (!ended) {
            try {
                vog->send("quit");
                vog->closeInput();
                EXPECT_EQ(vog->wait(), 0) << vog->transcript();
            } catch (const EngineProcessError& e) {
                ADD_FAILURE() << "the engine did not quit: " << e.what();
            }
        }
        expectNoSanitizerReport(*vog);
        vog.reset();
    }

    void TearDown() override { stop(); }

  private:
    int pings = 0;
    bool ended = false;
};

}  // namespace vog_session
