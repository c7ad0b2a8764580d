#include "engine/evaluation.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "board/chessboard.hpp"
#include "engine/pawn_structure.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

constexpr float kMax = std::numeric_limits<float>::max();

// Rook ending, kings on a3 and a6 (centrality 0), no pawns: the lazy score is the material,
// 5.0. Full score by hand with White to move: u = ROOK_OFILE 0.2, threat term 14 / 20 = 0.7,
// V = 0.9; phase factor 1 + 55 / 60; A = 0.225 + 5 * 0.2 * (55/60)^2 - 8 * TRADE_PAWNS
// = 0.8252778; 100 * (5 + A + TURN) = 596.5 gives 5.96. Black to move: 100 * (5 + A - TURN)
// = 568.5 gives -5.68. The sample (5 - 4 A) / 4 + TURN = 0.5647 falls in bin 17.
constexpr const char* kRookEnding = "8/8/k7/8/8/K7/7R/8 w - - 0 1";
constexpr const char* kRookEndingBlackToMove = "8/8/k7/8/8/K7/7R/8 b - - 0 1";
const float kRookEndingScore = 0.01f * 596.0f;
const float kRookEndingScoreBlackToMove = 0.01f * -568.0f;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class EvaluationTest : public EngineStateTest {
  protected:
    WorkFolder folder;
    Chessboard board;

    // FEN writes White in upper case.
    void setUp(const std::string& fen) {
        BoardSetup::fromFen(board, fen);
        Vog::evaluation.set(&board, nullptr);
    }

    // The pawn summary for the steps that read it; the cache key is left alone.
    void refresh() { PawnStructure::update(board); }

    static void fillHistogram(int bin) {
        Evaluation::h1.bins[static_cast<std::size_t>(bin)] = 10000;
        Evaluation::h1.sum = 10000;
    }
};

TEST_F(EvaluationTest, NeedsABoard) {
    EXPECT_THROW(Evaluation::evaluation(-kMax, kMax), std::logic_error);
}

TEST_F(EvaluationTest, PhaseFollowsTheMaterial) {
    struct Case {
        const char* fen;
        bool isEndgame;
        float phaseFactor;
    };
    const Case cases[] = {
        {kStart, false, 1.0f},                                                      // 78
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", false, 1.0f},  // 60
        {"rnb1kbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", false,
         1.0f + 1.0f / 60.0f},                                                // 59
        {"rrn1k3/8/8/8/8/8/8/QR2K3 w - - 0 1", false, 1.0f + 33.0f / 60.0f},  // non-pawn 27
        {"qn2k3/8/8/8/8/8/8/QR2K3 w - - 0 1", true, 1.0f + 34.0f / 60.0f},    // non-pawn 26
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        refresh();
        const Evaluation::Phase p = Evaluation::phase();
        EXPECT_EQ(p.isEndgame, c.isEndgame) << c.fen;
        EXPECT_FLOAT_EQ(p.phaseFactor, c.phaseFactor) << c.fen;
        EXPECT_EQ(p.sign, 1.0f);
    }
    setUp(kRookEndingBlackToMove);
    refresh();
    EXPECT_EQ(Evaluation::phase().sign, -1.0f);
}

TEST_F(EvaluationTest, CastlingTermIsCappedAtOnePawn) {
    struct Case {
        float castle;
        float term;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.25f},  {1.0f, 0.5f},  {1.5f, 1.0f},
                          {3.0f, 1.0f}, {-1.0f, -0.5f}, {-1.5f, -1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Evaluation::castlingTerm(c.castle), c.term) << c.castle;
}

TEST_F(EvaluationTest, ScoresAreCutTowardZeroToHundredthsFromTheSideToMove) {
    // (whiteMaterial - blackMaterial) + B, White's point of view.
    EXPECT_EQ(Evaluation::hundredths(-0.057f, true), 0.01f * -5.0f);
    EXPECT_EQ(Evaluation::hundredths(0.1299f, false), 0.01f * -12.0f);
    EXPECT_EQ(Evaluation::hundredths(0.0f, false), 0.0f);
    EXPECT_EQ(Evaluation::hundredths(3.999f, true), 0.01f * 399.0f);
    // Out of the 32-bit range the hundredths saturate instead of overflowing.
    EXPECT_EQ(Evaluation::hundredths(1e30f, true), 0.01f * 2147483648.0f);
    EXPECT_EQ(Evaluation::hundredths(1e30f, false), 0.01f * -2147483648.0f);
}

