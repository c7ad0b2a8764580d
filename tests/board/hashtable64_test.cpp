#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "board/hash_val_pool.hpp"
#include "board/hashtable64.hpp"

namespace {

constexpr std::int64_t INT64_LOW = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t INT64_HIGH = std::numeric_limits<std::int64_t>::max();

TEST(Hashtable64, BucketCountForRequestedSizes) {
    const struct {
        std::int32_t requested;
        std::size_t buckets;
    } cases[] = {
        {300000, 393241}, {6000, 6151}, {1000, 1153}, {100000, 100003},
        {100, 101},       {4, 5},       {3, 3},       {2, 2},
        {1, 2},           {0, 2},       {-1, 2},      {std::numeric_limits<std::int32_t>::min(), 2},
    };
    for (const auto& c : cases) {
        const Hashtable64 table(c.requested);
        EXPECT_EQ(table.data.size(), c.buckets) << "requested " << c.requested;
        for (const HashValue* head : table.data)
            ASSERT_EQ(head, nullptr);
    }
}

TEST(Hashtable64, RequestBeyondA32BitBucketCountIsRefused) {
    // Near the 32-bit limit the rule asks for 2^31 + 2^28 buckets, more than the count holds.
    EXPECT_THROW(Hashtable64(std::numeric_limits<std::int32_t>::max()), std::length_error);
    EXPECT_THROW(Hashtable64(1879048193), std::length_error);
}

TEST(Hashtable64, HashFunctionIsAlwaysABucketIndex) {
    const Hashtable64 table(6000);  // 6151 buckets
    const struct {
        std::int64_t key;
        std::int32_t bucket;
    } cases[] = {
        {0, 0},        {-1, 6150},         {6151, 0},         {-6151, 0},     {6152, 1},
        {-6152, 6150}, {INT64_HIGH, 2214}, {INT64_LOW, 3936}, {-12345, 6108},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.hashFunction(c.key), c.bucket) << "key " << c.key;
    }
}

TEST(Hashtable64, BucketIndexEqualsTheSignedRemainder) {
    // The index is computed without a division; it must agree with the plain remainder for
    // every bucket count, the power of two 2 included, and for keys near every boundary.
    const std::int32_t requests[] = {0, 3, 4, 6000, 300000, 5000000};
    for (std::int32_t requested : requests) {
        const Hashtable64 table(requested);
        const auto mod = static_cast<std::int64_t>(table.data.size());
        auto expected = [mod](std::int64_t key) {
            const std::int64_t r = key % mod;
            return static_cast<std::int32_t>(r < 0 ? r + mod : r);
        };
        std::uint64_t z = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(mod);
        for (int i = 0; i < 20000; ++i) {
            z ^= z << 13;
            z ^= z >> 7;
            z ^= z << 17;
            const std::int64_t key = static_cast<std::int64_t>(z);
            ASSERT_EQ(table.hashFunction(key), expected(key)) << "mod " << mod << " key " << key;
        }
        const std::int64_t edges[] = {0,
                                      1,
                                      -1,
                                      mod - 1,
                                      mod,
                                      mod + 1,
                                      -mod,
                                      -mod - 1,
                                      -mod + 1,
                                      INT64_HIGH,
                                      INT64_LOW,
                                      INT64_HIGH - 1,
                                      INT64_LOW + 1,
                                      INT64_HIGH - mod,
                                      INT64_LOW + mod,
                                      (INT64_HIGH / mod) * mod,
                                      (INT64_LOW / mod) * mod};
        for (std::int64_t key : edges)
            EXPECT_EQ(table.hashFunction(key), expected(key)) << "mod " << mod << " key " << key;
    }
}

TEST(Hashtable64, NewestEntryOfAKeyWins) {
    Hashtable64 table(100);
    HashValue older;
    HashValue newer;
    table.put(42, &older);
    table.put(42, &newer);
    EXPECT_EQ(table.get(42), &newer);
    EXPECT_EQ(newer.next, &older);  // put never drops the older entry
    EXPECT_EQ(newer.key, 42);
    EXPECT_EQ(older.key, 42);
}

