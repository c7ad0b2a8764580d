#pragma once

#include <cstddef>
#include <vector>

#include "board/move.hpp"

// A decaying credit per colour, ply, origin and destination square for moves that raised
// alpha or cut off, read by move ordering and the late-move reduction test. Cleared at
// every search start, so it lives for one search.
class History final {
  public:
    static constexpr float lambda = 0.8818f;  // decay of the old value
    static constexpr float alpha = 0.1182f;   // share of the new value
    static constexpr float max = 17.9f;       // cap of an added value
    static constexpr float min = 0.568f;      // the least credit the search gives
    static constexpr float init = 0.213f;     // a cleared cell
    static constexpr float unit = 2.36f;      // weight of a cell in move ordering
    static constexpr int kPlies = 20;

    History();

    void clear();
    // 1 for codes up to 'a' (the upper-case Black letters), 0 for White's.
    static int color(char16_t piece) { return piece <= u'a' ? 1 : 0; }
    // m is a move of the board's table, so its squares lie on the playing area.
    // Moves the cell toward value, capped at max; plies beyond the table are ignored.
    void add(const Move* m, float value, int ply) {
        if (!inTable(ply)) return;
        float& c = history[cell(m, ply)];
        const float v = value > max ? max : value;
        c = c * lambda + alpha * v;
    }
    // Starts loading the cell that get() reads.
    void prefetch(const Move* m, int ply) const {
        if (inTable(ply)) __builtin_prefetch(&history[cell(m, ply)]);
    }
    // 0.0 for plies beyond the table.
    float get(const Move* m, int ply) const {
        if (!inTable(ply)) return 0.0f;
        return history[cell(m, ply)];
    }

  private:
    static constexpr std::size_t kSquares = 64;

    // a1 = 0, h8 = 63 from board coordinates (rows and columns 2 to 9).
    static std::size_t squareIndex(int row, int col) {
        return static_cast<std::size_t>(row * 8 + col - 18);
    }
    static std::size_t cell(const Move* m, int ply) {
        const auto side = static_cast<std::size_t>(color(m->piece));
        const auto row = side * kPlies + static_cast<std::size_t>(ply);
        return (row * kSquares + squareIndex(m->orow, m->ocol)) * kSquares +
               squareIndex(m->drow, m->dcol);
    }
    static bool inTable(int ply) { return ply >= 0 && ply < kPlies; }

    std::vector<float> history;  // [colour][ply][origin square][destination square]
};
