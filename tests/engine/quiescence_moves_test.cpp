// The quiescence capture list against a plain square-by-square generator, move by move, over
// many positions of random games: the order matters, since ordering ties keep it.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "board/directions.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

using namespace directions;

// Walks every square and every ray step by step: en passant first, then the mover's pieces
// from a1 to h8, each piece's rays or steps in their fixed order.
std::vector<Move*> walkedCaptures(Chessboard& b) {
    MoveTable& table = b.moveTable();
    // Null slots beyond the moves found are harmless, since only the first movecount entries are
    // returned.
    std::array<Move*, Vog::kMovesPerPly> buffer{};
    const std::span<Move*> list(buffer);
    // A lookup that yields no move is skipped here, so the callers need no null test. The walk
    // makes no pin test of its own before handing a move to addMove.
    auto add = [&b, list](Move* m) {
        if (m != nullptr) b.addMove(list, m);
    };
    // Both are attack counts indexed by row and column, own for the side to move and opp for its
    // opponent.
    const auto own = b.wturn ? b.wthreats : b.bthreats;
    const auto opp = b.wturn ? b.bthreats : b.wthreats;
    // The count must start at zero, because it marks the end of the result when the list is
    // returned.
    b.movecount = 0;
    if (b.movenr > 2) {
        const Move* last = b.movelist.back();
        // Upper-case letters are Black's pieces and rows run from 2 to 9, so row 8 to row 6 is
        // Black's double step. After d7d5 the pawn stands on column 5, and White pawns on row 6 in
        // columns 4 and 6 (c5 and e5) may take it, the lower column first.
        if (b.wturn && last->piece == u'P' && last->orow == 8 && last->drow == 6) {
            for (int col : {last->dcol - 1, last->dcol + 1}) {
                if (b.board[6][col] == u'p') add(table.getEnPassant(true, col, last->dcol));
            }
        } else if (!b.wturn && last->piece == u'p' && last->orow == 3 && last->drow == 5) {
            for (int col : {last->dcol - 1, last->dcol + 1}) {
                if (b.board[5][col] == u'P') add(table.getEnPassant(false, col, last->dcol));
            }
        }
    }
    auto capture = [&](int row, int col, int r, int c) {
        const char16_t piece = b.board[row][col];
        const char16_t victim = b.board[r][c];
        // A less valuable victim is taken only if the mover's side attacks the square more often
        // than the other side defends it. A rook facing a knight defended once is refused at 1
        // against 1 and allowed at 2 against 1.
        if (Chessboard::lesserValue(piece, victim) && own[r][c] <= opp[r][c]) return;
        add(table.getMove(row, col, r, c, piece, victim));
    };
    auto ray = [&](int row, int col, const int(&d)[2]) {
        int r = row + d[0];
        int c = col + d[1];
        // There is no bounds check: the walk relies on the squares around the board not being
        // u'.', so that it stops at the edge as it does at a piece.
        while (b.board[r][c] == u'.') {
            r += d[0];
            c += d[1];
        }
        if (b.canMoveTo(r, c)) capture(row, col, r, c);
    };
    // Rows form the outer loop, so a1 to h1 come before a2. Swapping the loops would give the same
    // moves in another order and fail the comparison.
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const char16_t piece = b.board[row][col];
            if (piece == u'.' || Chessboard::isWhitePiece(piece) != b.wturn) continue;
            switch (upperLetter(piece)) {
                case u'P': {
                    const bool white = piece == u'p';
                    const int r = white ? row + 1 : row - 1;
                    const bool promoting = row == (white ? 8 : 3);
                    // The promoted piece is a queen in the mover's own letter case;
                    // underpromotions are not listed.
                    const char16_t promotion = promoting ? (white ? u'q' : u'Q') : u'.';
                    // A push counts only when it promotes, and it precedes the same pawn's
                    // captures.
                    if (promoting && b.board[r][col] == u'.') {
                        add(table.getPawnMove(row, col, r, col, piece, u'.', promotion));
                    }
                    // Pawn captures bypass the attack count filter, so a pawn may take a defended
                    // pawn.
                    for (int c : {col - 1, col + 1}) {
                        const char16_t t = b.board[r][c];
                        if (white ? Chessboard::isBlackPiece(t) : Chessboard::isWhitePiece(t)) {
                            add(table.getPawnMove(row, col, r, c, piece, t, promotion));
                        }
                    }
                    break;
                }
                case u'N':
                    for (const auto& s : kKnightSteps) {
                        if (b.canCaptureAt(row + s[0], col + s[1])) {
                            capture(row, col, row + s[0], col + s[1]);
                        }
                    }
                    break;
                case u'B':
                    for (const auto& d : kBishopRays)
                        ray(row, col, d);
                    break;
                case u'R':
                    for (const auto& d : kRookRays)
                        ray(row, col, d);
                    break;
                case u'Q':
                    for (const auto& d : kRookRays)
                        ray(row, col, d);
                    for (const auto& d : kBishopRays)
                        ray(row, col, d);
                    break;
                case u'K':
                    for (const auto& s : kKingSteps) {
                        const int r = row + s[0];
                        const int c = col + s[1];
                        // The king needs a victim that nobody defends, hence zero opposing attacks
                        // instead of the comparison used for the other pieces.
                        if (b.canCaptureAt(r, c) && opp[r][c] == 0) {
                            add(table.getMove(row, col, r, c, piece, b.board[r][c]));
                        }
                    }
                    break;
                default:
                    break;
            }
        }
    }
    return {buffer.begin(), buffer.begin() + b.movecount};
}

