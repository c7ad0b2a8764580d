// Malformed input never takes the engine down: it keeps answering afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "protocol/vog_session.hpp"
#include "support/board_setup.hpp"

namespace {

using namespace vog_session;

std::vector<std::string> hostileLines() {
    std::string everyByte;
    for (int c = 1; c < 256; ++c) {
        if (c != '\n' && c != '\r') everyByte += static_cast<char>(c);
    }
    const std::string nul(1, '\0');
    return {
        std::string(1 << 20, 'a'),
        std::string(1 << 18, ' ') + "ping 5",
        "ping " + std::string(100000, '7'),
        "e2e4" + std::string(100000, 'q'),
        everyByte,
        std::string(everyByte.rbegin(), everyByte.rend()),
        nul,
        nul + nul + nul + nul + nul,
        "e2e4" + nul,
        "ping" + nul + " 3",
        "e2" + nul + "4",
        "\x1b[31mred\x1b[0m",
        "e7e8\xff",
        "\xff\xfe\xfd\xfc",
        "ping \xe2\x9c\x93",
        "\xc3\xa9"
        "2e4",
        "e2e4\xe2\x9c\x93",
        "level 1 :",
        "level 1 5:",
        "level : : :",
        "level 1 5:30:10 0",
        "level 2147483647 2147483647 2147483647",
        "level -1 -1:-1 -1",
        "level 0 0:99999999999 0",
        "level 1 35791:0 0",
        "time 99999999999",
        "time -2147483648",
        "time 2147483647",
        "otim -",
        "otim --1",
        "time 0x10",
        "a1a1",
        "h8h8",
        "a0a0",
        "i9i9",
        "a9",
        "e2e4e2e4",
        "undo",
        "undo",
        "RESULT" + nul,
        "protover " + std::string(10000, '9'),
        "name " + std::string(10000, 'n'),
    };
}

class HostileInputTest : public VogSession {
  protected:
    // Every line is followed by a ping that must be answered.
    void feedAll() {
        int i = 0;
        for (const std::string& line : hostileLines()) {
            SCOPED_TRACE("line " + std::to_string(i++) + ": " + line.substr(0, 40));
            ASSERT_NO_THROW(say({line}));
        }
    }

    // The engine still plays a game from the start.
    void expectSoundGame() {
        Chessboard mirror;
        play(mirror, "e2e4");
        const Lines lines = say({"new", "e2e4"});
        ASSERT_EQ(lines.size(), 2u) << vog->transcript();
        playPrinted(mirror, lines[1].substr(5));
    }
};

TEST_F(HostileInputTest, InForceMode) {
    start();
    say({"nopost"});
    feedAll();
    expectSoundGame();
}

TEST_F(HostileInputTest, WhileTheEnginePlaysBlack) {
    start();
    say({"nopost", "new"});
    feedAll();
    expectSoundGame();
}

TEST_F(HostileInputTest, OnTheEnginesTurn) {
    start();
    say({"nopost"});
    // Taking back the engine's answer leaves it on move, so a line that is no command
    // makes it think.
    for (const std::string& line : hostileLines()) {
        SCOPED_TRACE(line.substr(0, 40));
        ASSERT_NO_THROW(say({"new", "e2e4", "undo", line}));
    }
    expectSoundGame();
}

TEST_F(HostileInputTest, CarriageReturnsEndLinesToo) {
    start();
    vog->write("ping 101\rping 102\r\nping 103\n\r\nping 104\r");
    EXPECT_EQ(say({}), (Lines{"pong 101", "pong 102", "pong 103", "pong 104"}));
    // A line ended by CR is answered before the next character arrives.
    vog->write("ping 105\r");
    EXPECT_EQ(vog->readLine(), "pong 105");
    vog->write("\nping 106\n");
    EXPECT_EQ(vog->readLine(), "pong 106");
}

}  // namespace