TEST(Hashtable64, GetWalksTheWholeChain) {
    Hashtable64 table(100);  // 101 buckets: 7, 108 and -94 all fall in bucket 7
    HashValue oldest;
    HashValue middle;
    HashValue newest;
    table.put(7, &oldest);
    table.put(108, &middle);
    table.put(-94, &newest);
    ASSERT_EQ(table.data[7], &newest);
    EXPECT_EQ(table.get(7), &oldest);
    EXPECT_EQ(table.get(108), &middle);
    EXPECT_EQ(table.get(-94), &newest);
    EXPECT_EQ(table.get(209), nullptr);
}

TEST(Hashtable64, KeysSharingTheLow32BitsAreDifferentKeys) {
    Hashtable64 table(6000);
    // 2^32 is divisible by no odd prime, so pick a shift of the high half that keeps the bucket.
    const std::int64_t stored = 0x12345678;
    const std::int64_t other = stored + (std::int64_t{6151} << 32);
    ASSERT_EQ(static_cast<std::uint32_t>(stored), static_cast<std::uint32_t>(other));
    ASSERT_EQ(table.hashFunction(stored), table.hashFunction(other));
    HashValue entry;
    table.put(stored, &entry);
    EXPECT_EQ(table.get(other), nullptr);
    EXPECT_EQ(table.get(stored), &entry);
}

// Probes that the buckets' key summaries settle must agree with a walk of the chains: random
// keys in a small table give long chains, full summaries and keys that share a bucket and
// their top bits with a stored one; the same again after a clear.
TEST(Hashtable64, ProbesAgreeWithAFullRecordOfWhatWasPut) {
    Hashtable64 table(100);
    std::vector<HashValue> entries(3000);
    std::mt19937_64 random(16);
    for (int round = 0; round < 2; ++round) {
        std::map<std::int64_t, HashValue*> stored;
        std::vector<std::int64_t> absent;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto key = static_cast<std::int64_t>(random());
            // Every third key is only probed; some of the stored ones are stored twice.
            if (i % 3 == 0) {
                absent.push_back(key);
                absent.push_back(key ^ (std::int64_t{101} << 20));  // same top bits
                continue;
            }
            const std::int64_t put = i % 7 == 0 && !stored.empty() ? stored.begin()->first : key;
            table.put(put, &entries[i]);
            stored[put] = &entries[i];
        }
        for (const auto& [key, entry] : stored)
            ASSERT_EQ(table.get(key), entry) << "key " << key;
        for (std::int64_t key : absent) {
            if (stored.count(key) == 0) {
                ASSERT_EQ(table.get(key), nullptr) << "key " << key;
            }
        }
        table.clear();
        for (const auto& [key, entry] : stored)
            ASSERT_EQ(table.get(key), nullptr) << "key " << key;
    }
}

TEST(Hashtable64, ClearEmptiesEveryBucket) {
    Hashtable64 table(100);
    HashValue entries[5];
    const std::int64_t keys[] = {0, -1, 101, INT64_LOW, INT64_HIGH};
    for (int i = 0; i < 5; ++i)
        table.put(keys[i], &entries[i]);
    table.clear();
    for (std::int64_t key : keys)
        EXPECT_EQ(table.get(key), nullptr) << "key " << key;
    for (const HashValue* head : table.data)
        ASSERT_EQ(head, nullptr);
    // The table is usable again, and the cleared entries are left as they were.
    EXPECT_EQ(entries[4].key, INT64_HIGH);
    table.put(5, &entries[0]);
    EXPECT_EQ(table.get(5), &entries[0]);
    EXPECT_EQ(entries[0].next, nullptr);
}

