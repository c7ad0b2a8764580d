#pragma once

// (row step, column step) of the pieces, in the order that generation walks them; a row
// step of +1 goes toward rank 8, a column step of +1 toward file h.
namespace directions {

inline constexpr int kRookRays[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
inline constexpr int kBishopRays[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
inline constexpr int kKnightSteps[8][2] = {{2, -1}, {2, 1}, {1, -2}, {1, 2},
                                           {-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}};
inline constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {1, -1}, {0, 1},
                                         {0, -1}, {-1, 0}, {-1, -1}, {-1, 1}};

}  // namespace directions
