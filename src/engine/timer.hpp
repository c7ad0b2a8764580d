#pragma once

#include <cstdint>

// A millisecond stopwatch. Its clock is monotonic, so a wall clock set back or forward
// neither freezes nor rushes a search. Restarted by writing now() into t.
class Timer final {
  public:
    Timer() : t(now()) {}

    // Milliseconds on the monotonic clock, from an arbitrary fixed origin.
    static std::int64_t now();
    // Milliseconds since t; negative only if t was set ahead of now().
    std::int64_t elapsed() const { return now() - t; }
    void restart() { t = now(); }

    std::int64_t t;
};
