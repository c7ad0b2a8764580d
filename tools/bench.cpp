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
#include <sstream>
#include <string>

#include "board/chessboard.hpp"
#include "engine/killer_moves.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/bench_positions.hpp"
#include "support/board_setup.hpp"

namespace {

constexpr int kDefaultDepth = 8;

// The engine's default options, whatever ./settings.ini says, and no output while searching.
Settings benchSettings() {
    std::ostringstream discarded;
    std::streambuf* out = std::cout.rdbuf(discarded.rdbuf());
    std::streambuf* err = std::cerr.rdbuf(discarded.rdbuf());
    Settings settings;
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    settings.hashsize = 300000;
    settings.contempt = 0.75f;
    settings.postThinking = false;
    settings.useBook = false;
    settings.useNullMove = true;
    settings.useFutility = true;
    settings.useExtFutility = true;
    settings.useLMR = true;
    settings.usePVS = true;
    settings.valuesAbsolute = false;
    return settings;
}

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
            BoardSetup::fromFen(board, fen);
            // Each position starts afresh, as after "new": no stored results, no killers.
            Vog::clearHash();
            for (auto& row : KillerMoves::killers)
                for (Move*& slot : row)
                    slot = nullptr;
            for (int& slot : KillerMoves::nextpos)
                slot = 0;
            vog.set(&board, depth);
            Vog::stop = false;
            const auto start = std::chrono::steady_clock::now();
            vog.run();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::int64_t nodes = std::int64_t{Vog::nodes} + std::int64_t{Vog::qnodes};
            totalNodes += nodes;
            totalSeconds += seconds;
            const Move* best = Vog::bestSoFar;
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
