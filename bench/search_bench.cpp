// Search speed: the nodes per second of tools/bench's fixed-depth searches, and the move
// ordering of a full list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "board/chessboard.hpp"
#include "engine/killer_moves.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/work_folder.hpp"

namespace {

// An opening, a sharp middlegame and a rook ending from tools/bench's list.
const char* const kPositions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

// tools/bench's options: the defaults with the book and the thinking output off. The
// working folder holds a settings file of its own, so nothing is reported missing.
Settings searchSettings(const WorkFolder& folder) {
    folder.write("settings.ini", "useBook=false\n");
    Settings settings;
    settings.hashsize = 300000;
    settings.contempt = 0.75f;
    settings.postThinking = false;
    settings.useBook = false;
    return settings;
}

// Each position searched afresh to the depth given, as tools/bench does.
void BM_SearchNodesPerSecond(benchmark::State& state) {
    WorkFolder folder;
    Vog vog(searchSettings(folder));
    Chessboard board;
    const int depth = static_cast<int>(state.range(0));
    std::int64_t nodes = 0;
    for (auto _ : state) {
        for (const char* fen : kPositions) {
            BoardSetup::fromFen(board, fen);
            Vog::clearHash();
            for (auto& row : KillerMoves::killers)
                for (Move*& slot : row)
                    slot = nullptr;
            for (int& slot : KillerMoves::nextpos)
                slot = 0;
            vog.set(&board, depth);
            Vog::stop = false;
            vog.run();
            nodes += std::int64_t{Vog::nodes} + std::int64_t{Vog::qnodes};
        }
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchNodesPerSecond)->Arg(6)->Unit(benchmark::kMillisecond);

// Scoring and sorting the 48 legal moves of a middlegame, as a full-width node does.
void BM_OrderMoves(benchmark::State& state) {
    WorkFolder folder;
    Vog vog(searchSettings(folder));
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
