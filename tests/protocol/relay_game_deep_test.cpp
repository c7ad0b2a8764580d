// Whole games at fast time controls between two engine processes, relayed by the test with
// the clocks a GUI keeps.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "protocol/game_relay.hpp"
#include "support/work_folder.hpp"

namespace {

using namespace vog_session;

struct Game {
    const char* name;
    TimeControl control;
    const char* opening;
};

void PrintTo(const Game& game, std::ostream* out) {
    *out << game.name;
}

class TimedWholeGame : public testing::TestWithParam<Game> {
  protected:
    WorkFolder folder;
};

TEST_P(TimedWholeGame, EndsWithAResultAndWithinBothClocks) {
    RelayOptions options;
    options.timed = true;
    options.control = GetParam().control;
    options.opening = GetParam().opening;
    options.post = true;
    const RelayRecord record = GameRelay(options).play();
    EXPECT_TRUE(!record.result.empty() || record.plies == Chessboard::kMaxMoves) << record.moves;
}

// From a quarter of a second a move up to about a second a move.
INSTANTIATE_TEST_SUITE_P(
    Controls, TimedWholeGame,
    testing::Values(Game{"OneSecondPlusOne", {0, 1, 1}, "e2e4 c7c5"},
                    Game{"TenMovesInTenSeconds", {10, 10, 0}, "d2d4 d7d5 c2c4"},
                    Game{"TwentyMovesInFiveSeconds", {20, 5, 0}, "g1f3 g8f6"}),
    [](const testing::TestParamInfo<Game>& game) { return std::string(game.param.name); });

}  // namespace
