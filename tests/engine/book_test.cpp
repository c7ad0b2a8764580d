/*
 * Tests the opening book against index and data files that BookWriter builds in a work folder. A
 * Book is opened on a base name, and lookUp finds a position's key in the index, reads its move
 * records and draws one by weight; the returned Move carries its share as the score. Missing files
 * are reported by the constructor, damaged records by the probe, and both give a null answer. The
 * last tests use sharedMove to turn a book's answer into the board's own move record.
 */
#include "engine/book.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "support/board_setup.hpp"
#include "support/book_writer.hpp"
#include "support/work_folder.hpp"

namespace {

// Record j of a test position moves from (2 + j % 8, 2) to (3, 2 + j / 8), so that the
// squares tell which record a probe chose.
BookMoveRecord numbered(int j, std::int32_t weight) {
    // With j = 99 this runs from row 5 to column 14, off the board: the book hands out squares as
    // they are stored, and numberOf gets 3 + 8 * 12 = 99 back.
    return BookMoveRecord::quiet(2 + j % 8, 2, 3, 2 + j / 8, u'r', weight);
}

int numberOf(const Move& m) {
    return (m.orow - 2) + 8 * (m.dcol - 2);
}

std::vector<BookMoveRecord> weighted(const std::vector<std::int32_t>& weights) {
    std::vector<BookMoveRecord> records;
    for (std::size_t j = 0; j < weights.size(); ++j)
        records.push_back(numbered(static_cast<int>(j), weights[j]));
    return records;
}

class BookTest : public testing::Test {
  protected:
    // The flag is static and would carry over from an earlier test of the same process, which
    // would silence the report.
    void SetUp() override { Book::missingReported = false; }

    WorkFolder folder{false};

    // Opens base "book" and reports what the constructor printed on standard error.
    std::unique_ptr<Book> open(std::string* err = nullptr) {
        // GoogleTest allows one capture of standard error at a time, so each helper ends its own
        // before returning; open and probe must not be nested.
        testing::internal::CaptureStderr();
        auto book = std::make_unique<Book>("book");
        const std::string text = testing::internal::GetCapturedStderr();
        if (err != nullptr) *err = text;
        return book;
    }

