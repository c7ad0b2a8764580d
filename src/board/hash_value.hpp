#pragma once

#include <cstdint>

#include "board/move.hpp"

// A transposition-table entry; node types 0 exact, 1 upper bound, 2 lower bound.
struct HashValue {
    HashValue* next = nullptr;
    Move* move = nullptr;
    Move* nextBestMove = nullptr;
    float score = 0.0f;
    std::int32_t depth = 0;
    std::int32_t nodetype = 0;
    std::int64_t key = 0;

    void set(Move* bestMove, Move* secondMove, float value, std::int32_t remainingDepth,
             std::int32_t type) {
        move = bestMove;
        nextBestMove = secondMove;
        score = value;
        depth = remainingDepth;
        nodetype = type;
    }
};
