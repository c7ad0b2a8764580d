/*
 * Keeps the last three moves per ply in a ring and reports one stored twice.
 */
#include "engine/killer_moves.hpp"

namespace {

bool inTable(int ply) {
    return ply >= 0 && ply < KillerMoves::kPlies;
}

}  // namespace

void KillerMoves::add(Move* m, int ply) {
    if (!inTable(ply)) return;
    std::int32_t& slot = nextpos[ply];
    killers[ply][slot] = m;
    slot = slot == kSlots - 1 ? 0 : slot + 1;
}

Move* KillerMoves::candidate(int ply) {
    if (!inTable(ply)) return nullptr;
    Move* const* slots = killers[ply];
    // Empty slots compare equal too: A, null, null returns null through the second test.
    if (slots[0] == slots[1]) return slots[0];
    if (slots[1] == slots[2]) return slots[2];
    if (slots[0] == slots[2]) return slots[0];
    return nullptr;
}
