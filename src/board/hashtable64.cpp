#include "board/hashtable64.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr std::int64_t MAX_BUCKETS = std::numeric_limits<std::int32_t>::max();

// Trial division by the odd numbers up to the square root; value is odd and above 2.
bool isPrime(std::int64_t value) {
    const auto limit = static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(value))));
    for (std::int64_t d = 3; d <= limit; d += 2) {
        if (value % d == 0) return false;
    }
    return true;
}

// A prime near the requested size, or just above it when the size is close to the next
// power of two. Worked in 64 bits: for requests near the 32-bit limit the power of two and
// the candidate pass it.
std::int32_t bucketCount(std::int32_t requested) {
    const std::int64_t s = requested;
    std::int64_t p = 2;
    while (p < s)
        p *= 2;
    const std::int64_t h = p / 2;
    std::int64_t x = (p + h) / 2;
    if (s > x) {
        const std::int64_t e = (p - h) / 4;
        x = s <= x + e ? s : p + e;
    }
    if (x <= 2) return 2;
    if (x % 2 == 0) ++x;
    while (x <= MAX_BUCKETS && !isPrime(x))
        x += 2;
    if (x > MAX_BUCKETS) {
        throw std::length_error("hash table size " + std::to_string(requested) +
                                " needs more buckets than a 32-bit count holds");
    }
    return static_cast<std::int32_t>(x);
}

}  // namespace

Hashtable64::Hashtable64(std::int32_t size)
    : mod(bucketCount(size)),
      reciprocal(~std::uint64_t{0} / static_cast<std::uint64_t>(mod)),
      wrapResidue((~std::uint64_t{0} % static_cast<std::uint64_t>(mod) + 1) %
                  static_cast<std::uint64_t>(mod)),
      block(static_cast<std::size_t>(mod), static_cast<std::size_t>(mod)) {
    const auto buckets = static_cast<std::size_t>(mod);
    data = std::span<HashValue*>(block.words, buckets);
    std::uninitialized_value_construct_n(data.begin(), buckets);
    // The summary's bytes start right after the last head.
    auto* const bytes = reinterpret_cast<std::uint8_t*>(block.words + buckets);
    summary = std::span<std::uint8_t>(bytes, buckets);
    std::uninitialized_value_construct_n(summary.begin(), summary.size());
}

Hashtable64::Block::Block(std::size_t heads, std::size_t summaryBytes)
    : count(heads + (summaryBytes + sizeof(HashValue*) - 1) / sizeof(HashValue*)),
      words(HugePageAllocator<HashValue*>().allocate(count)) {}

void Hashtable64::clear() {
    std::fill(data.begin(), data.end(), nullptr);
    std::fill(summary.begin(), summary.end(), 0);
    entries = 0;
}

void Hashtable64::put(std::int64_t key, HashValue* entry) {
    if (entry == nullptr) throw std::invalid_argument("Hashtable64::put: no entry to store");
    const auto bucket = static_cast<std::size_t>(hashFunction(key));
    HashValue*& head = data[bucket];
    summary[bucket] |= summaryBit(key);
    entry->key = key;
    entry->next = head;
    head = entry;
    // Only a statistic; it must not overflow however long the table goes uncleared.
    if (entries < std::numeric_limits<std::int32_t>::max()) ++entries;
}
