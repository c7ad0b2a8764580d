// Move generation and make/unmake speed of the board.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "board/chessboard.hpp"
#include "support/board_setup.hpp"
#include "support/work_folder.hpp"

namespace {

// The leaf count grows over all iterations and the counter divides it by the elapsed time, so the
// rate does not depend on how many iterations the library picks. The depth comes from the
// registered arguments, 4 and 5.
void BM_PerftStart(benchmark::State& state) {
    WorkFolder folder;
    Chessboard board;
    const int depth = static_cast<int>(state.range(0));
    std::uint64_t leaves = 0;
    for (auto _ : state)
        leaves += perft(board, depth);
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftStart)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_PerftKiwipete(benchmark::State& state) {
    WorkFolder folder;
    Chessboard board;
    BoardSetup::fromFen(board, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    std::uint64_t leaves = 0;
    for (auto _ : state)
        leaves += perft(board, 3);
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftKiwipete)->Unit(benchmark::kMillisecond);

// One make and unmake of each legal move along a fixed random game.
void BM_DoUndoMove(benchmark::State& state) {
    WorkFolder folder;
    Chessboard board;
    // The fixed seed gives the same sequence of random numbers in every run, so runs are
    // comparable.
    std::mt19937 random(7);
    // positions[ply] holds the legal moves of the position in which line[ply] is then played. Both
    // are pushed together, so they have the same length even when the game ends early.
    std::vector<std::vector<Move*>> positions;
    std::vector<Move*> line;
    for (int ply = 0; ply < 80; ++ply) {
        std::vector<Move*> moves = board.legalMoves();
        if (moves.empty()) break;
        positions.push_back(moves);
        Move* m = moves[random() % moves.size()];
        line.push_back(m);
        board.doMove(m);
    }
    // Takes the whole game back, because the timed loop replays it from the start position.
    // Testing before the decrement lets the unsigned index stop at 0, and an empty line runs no
    // step.
    for (std::size_t i = line.size(); i-- > 0;)
        board.undoMove();
    std::int64_t made = 0;
    for (auto _ : state) {
        for (std::size_t ply = 0; ply < line.size(); ++ply) {
            // Each move is valid only in its own position, so the list is run through before the
            // game move leads on to the next one. The walk is timed but not counted: the start
            // position adds its 20 moves to made, while doMove runs 21 times.
            for (Move* m : positions[ply]) {
                board.doMove(m);
                board.undoMove();
            }
            made += static_cast<std::int64_t>(positions[ply].size());
            board.doMove(line[ply]);
        }
        for (std::size_t i = line.size(); i-- > 0;)
            board.undoMove();
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DoUndoMove)->Unit(benchmark::kMillisecond);

void BM_LegalMovesArray(benchmark::State& state) {
    WorkFolder folder;
    Chessboard board;
    BoardSetup::fromFen(board, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    std::vector<Move*> row(300);
    for (auto _ : state)
        benchmark::DoNotOptimize(board.legalMoves(std::span<Move*>(row)));
}
BENCHMARK(BM_LegalMovesArray);

// Make and unmake of one move of each kind that the attack-map update treats differently:
// a quiet knight move, a queen move that opens and closes lines, a capture, castling, en
// passant and a promotion with capture.
struct MoveCase {
    // The position, which must suit the move beside it.
    const char* fen;
    // Origin square, target square and, for a promotion, the letter of the new piece, as in a7b8q.
    const char* move;
};
constexpr MoveCase kMoveCases[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "c3b5"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "f3f5"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "e5f7"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "e1c1"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6"},
    {"1r2k3/P1P5/8/2b5/3Q4/8/8/R3K2R w KQ -", "a7b8q"},
};

void BM_MakeUnmakeMoveKind(benchmark::State& state) {
    WorkFolder folder;
    Chessboard board;
    const MoveCase& c = kMoveCases[state.range(0)];
    BoardSetup::fromFen(board, c.fen);
    Move* m = findMove(board, c.move);
    // A null move would make doMove throw, so a case whose move is not found is reported as an
    // error and never reaches the timed loop.
    if (m == nullptr) {
        state.SkipWithError("move not legal in its position");
        return;
    }
    state.SetLabel(c.move);
    for (auto _ : state) {
        board.doMove(m);
        board.undoMove();
        // Makes the compiler treat memory as read and written here, so the stores of a move and
        // its undo cannot be dropped as having no effect.
        benchmark::ClobberMemory();
    }
}
// DenseRange includes both ends, hence the minus one: six cases give the indices 0 to 5.
BENCHMARK(BM_MakeUnmakeMoveKind)->DenseRange(0, std::size(kMoveCases) - 1);

// Generation while in check, where the legality test makes and unmakes each candidate.
void BM_LegalMovesInCheck(benchmark::State& state) {
    WorkFolder folder;
    Chessboard board;
    BoardSetup::fromFen(board, "r3k2r/p1pp1pb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -");
    // After the king steps to d8, the knight's capture on f7 attacks that square, which leaves
    // Black to move and in check.
    play(board, "e8d8 e5f7");
    std::vector<Move*> row(300);
    for (auto _ : state)
        benchmark::DoNotOptimize(board.legalMoves(std::span<Move*>(row)));
}
BENCHMARK(BM_LegalMovesInCheck);

}  // namespace
