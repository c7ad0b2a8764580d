/*
 * Reads the steady clock, truncated to whole milliseconds, for measuring intervals.
 */
#include "engine/timer.hpp"

#include <chrono>

std::int64_t Timer::now() {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
