/*
 * Checks the History table, which keeps a smoothed float for each combination of colour, move
 * squares and ply. Values go in through add and are read back with get; the expected floats are
 * computed with the same weights, 0.8818 for the old value and 0.1182 for the new one, starting
 * from History::init.
 */
#include "engine/history.hpp"

#include <gtest/gtest.h>

namespace {

// e2-e4 for White and the same squares for a Black letter.
const Move kWhite{3, 6, 5, 6, u'p', u'.', u' ', false, false, false};
const Move kBlack{3, 6, 5, 6, u'P', u'.', u' ', false, false, false};
// Board indices run from 2 to 9, so this move reaches both ends of the square range.
const Move kOther{2, 2, 9, 9, u'q', u'.', u' ', false, false, false};  // a1-h8, both corners

TEST(HistoryTest, NewAndClearedCellsHoldInit) {
    History h;
    EXPECT_EQ(h.get(&kWhite, 0), 0.213f);
    EXPECT_EQ(h.get(&kOther, 19), 0.213f);
    h.add(&kWhite, 5.0f, 3);
    h.clear();
    EXPECT_EQ(h.get(&kWhite, 3), History::init);
}

TEST(HistoryTest, AddMovesTheCellTowardTheValue) {
    History h;
    h.add(&kWhite, 1.0f, 0);
    const float first = 0.8818f * 0.213f + 0.1182f * 1.0f;
    EXPECT_EQ(h.get(&kWhite, 0), first);
    EXPECT_NEAR(first, 0.306f, 0.001f);
    h.add(&kWhite, 1.0f, 0);
    // The second step starts from the first result: 0.8818 * 0.306 + 0.1182 is about 0.388.
    EXPECT_EQ(h.get(&kWhite, 0), 0.8818f * first + 0.1182f * 1.0f);
    // The two weights add up to 1, so a repeated value is the limit of its cell.
    for (int i = 0; i < 500; ++i)
        h.add(&kWhite, 1.0f, 0);
    EXPECT_NEAR(h.get(&kWhite, 0), 1.0f, 1e-4f);
}

TEST(HistoryTest, ValuesAboveTheCapCountAsTheCap) {
    History capped, big;
    capped.add(&kOther, 17.9f, 7);
    big.add(&kOther, 1000.0f, 7);
    EXPECT_EQ(big.get(&kOther, 7), capped.get(&kOther, 7));
    // About 0.188 + 2.116 = 2.304; uncapped, 1000 would give about 118.4.
    EXPECT_EQ(big.get(&kOther, 7), 0.8818f * 0.213f + 0.1182f * 17.9f);
}

TEST(HistoryTest, CellsAreApartByColourPlyAndSquares) {
    History h;
    h.add(&kWhite, 10.0f, 4);
    EXPECT_NE(h.get(&kWhite, 4), History::init);
    EXPECT_EQ(h.get(&kBlack, 4), History::init);
    EXPECT_EQ(h.get(&kWhite, 5), History::init);
    EXPECT_EQ(h.get(&kOther, 4), History::init);
    h.add(&kOther, 10.0f, 19);
    EXPECT_NE(h.get(&kOther, 19), History::init);
}

// Out of range, add drops the value and get returns 0 instead of init. The loop over the valid
// plies shows that nothing spilled into another cell.
TEST(HistoryTest, PliesBeyond19AreOutsideTheTable) {
    History h;
    h.add(&kWhite, 10.0f, 20);
    h.add(&kWhite, 10.0f, 1000);
    EXPECT_EQ(h.get(&kWhite, 20), 0.0f);
    EXPECT_EQ(h.get(&kWhite, 1000), 0.0f);
    for (int ply = 0; ply < History::kPlies; ++ply)
        EXPECT_EQ(h.get(&kWhite, ply), History::init);
}

TEST(HistoryTest, ColourByLetterCode) {
    EXPECT_EQ(History::color(u'P'), 1);
    EXPECT_EQ(History::color(u'K'), 1);
    // The border lies between the codes 97 and 98, not between capitals and small letters, so 'a'
    // falls on the side of the capitals.
    EXPECT_EQ(History::color(u'a'), 1);
    EXPECT_EQ(History::color(u'b'), 0);
    EXPECT_EQ(History::color(u'p'), 0);
    EXPECT_EQ(History::color(u'k'), 0);
}

}  // namespace
