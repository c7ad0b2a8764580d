#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/directions.hpp"

// Square sets in the layout of the board's side masks: bit 8 * (row - 2) + col - 2, so a row
// step is 8 bits and a column step 1 bit.
namespace square_masks {

using Table = std::array<std::uint64_t, 64>;

namespace detail {

constexpr bool onBoard(int row, int col) {
    return row >= 0 && row < 8 && col >= 0 && col < 8;
}

constexpr std::uint64_t bit(int row, int col) {
    return std::uint64_t{1} << (row * 8 + col);
}

// Every square from sq (excluded) in the direction given, to the edge of the board.
constexpr Table rays(int dRow, int dCol) {
    Table t{};
    for (int sq = 0; sq < 64; ++sq) {
        for (int r = sq / 8 + dRow, c = sq % 8 + dCol; onBoard(r, c); r += dRow, c += dCol)
            t[static_cast<std::size_t>(sq)] |= bit(r, c);
    }
    return t;
}

template <std::size_t N>
constexpr Table leaps(const int (&steps)[N][2]) {
    Table t{};
    for (int sq = 0; sq < 64; ++sq) {
        for (const auto& s : steps) {
            const int r = sq / 8 + s[0];
            const int c = sq % 8 + s[1];
            if (onBoard(r, c)) t[static_cast<std::size_t>(sq)] |= bit(r, c);
        }
    }
    return t;
}

template <std::size_t N>
constexpr Table unionOfRays(const int (&dirs)[N][2]) {
    Table t{};
    for (const auto& d : dirs) {
        const Table ray = rays(d[0], d[1]);
        for (std::size_t sq = 0; sq < 64; ++sq)
            t[sq] |= ray[sq];
    }
    return t;
}

}  // namespace detail

// One ray table per direction of directions::kRookRays and kBishopRays, in their order.
inline constexpr std::array<Table, 4> kRookRayMasks = {
    detail::rays(directions::kRookRays[0][0], directions::kRookRays[0][1]),
    detail::rays(directions::kRookRays[1][0], directions::kRookRays[1][1]),
    detail::rays(directions::kRookRays[2][0], directions::kRookRays[2][1]),
    detail::rays(directions::kRookRays[3][0], directions::kRookRays[3][1]),
};
inline constexpr std::array<Table, 4> kBishopRayMasks = {
    detail::rays(directions::kBishopRays[0][0], directions::kBishopRays[0][1]),
    detail::rays(directions::kBishopRays[1][0], directions::kBishopRays[1][1]),
    detail::rays(directions::kBishopRays[2][0], directions::kBishopRays[2][1]),
    detail::rays(directions::kBishopRays[3][0], directions::kBishopRays[3][1]),
};
inline constexpr Table kRookReach = detail::unionOfRays(directions::kRookRays);
inline constexpr Table kBishopReach = detail::unionOfRays(directions::kBishopRays);
inline constexpr Table kKnightReach = detail::leaps(directions::kKnightSteps);
inline constexpr Table kKingReach = detail::leaps(directions::kKingSteps);
inline constexpr Table kQueenReach = [] {
    Table t{};
    for (std::size_t sq = 0; sq < 64; ++sq)
        t[sq] = kRookReach[sq] | kBishopReach[sq];
    return t;
}();
// The squares a pawn takes on: White's toward rank 8, Black's toward rank 1.
inline constexpr Table kWhitePawnReach = detail::leaps({{1, -1}, {1, 1}});
inline constexpr Table kBlackPawnReach = detail::leaps({{-1, -1}, {-1, 1}});
inline constexpr Table kEverySquare = [] {
    Table t{};
    t.fill(~std::uint64_t{0});
    return t;
}();

// Every square a board letter's piece could attack from a square on an empty board, by the
// letter's low six bits (which keep both cases of all letters apart); anything else reaches
// everywhere.
inline constexpr std::array<const Table*, 64> kReachOfLetter = [] {
    std::array<const Table*, 64> r{};
    r.fill(&kEverySquare);
    const struct {
        char16_t letter;
        const Table* reach;
    } pieces[] = {
        {u'p', &kWhitePawnReach}, {u'P', &kBlackPawnReach}, {u'n', &kKnightReach},
        {u'N', &kKnightReach},    {u'b', &kBishopReach},    {u'B', &kBishopReach},
        {u'r', &kRookReach},      {u'R', &kRookReach},      {u'q', &kQueenReach},
        {u'Q', &kQueenReach},     {u'k', &kKingReach},      {u'K', &kKingReach},
    };
    for (const auto& p : pieces)
        r[p.letter & 63u] = p.reach;
    return r;
}();

inline const Table& reachOf(char16_t letter) {
    return *kReachOfLetter[letter & 63u];
}

// The first occupied square of a ray, or -1 for none. A ray toward higher bits (up the
// board, or right along a rank) meets its lowest set bit first.
inline int firstBlocker(std::uint64_t ray, std::uint64_t occupied, bool towardHigher) {
    const std::uint64_t hit = ray & occupied;
    if (hit == 0) return -1;
    return towardHigher ? std::countr_zero(hit) : 63 - std::countl_zero(hit);
}

constexpr bool towardHigher(int dRow, int dCol) {
    return dRow > 0 || (dRow == 0 && dCol > 0);
}

}  // namespace square_masks
