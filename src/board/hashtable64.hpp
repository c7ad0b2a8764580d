#pragma once

#include <cstdint>
#include <vector>

#include "board/hash_value.hpp"

class Chessboard;

// Chained hash table keyed by 64-bit position keys, used for both transposition tables.
// It owns only its bucket array; entries come from the caller (normally a HashValPool).
class Hashtable64 {
public:
    // Zobrist tables: fixed constants, distinct and non-zero. Key arithmetic is unsigned;
    // keys are converted to signed only where they are compared, divided or printed.
    static const std::uint64_t zobrist[12][64];  // [pieceToInt][square index]
    static const std::uint64_t CASTLE_RIGHTS[16];  // [CastleStatus::nr]
    static const std::uint64_t EP_FILES[10];  // [board column]; columns 2 to 9 are used
    static constexpr std::uint64_t WHITE_TURN_KEY = 0xb5bd10e80dd3bd0fULL;

    // White p r n b k q are rows 0 to 5, Black P R N B K Q rows 6 to 11; anything else 0.
    static int pieceToInt(char16_t letter);
    // Full position key of a board; whiteToMove, not the board's own flag, decides the
    // side-to-move term.
    static std::int64_t hashKey(const Chessboard& board, bool whiteToMove);
    // Full key over the pawns alone.
    static std::int64_t pawnHashKey(const Chessboard& board);

    explicit Hashtable64(std::int32_t size);

    void clear();
    HashValue* get(std::int64_t key) const;
    void put(std::int64_t key, HashValue* entry);
    std::int32_t hashFunction(std::int64_t key) const;

    std::vector<HashValue*> data;  // bucket heads; its length is the bucket count

private:
    std::int32_t mod;
    std::int32_t entries = 0;
};
