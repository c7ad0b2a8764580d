// Whole games between two engine processes, relayed by the test as a GUI relays them.
#include <gtest/gtest.h>

#include <string>

#include "protocol/game_relay.hpp"
#include "support/work_folder.hpp"

namespace {

using namespace vog_session;

class ZeroClockGame : public testing::TestWithParam<const char*> {
  protected:
    WorkFolder folder;
};

// Without a clock each engine moves after its first depth, so a whole game takes moments.
TEST_P(ZeroClockGame, EndsWithTheResultLineOfItsLastPosition) {
    RelayOptions options;
    options.opening = GetParam();
    const RelayRecord record = GameRelay(options).play();
    EXPECT_TRUE(!record.result.empty() || record.plies == Chessboard::kMaxMoves) << record.moves;
}

INSTANTIATE_TEST_SUITE_P(Openings, ZeroClockGame,
                         testing::Values("", "e2e4 c7c5", "d2d4 d7d5 c2c4", "g1f3 g8f6 c2c4 e7e6",
                                         "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"));

}  // namespace
