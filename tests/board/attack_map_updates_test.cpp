#include "board_fixture.hpp"

namespace {

constexpr int kLines[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool whiteLetter(char16_t c) {
    return c >= u'a' && c <= u'z';
}

// How many pieces of one side attack (row, col), counted from the target square outward:
// the reverse of the board's own piece-by-piece view.
int attackersOf(const Chessboard& b, int row, int col, bool white) {
    auto own = [&](int r, int c, char16_t kind) {
        const char16_t p = b.board[r][c];
        return p != u'.' && p != u'+' && whiteLetter(p) == white && upperLetter(p) == kind;
    };
    int count = 0;
    const int pawnRow = row + (white ? -1 : 1);
    count += int{own(pawnRow, col - 1, u'P')} + int{own(pawnRow, col + 1, u'P')};
    for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
            if (dr * dr + dc * dc == 5) count += int{own(row + dr, col + dc, u'N')};
            if (dr * dr + dc * dc <= 2 && (dr != 0 || dc != 0)) {
                count += int{own(row + dr, col + dc, u'K')};
            }
        }
    }
    for (const auto& d : kLines) {
        int r = row + d[0];
        int c = col + d[1];
        while (b.board[r][c] == u'.') {
            r += d[0];
            c += d[1];
        }
        const bool diagonal = d[0] != 0 && d[1] != 0;
        count += int{own(r, c, u'Q') || own(r, c, diagonal ? u'B' : u'R')};
    }
    return count;
}

::testing::AssertionResult mapsExact(const Chessboard& b) {
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            if (b.wthreats[row][col] != attackersOf(b, row, col, true) ||
                b.bthreats[row][col] != attackersOf(b, row, col, false)) {
                return ::testing::AssertionFailure()
                       << "square " << row << "," << col << " in" << b.toString();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Makes and unmakes every line to the given depth, checking both maps at every node.
void walk(Chessboard& b, int depth) {
    ASSERT_TRUE(mapsExact(b));
    if (depth == 0) return;
    for (Move* m : b.legalMoves()) {
        b.doMove(m);
        walk(b, depth - 1);
        b.undoMove();
        ASSERT_TRUE(mapsExact(b)) << "after taking back" << m->toString();
    }
}

}  // namespace

// Castling both ways with rooks on open lines, en passant that opens a rank or diagonal,
// promotions with capture, sliders lined up behind each other, checks and pins.
TEST_F(BoardTest, MapsStayExactThroughEveryKindOfMove) {
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "4k3/8/8/K2pP2r/8/8/8/8 w - d6",
        "1r2k3/P1P5/8/2b5/3Q4/8/8/R3K2R b KQ -",
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        setUp(fen);
        walk(board, 2);
    }
}

// The early key guess is exact for every move that keeps the castling rights and makes no
// double step: captures, en passant and promotions included.
TEST_F(BoardTest, LikelyKeyIsTheKeyAfterOrdinaryMoves) {
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "4k3/8/8/K2pP2r/8/8/8/8 w - d6",
        "1r2k3/P1P5/8/2b5/3Q4/8/8/R3K2R b KQ -",
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        setUp(fen);
        int checked = 0;
        for (Move* m : board.legalMoves()) {
            const std::int64_t guess = board.likelyKeyAfter(m);
            const int rightsBefore = board.wcastleshort * 8 + board.wcastlelong * 4 +
                                     board.bcastleshort * 2 + board.bcastlelong;
            board.doMove(m);
            const int rightsAfter = board.wcastleshort * 8 + board.wcastlelong * 4 +
                                    board.bcastleshort * 2 + board.bcastlelong;
            const bool pawn = m->piece == u'p' || m->piece == u'P';
            const bool doubleStep = pawn && (m->drow - m->orow == 2 || m->orow - m->drow == 2);
            if (!m->castle && !doubleStep && rightsBefore == rightsAfter) {
                EXPECT_EQ(guess, board.getHashKey()) << m->toString();
                ++checked;
            }
            board.undoMove();
        }
        EXPECT_GT(checked, 0);
    }
}
