#pragma once

#include <cstdint>

#include "board/move.hpp"

// A transposition-table entry; node types 0 exact, 1 upper bound, 2 lower bound. Depths run
// from the quiescence mark -9999 to a few hundred, so narrow fields hold them and an entry
// takes 40 bytes instead of 48. What a probe reads comes first, within 24 bytes: entries lie
// at 40-byte steps, so the probe's part of one spans two cache lines less often.
struct HashValue {
    HashValue* next = nullptr;
    std::int64_t key = 0;
    float score = 0.0f;
    std::int16_t depth = 0;
    std::int8_t nodetype = 0;
    Move* move = nullptr;
    Move* nextBestMove = nullptr;

    void set(Move* bestMove, Move* secondMove, float value, std::int32_t remainingDepth,
             std::int32_t type) {
        move = bestMove;
        nextBestMove = secondMove;
        score = value;
        depth = static_cast<std::int16_t>(remainingDepth);
        nodetype = static_cast<std::int8_t>(type);
    }
};
static_assert(sizeof(HashValue) == 40);
