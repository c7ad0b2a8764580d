#pragma once

#include <cstdint>
#include <vector>

#include "board/hash_value.hpp"

class Hashtable64;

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
    std::vector<HashValue> pool;

  public:
    std::int32_t next = 0;
    std::int32_t size = 0;
};
