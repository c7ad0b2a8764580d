#include <benchmark/benchmark.h>
#include <malloc.h>

#include <limits>

#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/work_folder.hpp"

namespace {

constexpr float kMax = std::numeric_limits<float>::max();

// A middlegame with every kind of piece, handed to the evaluator once.
struct Middlegame {
    WorkFolder folder;
    Chessboard board;

    Middlegame() {
        BoardSetup::fromFen(board,
                            "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1");
        Vog::evaluation.set(&board, nullptr);
    }
};

Middlegame& middlegame() {
    static Middlegame position;
    Vog::evaluation.set(&position.board, nullptr);
    return position;
}

// Heap bytes in use, to show that the loop allocates nothing.
double heapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

// The full path: pawn cache hit, king safety, the square scan and every term after it.
void BM_FullEvaluation(benchmark::State& state) {
    middlegame();
    const double before = heapInUse();
    for (auto _ : state)
        benchmark::DoNotOptimize(Evaluation::evaluation(-kMax, kMax));
    state.counters["heap_bytes"] = heapInUse() - before;
}
BENCHMARK(BM_FullEvaluation)->Unit(benchmark::kNanosecond);

// A fixed lazy cut: only the pawn and king parts before returning beta.
void BM_LazyEvaluation(benchmark::State& state) {
    middlegame();
    const double before = heapInUse();
    for (auto _ : state)
        benchmark::DoNotOptimize(Evaluation::evaluation(-kMax, -100.0f));
    state.counters["heap_bytes"] = heapInUse() - before;
}
BENCHMARK(BM_LazyEvaluation)->Unit(benchmark::kNanosecond);

// Evaluations that alternate between pawn structures, as a search's leaves do: the pawn
// summaries come from their cache instead of a rebuild.
void BM_EvaluationAcrossPawnStructures(benchmark::State& state) {
    WorkFolder folder;
    const char* const fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/8/2pP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3P4/3P4/2N2N2/PP2BPPP/R2QKB1R b KQ - 0 1",
        "r1bq1rk1/pp2bpp1/2n1pn1p/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1",
    };
    Chessboard boards[4];
    for (int i = 0; i < 4; ++i)
        BoardSetup::fromFen(boards[i], fens[i]);
    int i = 0;
    for (auto _ : state) {
        Vog::evaluation.set(&boards[i], nullptr);
        benchmark::DoNotOptimize(Evaluation::evaluation(-kMax, kMax));
        i = (i + 1) & 3;
    }
}
BENCHMARK(BM_EvaluationAcrossPawnStructures)->Unit(benchmark::kNanosecond);

}  // namespace