    static Move* probe(Book& book, std::int64_t key, std::string* err) {
        testing::internal::CaptureStderr();
        Move* m = book.lookUp(key);
        *err = testing::internal::GetCapturedStderr();
        return m;
    }
};

void expectOneTrace(const std::string& err) {
    // Empty text fails on this prefix check alone: in the next line find gives npos and size() - 1
    // wraps to the same value.
    EXPECT_EQ(err.rfind("vog: book: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(BookTest, KeysAreFoundBySignedOrderAndMissingKeysSilently) {
    // Signed order is min, -7, -1, 0, 1, 99, max; compared as unsigned, the negative keys would
    // sort last and could be missed.
    const std::vector<std::int64_t> keys = {std::numeric_limits<std::int64_t>::max(), 99, -7, 0,
                                            std::numeric_limits<std::int64_t>::min(), 1,  -1};
    BookWriter writer;
    for (std::size_t i = 0; i < keys.size(); ++i)
        writer.add(keys[i], {numbered(static_cast<int>(i), 0)});
    writer.write(folder, "book");
    auto book = open();
    std::string err;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        const Move* m = probe(*book, keys[i], &err);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(numberOf(*m), static_cast<int>(i));
        EXPECT_EQ(err, "");
    }
    // -8 falls between the minimum and -7, 2 and 98 between 1 and 99: gaps inside the index, not
    // past its ends.
    for (std::int64_t missing : {std::int64_t{-8}, std::int64_t{2}, std::int64_t{98}}) {
        EXPECT_EQ(probe(*book, missing, &err), nullptr);
        EXPECT_EQ(err, "");
    }
}

// Every draw value of each example, with the candidate it picks and the share it shows.
TEST_F(BookTest, OddsAndSharesOverEveryDraw) {
    struct Case {
        std::vector<std::int32_t> weights;
        std::vector<int> chances;  // draws that pick each candidate
        std::vector<float> shares;
    };
    // A record counts weight + 1, and a draw takes the first candidate whose running sum is not
    // below it. For {1, 2, 3} the sums are 2, 5 and 9, so draws 0-2, 3-5 and 6-8 give three each.
    // The share is (weight + 1) * 100 / total with the fraction cut: 200 / 9 becomes 22.
    const std::vector<Case> cases = {
        {{0}, {1}, {100.0f}},
        {{5}, {6}, {100.0f}},
        {{0, 0}, {2, 0}, {50.0f, 50.0f}},
        {{10, 10}, {12, 10}, {50.0f, 50.0f}},
        {{1, 2, 3}, {3, 3, 3}, {22.0f, 33.0f, 44.0f}},
        {{4, 0}, {6, 0}, {83.0f, 16.0f}},
        {{-3, 10}, {0, 9}, {-22.0f, 122.0f}},  // a negative weight: its running sum is below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.weights));
        BookWriter writer;
        writer.add(42, weighted(c.weights));
        writer.write(folder, "book");
        auto book = open();
        std::int32_t total = 0;
        for (std::int32_t w : c.weights)
            total += w + 1;
        std::vector<int> picked(c.weights.size(), 0);
        for (std::int32_t r = 0; r < total; ++r) {
            // Stays -1 if the book never asks for a draw, and the check against total then fails;
            // even a lone candidate is drawn for.
            std::int32_t bound = -1;
            book->setDraw([r, &bound](std::int32_t b) {
                bound = b;
                return r;
            });
            std::string err;
            const Move* m = probe(*book, 42, &err);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(err, "");
            EXPECT_EQ(bound, total);
            const int j = numberOf(*m);
            ASSERT_GE(j, 0);
            ASSERT_LT(j, static_cast<int>(c.weights.size()));
            ++picked[static_cast<std::size_t>(j)];
            EXPECT_EQ(m->score, c.shares[static_cast<std::size_t>(j)]);
        }
        EXPECT_EQ(picked, c.chances);
    }
}

TEST_F(BookTest, LastCandidateOfWeightZeroIsNeverDrawnByTheGenerator) {
    BookWriter writer;
    // The running sums are 3, 4 and 5 and draws go from 0 to 4: 0-3 pick the first, 4 the second.
    // The last would need a draw of 5, so this also shows that the generator stays below its
    // bound.
    writer.add(7, weighted({2, 0, 0}));
    writer.write(folder, "book");
    auto book = open();
    std::vector<int> picked(3, 0);
    std::string err;
    for (int i = 0; i < 300; ++i) {
        const Move* m = probe(*book, 7, &err);
        ASSERT_NE(m, nullptr);
        ++picked[static_cast<std::size_t>(numberOf(*m))];
    }
    EXPECT_EQ(picked[2], 0);
    EXPECT_EQ(picked[0] + picked[1], 300);
}

TEST_F(BookTest, RecordsDecodeLettersAndFlags) {
    BookMoveRecord r = BookMoveRecord::quiet(8, 3, 9, 4, u'p', 0);
    r.capture = BookWriter::code(u'N');
    r.promotion = BookWriter::code(u'q');
    // 2 and 255 must read as true just like 1, so the flags are a matter of zero or not zero.
    r.enpassant = 2;
    r.promote = 255;
    r.castle = 0;
    BookWriter writer;
    writer.add(1, {r});
    writer.write(folder, "book");
    auto book = open();
    std::string err;
    const Move* m = probe(*book, 1, &err);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->orow, 8);
    EXPECT_EQ(m->ocol, 3);
    EXPECT_EQ(m->drow, 9);
    EXPECT_EQ(m->dcol, 4);
    EXPECT_EQ(m->piece, u'p');
    EXPECT_EQ(m->capture, u'N');
    EXPECT_EQ(m->promotion, u'q');
    EXPECT_TRUE(m->enpassant);
    EXPECT_TRUE(m->promote);
    EXPECT_FALSE(m->castle);
}

// The book keeps one Move and refills it, so a caller must finish with an answer, or copy it,
// before the next probe.
TEST_F(BookTest, NextProbeOverwritesTheReturnedRecordButNotItsCheckFlag) {
    BookWriter writer;
    writer.add(1, {BookMoveRecord::quiet(3, 6, 5, 6, u'p', 0)});
    writer.add(2, {BookMoveRecord::quiet(9, 3, 7, 4, u'N', 0)});
    writer.write(folder, "book");
    auto book = open();
    std::string err;
    Move* first = probe(*book, 1, &err);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(book->owns(first));
    // Marks set by the caller: the refill writes score, here to the full share of a lone record,
    // but leaves check alone.
    first->check = true;
    first->score = -1.0f;
    Move* second = probe(*book, 2, &err);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->orow, 9);
    EXPECT_EQ(first->dcol, 4);
    EXPECT_EQ(first->piece, u'N');
    EXPECT_TRUE(first->check);
    EXPECT_EQ(first->score, 100.0f);
}

