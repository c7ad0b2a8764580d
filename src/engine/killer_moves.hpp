#pragma once

#include <cstdint>

#include "board/move.hpp"

// Quiet moves that caused a cut-off, three round-robin slots per ply from the root. They
// are never cleared, so they carry over from one search and one game to the next. Moves
// are the move table's shared records and are compared by identity.
class KillerMoves final {
  public:
    static constexpr int kPlies = 20;
    static constexpr int kSlots = 3;

    // Writes m into the ply's next slot; plies beyond the table are ignored.
    static void add(Move* m, int ply);
    // The move that fills at least two of the ply's slots (slots 0 and 1, else 1 and 2,
    // else 0 and 2), or null; a move held once is no killer yet.
    static Move* candidate(int ply);

    inline static Move* killers[kPlies][kSlots] = {};
    inline static std::int32_t nextpos[kPlies] = {};
};
