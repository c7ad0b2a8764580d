/*
 * Plays games of random legal moves from a reset board and checks the board's running data at each
 * ply. Every legal move is tried: after doMove the two hash keys and the attack maps must equal
 * values worked out from the position, and after undoMove the board must equal a Snapshot taken
 * before. One of the moves is then played for good, so the next ply starts from a new position.
 */
#include <cstdlib>
#include <cstring>
#include <random>

#include "board_fixture.hpp"

namespace {

// Everything that undoMove must restore.
struct Snapshot {
    char16_t squares[12][12];
    bool wturn, wcs, wcl, bcs, bcl;
    int movenr, wkr, wkc, bkr, bkc;
    float white, black;
    // Pointers are kept, not copies of the moves: undo must bring back the same records in the
    // same order, and a change inside a record would not show here.
    std::vector<Move*> movelist;
    std::vector<const CastleStatus*> rights;
    Chessboard::ThreatMap wmap, bmap;
    std::int64_t key;
    std::uint64_t pawnKey;

    explicit Snapshot(const Chessboard& b)
        : wturn(b.wturn),
          wcs(b.wcastleshort),
          wcl(b.wcastlelong),
          bcs(b.bcastleshort),
          bcl(b.bcastlelong),
          movenr(b.movenr),
          wkr(b.wkingrow),
          wkc(b.wkingcol),
          bkr(b.bkingrow),
          bkc(b.bkingcol),
          white(b.whiteMaterial),
          black(b.blackMaterial),
          movelist(b.movelist),
          rights(b.castleStatus),
          key(b.getHashKey()),
          pawnKey(BoardSetup::pawnKey(b)) {
        std::memcpy(squares, b.board, sizeof squares);
        std::memcpy(wmap, b.wthreats, sizeof wmap);
        std::memcpy(bmap, b.bthreats, sizeof bmap);
    }

    bool operator==(const Snapshot& o) const {
        // The arrays are compared as whole blocks, so border cells outside rows and columns 2 to 9
        // count too, unlike in mapsMatchFreshBuild. The material floats must match exactly, with
        // no tolerance.
        return std::memcmp(squares, o.squares, sizeof squares) == 0 && wturn == o.wturn &&
               wcs == o.wcs && wcl == o.wcl && bcs == o.bcs && bcl == o.bcl && movenr == o.movenr &&
               wkr == o.wkr && wkc == o.wkc && bkr == o.bkr && bkc == o.bkc && white == o.white &&
               black == o.black && movelist == o.movelist && rights == o.rights &&
               std::memcmp(wmap, o.wmap, sizeof wmap) == 0 &&
               std::memcmp(bmap, o.bmap, sizeof bmap) == 0 && key == o.key && pawnKey == o.pawnKey;
    }
};

// Attack counts of one side computed from scratch, independently of the board's builder,
// to check the rebuild that keeps the opponent's map after a quiet move.
void freshAttacks(const Chessboard& b, bool white, int (&counts)[12][12]) {
    std::memset(counts, 0, sizeof counts);
    auto add = [&counts](int r, int c) {
        // Squares off the board are dropped, so callers may pass a knight's jump from a corner
        // unchecked.
        if (r >= 2 && r <= 9 && c >= 2 && c <= 9) ++counts[r][c];
    };
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const char16_t p = b.board[row][col];
            // The empty square is tested first because u'.' sorts below u'a' and would pass for a
            // black piece.
            if (p == u'.' || (p >= u'a') != white) continue;
            const char16_t kind = p >= u'a' ? p - u'a' + u'A' : p;
            auto slide = [&](int dr, int dc) {
                for (int r = row + dr, c = col + dc; r >= 2 && r <= 9 && c >= 2 && c <= 9;
                     r += dr, c += dc) {
                    // The square is counted before the stop, so the first piece met is attacked or
                    // guarded whatever its colour: a rook on a1 behind its pawn on a2 counts a2
                    // but not a3.
                    ++counts[r][c];
                    if (b.board[r][c] != u'.') break;
                }
            };
            if (kind == u'P') {
                const int r = row + (white ? 1 : -1);
                // Both diagonals count even when empty: a white pawn on e2 (row 3, column 6) adds
                // d3 and f3.
                add(r, col - 1);
                add(r, col + 1);
            } else if (kind == u'N') {
                for (int dr : {-2, -1, 1, 2}) {
                    for (int dc : {-2, -1, 1, 2}) {
                        if (std::abs(dr) != std::abs(dc)) add(row + dr, col + dc);
                    }
                }
            } else if (kind == u'K') {
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        if (dr != 0 || dc != 0) add(row + dr, col + dc);
                    }
                }
            } else {
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        if (dr == 0 && dc == 0) continue;
                        const bool diagonal = dr != 0 && dc != 0;
                        if (kind == u'Q' || (kind == u'B' && diagonal) ||
                            (kind == u'R' && !diagonal)) {
                            slide(dr, dc);
                        }
                    }
                }
            }
        }
    }
}

bool mapsMatchFreshBuild(const Chessboard& b) {
    int w[12][12], bl[12][12];
    freshAttacks(b, true, w);
    freshAttacks(b, false, bl);
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            if (b.wthreats[row][col] != w[row][col] || b.bthreats[row][col] != bl[row][col]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST_F(BoardTest, RandomGamesKeepKeysAndUndoExact) {
    // A fixed seed repeats the same games as long as legalMoves keeps its order.
    std::mt19937 random(20261227);
    int plies = 0;
    for (int game = 0; game < 40; ++game) {
        board.reset();
        for (int ply = 0; ply < 300 && board.roomLeft() > 0; ++ply) {
            const std::vector<Move*> moves = board.legalMoves();
            if (moves.empty() || board.isDrawByInsufMat()) break;
            const Snapshot before(board);
            for (Move* m : moves) {
                board.doMove(m);
                ASSERT_EQ(board.getHashKey(), Hashtable64::hashKey(board, board.wturn))
                    << board.toString() << m->toString();
                ASSERT_EQ(static_cast<std::int64_t>(BoardSetup::pawnKey(board)),
                          Hashtable64::pawnHashKey(board));
                ASSERT_TRUE(mapsMatchFreshBuild(board)) << board.toString() << m->toString();
                board.undoMove();
                ASSERT_TRUE(Snapshot(board) == before) << board.toString() << m->toString();
            }
            board.doMove(moves[random() % moves.size()]);
            ++plies;
        }
    }
    // 40 games of at most 300 plies give 12000 at most; the floor keeps the test from passing on
    // games that end almost at once.
    EXPECT_GT(plies, 4000);
}
