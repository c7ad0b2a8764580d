// The driver's hand-over to the search thread: thinking lines written by the search thread,
// a stop raised by the driver's cap while a depth runs, and the search's own stop.
#include <gtest/gtest.h>

#include <string>

#include "protocol/game_relay.hpp"
#include "protocol/vog_session.hpp"

namespace {

using namespace vog_session;

class SearchHandoverTest : public VogSession {};

TEST_F(SearchHandoverTest, DriverCapStopsASearchWithALongerBudget) {
    start();
    // One move per control and no base: the search's budget is one and a half clocks, so
    // the driver's cap of a tenth of the clock (300 ms) is what ends the search.
    Chessboard mirror;
    say({"post", "new", "level 1 0 0", "time 300", "otim 300"});
    for (const std::string white : {"e2e4", "d2d4"}) {
        const Lines lines = say({white});
        play(mirror, white);
        ASSERT_GE(lines.size(), 3u) << vog->transcript();
        EXPECT_EQ(lines.front(), white);
        EXPECT_EQ(lines.back().rfind("move ", 0), 0u) << lines.back();
        playPrinted(mirror, lines.back().substr(5));
        say({"time 300", "otim 300"});
    }
}

TEST(SearchHandover, ShortTimedGameWithThinkingLines) {
    WorkFolder folder;
    RelayOptions options;
    options.timed = true;
    options.control = {0, 2, 1};
    options.maxPlies = 6;
    options.post = true;
    EXPECT_EQ(GameRelay(options).play().plies, 6u);
}

}  // namespace
