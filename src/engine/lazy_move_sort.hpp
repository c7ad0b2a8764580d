#pragma once

#include <cstdint>

#include "board/move.hpp"

// Sorts a move list by ascending score with QuickSort's very steps (the same pivots, swaps
// and order of equal scores), but only as far as the list is read: a node that cuts off after
// its first move or two never pays for ordering the rest. QuickSort splits a range into two
// disjoint ranges that it then sorts one after the other; sorting a range touches nothing
// outside it, so deferring the ranges that lie right of the entry being read leaves every
// entry read exactly where the full sort puts it.
class LazyMoveSort {
  public:
    static constexpr int kCapacity = 300;

    struct Range {
        std::int16_t lo;
        std::int16_t hi;
    };

    // Room for a list of up to kCapacity entries: scores[i] is the score of entry i, and no
    // more than half as many ranges as entries are ever pending, each holding two or more.
    struct Room {
        float scores[kCapacity];
        Range ranges[kCapacity / 2];
    };

    // Works in scores[0..n) and ranges[0..n / 2) for a list of n entries.
    LazyMoveSort(float* scores, Range* ranges) : scores_(scores), ranges_(ranges) {}
    explicit LazyMoveSort(Room& room) : LazyMoveSort(room.scores, room.ranges) {}

    // Where the caller writes the score of moves[i] before start().
    float* scores() { return scores_; }
    // Begins sorting moves[0..n) by scores()[0..n), n at most kCapacity. When checks is not
    // null, checks[i] belongs to moves[i] and travels with it.
    void start(Move** moves, bool* checks, int n);
    // Makes moves[i] (and checks[i]) final. Reads may skip ahead but never go back before an
    // earlier one.
    void settle(int i) {
        if (pending_ > 0 && ranges_[pending_ - 1].lo <= i) {
            if (checks_ != nullptr) {
                settleThrough<true>(i);
            } else {
                settleThrough<false>(i);
            }
        }
    }

  private:
    // Out of line: the readers' loops stay small, and most reads need no step at all.
    template <bool withChecks>
    [[gnu::noinline]] void settleThrough(int i);
    void push(int lo, int hi) {
        ranges_[pending_++] = {static_cast<std::int16_t>(lo), static_cast<std::int16_t>(hi)};
    }

    float* scores_;
    // Unsorted ranges, left to right from the top down.
    Range* ranges_;
    Move** moves_ = nullptr;
    bool* checks_ = nullptr;
    int pending_ = 0;
};
