#include "board/hash_val_pool.hpp"

#include <algorithm>
#include <cstddef>

HashValPool::HashValPool(std::int32_t entryCount, Hashtable64* /*table*/, bool /*quiescence*/)
    : pool(static_cast<std::size_t>(std::max<std::int32_t>(entryCount, 0))),
      size(std::max<std::int32_t>(entryCount, 0)) {}

HashValue* HashValPool::getNext() {
    // next and size are public, so check against the array itself as well.
    if (next < 0 || next >= size || static_cast<std::size_t>(next) >= pool.size()) return nullptr;
    return &pool[static_cast<std::size_t>(next++)];
}