TEST(Hashtable64, PutWithoutAnEntryIsRefused) {
    Hashtable64 table(100);
    EXPECT_THROW(table.put(1, nullptr), std::invalid_argument);
    EXPECT_EQ(table.get(1), nullptr);
}

TEST(Hashtable64, PieceRows) {
    const struct {
        char16_t letter;
        int row;
    } cases[] =
        {
            {u'p', 0},      {u'r', 1},      {u'n', 2}, {u'b', 3}, {u'k', 4},  {u'q', 5},
            {u'P', 6},      {u'R', 7},      {u'N', 8}, {u'B', 9}, {u'K', 10}, {u'Q', 11},
            {u'.', 0},      {u'+', 0},      {u'x', 0}, {u'X', 6}, {u'\0', 0}, {u'\u00c0', 0},
            {u'\u0152', 0}, {u'\uff2b', 0},  // Latin capitals beyond ASCII are no piece letters
        };
    for (const auto& c : cases) {
        EXPECT_EQ(Hashtable64::pieceToInt(c.letter), c.row)
            << "letter U+" << std::hex << static_cast<int>(c.letter);
    }
}

TEST(HashValPool, HandsOutEachEntryOnceUntilReset) {
    Hashtable64 table(100);
    HashValPool pool(3, &table, false);
    EXPECT_EQ(pool.size, 3);
    EXPECT_EQ(pool.next, 0);
    HashValue* first = pool.getNext();
    HashValue* second = pool.getNext();
    HashValue* third = pool.getNext();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    EXPECT_EQ(pool.getNext(), nullptr);
    EXPECT_EQ(pool.getNext(), nullptr);
    EXPECT_EQ(pool.next, 3);
    pool.next = 0;
    EXPECT_EQ(pool.getNext(), first);
}

TEST(HashValPool, NewEntriesAreEmpty) {
    HashValPool pool(2, nullptr, true);
    for (HashValue* entry = pool.getNext(); entry != nullptr; entry = pool.getNext()) {
        EXPECT_EQ(entry->next, nullptr);
        EXPECT_EQ(entry->move, nullptr);
        EXPECT_EQ(entry->nextBestMove, nullptr);
        EXPECT_EQ(entry->score, 0.0f);
        EXPECT_EQ(entry->depth, 0);
        EXPECT_EQ(entry->nodetype, 0);
        EXPECT_EQ(entry->key, 0);
    }
}

TEST(HashValPool, OutOfRangeCountersGiveNoEntry) {
    HashValPool empty(0, nullptr, false);
    EXPECT_EQ(empty.getNext(), nullptr);
    HashValPool negative(-5, nullptr, false);
    EXPECT_EQ(negative.size, 0);
    EXPECT_EQ(negative.getNext(), nullptr);
    // The counters are public; a bad value must not reach past the array.
    HashValPool pool(2, nullptr, false);
    pool.next = -1;
    EXPECT_EQ(pool.getNext(), nullptr);
    pool.next = 0;
    pool.size = 10;
    EXPECT_NE(pool.getNext(), nullptr);
    EXPECT_NE(pool.getNext(), nullptr);
    EXPECT_EQ(pool.getNext(), nullptr);
}

}  // namespace

// Large tables start on a huge-page boundary so that the kernel can back them with huge
// pages; small ones come from ordinary memory. Both read back what was stored.
TEST(HugePageAllocator, AlignsLargeArraysAndKeepsSmallOnesOrdinary) {
    const Hashtable64 large(300000);
    const auto address = reinterpret_cast<std::uintptr_t>(large.data.data());
    EXPECT_EQ(address % HugePageAllocator<HashValue*>::kHugePage, 0u);
    for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, std::size_t{300000}}) {
        std::vector<HashValue, HugePageAllocator<HashValue>> entries(count);
        entries.back().depth = -9999;
        entries.front().nodetype = 2;
        EXPECT_EQ(entries.back().depth, -9999) << count;
        EXPECT_EQ(entries.front().nodetype, 2) << count;
    }
}