class QuiescenceMovesTest : public EngineStateTest {
  protected:
    WorkFolder folder;
    Chessboard board;

    // The generator works on Vog's board pointer, so it has to refer to the same board the walk
    // reads.
    QuiescenceMovesTest() { Vog::cb = &board; }

    std::vector<Move*> generated() {
        Move** row = Vog::movelists[0];
        const int n = Vog::quiescenceMoves(row);
        // The list must end in a null, which the returned copy leaves out.
        EXPECT_EQ(row[n], nullptr);
        return {row, row + n};
    }
};

TEST_F(QuiescenceMovesTest, SameListAsTheSquareBySquareWalkThroughRandomGames) {
    // Open middlegames, crowded pawn chains, promotion races and en passant chances; captures
    // are preferred so that games reach endings with few pieces and long open rays.
    const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp3ppp/2n1pn2/2pp4/1bPP4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 1",
        "8/PPP4k/8/8/8/8/4Kppp/8 w - - 0 1",
        "4k3/1p1p1p1p/8/P1P1P1P1/1p1p1p1p/8/P1P1P1P1/4K3 w - - 0 1",
        "3qk3/8/8/8/2B1N3/8/8/3QK2R w K - 0 1",
    };
    // The fixed seed makes every run play the same games, so a failure can be repeated.
    std::mt19937 random(20261227);
    int compared = 0;
    for (const char* fen : starts) {
        for (int game = 0; game < 12; ++game) {
            BoardSetup::fromFen(board, fen);
            for (int ply = 0; ply < 160 && board.roomLeft() > 0; ++ply) {
                SCOPED_TRACE(std::string(fen) + " game " + std::to_string(game) + " ply " +
                             std::to_string(ply));
                const std::vector<Move*> walked = walkedCaptures(board);
                // Pointers are compared, so both lists must hold the very same table entries in
                // the same order. This comes before the test for a finished game, so mates and
                // stalemates are compared too.
                ASSERT_EQ(generated(), walked);
                ++compared;
                const std::vector<Move*> moves = board.legalMoves();
                if (moves.empty()) break;
                std::vector<Move*> captures;
                for (Move* m : moves) {
                    if (m->capture != u'.') captures.push_back(m);
                }
                // With captures available, about half the draws choose among them alone; otherwise
                // any legal move may be picked.
                const auto& pool = !captures.empty() && random() % 2 == 0 ? captures : moves;
                board.doMove(pool[random() % pool.size()]);
            }
        }
    }
    EXPECT_GT(compared, 1000);  // the games did not stop at once
}

}  // namespace