TEST_F(BookTest, TrailingPartialIndexRecordIsNeverRead) {
    BookWriter writer;
    writer.add(5, {numbered(3, 0)});
    writer.add(9, {numbered(4, 0)});
    // Twelve bytes are too few for an index record but enough for a key of 0x7f bytes, which would
    // sort last. The search must count whole records, still find 9 at the end and not take the
    // tail for a hit.
    folder.write("book.idx", writer.indexBytes() + std::string(12, '\x7f'));
    folder.write("book.bin", writer.dataBytes());
    auto book = open();
    std::string err;
    const Move* m = probe(*book, 9, &err);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(numberOf(*m), 4);
    EXPECT_EQ(probe(*book, 0x7f7f7f7f7f7f7f7f, &err), nullptr);
    EXPECT_EQ(err, "");
}

TEST_F(BookTest, MissingFilesAreReportedOnceInTheEnginesWordsAndNeverAnswer) {
    std::string err;
    auto none = open(&err);
    // Neither file exists, yet one line names the index; book.bin is reported when the index is
    // there.
    EXPECT_EQ(err, "vog: book: book.idx is missing from the working directory\n");
    for (int i = 0; i < 2; ++i) {  // the probes say nothing more
        EXPECT_EQ(probe(*none, 5, &err), nullptr);
        EXPECT_EQ(err, "");
    }
    auto again = open(&err);  // a second engine of the process
    EXPECT_EQ(err, "");

    Book::missingReported = false;
    BookWriter writer;
    writer.add(5, {numbered(0, 0)});
    folder.write("book.idx", writer.indexBytes());
    auto indexOnly = open(&err);
    EXPECT_EQ(err, "vog: book: book.bin is missing from the working directory\n");
    EXPECT_EQ(probe(*indexOnly, 5, &err), nullptr);
    EXPECT_EQ(probe(*indexOnly, 6, &err), nullptr);
    EXPECT_EQ(err, "");
}

