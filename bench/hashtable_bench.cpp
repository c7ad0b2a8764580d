/*
 * Times lookups that find their key, lookups that do not, and the emptying and refilling of a
 * smaller table. Keys come from a seeded generator, so each run uses the same ones. The two lookup
 * benchmarks each build their own filled table once, before timing starts, and only read it
 * afterwards.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "board/hash_val_pool.hpp"
#include "board/hashtable64.hpp"

namespace {

// Keys spread like position keys: consecutive outputs of a 64-bit mixer.
std::vector<std::int64_t> makeKeys(std::size_t count, std::uint64_t seed) {
    std::vector<std::int64_t> keys(count);
    for (auto& key : keys) {
        seed += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        key = static_cast<std::int64_t>(z ^ (z >> 31));
    }
    return keys;
}

// The main table at its default size, filled to its whole pool as in a long search.
struct FullTable {
    // Members are initialised in declaration order, and the order matters: the pool needs the
    // table's size and address, and the stored keys need the pool's size.
    Hashtable64 table{300000};
    HashValPool pool{static_cast<std::int32_t>(table.data.size() * 3 / 2), &table, false};
    std::vector<std::int64_t> stored = makeKeys(static_cast<std::size_t>(pool.size), 1);
    std::vector<std::int64_t> absent = makeKeys(1 << 16, 2);

    FullTable() {
        for (std::int64_t key : stored)
            table.put(key, pool.getNext());
    }
};

void BM_GetHit(benchmark::State& state) {
    static const FullTable full;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(full.table.get(full.stored[i]));
        // The stride scatters the lookups instead of following insertion order. As 7919 is prime,
        // the walk reaches every key unless the key count is a multiple of it.
        i = (i + 7919) % full.stored.size();
    }
}
BENCHMARK(BM_GetHit);

void BM_GetMiss(benchmark::State& state) {
    static const FullTable full;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(full.table.get(full.absent[i]));
        // The mask works as a remainder because the list has 65536 entries, a power of two: index
        // 65535 is followed by 0.
        i = (i + 1) & (full.absent.size() - 1);
    }
}
BENCHMARK(BM_GetMiss);

void BM_PutAndClear(benchmark::State& state) {
    Hashtable64 table(6000);
    HashValPool pool(static_cast<std::int32_t>(table.data.size() * 3 / 2), &table, true);
    const std::vector<std::int64_t> keys = makeKeys(static_cast<std::size_t>(pool.size), 3);
    for (auto _ : state) {
        table.clear();
        pool.next = 0;
        for (std::int64_t key : keys)
            table.put(key, pool.getNext());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_PutAndClear);

}  // namespace
