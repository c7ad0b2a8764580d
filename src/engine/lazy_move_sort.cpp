#include "engine/lazy_move_sort.hpp"

void LazyMoveSort::start(Move** moves, bool* checks, int n) {
    moves_ = moves;
    checks_ = checks;
    pending_ = 0;
    if (n > 1) push(0, n - 1);
}

template <bool withChecks>
void LazyMoveSort::settleThrough(int i) {
    Move** const a = moves_;
    bool* const c = checks_;
    float* const s = scores_;
    auto swap = [=](int x, int y) {
        Move* const m = a[x];
        a[x] = a[y];
        a[y] = m;
        const float v = s[x];
        s[x] = s[y];
        s[y] = v;
        if constexpr (withChecks) {
            const bool f = c[x];
            c[x] = c[y];
            c[y] = f;
        }
    };
    // The top range is the leftmost; once it starts past i, entry i lies in no range.
    while (pending_ > 0 && ranges_[pending_ - 1].lo <= i) {
        const Range r = ranges_[--pending_];
        const int lo0 = r.lo;
        const int hi0 = r.hi;
        if (hi0 == lo0 + 1) {
            // Two entries: the pivot is the first, so the steps below swap them unless the
            // second is greater.
            if (!(s[hi0] > s[lo0])) swap(lo0, hi0);
            continue;
        }
        const float pivot = s[(lo0 + hi0) / 2];
        int lo = lo0;
        int hi = hi0;
        // QuickSort bounds both scans by the range's ends, but neither can run past them: the
        // pivot's own entry stops both at first, and after each swap the entries just
        // swapped stop them (even a NaN, which compares false either way).
        while (lo <= hi) {
            while (s[lo] < pivot)
                ++lo;
            while (s[hi] > pivot)
                --hi;
            if (lo <= hi) {
                swap(lo, hi);
                ++lo;
                --hi;
            }
        }
        if (lo < hi0) push(lo, hi0);
        if (lo0 < hi) push(lo0, hi);
    }
}

template void LazyMoveSort::settleThrough<true>(int i);
template void LazyMoveSort::settleThrough<false>(int i);
