#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>
#include <vector>

#include "board/hashtable64.hpp"

namespace {

std::vector<std::uint64_t> allTableKeys() {
    std::vector<std::uint64_t> keys;
    for (const auto& row : Hashtable64::zobrist)
        keys.insert(keys.end(), row, row + 64);
    for (std::uint64_t key : Hashtable64::CASTLE_RIGHTS)
        keys.push_back(key);
    for (std::uint64_t key : Hashtable64::EP_FILES)
        keys.push_back(key);
    return keys;
}

TEST(ZobristKeys, TellingEntriesHaveTheirFixedValues) {
    // Opening books are indexed by these keys, so they must never change.
    EXPECT_EQ(Hashtable64::zobrist[0][0], 0x155e4297dd130b03ULL);
    EXPECT_EQ(Hashtable64::zobrist[4][4], 0x3a51e8fcbdfdded8ULL);
    EXPECT_EQ(Hashtable64::zobrist[11][63], 0x88ecea8b55ba5ad9ULL);
    EXPECT_EQ(Hashtable64::CASTLE_RIGHTS[0], 0xf684e35b1572d260ULL);
    EXPECT_EQ(Hashtable64::CASTLE_RIGHTS[15], 0x9fd46639fa6b0af8ULL);
    EXPECT_EQ(Hashtable64::EP_FILES[2], 0x23411d2924d3b893ULL);
    EXPECT_EQ(Hashtable64::WHITE_TURN_KEY, 0xb5bd10e80dd3bd0fULL);
}

TEST(ZobristKeys, AllKeysAreDistinctAndNonZero) {
    std::vector<std::uint64_t> keys = allTableKeys();
    ASSERT_EQ(keys.size(), 794u);
    keys.push_back(Hashtable64::WHITE_TURN_KEY);
    const std::set<std::uint64_t> distinct(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), keys.size());
    EXPECT_EQ(distinct.count(0), 0u);
}

TEST(ZobristKeys, KeysAreWellMixed) {
    // Every bit is set in roughly half the keys, and no key is nearly empty or full: a table
    // of counters or patterned values would fail this.
    const std::vector<std::uint64_t> keys = allTableKeys();
    for (int bit = 0; bit < 64; ++bit) {
        int set = 0;
        for (std::uint64_t key : keys)
            set += static_cast<int>((key >> bit) & 1u);
        EXPECT_GT(set, 794 * 40 / 100) << "bit " << bit;
        EXPECT_LT(set, 794 * 60 / 100) << "bit " << bit;
    }
    for (std::uint64_t key : keys) {
        EXPECT_GE(std::popcount(key), 12) << std::hex << key;
        EXPECT_LE(std::popcount(key), 52) << std::hex << key;
    }
}

}  // namespace
