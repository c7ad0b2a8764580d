#pragma once

#include <cstdint>

class Chessboard;

// Per-file summary of both sides' pawns, shared by the pawn-structure, king-safety,
// endgame and piece terms. It is rebuilt only when the board's pawn key changes; the
// one-entry score cache beside it (pawnHashKey, eval) is written by the evaluation.
class PawnStructure final {
  public:
    static constexpr int kFiles = 8;

    // Rebuilds every field except pawnHashKey and eval from the board.
    static void update(const Chessboard& cb);
    // Back to the state before the first update, cache included.
    static void reset();

    // Row of White's most advanced pawn per file (the highest), 0 for none.
    inline static std::int32_t wpawnsrow[kFiles] = {};
    // Row of Black's most advanced pawn per file (the lowest), 9 for none after an update.
    inline static std::int32_t bpawnsrow[kFiles] = {};
    inline static std::int32_t wpawnscol[kFiles] = {};
    inline static std::int32_t bpawnscol[kFiles] = {};
    inline static bool wpassedpawns[kFiles] = {};
    inline static bool bpassedpawns[kFiles] = {};
    inline static std::int32_t wpawnsum = 0;
    inline static std::int32_t bpawnsum = 0;
    inline static std::int64_t pawnHashKey = 0;
    inline static float eval = 0.0f;
};
