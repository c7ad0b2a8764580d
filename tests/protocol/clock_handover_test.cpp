// The clock values that the driver hands to the search, seen in the time budget and the
// contempt that the search derives from them. The engine runs in this process on a move it
// cannot choose, so the search ends at once and nothing here depends on the machine's speed.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/vog.hpp"
#include "protocol/wb_vog.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

using Lines = std::vector<std::string>;

// After 1. e4 f6 2. Qh5+ Black's only move is g6.
const Lines kToLoneMove = {"new", "force", "e2e4", "f7f6", "d1h5"};

class ClockHandoverTest : public EngineStateTest {
  protected:
    WorkFolder folder;

    ClockHandoverTest() {
        folder.write("settings.ini", "hashsize=1000\nuseBook=false\npostThinking=false\n");
        resetDriver();
    }
    ~ClockHandoverTest() override { resetDriver(); }

    // The driver's clock and game fields as at process start.
    static void resetDriver() {
        WBVog::availableTime = 0;
        WBVog::opponentTime = 0;
        WBVog::moves = 0;
        WBVog::base = 0;
        WBVog::inc = 0;
        WBVog::SIDE = 0;
        WBVog::OSIDE = 0;
        WBVog::ics = false;
        WBVog::program_turn = 6;
    }

    // Runs the driver on these clock lines and "go" in the lone-move position, then "quit";
    // returns the last line it printed.
    static std::string engineTurnWith(const Lines& clockLines) {
        std::string input;
        for (const Lines* part : {&kToLoneMove, &clockLines}) {
            for (const std::string& line : *part)
                input += line + "\n";
        }
        input += "go\nquit\n";
        std::istringstream in(input);
        std::ostringstream out;
        std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
        std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
        const int status = WBVog::main({});
        std::cin.rdbuf(oldIn);
        std::cout.rdbuf(oldOut);
        EXPECT_EQ(status, 0);
        std::istringstream lines(out.str());
        std::string last;
        for (std::string line; std::getline(lines, line);)
            last = line;
        return last;
    }

    struct LevelCase {
        std::string level;
        std::int32_t budget;
    };

    // The time budget that each "level" line gives with 300 s on both clocks, Black to move
    // at ply 4.
    static void expectBudgets(const std::vector<LevelCase>& cases) {
        for (const LevelCase& c : cases) {
            SCOPED_TRACE(c.level);
            resetEngineState();
            resetDriver();
            EXPECT_EQ(engineTurnWith({c.level, "time 30000", "otim 30000"}), "move g7g6");
            EXPECT_EQ(Vog::maximumTime, c.budget);
        }
    }
};

// otim moves the opponent's clock alone: in sudden death the budget is a 60th of the
// engine's clock, whatever the opponent has, while the contempt follows the opponent's clock
// (and so does the bonus for a lead over an opponent with more than a minute).
TEST_F(ClockHandoverTest, OtimSetsTheOpponentsClockAlone) {
    struct Case {
        Lines clocks;
        std::int32_t budget;
        float contempt;  // the default contempt is 0.75
    };
    const Case cases[] = {
        {{"level 0 5 0", "time 1200", "otim 500"}, 200, 3.0f},
        {{"level 0 5 0", "time 1200", "otim 1500"}, 200, 1.5f},
        {{"level 0 5 0", "time 1200", "otim 3000"}, 200, 0.75f},
        {{"level 0 5 0", "otim 1500", "time 1200"}, 200, 1.5f},
        // 90000 / 60 plus a twelfth of the 20 s lead.
        {{"level 0 5 0", "time 9000", "otim 7000"}, 1500 + 1666, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clocks[1] + ", " + c.clocks[2]);
        resetEngineState();
        resetDriver();
        EXPECT_EQ(engineTurnWith(c.clocks), "move g7g6");
        EXPECT_EQ(Vog::maximumTime, c.budget);
        EXPECT_EQ(Vog::contempt, c.contempt);
    }
}

// The increment of "level" is in seconds: the search gets two thirds of it on top of its
// share of the control once the clock holds 20 s more than the increment.
TEST_F(ClockHandoverTest, LevelIncrementIsInSeconds) {
    // 40 moves per control leave 40 to play, so the share is 300000 / 40 = 7500; without
    // moves per control it is 300000 / 60 = 5000.
    expectBudgets({
        {"level 40 5 0", 7500},
        {"level 40 5 3", 7500 + 2000},
        {"level 0 2:30 12", 5000 + 8000},
    });
}

// A base of "M:SS" is minutes and seconds. With moves per control the budget depends on the
// base: 40 moves to play and base B give 300000 / 40 + (300000 - B) / 40.
TEST_F(ClockHandoverTest, LevelBaseTakesMinutesAndSeconds) {
    expectBudgets({
        // 150000 ms; a base of 120000 (seconds dropped) would give 12000, one of 123000
        // (seconds times 100) 11925.
        {"level 40 2:30 0", 7500 + 3750},
        // 45000 ms; with the seconds dropped the base would be 0 and the budget 15000.
        {"level 40 0:45 0", 7500 + 6375},
    });
}

}  // namespace
