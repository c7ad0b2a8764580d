/*
 * Checks that LazyMoveSort, which puts entries in place only as they are needed, yields at each
 * position read the same pointer as a full Vog::QuickSort, ties included. Fixture sorts one
 * pointer list with QuickSort and gives the lazy sort another in the original order. The calls
 * have a fixed order: fill scores(), call start, then call settle(i) before reading entry i.
 */
#include "engine/lazy_move_sort.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "board/move.hpp"
#include "engine/vog.hpp"

namespace {

// Records with the given scores, and the list that QuickSort leaves them in.
struct Fixture {
    std::vector<Move> records;
    std::vector<Move*> sorted;

    explicit Fixture(const std::vector<float>& scores) {
        records.reserve(scores.size());
        for (float s : scores) {
            records.emplace_back(3, 2, 4, 2, u'p', u'.', u'.', false, false, false);
            records.back().score = s;
        }
        // Addresses are taken after the last emplace_back, when the vector no longer grows and
        // cannot move its records.
        for (Move& m : records)
            sorted.push_back(&m);
        if (!sorted.empty()) Vog::QuickSort(sorted.data(), 0, static_cast<int>(sorted.size()) - 1);
    }

    // The lazy sort of the records in their original order; checks[i] marks record i odd.
    void start(LazyMoveSort& order, std::vector<Move*>& list, std::unique_ptr<bool[]>& checks) {
        const int n = static_cast<int>(records.size());
        // One extra entry stays null, and its flag false, so that a write past the list can be
        // noticed.
        list.assign(static_cast<std::size_t>(n) + 1, nullptr);
        checks = std::make_unique<bool[]>(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i < n; ++i) {
            list[static_cast<std::size_t>(i)] = &records[static_cast<std::size_t>(i)];
            order.scores()[i] = records[static_cast<std::size_t>(i)].score;
            // Flags must travel with their moves. Tying the flag to the original index lets a
            // reader work out the right value after the sort.
            checks[static_cast<std::size_t>(i)] = i % 2 == 1;
        }
        order.start(list.data(), checks.get(), n);
    }

    int index(const Move* m) const { return static_cast<int>(m - records.data()); }
};

// A small distinct makes many ties: 3 gives only -1, -0.75 and -0.5. Multiples of 0.25 are exact
// in a float, so equal picks are truly equal scores.
std::vector<float> randomScores(std::mt19937& rng, int n, int distinct) {
    std::uniform_int_distribution<int> pick(0, distinct - 1);
    std::vector<float> scores;
    for (int i = 0; i < n; ++i)
        scores.push_back(static_cast<float>(pick(rng)) * 0.25f - 1.0f);
    return scores;
}

// Reads the entries at the given positions, in order, checking each against the full sort,
// and that the entry past the list is never touched.
void expectReadsMatch(const std::vector<float>& scores, const std::vector<int>& reads) {
    Fixture f(scores);
    LazyMoveSort::Room room;
    LazyMoveSort order(room);
    std::vector<Move*> list;
    std::unique_ptr<bool[]> checks;
    f.start(order, list, checks);
    for (int i : reads) {
        order.settle(i);
        const auto at = static_cast<std::size_t>(i);
        // Pointers are compared, not scores, so another move with an equal score counts as a
        // failure.
        ASSERT_EQ(list[at], f.sorted[at]) << "position " << i << " of " << scores.size();
        EXPECT_EQ(checks[at], f.index(list[at]) % 2 == 1) << "position " << i;
    }
    EXPECT_EQ(list[scores.size()], nullptr);
    EXPECT_FALSE(checks[scores.size()]);
}

TEST(LazyMoveSortTest, EveryEntryReadMatchesQuickSortWithTies) {
    // The fixed seed gives the same lists on each run.
    std::mt19937 rng(20261227);
    const int sizes[] = {2, 3, 4, 5, 7, 8, 13, 31, 48, 100, 218, LazyMoveSort::kCapacity};
    const int spreads[] = {1, 2, 3, 8, 1000};  // 1: all scores equal
    for (int n : sizes) {
        for (int distinct : spreads) {
            for (int round = 0; round < 20; ++round) {
                const std::vector<float> scores = randomScores(rng, n, distinct);
                std::vector<int> all;
                for (int i = 0; i < n; ++i)
                    all.push_back(i);
                expectReadsMatch(scores, all);
                // A node that cuts off early reads a prefix; one that skips its stored moves
                // starts further in.
                expectReadsMatch(scores, {0});
                // Position 1 exists in each list because the smallest size is 2.
                expectReadsMatch(scores, {0, 1});
                std::uniform_int_distribution<int> from(0, n - 1);
                const int start = from(rng);
                std::vector<int> tail;
                // The step is 1, 2 or 3 depending on the round, so settle must also cope with
                // positions that are skipped.
                for (int i = start; i < n; i += 1 + round % 3)
                    tail.push_back(i);
                expectReadsMatch(scores, tail);
                // A failed ASSERT leaves only expectReadsMatch, so the test itself has to stop
                // here.
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(LazyMoveSortTest, OrderedRunsAndUnusualScoresMatchQuickSort) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons such as < and > are false for NaN, and 0 equals -0, so the final order depends
    // on how the comparisons are made. The lazy sort has to end in the same order even then.
    const std::vector<std::vector<float>> cases = {
        {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f},  {7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f},
        {-100.0f, -90.0f, 0.5f, 0.5f, -90.0f, 0.5f}, {0.0f, -0.0f, 0.0f, -0.0f},
        {nan, 1.0f, nan, 0.0f, -1.0f, nan},          {inf, -inf, 0.0f, inf, -inf},
    };
    for (const auto& scores : cases) {
        std::vector<int> all;
        for (int i = 0; i < static_cast<int>(scores.size()); ++i)
            all.push_back(i);
        expectReadsMatch(scores, all);
    }
}

TEST(LazyMoveSortTest, AListOfOneEntryStaysAsItIs) {
    Move a(3, 2, 4, 2, u'p', u'.', u'.', false, false, false);
    Move b(3, 3, 4, 3, u'p', u'.', u'.', false, false, false);
    Move* list[2] = {&b, &a};
    LazyMoveSort::Room room;
    LazyMoveSort order(room);
    // With 5 before 1, the two entries would change places if the sort looked beyond n = 1.
    order.scores()[0] = 5.0f;
    order.scores()[1] = 1.0f;  // beyond the list
    order.start(list, nullptr, 1);
    order.settle(0);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a);
}

}  // namespace
