/*
 * Checks the killer table, a static ring of three move pointers per ply. KillerMoves::add writes
 * at nextpos and advances it, wrapping after slot 2, and candidate returns the move that fills two
 * slots of its ply, or null. The tests rely on the base fixture for an empty table at the start.
 */
#include "engine/killer_moves.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "support/engine_state.hpp"

namespace {

// The static table stores the addresses of these members, so its entries are valid only as long as
// the fixture lives.
class KillerMovesTest : public EngineStateTest {
  protected:
    // Distinct records with equal contents: killers are told apart by identity only.
    Move a{3, 6, 5, 6, u'p', u'.', u' ', false, false, false};
    Move b{3, 6, 5, 6, u'p', u'.', u' ', false, false, false};
    Move c{3, 6, 5, 6, u'p', u'.', u' ', false, false, false};

    // Writing continues at the slot where the previous fill of the same ply stopped.
    void fill(int ply, std::initializer_list<Move*> moves) {
        for (Move* m : moves)
            KillerMoves::add(m, ply);
    }
};

TEST_F(KillerMovesTest, StartsEmpty) {
    for (int ply = 0; ply < KillerMoves::kPlies; ++ply) {
        EXPECT_EQ(KillerMoves::nextpos[ply], 0);
        for (Move* slot : KillerMoves::killers[ply])
            EXPECT_EQ(slot, nullptr);
    }
}

TEST_F(KillerMovesTest, SlotsAreWrittenRoundRobin) {
    fill(4, {&a, &b, &c});
    EXPECT_EQ(KillerMoves::killers[4][0], &a);
    EXPECT_EQ(KillerMoves::killers[4][1], &b);
    EXPECT_EQ(KillerMoves::killers[4][2], &c);
    EXPECT_EQ(KillerMoves::nextpos[4], 0);
    // The position has wrapped to 0, so the oldest entry, a, is replaced.
    fill(4, {&b});
    EXPECT_EQ(KillerMoves::killers[4][0], &b);
    EXPECT_EQ(KillerMoves::nextpos[4], 1);
    EXPECT_EQ(KillerMoves::killers[3][0], nullptr);  // other plies untouched
}

TEST_F(KillerMovesTest, CandidateFillsTwoSlots) {
    fill(2, {&a});
    EXPECT_EQ(KillerMoves::candidate(2), nullptr);  // one slot: no killer yet
    // A move already present is not rejected; being stored twice is what makes it a candidate.
    fill(2, {&a});
    EXPECT_EQ(KillerMoves::candidate(2), &a);  // slots 0 and 1
    fill(2, {&b});
    EXPECT_EQ(KillerMoves::candidate(2), &a);

    fill(5, {&a, &b, &a});  // A, B, A: slots 0 and 2
    EXPECT_EQ(KillerMoves::candidate(5), &a);
    // This overwrites the first a and leaves no move in two slots.
    fill(5, {&c});  // C, B, A
    EXPECT_EQ(KillerMoves::candidate(5), nullptr);
    fill(5, {&b, &b});  // slot 1 again, then slot 2: C, B, B
    EXPECT_EQ(KillerMoves::candidate(5), &b);
}

TEST_F(KillerMovesTest, PliesBeyondTheTableAreIgnored) {
    fill(19, {&a, &a});
    EXPECT_EQ(KillerMoves::candidate(19), &a);
    // Two adds would make b a candidate, so null shows they were dropped. Had the plies been
    // clamped to 19 and 0, b would now be in killers[19][2] and killers[0][0].
    fill(20, {&b, &b});
    fill(-1, {&b, &b});
    EXPECT_EQ(KillerMoves::candidate(20), nullptr);
    EXPECT_EQ(KillerMoves::candidate(-1), nullptr);
    EXPECT_EQ(KillerMoves::killers[19][2], nullptr);
    EXPECT_EQ(KillerMoves::killers[0][0], nullptr);
}

}  // namespace
