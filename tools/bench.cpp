// bench [depth]: searches a fixed set of positions to a fixed depth, one after another, and
// prints the nodes (full-width and quiescence) and the nodes per second of each and in
// total. A search limited by depth alone is deterministic, so the total node count is a
// signature of the search: a change that only makes the engine faster must keep it.
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>

#include "board/chessboard.hpp"
#include "engine/vog.hpp"
#include "support/bench_positions.hpp"
#include "support/bench_search.hpp"

namespace {

constexpr int kDefaultDepth = 8;

std::int64_t perSecond(std::int64_t nodes, double seconds) {
    return seconds > 0.0 ? static_cast<std::int64_t>(static_cast<double>(nodes) / seconds) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = kDefaultDepth;
    if (argc > 2) {
        std::cerr << "usage: bench [depth]" << std::endl;
        return 2;
    }
    if (argc == 2) {
        try {
            depth = std::stoi(argv[1]);
        } catch (const std::exception&) {
            depth = 0;
        }
        if (depth < 2 || depth > 79) {
            std::cerr << "bench: depth must be a number from 2 to 79: " << argv[1] << std::endl;
            return 2;
        }
    }
    // The board reads its move files from the working directory.
    if (!std::filesystem::exists("wqmoves.bin")) std::filesystem::current_path(VOG_RUN_DIR);
    try {
        Vog vog(benchSettings());
        Chessboard board;
        std::int64_t totalNodes = 0;
        double totalSeconds = 0.0;
        int number = 0;
        for (const char* fen : kBenchPositions) {
            ++number;
            prepareBenchSearch(vog, board, fen, depth);
            const auto start = std::chrono::steady_clock::now();
            const BenchSearch result = runBenchSearch(vog);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::int64_t nodes = result.nodes;
            totalNodes += nodes;
            totalSeconds += seconds;
            const Move* best = result.best;
            std::cout << "position " << std::setw(2) << number << "  nodes " << std::setw(10)
                      << nodes << "  time " << std::fixed << std::setprecision(3) << seconds
                      << " s  nps " << std::setw(8) << perSecond(nodes, seconds) << "  best "
                      << (best != nullptr ? best->toString() : std::string("none")) << "  " << fen
                      << std::endl;
        }
        std::cout << "depth " << depth << "  total nodes " << totalNodes << "  time " << std::fixed
                  << std::setprecision(3) << totalSeconds << " s  nps "
                  << perSecond(totalNodes, totalSeconds) << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "bench: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
