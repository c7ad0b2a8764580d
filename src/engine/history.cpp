#include "engine/history.hpp"

#include <algorithm>

namespace {

constexpr std::size_t kSquares = 64;

// a1 = 0, h8 = 63 from board coordinates (rows and columns 2 to 9).
std::size_t squareIndex(int row, int col) {
    return static_cast<std::size_t>(row * 8 + col - 18);
}

}  // namespace

History::History() : history(2 * kPlies * kSquares * kSquares) {
    clear();
}

void History::clear() {
    std::fill(history.begin(), history.end(), init);
}

int History::color(char16_t piece) {
    return piece <= u'a' ? 1 : 0;
}

std::size_t History::cell(const Move* m, int ply) {
    const auto side = static_cast<std::size_t>(color(m->piece));
    const auto row = side * kPlies + static_cast<std::size_t>(ply);
    return (row * kSquares + squareIndex(m->orow, m->ocol)) * kSquares +
           squareIndex(m->drow, m->dcol);
}

void History::add(const Move* m, float value, int ply) {
    if (!inTable(ply)) return;
    float& c = history[cell(m, ply)];
    const float v = value > max ? max : value;
    c = c * lambda + alpha * v;
}

float History::get(const Move* m, int ply) const {
    if (!inTable(ply)) return 0.0f;
    return history[cell(m, ply)];
}
