/*
 * Compares the leaf counts of move trees with known totals, for positions loaded one after another
 * into the fixture's board, and checks that the walk leaves that board as it was.
 */
#include "board_fixture.hpp"

namespace {

struct PerftCase {
    const char* fen;
    int depth;
    std::uint64_t leaves;
};

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

}  // namespace

TEST_F(BoardTest, PerftCounts) {
    const PerftCase cases[] = {
        {kStart, 1, 20},
        {kStart, 2, 400},
        {kStart, 3, 8902},
        {kStart, 4, 197281},
        {kStart, 5, 4865609},
        {kKiwipete, 1, 48},
        {kKiwipete, 2, 2039},
        {kKiwipete, 3, 97862},
        // En passant pins, promotions and checks.
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    };
    for (const PerftCase& c : cases) {
        setUp(c.fen);
        // A total can be right although an undo left something behind, so the text and the hash
        // key are taken before the walk and compared after it.
        const std::string before = board.toString();
        const std::int64_t key = board.getHashKey();
        EXPECT_EQ(perft(board, c.depth), c.leaves) << c.fen << " depth " << c.depth;
        EXPECT_EQ(board.toString(), before);
        EXPECT_EQ(board.getHashKey(), key);
    }
}
