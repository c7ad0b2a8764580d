/*
 * Checks how search results are stored in two hash tables, each backed by a fixed pool of entries,
 * and what happens once a pool is used up. The tables, pools and overflow list are static members
 * of Vog, so a test first calls construct(), then at() to choose the current key, then stores and
 * reads the entry back by that key. A used-up main pool lets a few valuable results into the
 * overflow list, while a used-up quiescence pool is emptied and started again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "board/chessboard.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

// The store operations on tables of a chosen size. The position key is written straight
// into the board's key history, so any key can stand for "the current position".
class TranspositionStoreTest : public EngineStateTest {
  protected:
    WorkFolder folder;
    Chessboard board;
    // Distinct records: stored moves are told apart by identity.
    Move a{3, 6, 5, 6, u'p', u'.', u'.', false, false, false};
    Move b{2, 7, 4, 8, u'n', u'.', u'.', false, false, false};
    Move c{2, 3, 4, 4, u'n', u'.', u'.', false, false, false};
    Move d{3, 5, 4, 5, u'p', u'.', u'.', false, false, false};

    // hashsize 4 gives 5 buckets and a main pool of 7 entries.
    void construct(std::int32_t hashsize = 4) {
        folder.write("settings.ini", "useBook=false\n");
        Settings settings;
        // The size is set on the object after the settings are read and before Vog is built from
        // them, because construction sizes the table and its pool.
        settings.hashsize = hashsize;
        // The object itself goes away when this function returns; the tests work on the static
        // members it has filled.
        Vog vog(settings);
        // The store calls take no key and read it from this board. The board is a fixture member,
        // so the pointer stays valid for the whole test.
        Vog::cb = &board;
    }

    // The current position's key sits at index movenr - 1. The check confirms that the board
    // reports exactly the key written there; an ASSERT needs a function that returns void.
    void at(std::int64_t key) {
        board.hashKey[board.movenr - 1] = static_cast<std::uint64_t>(key);
        ASSERT_EQ(board.getHashKey(), key);
    }

    // Both lookups give null for a key that is not in the table, which the tests use to show that
    // a result was refused or dropped.
    static HashValue* mainEntry(std::int64_t key) { return Vog::htable64->get(key); }
    static HashValue* quiescenceEntry(std::int64_t key) { return Vog::qTable->get(key); }

    // Hands out the whole main pool to keys 1 to 7.
    void useUpMainPool() {
        for (std::int64_t key = 1; key <= 7; ++key) {
            at(key);
            Vog::storeHash(0.5f, 3, &a, 0, nullptr, Vog::htable64.get());
        }
        // next counts the entries handed out, so when it equals size there is none left and
        // another new key has to go elsewhere.
        ASSERT_EQ(Vog::hashpool->next, Vog::hashpool->size);
    }
};

TEST_F(TranspositionStoreTest, SmallTableHasFiveBucketsAndSevenPooledEntries) {
    construct();
    EXPECT_EQ(Vog::htable64->data.size(), 5u);
    // The pool has one and a half times as many entries as the table has buckets, cut to a whole
    // number: 5 * 1.5 = 7.5 gives 7. The quiescence pool of 9226 does not follow hashsize; the
    // default options give the same number.
    EXPECT_EQ(Vog::hashpool->size, 7);
    EXPECT_EQ(Vog::qpool->size, 9226);
}

TEST_F(TranspositionStoreTest, ANewResultFillsTheNextPoolEntry) {
    construct();
    at(42);
    Vog::storeHash(1.25f, 6, &a, 2, &b, Vog::htable64.get());
    HashValue* entry = mainEntry(42);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Vog::hashpool->next, 1);
    EXPECT_EQ(entry->key, 42);
    EXPECT_EQ(entry->move, &a);
    EXPECT_EQ(entry->nextBestMove, &b);
    EXPECT_EQ(entry->score, 1.25f);
    EXPECT_EQ(entry->depth, 6);
    EXPECT_EQ(entry->nodetype, 2);
    EXPECT_EQ(quiescenceEntry(42), nullptr);
    EXPECT_TRUE(Vog::overflowEntries.empty());
}

TEST_F(TranspositionStoreTest, AnExistingEntryIsKeptOrUpdatedInPlace) {
    const float mate = -std::numeric_limits<float>::max();
    // The rule behind the cases: an old entry stays as it is when it is deeper than the new
    // result, unless it has no move and the new result brings one. So an entry of depth 6 without
    // a move gives way even to depth 2 with a move. Equal depth counts as an update.
    const struct {
        const char* what;
        int oldDepth;
        bool oldMoves;  // the entry holds a and b
        float score;
        int depth;
        Move* move;
        Move* second;
        // An update replaces score, depth and node type together. The two moves are judged
        // separately: a null one leaves the stored move in place, so c with no second move over a
        // and b ends as c and b.
        bool updated;
        Move* expectedMove;
        Move* expectedSecond;
    } cases[] = {
        {"deeper entry with a move, new exact result with a move", 6, true, 2.0f, 5, &c, &d, false,
         &a, &b},
        {"deeper entry with a move, new result without one", 6, true, 2.0f, 5, nullptr, nullptr,
         false, &a, &b},
        {"deeper entry without a move, new result without one", 6, false, 2.0f, 5, nullptr, nullptr,
         false, nullptr, nullptr},
        {"deeper entry without a move, shallower result with one", 6, false, 2.0f, 2, &c, &d, true,
         &c, &d},
        {"equal depth, no new moves: the old ones survive", 5, true, 2.0f, 5, nullptr, nullptr,
         true, &a, &b},
        {"equal depth, new moves", 5, true, 2.0f, 5, &c, &d, true, &c, &d},
        {"equal depth, only a new first move", 5, true, 2.0f, 5, &c, nullptr, true, &c, &b},
        {"shallower entry, new result without moves", 3, true, 2.0f, 5, nullptr, nullptr, true, &a,
         &b},
        {"mate over a shallower entry", 7, true, mate, 79, nullptr, nullptr, true, &a, &b},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // The tables are static, so without a reset the entry for key 9 from the previous case
        // would still be found and updated.
        resetEngineState();
        construct();
        at(9);
        // The first store uses score 1 and node type 1, the second one other scores and node type
        // 0, so the fields show which of the two results the entry holds.
        Vog::storeHash(1.0f, t.oldDepth, t.oldMoves ? &a : nullptr, 1, t.oldMoves ? &b : nullptr,
                       Vog::htable64.get());
        HashValue* entry = mainEntry(9);
        ASSERT_NE(entry, nullptr);

        Vog::storeHash(t.score, t.depth, t.move, 0, t.second, Vog::htable64.get());
        EXPECT_EQ(mainEntry(9), entry);  // never a second entry for the key
        EXPECT_EQ(Vog::hashpool->next, 1);
        EXPECT_EQ(entry->move, t.expectedMove);
        EXPECT_EQ(entry->nextBestMove, t.expectedSecond);
        EXPECT_EQ(entry->score, t.updated ? t.score : 1.0f);
        EXPECT_EQ(entry->depth, t.updated ? t.depth : t.oldDepth);
        EXPECT_EQ(entry->nodetype, t.updated ? 0 : 1);
    }
}

TEST_F(TranspositionStoreTest, TheTableArgumentOnlyChoosesWhereAnEntryIsLookedFor) {
    construct();
    // An entry found in the given table is updated there.
    at(17);
    Vog::storeQS(0.5f, &a, 1, nullptr);
    HashValue* quiet = quiescenceEntry(17);
    ASSERT_NE(quiet, nullptr);
    // The entry made by storeQS has depth 0, so this depth 3 result is allowed to replace it.
    Vog::storeHash(1.5f, 3, &c, 2, nullptr, Vog::qTable.get());
    EXPECT_EQ(quiet->move, &c);
    EXPECT_EQ(quiet->score, 1.5f);
    EXPECT_EQ(quiet->depth, 3);
    EXPECT_EQ(quiet->nodetype, 2);
    EXPECT_EQ(mainEntry(17), nullptr);
    EXPECT_EQ(Vog::hashpool->next, 0);

    // Without one there, the new entry goes into the main table.
    at(18);
    Vog::storeHash(2.5f, 4, &b, 0, nullptr, Vog::qTable.get());
    EXPECT_EQ(quiescenceEntry(18), nullptr);
    ASSERT_NE(mainEntry(18), nullptr);
    EXPECT_EQ(mainEntry(18)->move, &b);
    EXPECT_EQ(Vog::hashpool->next, 1);
    // Still one: the quiescence pool gave an entry to key 17 only, although key 18 was stored with
    // the quiescence table as argument.
    EXPECT_EQ(Vog::qpool->next, 1);
}

TEST_F(TranspositionStoreTest, AUsedUpMainPoolAdmitsOnlyNearRootResultsWithAMove) {
    construct();
    useUpMainPool();
    Vog::comdepth = 8;  // bestMovesDepth 4: depth 5 is near enough, depth 4 is not

    at(100);
    Vog::storeHash(0.75f, 5, &b, 2, &c, Vog::htable64.get());
    ASSERT_EQ(Vog::overflowEntries.size(), 1u);
    HashValue* extra = mainEntry(100);
    // The table points at the list element itself, not at a copy, so the element has to stay where
    // it is for as long as the key can be found.
    EXPECT_EQ(extra, &Vog::overflowEntries.back());
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->move, &b);
    EXPECT_EQ(extra->nextBestMove, &c);
    EXPECT_EQ(extra->score, 0.75f);
    EXPECT_EQ(extra->depth, 5);
    EXPECT_EQ(extra->nodetype, 2);

    // A new key is admitted only if it has a move and comdepth minus its depth is below
    // bestMovesDepth. Depth 4 fails as 8 - 4 = 4 is not below 4, and depth -9999 is far outside.
    // Depths 79 and 8 pass that test and are refused for the missing move alone.
    const struct {
        const char* what;
        std::int64_t key;
        int depth;
        Move* move;
    } refused[] = {
        {"depth 4 in the depth-8 iteration", 101, 4, &b},
        {"a mate, which has no move", 102, 79, nullptr},
        {"a quiescence result", 103, -9999, &b},
        {"a result at the root without a move", 104, 8, nullptr},
    };
    for (const auto& t : refused) {
        SCOPED_TRACE(t.what);
        at(t.key);
        Vog::storeHash(-1.0f, t.depth, t.move, 0, nullptr, Vog::htable64.get());
        EXPECT_EQ(mainEntry(t.key), nullptr);
        EXPECT_EQ(Vog::overflowEntries.size(), 1u);
    }

    // Updates of present keys still work in place, without a new record.
    at(3);
    // Key 3 was stored at depth 3 with move a. Depth 79 wins, and the null move leaves a in place.
    Vog::storeHash(-2.0f, 79, nullptr, 0, nullptr, Vog::htable64.get());
    EXPECT_EQ(mainEntry(3)->depth, 79);
    EXPECT_EQ(mainEntry(3)->move, &a);
    EXPECT_EQ(Vog::overflowEntries.size(), 1u);

    // The margin is the option's.
    Vog::conf->bestMovesDepth = 6;
    at(105);
    // 8 - 3 = 5 is below the new margin of 6; under the margin of 4 this result would have been
    // refused.
    Vog::storeHash(0.0f, 3, &b, 0, nullptr, Vog::htable64.get());
    EXPECT_NE(mainEntry(105), nullptr);
    EXPECT_EQ(Vog::overflowEntries.size(), 2u);
}

TEST_F(TranspositionStoreTest, ExtraEntriesStayBoundedAndGoWithTheTable) {
    construct();
    useUpMainPool();
    Vog::comdepth = 8;
    // A long run of quiescence and mate results allocates nothing.
    for (std::int64_t key = 1000; key < 3000; ++key) {
        at(key);
        // This result has a move but lies too far from the root, and the next one is deep enough
        // but has no move, so 2000 keys leave no record behind.
        Vog::storeHash(0.25f, -9999, &a, 0, nullptr, Vog::htable64.get());
        Vog::storeHash(-1.0f, 79, nullptr, 0, nullptr, Vog::htable64.get());
    }
    EXPECT_TRUE(Vog::overflowEntries.empty());
    at(200);
    // Depths 8 and 7 are 0 and 1 away from comdepth, both inside the margin, so each key gets an
    // extra entry.
    Vog::storeHash(0.25f, 8, &a, 0, nullptr, Vog::htable64.get());
    at(201);
    Vog::storeHash(0.25f, 7, &a, 0, nullptr, Vog::htable64.get());
    EXPECT_EQ(Vog::overflowEntries.size(), 2u);

    Vog::clearHash();
    EXPECT_TRUE(Vog::overflowEntries.empty());
    EXPECT_EQ(Vog::hashpool->next, 0);
    EXPECT_EQ(mainEntry(200), nullptr);
    EXPECT_EQ(mainEntry(3), nullptr);

    // After the clear, new results come from the pool again.
    Vog::storeHash(0.25f, 7, &a, 0, nullptr, Vog::htable64.get());
    // The current key is still 201. Its extra entry went with the clear, so the store above had to
    // take a fresh entry, the first of the restarted pool.
    EXPECT_EQ(Vog::hashpool->next, 1);
    EXPECT_TRUE(Vog::overflowEntries.empty());
}

TEST_F(TranspositionStoreTest, StoreQSPutsANewKeyIntoTheQuiescenceTableAtDepthZero) {
    construct();
    at(77);
    Vog::storeQS(-0.5f, &a, 2, &b);
    HashValue* entry = quiescenceEntry(77);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Vog::qpool->next, 1);
    EXPECT_EQ(entry->move, &a);
    EXPECT_EQ(entry->nextBestMove, &b);
    EXPECT_EQ(entry->score, -0.5f);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->nodetype, 2);
    EXPECT_EQ(mainEntry(77), nullptr);
    EXPECT_EQ(Vog::hashpool->next, 0);
}

TEST_F(TranspositionStoreTest, StoreQSOverwritesAPresentKeyNullMovesIncluded) {
    construct();
    at(77);
    Vog::storeQS(-0.5f, &a, 2, &b);
    HashValue* entry = quiescenceEntry(77);
    entry->depth = 12;  // whatever it holds, the depth goes back to 0
    // Unlike storeHash, which keeps an old move when the new one is null, this call writes the
    // nulls over a and b.
    Vog::storeQS(0.25f, nullptr, 1, nullptr);
    EXPECT_EQ(quiescenceEntry(77), entry);
    EXPECT_EQ(Vog::qpool->next, 1);
    EXPECT_EQ(entry->move, nullptr);
    EXPECT_EQ(entry->nextBestMove, nullptr);
    EXPECT_EQ(entry->score, 0.25f);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->nodetype, 1);
}

TEST_F(TranspositionStoreTest, AUsedUpQuiescencePoolEmptiesTheTableForTheNextNewKey) {
    construct();
    const std::int64_t entries = Vog::qpool->size;
    for (std::int64_t key = 1; key <= entries; ++key) {
        at(key);
        Vog::storeQS(0.0f, &a, 1, nullptr);
    }
    // Taking the last entry drops nothing yet: the first and the last key are both present. The
    // table is emptied only when a further new key asks for an entry.
    ASSERT_EQ(Vog::qpool->next, 9226);
    ASSERT_NE(quiescenceEntry(1), nullptr);
    ASSERT_NE(quiescenceEntry(entries), nullptr);

    // A present key is still updated in place.
    at(5);
    Vog::storeQS(0.5f, &b, 0, nullptr);
    EXPECT_EQ(Vog::qpool->next, 9226);
    EXPECT_EQ(quiescenceEntry(5)->move, &b);
    EXPECT_NE(quiescenceEntry(entries), nullptr);

    // A new key drops everything and becomes the only entry.
    at(123456);
    Vog::storeQS(1.5f, &c, 2, &d);
    // The count goes back to the start and then takes one entry for the new key, hence 1.
    EXPECT_EQ(Vog::qpool->next, 1);
    EXPECT_EQ(quiescenceEntry(1), nullptr);
    EXPECT_EQ(quiescenceEntry(5), nullptr);
    EXPECT_EQ(quiescenceEntry(entries), nullptr);
    HashValue* only = quiescenceEntry(123456);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->move, &c);
    EXPECT_EQ(only->nextBestMove, &d);
    EXPECT_EQ(only->score, 1.5f);
    EXPECT_EQ(Vog::hashpool->next, 0);  // the main table is not involved
    EXPECT_TRUE(Vog::overflowEntries.empty());
}

}  // namespace
