#pragma once

#include <cstdint>
#include <cstring>

// Whether the eight playing squares of a board row (columns 2 to 9) are all empty, read 16
// bytes at a time: square scans pass over empty ranks whole.
inline bool emptyRank(const char16_t (&squares)[12]) {
    constexpr std::uint64_t kFourEmpty = 0x002e002e002e002eULL;  // four '.' code units
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, &squares[2], sizeof low);
    std::memcpy(&high, &squares[6], sizeof high);
    return ((low ^ kFourEmpty) | (high ^ kFourEmpty)) == 0;
}
