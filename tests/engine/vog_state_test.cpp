/*
 * Checks the static state behind the search: its initial values, how construction from a settings
 * file fills it, and what a second or a failed construction replaces or leaves alone. The
 * fixture's construct() writes the settings, builds the options and the search object, and lets
 * both go, so the tests look at the static members that remain. Other tests cover the thinking
 * line, which one thread may write while another reads it, and the text form of decimal numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/vog.hpp"
#include "support/book_writer.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

class VogStateTest : public EngineStateTest {
  protected:
    WorkFolder folder{false};

    // Builds the options from a settings file with these lines (none: no file) and the
    // search object over them, keeping their messages off the test output.
    void construct(const char* settingsLines = nullptr) {
        // With a null argument the folder is left as it is, so a settings.ini written by an
        // earlier call in the same test still counts.
        if (settingsLines != nullptr) folder.write("settings.ini", settingsLines);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Only one capture of each stream can be active at a time, so both must be ended on the
        // failing path too. The exception is then passed on for the test to check.
        try {
            Settings settings;
            Vog vog(settings);
        } catch (...) {
            output = testing::internal::GetCapturedStdout();
            errors = testing::internal::GetCapturedStderr();
            throw;
        }
        output = testing::internal::GetCapturedStdout();
        errors = testing::internal::GetCapturedStderr();
    }

    // Writes a book that knows a single position, key 11, with one move, which is enough for
    // lookUp(11) to have an answer.
    void writeBook(const std::string& base) {
        BookWriter writer;
        writer.add(11, {BookMoveRecord::quiet(3, 6, 5, 6, u'p', 0)});
        writer.write(folder, base);
    }

    // Both hold the messages of the latest construct() only; each call overwrites them.
    std::string output;
    std::string errors;
};

TEST_F(VogStateTest, ClassWideStateStartsFromItsInitialValues) {
    EXPECT_EQ(Vog::conf, nullptr);
    EXPECT_EQ(Vog::searchState, 0);
    EXPECT_EQ(Vog::cb, nullptr);
    EXPECT_EQ(Vog::computers_move, nullptr);
    EXPECT_EQ(Vog::currmove, nullptr);
    EXPECT_EQ(Vog::bestSoFar.load(), nullptr);
    EXPECT_EQ(Vog::comdepth, 0);
    EXPECT_TRUE(Vog::useAdaptiveNMP);
    EXPECT_EQ(Vog::weightFileID, -1);
    EXPECT_EQ(Vog::poseval.load(), 0.0f);
    EXPECT_EQ(Vog::contempt, 0.0f);
    EXPECT_EQ(Vog::contemptBase, 0.0f);
    EXPECT_EQ(Vog::maximumTime, 2147483647);
    EXPECT_FALSE(Vog::timedGame);
    EXPECT_TRUE(Vog::postThinking.load());
    EXPECT_FALSE(Vog::alphagood);
    EXPECT_EQ(Vog::book, nullptr);
    EXPECT_EQ(Vog::htable64, nullptr);
    EXPECT_EQ(Vog::qTable, nullptr);
    EXPECT_EQ(Vog::hashpool, nullptr);
    EXPECT_EQ(Vog::qpool, nullptr);
    EXPECT_EQ(Vog::hashStatus, -1);
    EXPECT_EQ(Vog::lazyLower, 1.0f);
    EXPECT_EQ(Vog::lazyUpper, 3.5f);
    EXPECT_EQ(Vog::futilMargin, 3.5f);
    EXPECT_EQ(Vog::extFutilMargin, 7.0f);
    EXPECT_FALSE(Vog::stop.load());
    EXPECT_FALSE(Vog::done.load());
    EXPECT_FALSE(Vog::bookmove.load());
    EXPECT_EQ(Vog::nodes.load(), 0);
    EXPECT_EQ(Vog::qnodes.load(), 0);
    EXPECT_EQ(Vog::thinkingLine(), "");
    // There is no pool at this point, so the usage has to come out as 0 without reading one.
    EXPECT_EQ(Vog::hashUsage(), 0);
    EXPECT_EQ(Vog::sort[0], 1.2157997f);
    EXPECT_EQ(Vog::sort[30], 0.55740535f);
    ASSERT_NE(Vog::history, nullptr);
    // A cell to which nothing was added reads as the starting value History::init.
    EXPECT_EQ(Vog::history->get(&Vog::publishedCopy, 0), History::init);
    Vog::clearHash();  // no tables yet: nothing to clear, nothing to crash
}

TEST_F(VogStateTest, DefaultOptionsSizeTablesAndPools) {
    construct();
    ASSERT_NE(Vog::htable64, nullptr);
    ASSERT_NE(Vog::qTable, nullptr);
    // hashsize is a request and not the exact bucket count: 300000 gives 393241 buckets here, and
    // 6000 gives 6151 in the next test. The pool follows the buckets: 393241 * 1.5 = 589861.5, cut
    // to 589861.
    EXPECT_EQ(Vog::htable64->data.size(), 393241u);
    EXPECT_EQ(Vog::hashpool->size, 589861);
    EXPECT_EQ(Vog::hashpool->next, 0);
    EXPECT_EQ(Vog::qTable->data.size(), 6151u);
    EXPECT_EQ(Vog::qpool->size, 9226);
    ASSERT_NE(Vog::conf, nullptr);
    EXPECT_EQ(Vog::conf->hashsize, 300000);
    EXPECT_TRUE(Vog::postThinking.load());
    EXPECT_EQ(Vog::contempt, 0.75f);
    EXPECT_EQ(Vog::contemptBase, 0.75f);
    // The book is in use by default; its missing files are traced, and it never answers.
    ASSERT_NE(Vog::book, nullptr);
    EXPECT_NE(errors.find("book107.idx"), std::string::npos);
    // construct() has ended its own capture, so a new one is needed to keep whatever the lookup
    // writes off the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Vog::book->lookUp(11), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(VogStateTest, OptionsReachTheState) {
    construct("hashsize=6000\npostThinking=false\ncontempt=0.25\nuseBook=false\n");
    EXPECT_EQ(output, "");
    EXPECT_EQ(Vog::htable64->data.size(), 6151u);
    EXPECT_EQ(Vog::hashpool->size, 9226);
    EXPECT_FALSE(Vog::postThinking.load());
    EXPECT_EQ(Vog::contempt, 0.25f);
    EXPECT_EQ(Vog::contemptBase, 0.25f);
    // Switching the book off leaves no book object at all, whereas missing book files leave one
    // that finds nothing. Users of the pointer have to expect null.
    EXPECT_EQ(Vog::book, nullptr);
    EXPECT_FALSE(Vog::conf->useBook);
}

TEST_F(VogStateTest, HashUsageIsThePoolShareInPercent) {
    construct("useBook=false\n");
    EXPECT_EQ(Vog::hashUsage(), 0);
    // The percentage is cut, not rounded: 300000 of 589861 is 50.86 and reads 50, and one entry
    // short of full still reads 99. Setting next by hand saves storing that many results.
    Vog::hashpool->next = 300000;
    EXPECT_EQ(Vog::hashUsage(), 50);
    Vog::hashpool->next = 589860;
    EXPECT_EQ(Vog::hashUsage(), 99);
    Vog::hashpool->next = 589861;
    EXPECT_EQ(Vog::hashUsage(), 100);
}

TEST_F(VogStateTest, ClearHashEmptiesTheMainTableOnly) {
    construct("useBook=false\n");
    HashValue* mainEntry = Vog::hashpool->getNext();
    // emplace_back returns a reference to the new element, so the table below points into the
    // list. The list and the table must be cleared together, or key 6 would lead to a destroyed
    // entry.
    HashValue* extra = &Vog::overflowEntries.emplace_back();
    HashValue* quiescenceEntry = Vog::qpool->getNext();
    Vog::htable64->put(5, mainEntry);
    Vog::htable64->put(6, extra);
    Vog::qTable->put(5, quiescenceEntry);

    Vog::clearHash();
    EXPECT_EQ(Vog::htable64->get(5), nullptr);
    EXPECT_EQ(Vog::htable64->get(6), nullptr);
    EXPECT_EQ(Vog::hashpool->next, 0);
    EXPECT_TRUE(Vog::overflowEntries.empty());
    // Key 5 is in both tables on purpose: it is gone from the main one and untouched here.
    EXPECT_EQ(Vog::qTable->get(5), quiescenceEntry);
    EXPECT_EQ(Vog::qpool->next, 1);
}

TEST_F(VogStateTest, ThinkingLineShowsTheBookWhileItsAnswerStands) {
    EXPECT_EQ(Vog::thinkingLine(), "");
    Vog::setThinkingLine("5 50 123 45678 e2-e4 e7-e5 ");
    EXPECT_EQ(Vog::thinkingLine(), "5 50 123 45678 e2-e4 e7-e5 ");
    // The flag only hides the stored line behind the fixed book text. Nothing is overwritten, so
    // the old line is back as soon as the flag drops.
    Vog::bookmove = true;
    EXPECT_EQ(Vog::thinkingLine(), "1 0 0 1 Book");
    Vog::bookmove = false;
    EXPECT_EQ(Vog::thinkingLine(), "5 50 123 45678 e2-e4 e7-e5 ");
}

TEST_F(VogStateTest, AReaderNeverSeesATornThinkingLine) {
    // The two lines differ in length, 200 against 314 characters, and in content, so a mixture of
    // them equals neither.
    const std::string a(200, 'a');
    const std::string b = "3 -12 40 9001 " + std::string(300, 'b');
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            Vog::setThinkingLine(i % 2 == 0 ? a : b);
        finished = true;
    });
    int reads = 0;
    // Reading goes on until the writer is done, and for at least 100 reads if it finishes early.
    // An empty line is accepted because the first read may come before the first write.
    while (!finished || reads < 100) {
        const std::string line = Vog::thinkingLine();
        ASSERT_TRUE(line.empty() || line == a || line == b) << line.size();
        ++reads;
    }
    // The writer uses a, b and finished by reference, so it must have ended before they go out of
    // scope.
    writer.join();
}

TEST_F(VogStateTest, SecondConstructionReplacesTablesPoolsOptionsAndBook) {
    writeBook("book107");
    construct();
    ASSERT_NE(Vog::book, nullptr);
    // These addresses serve for comparison only; the second construction releases the tables,
    // pools and book they point to.
    const Hashtable64* oldMain = Vog::htable64.get();
    const Hashtable64* oldQuiescence = Vog::qTable.get();
    const HashValPool* oldMainPool = Vog::hashpool.get();
    const HashValPool* oldQuiescencePool = Vog::qpool.get();
    const Book* oldBook = Vog::book.get();
    const History* oldHistory = Vog::history.get();

    Move m{3, 6, 5, 6, u'p', u'.', u' ', false, false, false};
    KillerMoves::add(&m, 2);
    Vog::history->add(&m, 4.0f, 2);
    // The value is read back and not calculated, so the test does not depend on how add() weighs
    // its arguments.
    const float cell = Vog::history->get(&m, 2);
    Vog::movelists[3][4] = &m;
    Vog::checkingMove[3][4] = true;
    Vog::poseval = 1.5f;
    Vog::weightFileID = 2;
    Vog::bestSoFar = &m;
    // Unlike the values set above, this count belongs to a pool that is about to be replaced, so
    // it must read 0 afterwards.
    Vog::hashpool->next = 7;

    writeBook("second");
    construct("hashsize=6000\ncontempt=0.25\nbookFile=second\n");
    EXPECT_NE(Vog::htable64.get(), oldMain);
    EXPECT_NE(Vog::qTable.get(), oldQuiescence);
    EXPECT_NE(Vog::hashpool.get(), oldMainPool);
    EXPECT_NE(Vog::qpool.get(), oldQuiescencePool);
    EXPECT_EQ(Vog::htable64->data.size(), 6151u);
    EXPECT_EQ(Vog::hashpool->next, 0);
    EXPECT_EQ(Vog::conf->hashsize, 6000);
    EXPECT_EQ(Vog::conf->book, "second");
    EXPECT_EQ(Vog::contempt, 0.25f);
    ASSERT_NE(Vog::book, nullptr);
    EXPECT_NE(Vog::book.get(), oldBook);
    // The files of the second book exist, so no missing one is reported.
    EXPECT_EQ(errors, "");

    EXPECT_EQ(KillerMoves::killers[2][0], &m);
    EXPECT_EQ(KillerMoves::nextpos[2], 1);
    EXPECT_EQ(Vog::history.get(), oldHistory);
    EXPECT_EQ(Vog::history->get(&m, 2), cell);
    EXPECT_EQ(Vog::movelists[3][4], &m);
    EXPECT_TRUE(Vog::checkingMove[3][4]);
    EXPECT_EQ(Vog::poseval.load(), 1.5f);
    EXPECT_EQ(Vog::weightFileID, 2);
    EXPECT_EQ(Vog::bestSoFar.load(), &m);  // not a book record: it stays

    construct("useBook=false\n");
    EXPECT_EQ(Vog::book, nullptr);
}

TEST_F(VogStateTest, ReplacingTheBookDropsAPublishedBookAnswer) {
    writeBook("book107");
    construct();
    testing::internal::CaptureStderr();
    Move* answer = Vog::book->lookUp(11);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(answer, nullptr);
    Vog::bestSoFar = answer;
    // The published move belongs to the old book and would dangle once that book is replaced, so
    // construction has to set the pointer to null. A move from elsewhere is kept, as the test
    // before this one shows.
    construct();
    EXPECT_EQ(Vog::bestSoFar.load(), nullptr);
}

TEST_F(VogStateTest, AFailedConstructionKeepsTheEarlierState) {
    construct("useBook=false\n");
    const Hashtable64* oldMain = Vog::htable64.get();
    const HashValPool* oldPool = Vog::hashpool.get();
    // The same file asks for a contempt of 0.5, yet 0.75 has to remain: static members may change
    // only after everything that can throw has succeeded.
    EXPECT_THROW(construct("hashsize=2147483647\ncontempt=0.5\n"), std::length_error);
    EXPECT_EQ(Vog::htable64.get(), oldMain);
    EXPECT_EQ(Vog::hashpool.get(), oldPool);
    EXPECT_EQ(Vog::conf->hashsize, 300000);
    EXPECT_EQ(Vog::contempt, 0.75f);
}

TEST(FormatDecimalTest, AtMostTwoDecimalsRoundedHalfToEven) {
    const float inf = std::numeric_limits<float>::infinity();
    // A zero before the point and zeros at the end are dropped, while the sign survives rounding
    // to zero, as in -0. Rounding works on the value the float really holds: 0.005f is slightly
    // less than 0.005, so it is no tie and gives 0. The largest float is printed with the 17
    // digits that identify it as a double, followed by zeros, and not with its exact digits.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {0.35f, ".35"},
        {35 * 0.01f, ".35"},
        {-0.75f, "-.75"},
        {0.05f, ".05"},
        {12.5f, "12.5"},
        {-1250 * 0.01f, "-12.5"},
        {0.125f, ".12"},  // an exact tie goes to the even digit
        {0.375f, ".38"},
        {2.675f, "2.67"},  // the float lies just below 2.675
        {0.005f, "0"},
        {-0.004f, "-0"},
        {99.999f, "100"},
        {12345.678f, "12345.68"},
        {1e10f, "10000000000"},
        {std::numeric_limits<float>::max(), "340282346638528860000000000000000000000"},
        {std::nanf(""), "NaN"},
        {inf, "\u221E"},
        {-inf, "-\u221E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vog::formatDecimal(c.value), c.text) << c.value;
}

}  // namespace
