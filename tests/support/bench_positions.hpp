#pragma once

#include <array>

// The positions that tools/bench searches and the search signature test checks, in the
// order they are searched: openings, middlegames and endgames, with White and Black to move.
// The quiescence table carries over from one search to the next, so the node counts depend
// on the order.
extern const std::array<const char*, 10> kBenchPositions;