// Damaged books: each probe of key 3 fails with one trace and no answer.
TEST_F(BookTest, DamagedBooksGiveATraceAndNoAnswer) {
    auto record = [](std::int32_t weight) { return BookWriter::dataRecord(numbered(0, weight)); };
    auto withCode = [](int field, std::uint8_t code) {
        BookMoveRecord r = numbered(0, 0);
        (field == 0 ? r.piece : field == 1 ? r.capture : r.promotion) = code;
        return BookWriter::dataRecord(r);
    };
    struct Case {
        const char* name;
        std::string index;
        std::string data;
    };
    std::string hundredAndOne;
    for (int j = 0; j < 101; ++j)
        hundredAndOne += BookWriter::dataRecord(numbered(j, 0));
    // A data record is 14 bytes, so -14 and 14 point one record before and just behind the data,
    // and two records need 28 bytes where 23 are present. The totals are -1 + 1 = 0, (-5 + 1) + (2
    // + 1) = -1, and 2147483647 + 1, which leaves the 32-bit range.
    const std::vector<Case> cases = {
        {"negative offset", BookWriter::indexRecord(3, -14, 1), record(0) + record(0)},
        {"offset at the end", BookWriter::indexRecord(3, 14, 1), record(0)},
        {"offset far past the end", BookWriter::indexRecord(3, 0x7fffffff, 1), record(0)},
        {"records cut short", BookWriter::indexRecord(3, 0, 2), record(0) + record(0).substr(0, 9)},
        {"piece code 13", BookWriter::indexRecord(3, 0, 1), withCode(0, 13)},
        {"capture code 200", BookWriter::indexRecord(3, 0, 1), withCode(1, 200)},
        {"promotion code 255", BookWriter::indexRecord(3, 0, 1), withCode(2, 255)},
        {"101 records", BookWriter::indexRecord(3, 0, 101), hundredAndOne},
        {"count 0", BookWriter::indexRecord(3, 0, 0), record(0)},
        {"total 0", BookWriter::indexRecord(3, 0, 1), record(-1)},
        {"negative total", BookWriter::indexRecord(3, 0, 2), record(-5) + record(2)},
        {"total wraps below 0", BookWriter::indexRecord(3, 0, 1), record(2147483647)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("book.idx", c.index);
        folder.write("book.bin", c.data);
        std::string err;
        auto book = open(&err);
        // Opening is silent: the damage is noticed when the key is probed.
        EXPECT_EQ(err, "");
        EXPECT_EQ(probe(*book, 3, &err), nullptr);
        expectOneTrace(err);
    }
}

TEST_F(BookTest, ExactlyOneHundredRecordsArePlayable) {
    std::vector<std::int32_t> weights(100, 0);
    weights[99] = 5;
    BookWriter writer;
    writer.add(3, weighted(weights));
    writer.write(folder, "book");
    auto book = open();
    // The highest draw, 104 of a total of 99 + 6 = 105; the first 99 records sum to 99, so it
    // falls to the last one.
    book->setDraw([](std::int32_t bound) { return bound - 1; });
    std::string err;
    const Move* m = probe(*book, 3, &err);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(numberOf(*m), 99);
    EXPECT_EQ(m->score, 5.0f);  // 6 * 100 / 105
}

// The front ends play the board's own record of a book move.
class SharedMoveTest : public testing::Test {
  protected:
    WorkFolder folder;
    Chessboard board;
};

TEST_F(SharedMoveTest, FindsTheBoardsRecordOfTheBookMove) {
    Move* e2e4 = findMove(board, "e2e4");
    Move* g1f3 = findMove(board, "g1f3");
    ASSERT_NE(e2e4, nullptr);
    ASSERT_NE(g1f3, nullptr);
    BookWriter writer;
    writer.add(board.getHashKey(), {BookMoveRecord::of(*e2e4, 0), BookMoveRecord::of(*g1f3, 0)});
    writer.write(folder, "book107");
    Book book("book107");
    book.setDraw([](std::int32_t) { return 0; });
    Move* answer = book.lookUp(board.getHashKey());
    ASSERT_NE(answer, nullptr);
    // The answer is a record of the book's own, yet it counts as legal: being the board's pointer
    // is not required here.
    EXPECT_TRUE(board.isLegalMove(answer));
    EXPECT_NE(answer, e2e4);
    EXPECT_EQ(sharedMove(board, *answer), e2e4);

    Move illegal = *e2e4;
    illegal.drow = 6;  // e2-e5
    EXPECT_EQ(sharedMove(board, illegal), nullptr);
}

TEST_F(SharedMoveTest, APromotionMatchesItsPromotionPiece) {
    BoardSetup::fromFen(board, "4k3/1P6/8/8/8/8/8/4K3 w - -");
    Move* toKnight = findMove(board, "b7b8n");
    Move* toQueen = findMove(board, "b7b8q");
    ASSERT_NE(toKnight, nullptr);
    ASSERT_NE(toQueen, nullptr);
    // Both moves share their squares, so a match on squares alone could return the wrong one.
    ASSERT_NE(toKnight, toQueen);
    Move copy = *toKnight;
    EXPECT_EQ(sharedMove(board, copy), toKnight);
    copy.promotion = u'k';
    EXPECT_EQ(sharedMove(board, copy), nullptr);
    copy.promote = false;  // the squares of a promotion without one
    EXPECT_EQ(sharedMove(board, copy), nullptr);
}

}  // namespace
