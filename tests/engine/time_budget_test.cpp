#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "engine/vog.hpp"
#include "search_fixture.hpp"
#include "support/board_setup.hpp"

namespace {

constexpr float kBase = 0.75f;    // the default contempt
constexpr float kEarlier = 0.3f;  // what contempt holds before the budget is computed

class TimeBudgetTest : public SearchTest {
  protected:
    void SetUp() override { construct(); }

    // The start position after plies - 1 knight moves, so that movenr is plies and the side
    // to move follows from it.
    void atPly(int movenr) {
        static const char* const kShuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        board.reset();
        for (int i = 0; i + 1 < movenr; ++i)
            play(board, kShuffle[i % 4]);
        ASSERT_EQ(board.movenr, movenr);
        Vog::cb = &board;
    }

    // King and pawn against king: 1.0 of material in all.
    void inTheEndgame() {
        BoardSetup::fromFen(board, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
        Vog::cb = &board;
    }

    static std::int32_t budget(std::int32_t own, std::int32_t opp, std::int32_t moves,
                               std::int32_t base, std::int32_t inc) {
        Vog::setTime(own, opp, moves, base, inc);
        return Vog::timeBudget();
    }
};

struct BudgetCase {
    const char* name;
    std::int32_t own, opp, moves, base, inc;
    int movenr;
    float poseval;
    bool endgame;  // 1.0 of material instead of the start position's 78.0
    std::int32_t expected;
    float contempt;  // as a multiple of the base; -1 for the earlier value kept
};

class TimeBudgetCaseTest : public TimeBudgetTest, public testing::WithParamInterface<BudgetCase> {};

TEST_P(TimeBudgetCaseTest, BudgetAndContempt) {
    const BudgetCase& c = GetParam();
    if (c.endgame) {
        inTheEndgame();
    } else {
        atPly(c.movenr);
    }
    Vog::poseval = c.poseval;
    Vog::contempt = kEarlier;
    EXPECT_EQ(budget(c.own, c.opp, c.moves, c.base, c.inc), c.expected);
    EXPECT_EQ(Vog::contempt, c.contempt < 0.0f ? kEarlier : c.contempt * kBase);
}

const BudgetCase kBudgetCases[] = {
    // Sudden death: a 60th of the clock early on; contempt grows as the opponent's clock
    // runs down.
    {"SuddenDeath", 300000, 300000, 0, 0, 0, 1, 0.0f, false, 5000, 1.0f},
    {"OpponentBelowTwentySeconds", 300000, 19999, 0, 0, 0, 1, 0.0f, false, 5000, 2.0f},
    {"OpponentAtFifteenSeconds", 300000, 15000, 0, 0, 0, 1, 0.0f, false, 5000, 2.0f},
    {"OpponentAtTenSeconds", 300000, 10000, 0, 0, 0, 1, 0.0f, false, 5000, 2.0f},
    {"OpponentBelowTenSeconds", 300000, 9999, 0, 0, 0, 1, 0.0f, false, 5000, 4.0f},
    {"OpponentAtFiveSeconds", 300000, 5000, 0, 0, 0, 1, 0.0f, false, 5000, 4.0f},
    // Losing badly while the opponent is short of time: a quarter of the share.
    {"TroubleCut", 300000, 5000, 0, 0, 0, 1, -6.0f, false, 1250, 4.0f},
    {"NoCutAtMinusFive", 300000, 5000, 0, 0, 0, 1, -5.0f, false, 5000, 4.0f},
    {"NoCutWithTime", 300000, 10000, 0, 0, 0, 1, -6.0f, false, 5000, 2.0f},
    // The share by the board's ply counter.
    {"Ply19", 300000, 300000, 0, 0, 0, 19, 0.0f, false, 5000, 1.0f},
    {"Ply20", 300000, 300000, 0, 0, 0, 20, 0.0f, false, 6000, 1.0f},
    {"Ply29", 300000, 300000, 0, 0, 0, 29, 0.0f, false, 6000, 1.0f},
    {"Ply30", 300000, 300000, 0, 0, 0, 30, 0.0f, false, 7500, 1.0f},
    {"Ply39", 300000, 300000, 0, 0, 0, 39, 0.0f, false, 7500, 1.0f},
    {"Ply40", 300000, 300000, 0, 0, 0, 40, 0.0f, false, 8571, 1.0f},
    // 40 moves in 5 minutes: 7500 - 182, the second division truncated toward zero.
    {"FortyInFive", 300000, 300000, 40, 300000, 0, 1, 0.0f, false, 7318, -1.0f},
    {"FortyInFiveBlack", 300000, 300000, 40, 300000, 0, 2, 0.0f, false, 7318, -1.0f},
    // Ten moves each made: 31 to go; 7500 + (200000 - 232500) / 31.
    {"FortyInFiveAfterTenMoves", 200000, 300000, 40, 300000, 0, 21, 0.0f, false, 6452, -1.0f},
    // Increments: two thirds of one on top, when the clock holds 20 s more than one.
    {"Increment", 60000, 60000, 0, 0, 2000, 10, 0.0f, false, 2332, -1.0f},
    {"IncrementNotAboveTwentySeconds", 21000, 60000, 0, 0, 2000, 10, 0.0f, false, 350, -1.0f},
    {"IncrementLate", 100000, 30000, 0, 0, 1000, 45, 0.0f, false, 3523, -1.0f},
    // A twelfth of the lead once the opponent has more than a minute.
    {"LeadBonus", 100000, 70000, 0, 0, 1000, 45, 0.0f, false, 6023, -1.0f},
    {"LeadBonusSuddenDeath", 300000, 120000, 0, 0, 0, 1, 0.0f, false, 20000, 1.0f},
    // Little material left and an opponent with time: half the contempt, in any timed game.
    {"EndgameIncrement", 60000, 30000, 0, 0, 2000, 3, 0.0f, true, 2332, 0.5f},
    {"EndgameSuddenDeath", 60000, 30000, 0, 0, 0, 3, 0.0f, true, 1000, 0.5f},
    {"EndgameOpponentAtTwentySeconds", 60000, 20000, 0, 0, 0, 3, 0.0f, true, 1000, 1.0f},
    // The arithmetic is 32-bit: I + 20000 wraps below any clock, and so does A - O.
    {"IncrementSumWraps", 1000, 1000, 0, 0, 2147483000, 1, 0.0f, false, 1431655348, -1.0f},
    {"LeadWraps", -2147000000, 1000000, 0, 0, 0, 1, 0.0f, false, 143130608, 1.0f},
};

INSTANTIATE_TEST_SUITE_P(Clocks, TimeBudgetCaseTest, testing::ValuesIn(kBudgetCases),
                         [](const testing::TestParamInfo<BudgetCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(TimeBudgetTest, HalvedContemptStaysForLaterSearches) {
    inTheEndgame();
    Vog::contempt = kEarlier;
    budget(60000, 30000, 0, 0, 2000);
    EXPECT_EQ(Vog::contempt, 0.5f * kBase);
    // An increment game never sets it again; "new" does not reset it either.
    atPly(1);
    budget(60000, 5000, 0, 0, 2000);
    Vog::clearHash();
    budget(60000, 90000, 0, 0, 2000);
    EXPECT_EQ(Vog::contempt, 0.5f * kBase);
}

TEST_F(TimeBudgetTest, SetTimeStoresTheClockAndMarksATimedGame) {
    EXPECT_FALSE(Vog::timedGame);
    Vog::setTime(1, 2, 3, 4, 5);
    EXPECT_EQ(Vog::vogsTime, 1);
    EXPECT_EQ(Vog::oppTime, 2);
    EXPECT_EQ(Vog::time_moves, 3);
    EXPECT_EQ(Vog::time_base, 4);
    EXPECT_EQ(Vog::time_inc, 5);
    EXPECT_TRUE(Vog::timedGame);
}

// run() picks the limit: fixed time per move, depth alone, or the clock budget. A lone
// legal move ends each search at once, so only the limit is left to compare.
TEST_F(TimeBudgetTest, RunTakesItsLimitFromTheMode) {
    setUp("8/8/8/8/8/8/2k5/K7 w - - 0 1");
    vog->run();
    EXPECT_EQ(Vog::maximumTime, INT_MAX);
    EXPECT_TRUE(Vog::done);

    Vog::setTime(300000, 300000, 40, 300000, 0);
    Vog::done = false;
    vog->run();
    EXPECT_EQ(Vog::maximumTime, 7500);  // ply 3: 40 moves to go, 300000 - 40 * 7500 = 0
    EXPECT_TRUE(Vog::done);

    Vog::searchState = 1;
    Vog::time_pr_move = 1234;
    Vog::done = false;
    vog->run();
    EXPECT_EQ(Vog::maximumTime, 1234);
    EXPECT_TRUE(Vog::done);
}

}  // namespace
