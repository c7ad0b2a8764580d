#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "board/hash_value.hpp"
#include "board/huge_page_allocator.hpp"

class Chessboard;

// The Zobrist row of a letter, as Hashtable64::pieceToInt gives it.
constexpr int zobristRow(char16_t letter) {
    // Only ASCII letters count: lower case is White, upper case Black.
    const bool upper = letter >= u'A' && letter <= u'Z';
    const char16_t folded = upper ? static_cast<char16_t>(letter - u'A' + u'a') : letter;
    int row = 0;
    switch (folded) {
        case u'r':
            row = 1;
            break;
        case u'n':
            row = 2;
            break;
        case u'b':
            row = 3;
            break;
        case u'k':
            row = 4;
            break;
        case u'q':
            row = 5;
            break;
        default:
            break;
    }
    return upper ? row + 6 : row;
}

inline constexpr auto kZobristRows = [] {
    std::array<std::int8_t, 128> rows{};
    for (char16_t c = 0; c < rows.size(); ++c)
        rows[c] = static_cast<std::int8_t>(zobristRow(c));
    return rows;
}();

// Chained hash table keyed by 64-bit position keys, used for both transposition tables.
// It owns only its bucket heads and key summary; entries come from the caller (normally a
// HashValPool).
class Hashtable64 {
  public:
    // Zobrist tables: fixed constants, distinct and non-zero. Key arithmetic is unsigned;
    // keys are converted to signed only where they are compared, divided or printed.
    static const std::uint64_t zobrist[12][64];    // [pieceToInt][square index]
    static const std::uint64_t CASTLE_RIGHTS[16];  // [CastleStatus::nr]
    static const std::uint64_t EP_FILES[10];       // [board column]; columns 2 to 9 are used
    static constexpr std::uint64_t WHITE_TURN_KEY = 0xb5bd10e80dd3bd0fULL;

    // White p r n b k q are rows 0 to 5, Black P R N B K Q rows 6 to 11; anything else 0.
    static int pieceToInt(char16_t letter) {
        // Looked up: every key update asks for it, and the switch costs branches.
        return letter < kZobristRows.size() ? kZobristRows[letter] : zobristRow(letter);
    }
    // Full position key of a board; whiteToMove, not the board's own flag, decides the
    // side-to-move term.
    static std::int64_t hashKey(const Chessboard& board, bool whiteToMove);
    // Full key over the pawns alone.
    static std::int64_t pawnHashKey(const Chessboard& board);

    explicit Hashtable64(std::int32_t size);
    // data and the summary point into the table's own block.
    Hashtable64(const Hashtable64&) = delete;
    Hashtable64& operator=(const Hashtable64&) = delete;

    void clear();
    HashValue* get(std::int64_t key) const {
        const auto bucket = static_cast<std::size_t>(hashFunction(key));
        // Most probes miss: the bucket's key summary, small enough to stay in cache, settles
        // nearly all of them before the far larger head array is read.
        if ((summary[bucket] & summaryBit(key)) == 0) return nullptr;
        for (HashValue* entry = data[bucket]; entry != nullptr; entry = entry->next) {
            if (entry->key == key) return entry;
        }
        return nullptr;
    }
    void put(std::int64_t key, HashValue* entry);
    // The remainder of the signed key by the bucket count, made non-negative.
    std::int32_t hashFunction(std::int64_t key) const {
        // A negative key is its unsigned pattern less 2^64, so its residue is that of the
        // pattern less wrapResidue. Masks instead of branches: half of all keys are negative.
        const auto u = static_cast<std::uint64_t>(key);
        const auto m = static_cast<std::uint64_t>(mod);
        const std::uint64_t r = reduce(u);
        const std::uint64_t adjust = wrapResidue & (0 - (u >> 63));
        const std::uint64_t borrow = m & (0 - static_cast<std::uint64_t>(r < adjust));
        return static_cast<std::int32_t>(r - adjust + borrow);
    }
    // Starts loading the bucket head and key summary of key, for a probe that follows shortly.
    void prefetch(std::int64_t key) const {
        const auto bucket = static_cast<std::size_t>(hashFunction(key));
        __builtin_prefetch(&summary[bucket]);
        __builtin_prefetch(&data[bucket]);
    }
    // Starts loading the first entry of key's chain if the probe will walk it; the bucket
    // should be loaded already.
    void prefetchEntry(std::int64_t key) const {
        const auto bucket = static_cast<std::size_t>(hashFunction(key));
        if ((summary[bucket] & summaryBit(key)) == 0) return;
        if (const HashValue* head = data[bucket]) __builtin_prefetch(head);
    }

    // Bucket heads; their length is the bucket count. Entries are linked only through put.
    std::span<HashValue*> data;

  private:
    // u mod the bucket count without a division. Since reciprocal lies within 1 below
    // 2^64 / mod, the estimate q lies within 2 below u / mod and never above it: it is the
    // true quotient or one less, so one subtraction corrects the remainder.
    std::uint64_t reduce(std::uint64_t u) const {
        __extension__ using Wide = unsigned __int128;
        const auto m = static_cast<std::uint64_t>(mod);
        const auto q = static_cast<std::uint64_t>((static_cast<Wide>(u) * reciprocal) >> 64);
        std::uint64_t r = u - q * m;
        if (r >= m) r -= m;
        return r;
    }

    // A byte per bucket: one bit for each value of the key's top three bits, which the bucket
    // index leaves free.
    static std::uint8_t summaryBit(std::int64_t key) {
        return static_cast<std::uint8_t>(1u << (static_cast<std::uint64_t>(key) >> 61));
    }

    std::int32_t mod;
    std::int32_t entries = 0;
    std::uint64_t reciprocal;   // floor((2^64 - 1) / mod), at least 2^64 / mod - 1
    std::uint64_t wrapResidue;  // 2^64 mod mod

    // The bucket heads, then the key summary, in one allocation: on huge pages the summary
    // fits in the room that the heads leave in their last page, so it takes no memory of its
    // own and, like the heads, is reached without misses in the address-translation cache.
    class Block {
      public:
        Block(std::size_t heads, std::size_t summaryBytes);
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block() { HugePageAllocator<HashValue*>().deallocate(words, count); }

        std::size_t count;
        HashValue** words;
    };

    Block block;
    // Per bucket, the summary bits of every key put there since the last clear: a clear bit
    // proves the key absent. Entries leave a chain only through clear, so it never misleads.
    std::span<std::uint8_t> summary;
};
