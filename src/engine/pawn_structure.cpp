#include "engine/pawn_structure.hpp"

#include <algorithm>

#include "board/chessboard.hpp"

namespace {

// A file's most advanced pawn is passed when no enemy pawn stands on its file and, on each
// neighbouring file, the enemy's most advanced pawn is level with it or behind it.
void markPassedPawns() {
    using PS = PawnStructure;
    for (int f = 0; f < PS::kFiles; ++f) {
        bool white = PS::wpawnscol[f] > 0 && PS::bpawnscol[f] == 0;
        bool black = PS::bpawnscol[f] > 0 && PS::wpawnscol[f] == 0;
        for (int g = f - 1; g <= f + 1; g += 2) {
            if (g < 0 || g >= PS::kFiles) continue;
            if (PS::bpawnscol[g] != 0 && PS::wpawnsrow[f] < PS::bpawnsrow[g]) white = false;
            if (PS::wpawnscol[g] != 0 && PS::wpawnsrow[g] < PS::bpawnsrow[f]) black = false;
        }
        PS::wpassedpawns[f] = white;
        PS::bpassedpawns[f] = black;
    }
}

}  // namespace

void PawnStructure::update(const Chessboard& cb) {
    std::fill(std::begin(wpawnscol), std::end(wpawnscol), 0);
    std::fill(std::begin(bpawnscol), std::end(bpawnscol), 0);
    std::fill(std::begin(wpawnsrow), std::end(wpawnsrow), 0);
    std::fill(std::begin(bpawnsrow), std::end(bpawnsrow), 9);
    wpawnsum = 0;
    bpawnsum = 0;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const int f = col - 2;
            const char16_t letter = cb.board[row][col];
            if (letter == u'P') {
                bpawnsrow[f] = std::min(bpawnsrow[f], row);
                ++bpawnscol[f];
                ++bpawnsum;
            } else if (letter == u'p') {
                wpawnsrow[f] = std::max(wpawnsrow[f], row);
                ++wpawnscol[f];
                ++wpawnsum;
            }
        }
    }
    markPassedPawns();
}

void PawnStructure::reset() {
    std::fill(std::begin(wpawnscol), std::end(wpawnscol), 0);
    std::fill(std::begin(bpawnscol), std::end(bpawnscol), 0);
    std::fill(std::begin(wpawnsrow), std::end(wpawnsrow), 0);
    std::fill(std::begin(bpawnsrow), std::end(bpawnsrow), 0);
    std::fill(std::begin(wpassedpawns), std::end(wpassedpawns), false);
    std::fill(std::begin(bpassedpawns), std::end(bpassedpawns), false);
    wpawnsum = 0;
    bpawnsum = 0;
    pawnHashKey = 0;
    eval = 0.0f;
}
