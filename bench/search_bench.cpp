// Search speed: the nodes per second of tools/bench's fixed-depth searches, and the move
// ordering of a full list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "board/chessboard.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/bench_search.hpp"
#include "support/board_setup.hpp"
#include "support/work_folder.hpp"

namespace {

// An opening, a sharp middlegame and a rook ending from tools/bench's list.
const char* const kPositions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

// Each position searched afresh to the depth given, as tools/bench does.
void BM_SearchNodesPerSecond(benchmark::State& state) {
    WorkFolder folder;
    Vog vog(benchSettings());
    Chessboard board;
    const int depth = static_cast<int>(state.range(0));
    std::int64_t nodes = 0;
    for (auto _ : state) {
        for (const char* fen : kPositions) {
            prepareBenchSearch(vog, board, fen, depth);
            nodes += runBenchSearch(vog).nodes;
        }
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchNodesPerSecond)->Arg(6)->Unit(benchmark::kMillisecond);

// Scoring and sorting the 48 legal moves of a middlegame, as a full-width node does.
void BM_OrderMoves(benchmark::State& state) {
    WorkFolder folder;
    Vog vog(benchSettings());
    Chessboard board;
    BoardSetup::fromFen(board, kPositions[1]);
    Vog::cb = &board;
    Vog::comdepth = 6;
    Move* generated[Vog::kMovesPerPly] = {};
    const int n = board.legalMoves(std::span<Move*>(generated, Vog::kMovesPerPly));
    Move* list[Vog::kMovesPerPly] = {};
    for (auto _ : state) {
        std::copy(generated, generated + n, list);
        Vog::templistSort(list, 4, 2, n);
        benchmark::DoNotOptimize(list[0]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OrderMoves);

}  // namespace
