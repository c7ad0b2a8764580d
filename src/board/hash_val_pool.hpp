#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "board/hash_value.hpp"
#include "board/huge_page_allocator.hpp"

class Hashtable64;

// A 32-bit count that the search thread advances while a front end reads it for the table
// use: atomic, but only with relaxed loads and stores, since it sits in the search's hot
// path and no other data is published through it.
class RelaxedCount {
  public:
    RelaxedCount(std::int32_t initial = 0) : value(initial) {}
    RelaxedCount(const RelaxedCount& other) : value(other) {}
    RelaxedCount& operator=(const RelaxedCount& other) { return *this = std::int32_t{other}; }
    RelaxedCount& operator=(std::int32_t v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    operator std::int32_t() const { return value.load(std::memory_order_relaxed); }

  private:
    std::atomic<std::int32_t> value;
};

// A fixed array of transposition-table entries handed out in order, so that storing results
// during a search allocates nothing. The owner resets next to 0 only together with clearing
// the table it serves, so a reused entry is never still linked into a chain.
class HashValPool {
  public:
    // entryCount below 0 gives an empty pool. table and quiescence name the table this pool
    // serves; the pool does not use them.
    HashValPool(std::int32_t entryCount, Hashtable64* table, bool quiescence);

    // Entries are linked into a table by address: a copy would hand out different ones.
    HashValPool(const HashValPool&) = delete;
    HashValPool& operator=(const HashValPool&) = delete;
    HashValPool(HashValPool&&) = default;
    HashValPool& operator=(HashValPool&&) = default;

    // The next unused entry, or null once all have been handed out.
    HashValue* getNext();

  private:
    std::vector<HashValue, HugePageAllocator<HashValue>> pool;

  public:
    RelaxedCount next = 0;
    std::int32_t size = 0;
};
