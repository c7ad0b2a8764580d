/*
 * Checks the evaluation's precomputed square tables and histogram bounds, then the loading of four
 * search margins from a numbered weights file. The file tests write weightsN.ini into a work
 * folder, put N in Vog::weightFileID, call Vog::evaluation.set and compare the captured streams
 * and the static margins of Vog. Margins and the loadedWeights flag outlive a single call, so a
 * test that loads several files calls resetEngineState in between, except where it checks that a
 * second attempt is skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/evaluation.hpp"
#include "engine/vog.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

TEST(EvaluationTablesTest, DerivedTablesScaleTheSquareTables) {
    // Indices are [row][column] with two frame cells before the board: rank r is row r + 1 and the
    // a-file is column 2, so e7 is [8][6].
    EXPECT_EQ(Evaluation::centreCtr[5][5], 0.125f);     // d4
    EXPECT_EQ(Evaluation::centreCtr[4][4], 0.0625f);    // c3
    EXPECT_EQ(Evaluation::centreCtr[7][7], 0.0625f);    // f6
    EXPECT_EQ(Evaluation::centreCtr[4][5], 0.09375f);   // d3
    EXPECT_EQ(Evaluation::centreCtr[3][3], 0.0f);       // b2
    EXPECT_EQ(Evaluation::centreCtr[8][6], 0.0f);       // e7: centrality 1, but outside c3 to f6
    EXPECT_EQ(Evaluation::wKnightC[2][3], -4 * 0.08f);  // b1
    // White's row r corresponds to Black's row 11 - r while the column stays: row 9 reads what
    // White has in row 2.
    EXPECT_EQ(Evaluation::bKnightC[9][3], Evaluation::wKnightC[2][3]);  // b8 seen from Black
    EXPECT_EQ(Evaluation::wKnightC[5][9], -2 * 0.08f);  // h4: the table is not symmetric
    EXPECT_EQ(Evaluation::wKnightC[5][2], -3 * 0.08f);  // a4
    EXPECT_EQ(Evaluation::wBishopC[3][3], 4 * 0.1f);    // b2
    EXPECT_EQ(Evaluation::bBishopC[8][8], 4 * 0.1f);    // g7
    EXPECT_EQ(Evaluation::wBishopC[7][8], 0.0f);        // g6, where b6 has 1
    EXPECT_EQ(Evaluation::wBishopC[0][0], 0.0f);
}

TEST(EvaluationTablesTest, TheConstructorBuildsTheLazyErrorHistogram) {
    EXPECT_EQ(Evaluation::h1.start, -3.0f);
    EXPECT_EQ(Evaluation::h1.end, 3.0f);
    EXPECT_EQ(Evaluation::h1.length, 6.0f);
    // The comparison is exact and expects the rounded product of 6 and a float 1/30, which is not
    // the float nearest to 0.2.
    EXPECT_EQ(Evaluation::h1.step, 0.20000002f);
    EXPECT_EQ(Evaluation::h1.nBins, 30);
    EXPECT_EQ(Evaluation::lambda, 0.999f);
    const Evaluation fresh;
    EXPECT_FALSE(fresh.loadedWeights);
}

class EvaluationWeightsFileTest : public EngineStateTest {
  protected:
    WorkFolder folder{false};
    std::string output;
    std::string errors;

    // The file number is set first because set finds the file by it. Both streams are captured
    // around that one call, so output and errors hold only what the latest load printed.
    void hand(int fileID) {
        Vog::weightFileID = fileID;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Vog::evaluation.set(nullptr, nullptr);
        output = testing::internal::GetCapturedStdout();
        errors = testing::internal::GetCapturedStderr();
    }

    // The parameters follow the order of the lines in the file.
    static void expectMargins(float upper, float lower, float futility, float extended) {
        EXPECT_EQ(Vog::lazyUpper, upper);
        EXPECT_EQ(Vog::lazyLower, lower);
        EXPECT_EQ(Vog::futilMargin, futility);
        EXPECT_EQ(Vog::extFutilMargin, extended);
    }
};

TEST_F(EvaluationWeightsFileTest, FourNumbersSetTheFourMargins) {
    folder.write("weights3.ini", "2.5\n0.75\n3\n6.25\n");
    hand(3);
    EXPECT_EQ(output, "Evaluation weigths loaded successfully from ./weights3.ini.\n");
    EXPECT_EQ(errors, "");
    expectMargins(2.5f, 0.75f, 3.0f, 6.25f);
    EXPECT_TRUE(Vog::evaluation.loadedWeights);
}

TEST_F(EvaluationWeightsFileTest, AFifthNumberIsReadButUnusedAndLaterLinesAreNotRead) {
    // Carriage returns, blanks around a number and a plus sign must all be tolerated. The sixth
    // line would fail as a number, so success shows that reading stopped before it.
    folder.write("weights12.ini", "1.5\r\n-0.5\r\n  2.25 \r\n+7\r\n99\r\nnot read\r\n");
    hand(12);
    EXPECT_EQ(output, "Evaluation weigths loaded successfully from ./weights12.ini.\n");
    expectMargins(1.5f, -0.5f, 2.25f, 7.0f);
}

TEST_F(EvaluationWeightsFileTest, MissingLinesGiveZero) {
    // A line that does not exist gives 0 and replaces the default, whereas a line that exists but
    // is empty is an error.
    folder.write("weights0.ini", "");
    hand(0);
    EXPECT_EQ(output, "Evaluation weigths loaded successfully from ./weights0.ini.\n");
    expectMargins(0.0f, 0.0f, 0.0f, 0.0f);

    // Without the reset the flag from the first load would keep the second file from being read.
    resetEngineState();
    folder.write("weights1.ini", "4\n1e-1");  // the last line needs no line end
    hand(1);
    expectMargins(4.0f, 0.1f, 0.0f, 0.0f);
}

TEST_F(EvaluationWeightsFileTest, ALineThatIsNoNumberAppliesNothing) {
    const char* files[] = {
        "1\n2\n3\n4\n\n",       // an empty fifth line
        "1\nbalanced\n3\n4\n",  // a word
        "1\n2.5.1\n",           // trailing text
        "1\ninf\n",             // no decimal number
        "1e60\n",               // beyond the floats
    };
    // Margins are stored only after the whole read has succeeded: in "1\n2.5.1\n" the first line
    // is valid, yet lazyUpper stays 3.5 and does not become 1.
    for (const char* text : files) {
        resetEngineState();
        folder.write("weights5.ini", text);
        hand(5);
        EXPECT_EQ(output, "Failed to load weights!\n") << text;
        EXPECT_EQ(errors, "") << text;
        expectMargins(3.5f, 1.0f, 3.5f, 7.0f);
        // A failed load raises the flag as well, so the flag means that loading was attempted, not
        // that weights were applied.
        EXPECT_TRUE(Vog::evaluation.loadedWeights);
    }
}

TEST_F(EvaluationWeightsFileTest, WithoutTheOptionNoFileIsRead) {
    // This decoy would turn all four margins into 0 if -1 were taken for a file number.
    folder.write("weights-1.ini", "0\n0\n0\n0\n");
    hand(-1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
    expectMargins(3.5f, 1.0f, 3.5f, 7.0f);
    EXPECT_TRUE(Vog::evaluation.loadedWeights);
}

TEST_F(EvaluationWeightsFileTest, AMissingFileGivesOnlyATraceAndIsNotTriedAgain) {
    hand(7);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "vog: ./weights7.ini is missing from the working directory\n");
    expectMargins(3.5f, 1.0f, 3.5f, 7.0f);

    // The file exists now, but there is no reset: the flag left by the first attempt makes this
    // call silent and keeps the defaults.
    folder.write("weights7.ini", "0\n0\n0\n0\n");
    hand(7);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
    expectMargins(3.5f, 1.0f, 3.5f, 7.0f);
}

TEST_F(EvaluationWeightsFileTest, AnUnreadableFileGivesOnlyATrace) {
    // A directory under the expected name exists but cannot be read as a file, which separates
    // this message from the one for a missing file.
    std::filesystem::create_directory(folder.path() / "weights8.ini");
    hand(8);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "vog: cannot read ./weights8.ini\n");
    expectMargins(3.5f, 1.0f, 3.5f, 7.0f);
}

}  // namespace
