#include "board/hash_val_pool.hpp"

#include <algorithm>
#include <cstddef>

HashValPool::HashValPool(std::int32_t entryCount, Hashtable64* /*table*/, bool /*quiescence*/)
    : pool(static_cast<std::size_t>(std::max<std::int32_t>(entryCount, 0))),
      size(std::max<std::int32_t>(entryCount, 0)) {}

HashValue* HashValPool::getNext() {
    // next and size are public, so check against the array itself as well.
    const std::int32_t at = next;
    if (at < 0 || at >= size || static_cast<std::size_t>(at) >= pool.size()) return nullptr;
    next = at + 1;
    return &pool[static_cast<std::size_t>(at)];
}
