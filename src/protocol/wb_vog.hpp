#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "engine/settings.hpp"
#include "engine/timer.hpp"
#include "engine/vog.hpp"
#include "protocol/line_reader.hpp"

// The program as an xboard/WinBoard engine: start-up, the command loop on standard input,
// the opponent's and the engine's moves, and the game-end lines. All state is class-wide.
class WBVog {
public:
    // args are the command-line arguments after the program name; returns the exit status.
    static int main(const std::vector<std::string>& args);
    // Builds the options, the search object, the board and the line reader, in that order;
    // false (after its trace) when one cannot be built.
    static bool startUp();

    static void init_xboard();
    // Plays the opponent's move in coordinate notation; false when the line names none.
    static bool parse_move(const std::string& s);
    // Column 2 to 9 of a file letter, or 0 (after its message) for any other character.
    static int fileInt(char c);
    static std::string toWBMove(const Move& m);
    // Prints the result line and answers true when the game has ended.
    static bool gameOver();
    static void updateEvals(float score);
    // The increment of a "level" command, in seconds with up to three decimals, as ms.
    static std::int32_t incrementMillis(const std::string& text);

    inline static std::unique_ptr<Settings> conf;
    inline static std::unique_ptr<Vog> vog;
    inline static std::unique_ptr<Chessboard> cb;
    inline static std::unique_ptr<LineReader> keyb;
    inline static std::string cmd;
    inline static std::int32_t availableTime = 0;
    inline static std::int32_t opponentTime = 0;
    inline static std::int32_t moves = 0;
    inline static std::int32_t base = 0;
    inline static std::int32_t inc = 0;
    inline static std::int32_t SIDE = 0;
    inline static std::int32_t OSIDE = 0;
    inline static bool ics = false;
    inline static float evals[3] = {0.0f, 0.0f, 0.0f};
    inline static std::int32_t program_turn = 6;
    inline static Timer timer;

private:
    // Short enough that a reply with a few ms left on the clock is not held back.
    static constexpr std::chrono::milliseconds kPollSlice{1};

    // One input line; false ends the loop with status 0 ("quit").
    static bool handle(const std::string& line);
    static void opponentMove();
    static void engineMove(std::int64_t cap);
    static void swapSides();
    // SIDE and OSIDE from the board's side to move, after a takeback: the engine's
    // game-ending move leaves them unswapped, so that a further line repeats the result.
    static void followBoard();

    inline static bool moveRefused = false;  // the last parsed move was refused for room
};
