#pragma once

#include <bit>

// Square scans visit the occupied squares of a board row only, in column order: bit c of the
// result is set when column c (2 to 9) of the row holds anything but the empty mark. Empty
// squares then cost neither a branch nor a dispatch.
inline unsigned occupiedColumns(const char16_t (&squares)[12]) {
    unsigned columns = 0;
    for (int col = 2; col <= 9; ++col)
        columns |= static_cast<unsigned>(squares[col] != u'.') << col;
    return columns;
}

// The lowest column of a non-empty set, which the caller then removes with columns &= columns - 1.
inline int firstColumn(unsigned columns) {
    return std::countr_zero(columns);
}
