// Move ordering's sort: what a node pays to read the first entries of its ordered list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>

#include "board/chessboard.hpp"
#include "engine/lazy_move_sort.hpp"
#include "engine/vog.hpp"
#include "support/bench_search.hpp"
#include "support/board_setup.hpp"
#include "support/work_folder.hpp"

namespace {

// The 48 legal moves of a sharp middlegame with the scores the ordering gives them, sorted
// as far as the first range(0) entries (all of them when it is 0), as a node that cuts off
// after that many moves reads them.
void BM_SortReadingAPrefix(benchmark::State& state) {
    WorkFolder folder;
    Vog vog(benchSettings());
    Chessboard board;
    BoardSetup::fromFen(board,
                        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Vog::cb = &board;
    Vog::comdepth = 6;
    Move* generated[Vog::kMovesPerPly] = {};
    const int n = board.legalMoves(std::span<Move*>(generated, Vog::kMovesPerPly));
    Move* list[Vog::kMovesPerPly] = {};
    std::copy(generated, generated + n, list);
    Vog::templistSort(list, 4, 2, n);  // leaves each move's score in its record
    const int reads = state.range(0) == 0 ? n : static_cast<int>(state.range(0));
    bool checks[Vog::kMovesPerPly] = {};
    LazyMoveSort::Room room;
    LazyMoveSort order(room);
    for (auto _ : state) {
        std::copy(generated, generated + n, list);
        for (int i = 0; i < n; ++i)
            order.scores()[i] = generated[i]->score;
        order.start(list, checks, n);
        for (int i = 0; i < reads; ++i)
            order.settle(i);
        benchmark::DoNotOptimize(list[reads - 1]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortReadingAPrefix)->Arg(1)->Arg(2)->Arg(8)->Arg(0);

}  // namespace
