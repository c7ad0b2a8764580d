/*
 * Checks how a move record is built, printed and compared, and that castling rights keep the
 * values they are given. Squares are row and column numbers in which 2 to 9 are the board: row 3,
 * column 6 is e2. Lower-case pieces are White's.
 */
#include "board/move.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/castle_status.hpp"

TEST(Move, NewRecordHasNoScoreAndNoCheckUntilSet) {
    Move m(3, 6, 5, 6, u'p', u'.', u' ', false, false, false);
    EXPECT_EQ(m.score, 0.0f);
    EXPECT_FALSE(m.check);
    // Called twice because the flag must be set, not toggled.
    m.setCheck();
    m.setCheck();
    EXPECT_TRUE(m.check);
}

TEST(Move, ConstructorTakesPieceBeforeCapture) {
    const Move m(5, 3, 6, 4, u'b', u'P', u' ', false, false, false);
    EXPECT_EQ(m.piece, u'b');
    EXPECT_EQ(m.capture, u'P');
}

TEST(Move, TextForms) {
    struct Case {
        Move move;
        const char* text;
    };
    // The piece letter is upper case for both sides and blank for a pawn; a promotion piece is not
    // printed, and column 1, off the board, leaves the file letter out.
    const Case cases[] = {
        {Move(2, 6, 2, 8, u'k', u'.', u' ', false, false, true), "0-0"},
        {Move(2, 6, 2, 4, u'k', u'.', u' ', false, false, true), "0-0-0"},
        {Move(9, 3, 5, 4, u'Q', u'.', u' ', false, false, true), "0-0-0"},  // only dcol counts
        {Move(3, 6, 5, 6, u'p', u'.', u' ', false, false, false), " e2 - e4"},
        {Move(2, 8, 4, 7, u'n', u'.', u' ', false, false, false), "Ng1 - f3"},
        {Move(6, 3, 7, 4, u'b', u'N', u' ', false, false, false), "Bb5 x c6"},
        {Move(6, 6, 7, 5, u'p', u'P', u'.', true, false, false), " e5 x d6"},
        {Move(8, 6, 9, 6, u'p', u'.', u'n', false, true, false), " e7 - e8"},
        {Move(9, 5, 2, 5, u'Q', u'q', u' ', false, false, false), "Qd8 x d1"},
        {Move(2, 1, 3, 2, u'n', u'.', u' ', false, false, false), "N1 - a2"},
        {Move(8, 3, 7, 3, u'P', u'.', u' ', false, false, false), " b7 - b6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.move.toString(), c.text);
}

TEST(Move, CompareToOrdersByScoreAndNaNIsAlwaysLess) {
    Move a(3, 6, 5, 6, u'p', u'.', u' ', false, false, false);
    Move b(3, 5, 5, 5, u'p', u'.', u' ', false, false, false);
    a.score = 1.5f;
    b.score = 1.5f;
    EXPECT_EQ(a.compareTo(b), 0);
    b.score = 2.0f;
    EXPECT_EQ(a.compareTo(b), -1);
    EXPECT_EQ(b.compareTo(a), 1);
    // NaN is neither equal to nor greater than a number or itself, so the result is -1 in both
    // directions; scores holding NaN have no consistent order to sort by.
    a.score = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(a.compareTo(b), -1);
    EXPECT_EQ(b.compareTo(a), -1);
    EXPECT_EQ(a.compareTo(a), -1);
}

TEST(CastleStatus, HoldsItsRights) {
    const CastleStatus all(1, 1, 1, 1, 15);
    const CastleStatus none(0, 0, 0, 0, 0);
    EXPECT_EQ(all.wsc + all.wlc + all.bsc + all.blc, 4);
    EXPECT_EQ(all.nr, 15);
    EXPECT_EQ(none.wsc + none.wlc + none.bsc + none.blc + none.nr, 0);
}
