// Capture generation of the quiescence search, over the positions of random games from
// tools/bench's positions: crowded openings to sparse endings, as the leaves meet them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "board/chessboard.hpp"
#include "engine/vog.hpp"
#include "support/bench_positions.hpp"
#include "support/board_setup.hpp"
#include "support/work_folder.hpp"

namespace {

void BM_QuiescenceMoves(benchmark::State& state) {
    WorkFolder folder;
    Chessboard board;
    Vog::cb = &board;
    std::mt19937 random(11);
    // One game of up to 60 plies from each position.
    std::vector<std::vector<Move*>> lines;
    for (const char* fen : kBenchPositions) {
        BoardSetup::fromFen(board, fen);
        std::vector<Move*>& line = lines.emplace_back();
        for (int ply = 0; ply < 60; ++ply) {
            const std::vector<Move*> legal = board.legalMoves();
            if (legal.empty()) break;
            line.push_back(legal[random() % legal.size()]);
            board.doMove(line.back());
        }
    }
    // Each position is generated several times, so that walking the line costs little.
    constexpr int kRepeats = 16;
    std::int64_t generated = 0;
    std::int64_t moves = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            state.PauseTiming();
            BoardSetup::fromFen(board, kBenchPositions[i]);
            state.ResumeTiming();
            for (Move* m : lines[i]) {
                for (int r = 0; r < kRepeats; ++r)
                    moves += Vog::quiescenceMoves(Vog::movelists[0]);
                generated += kRepeats;
                board.doMove(m);
            }
        }
    }
    state.counters["positions/s"] =
        benchmark::Counter(static_cast<double>(generated), benchmark::Counter::kIsRate);
    state.counters["moves/position"] =
        static_cast<double>(moves) / static_cast<double>(generated > 0 ? generated : 1);
}
BENCHMARK(BM_QuiescenceMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
