/*
 * Sizes the table once; clearing refills it with init, not zero.
 */
#include "engine/history.hpp"

#include <algorithm>

History::History() : history(2 * kPlies * kSquares * kSquares) {
    clear();
}

void History::clear() {
    std::fill(history.begin(), history.end(), init);
}