TEST_F(EvaluationTest, PawnStormNeedsKingsOnDifferentWings) {
    // White a4 (+0.15 * 2) and b2 (+0), Black g4 (-0.15 * 3) and h7 (-0).
    setUp("1k6/7p/8/8/P5p1/8/1P6/6K1 w - - 0 1");
    refresh();
    float v = 0.0f;
    Evaluation::pawnStorm(v);
    EXPECT_NEAR(v, 0.3f - 0.45f, 1e-6f);
    // Kings on e1 and g8: two columns apart, no storm.
    setUp("6k1/7p/8/8/P5p1/8/1P6/4K3 w - - 0 1");
    refresh();
    v = 0.0f;
    Evaluation::pawnStorm(v);
    EXPECT_EQ(v, 0.0f);
    // Kings on b1 and g8: White storms with f, g and h, Black with a, b and c.
    setUp("6k1/p7/8/8/6P1/8/8/1K6 w - - 0 1");
    refresh();
    v = 0.0f;
    Evaluation::pawnStorm(v);
    EXPECT_NEAR(v, 0.3f - 0.0f, 1e-6f);
}

TEST_F(EvaluationTest, FianchettoWithoutItsBishop) {
    Evaluation::SquareScan scan;
    float v = 0.0f;
    // White's king on g1 without g2 and without a light-square bishop.
    setUp("4k3/8/8/8/8/8/PPPPPP1P/6K1 w - - 0 1");
    Evaluation::fianchetto(scan, 1.5f, v);
    EXPECT_NEAR(v, -0.4f, 1e-6f);  // -FIANCH_B_MISSING / 1.5
    v = 0.0f;
    scan.whiteLightBishop = true;
    Evaluation::fianchetto(scan, 1.0f, v);
    EXPECT_EQ(v, 0.0f);
    // King in the centre with both rights, b2 and g2 gone: one penalty, the king's wing
    // first.
    scan = Evaluation::SquareScan();
    setUp("4k3/8/8/8/8/8/P1PPPP1P/4K3 w KQ - 0 1");
    v = 0.0f;
    Evaluation::fianchetto(scan, 1.0f, v);
    EXPECT_NEAR(v, -0.6f, 1e-6f);
    // With g2 back, the queen's wing: b2 gone, no dark-square bishop.
    setUp("4k3/8/8/8/8/8/P1PPPPPP/4K3 w KQ - 0 1");
    v = 0.0f;
    Evaluation::fianchetto(scan, 1.0f, v);
    EXPECT_NEAR(v, -0.6f, 1e-6f);
    // Black's king on g8 without g7 and without a dark-square bishop.
    setUp("6k1/pppppp1p/8/8/8/8/8/4K3 w - - 0 1");
    v = 0.0f;
    Evaluation::fianchetto(scan, 1.0f, v);
    EXPECT_NEAR(v, 0.6f, 1e-6f);
    scan.blackDarkBishop = true;
    v = 0.0f;
    Evaluation::fianchetto(scan, 1.0f, v);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(EvaluationTest, TradeDownTermsOnlyWithUnequalMaterial) {
    // A rook against a bishop and two pawns: equal material, no terms at all.
    setUp("4k3/pp6/8/8/8/8/8/R3K2b w - - 0 1");
    refresh();
    EXPECT_EQ(Evaluation::positionalTerm(1.0f, Evaluation::phase().phaseFactor), 0.25f);
    // Queen and rook against a rook: phase factor 1 + 41/60; 9 * EXCHANGE * (41/60)^2
    // - 8 * TRADE_PAWNS.
    setUp("r3k3/8/8/8/8/8/8/RQ2K3 w - - 0 1");
    refresh();
    EXPECT_NEAR(Evaluation::positionalTerm(0.0f, Evaluation::phase().phaseFactor), 0.6005f, 1e-5f);
    // Black's queen against three pawns: phase factor 1.8; -9 * 0.2 * 0.64 + 8 * 0.03.
    setUp("3qk3/8/8/8/8/8/PPP5/4K3 w - - 0 1");
    refresh();
    EXPECT_NEAR(Evaluation::positionalTerm(0.0f, Evaluation::phase().phaseFactor), -0.912f, 1e-5f);
}

TEST_F(EvaluationTest, RookEndingByHand) {
    setUp(kRookEnding);
    EXPECT_EQ(Evaluation::evaluation(-kMax, kMax), kRookEndingScore);
    EXPECT_EQ(Evaluation::h1.sum, 1);
    EXPECT_EQ(Evaluation::h1.bins[17], 1);
    setUp(kRookEndingBlackToMove);
    EXPECT_EQ(Evaluation::evaluation(-kMax, kMax), kRookEndingScoreBlackToMove);
}

TEST_F(EvaluationTest, StartPosition) {
    // u = -0.25 (the h1 rook's BACKFILE_ROOKS_NON_C on top of mirrored terms), both bishop
    // pairs, no storm and no fianchetto: A = -0.0625; 100 * (A + TURN) = 7.75 gives 0.07.
    setUp(kStart);
    EXPECT_EQ(Evaluation::evaluation(-kMax, kMax), 0.01f * 7.0f);
}

TEST_F(EvaluationTest, NoCastlingTermInTheEndgame) {
    setUp(kRookEnding);
    Vog::castle = 1.5f;
    EXPECT_EQ(Evaluation::evaluation(-kMax, kMax), kRookEndingScore);
    // In the middlegame it counts: 0.25 * 1.0 more.
    setUp(kStart);
    EXPECT_EQ(Evaluation::evaluation(-kMax, kMax), 0.01f * 32.0f);
}

TEST_F(EvaluationTest, FixedLazyCutsReturnTheBoundAndChangeNothingElse) {
    setUp(kRookEnding);
    Evaluation::attackMajorities = 7;
    Evaluation::lazyErrRate = 0.25f;
    EXPECT_EQ(Evaluation::evaluation(-kMax, 1.9f), 1.9f);  // 5.0 - 3.0 > 1.9
    setUp(kRookEndingBlackToMove);
    EXPECT_EQ(Evaluation::evaluation(-1.9f, kMax), -1.9f);  // -5.0 + 3.0 < -1.9
    EXPECT_EQ(Evaluation::h1.sum, 0);
    EXPECT_EQ(Evaluation::attackMajorities, 7);
    EXPECT_EQ(Evaluation::lazyErrRate, 0.25f);
    // The pawn data are brought up to date before the cut.
    setUp("8/8/k7/8/8/K7/P6R/8 w - - 0 1");
    EXPECT_EQ(Evaluation::evaluation(-kMax, -100.0f), -100.0f);
    EXPECT_EQ(PawnStructure::pawnHashKey, board.getPawnHashKey());
    EXPECT_EQ(PawnStructure::wpawnsum, 1);
    EXPECT_EQ(Evaluation::h1.sum, 0);
}

TEST_F(EvaluationTest, StatisticalBetaCutWithTheDefaultBounds) {
    // Bounds -2 and 2: with an error rate of 0 the beta margin is -2.1, and 5.0 - 2.1 > 2.5.
    setUp(kRookEnding);
    Vog::qnodes = 4;  // 4 AND 0x14 != 0: cut
    EXPECT_EQ(Evaluation::evaluation(-kMax, 2.5f), 2.5f);
    EXPECT_EQ(Evaluation::h1.sum, 0);
    // At a count of 8 the prediction is verified instead: right, so the rate decays.
    Vog::qnodes = 8;
    Evaluation::lazyErrRate = 0.005f;  // slack 0.4: 5.0 - 2.4 > 2.5 still
    EXPECT_EQ(Evaluation::evaluation(-kMax, 2.5f), kRookEndingScore);
    EXPECT_EQ(Evaluation::h1.sum, 1);
    EXPECT_EQ(Evaluation::lazyErrRate, 0.999f * 0.005f);
}

TEST_F(EvaluationTest, ErrorRateBandsSetSlackAndAllowCutsOnlyBelowOnePercent) {
    setUp(kRookEnding);
    Vog::qnodes = 4;
    // Exactly 0.01: slack 0.4, a prediction but no cut, and a right one.
    Evaluation::lazyErrRate = 0.01f;
    EXPECT_EQ(Evaluation::evaluation(-kMax, 2.5f), kRookEndingScore);
    EXPECT_EQ(Evaluation::lazyErrRate, 0.999f * 0.01f);
    // Above 0.01 the slack is 0.75: 5.0 - 2.75 is not above 2.5, so nothing is predicted.
    Evaluation::lazyErrRate = 0.5f;
    EXPECT_EQ(Evaluation::evaluation(-kMax, 2.5f), kRookEndingScore);
    EXPECT_EQ(Evaluation::lazyErrRate, 0.5f);
}

TEST_F(EvaluationTest, NoBetaCutInCheckButAnAlphaCut) {
    // The rook on h6 checks the king on a6; the lazy score is still 5.0.
    setUp("8/8/k6R/8/8/K7/8/8 w - - 0 1");
    ASSERT_TRUE(board.isCheck());
    Vog::qnodes = 4;
    EXPECT_NE(Evaluation::evaluation(-kMax, 2.5f), 2.5f);
    EXPECT_EQ(Evaluation::h1.sum, 1);
    // Alpha side: 7.95 > 5.0 + 2.9, and no check test there.
    EXPECT_EQ(Evaluation::evaluation(7.95f, kMax), 7.95f);
    EXPECT_EQ(Evaluation::h1.sum, 1);
}

TEST_F(EvaluationTest, AlphaPredictionsAreVerified) {
    // All samples in bin 0: the upper bound is -2.5, so the alpha margin is 0.5.
    setUp(kRookEnding);
    fillHistogram(0);
    Vog::qnodes = 8;
    Evaluation::lazyErrRate = 0.001f;
    EXPECT_EQ(Evaluation::evaluation(6.0f, kMax), kRookEndingScore);  // 5.96 < 6.0: right
    EXPECT_EQ(Evaluation::lazyErrRate, 0.999f * 0.001f);
    EXPECT_EQ(Evaluation::evaluation(5.9f, kMax), kRookEndingScore);  // wrong
    EXPECT_EQ(Evaluation::lazyErrRate, 1.0f);
}

TEST_F(EvaluationTest, TheErrorRateDecaysInFloatSteps) {
    // Right alpha predictions, always verified (a count of 8): 7.95 > 5.0 + 2.9 > 5.96.
    setUp(kRookEnding);
    Vog::qnodes = 8;
    Evaluation::lazyErrRate = 1.0f;
    int toAllowCuts = 0;
    int toLowestBand = 0;
    for (int n = 1; n <= 10000 && toLowestBand == 0; ++n) {
        ASSERT_EQ(Evaluation::evaluation(7.95f, kMax), kRookEndingScore);
        if (toAllowCuts == 0 && Evaluation::lazyErrRate < 0.01f) toAllowCuts = n;
        if (Evaluation::lazyErrRate <= 0.0001f) toLowestBand = n;
    }
    EXPECT_EQ(toAllowCuts, 4603);
    EXPECT_EQ(toLowestBand, 9206);
}

TEST_F(EvaluationTest, AWrongBetaPredictionSetsTheErrorRateToOne) {
    // Queen and rook against the king, Black to move: lazy -14.0, full score by hand -15.65
    // (V = 0.25 + 1 + 0.3125, A = 0.390625 + 14 * 0.2 * (46/60)^2 - 0.24). All samples in
    // bin 25 give the beta margin -0.75: -14.75 > -15 predicts a score above beta.
    setUp("8/8/k7/8/8/K7/7R/6Q1 b - - 0 1");
    fillHistogram(25);
    Vog::qnodes = 8;
    EXPECT_EQ(Evaluation::evaluation(-kMax, -15.0f), 0.01f * -1565.0f);
    EXPECT_EQ(Evaluation::lazyErrRate, 1.0f);
    // After that no cut is taken until the rate has fallen below 0.01 again.
    Vog::qnodes = 4;
    EXPECT_EQ(Evaluation::evaluation(-kMax, -15.0f), 0.01f * -1565.0f);
    EXPECT_EQ(Evaluation::lazyErrRate, 1.0f);
}

TEST_F(EvaluationTest, ResetLazyStatisticsKeepsTheErrorRate) {
    setUp(kRookEnding);
    fillHistogram(3);
    Evaluation::h1.confIntLower = 1.0f;
    Evaluation::lazyErrRate = 0.5f;
    Evaluation::resetLazyStatistics();
    EXPECT_EQ(Evaluation::h1.sum, 0);
    EXPECT_EQ(Evaluation::h1.bins[3], 0);
    EXPECT_EQ(Evaluation::h1.confIntLower, -2.0f);
    EXPECT_EQ(Evaluation::lazyErrRate, 0.5f);
}

TEST_F(EvaluationTest, BreakdownOfTheStartPosition) {
    setUp(kStart);
    // Pieces: ((-TURN - 39) + 39) + 0.07 = -0.07.
    EXPECT_EQ(Evaluation::evaluationInfo(),
              "Pawn structure: 0\nKing safety: 0\nPiece positioning/mobility: -.07\n"
              "Material: 0.0");
    EXPECT_EQ(Evaluation::h1.sum, 1);
    EXPECT_EQ(Evaluation::lazyErrRate, 0.0f);
}

TEST_F(EvaluationTest, BreakdownOfAnEndgame) {
    setUp(kRookEnding);
    // Pieces: (-TURN - 5) + 5.96 = 0.82.
    EXPECT_EQ(Evaluation::evaluationInfo(),
              "Pawn structure: 0\nEndgame: 0\nPiece positioning/mobility: .82\nMaterial: 5.0");
    setUp("4k3/8/8/8/8/8/8/3QK3 b - - 0 1");
    EXPECT_NE(Evaluation::evaluationInfo().find("\nMaterial: 9.0"), std::string::npos);
    setUp("3qk3/8/8/8/8/8/8/3QK2B w - - 0 1");
    EXPECT_NE(Evaluation::evaluationInfo().find("\nMaterial: 3.0"), std::string::npos);
    setUp("3qk2b/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_NE(Evaluation::evaluationInfo().find("\nMaterial: -3.0"), std::string::npos);
}

}  // namespace
