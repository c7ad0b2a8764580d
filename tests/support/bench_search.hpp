#pragma once

// The fixed-depth search that tools/bench times, the signature test checks and the search
// benchmark measures: one procedure, so that all three count the same nodes.
#include <cstdint>
#include <iostream>
#include <sstream>

#include "board/chessboard.hpp"
#include "engine/killer_moves.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"

// The engine's default options, whatever ./settings.ini says, with the book and the
// thinking output off; whatever reading the settings file prints is discarded.
inline Settings benchSettings() {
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

struct BenchSearch {
    std::int64_t nodes;  // full-width and quiescence
    const Move* best;    // null when the search published none
};

// Sets one position up for a search to the depth given. Each position starts afresh, as
// after "new": no stored results, no killers. The quiescence table carries over, so the
// order of the positions counts.
inline void prepareBenchSearch(Vog& vog, Chessboard& board, const char* fen, int depth) {
    BoardSetup::fromFen(board, fen);
    Vog::clearHash();
    for (auto& row : KillerMoves::killers)
        for (Move*& slot : row)
            slot = nullptr;
    for (int& slot : KillerMoves::nextpos)
        slot = 0;
    vog.set(&board, depth);
    Vog::stop = false;
}

// Runs the search that prepareBenchSearch set up.
inline BenchSearch runBenchSearch(Vog& vog) {
    vog.run();
    return {std::int64_t{Vog::nodes} + std::int64_t{Vog::qnodes}, Vog::bestSoFar};
}
