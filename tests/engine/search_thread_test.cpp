#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/timer.hpp"
#include "engine/vog.hpp"
#include "search_fixture.hpp"

namespace {

constexpr const char* kMiddlegame =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The search reads stop only between depths: after each depth it builds the thinking line,
// prints it, and then ends if stop is set. So a request made while the line shown is
// empty ends the search at depth 2; while the progress line of depth d shows, at d; and
// while the thinking line of depth d shows, at d or, if that depth had already passed its
// test, at d + 1.
std::vector<int> depthsThatMayEnd(const std::string& shownAfterStop) {
    if (shownAfterStop.empty()) return {2};
    const int d = std::stoi(shownAfterStop);
    if (shownAfterStop.back() == ')') return {d};
    return {d, d + 1};
}

bool contains(const std::vector<int>& values, int value) {
    for (int v : values)
        if (v == value) return true;
    return false;
}

class SearchThreadTest : public SearchTest {
  protected:
    void SetUp() override { construct(); }

    // Starts a search limited by depth alone, with stdout captured until finish().
    std::thread start(const char* fen, int depth) {
        setUp(fen);
        Vog::comdepth = depth;
        testing::internal::CaptureStdout();
        return vog->startSearch();
    }

    std::string finish(std::thread& search) {
        search.join();
        return testing::internal::GetCapturedStdout();
    }

    // Waits as a front end does, polling done, at most capMs.
    static bool waitForDone(int capMs) {
        const Timer waiting;
        while (waiting.elapsed() < capMs) {
            if (Vog::done) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Vog::done;
    }
};

// startSearch clears stop before the thread exists, and nothing after it does: a request
// made right after the start ends the search at the end of a depth instead of being lost.
TEST_F(SearchThreadTest, StopRightAfterTheStartIsKept) {
    std::thread search = start(kMiddlegame, 6);
    Vog::stop = true;
    const std::string shown = Vog::thinkingLine();
    const std::string out = finish(search);
    const std::vector<int> depths = thinkingDepths(out);
    ASSERT_FALSE(depths.empty()) << out;
    EXPECT_TRUE(contains(depthsThatMayEnd(shown), depths.back())) << "shown: \"" << shown << "\"\n"
                                                                  << out;
    EXPECT_TRUE(Vog::done);
    EXPECT_TRUE(isRootMove(Vog::bestSoFar));
}

TEST_F(SearchThreadTest, StopDuringADepthEndsItWithItsThinkingLine) {
    setUp(kMiddlegame);
    Vog::searchState = 1;  // fixed time per move: the budget is only a safety net here
    Vog::time_pr_move = 60000;
    testing::internal::CaptureStdout();
    std::thread search = vog->startSearch();
    // Wait for depth 2 to end, reading what a desktop front end shows meanwhile.
    const Timer waiting;
    std::string shown;
    while (waiting.elapsed() < 30000 && !Vog::done) {
        shown = Vog::thinkingLine();
        if (!shown.empty() && std::stoi(shown) >= 2) break;
        EXPECT_GE(Vog::nodeCount(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Vog::stop = true;
    shown = Vog::thinkingLine();
    const std::string out = finish(search);
    ASSERT_FALSE(shown.empty()) << out;
    const std::vector<int> depths = thinkingDepths(out);
    ASSERT_FALSE(depths.empty()) << out;
    EXPECT_GE(depths.back(), 2) << out;
    EXPECT_TRUE(contains(depthsThatMayEnd(shown), depths.back())) << "shown: \"" << shown << "\"\n"
                                                                  << out;
    EXPECT_LT(Vog::timer.elapsed(), 30000);
    EXPECT_TRUE(Vog::done);
    // What the interrupted depth left as its best move.
    EXPECT_EQ(Vog::bestSoFar.load(), Vog::computers_move);
    EXPECT_TRUE(isRootMove(Vog::bestSoFar));
}

// A request raised once the search is over changes nothing and does not reach the next one.
TEST_F(SearchThreadTest, StopAfterDoneNeitherChangesTheResultNorStopsTheNextSearch) {
    std::thread first = start(kMiddlegame, 2);
    ASSERT_TRUE(waitForDone(30000));
    Move* published = Vog::bestSoFar;
    Vog::stop = true;
    const std::string firstOut = finish(first);
    EXPECT_EQ(thinkingDepths(firstOut), std::vector<int>{2}) << firstOut;
    EXPECT_EQ(Vog::bestSoFar.load(), published);
    EXPECT_TRUE(isRootMove(published));

    std::thread second = start(kMiddlegame, 3);
    const std::string secondOut = finish(second);
    EXPECT_EQ(thinkingDepths(secondOut), (std::vector<int>{2, 3})) << secondOut;
    EXPECT_TRUE(Vog::done);
    EXPECT_TRUE(isRootMove(Vog::bestSoFar));
}

TEST_F(SearchThreadTest, WithoutALegalMoveTheThreadPublishesNoMove) {
    Move dummy{2, 2, 3, 2, u'p', u'.', u'.', false, false, false};
    Vog::bestSoFar = &dummy;
    std::thread search = start("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 6);
    Vog::stop = true;
    EXPECT_EQ(finish(search), "");
    EXPECT_TRUE(Vog::done);
    EXPECT_EQ(Vog::bestSoFar.load(), nullptr);
}

}  // namespace
