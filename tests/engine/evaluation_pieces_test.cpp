#include <gtest/gtest.h>

#include <string>

#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/pawn_structure.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"
#include "evaluation_fixture.hpp"

namespace {

class EvaluationPiecesTest : public EvaluationFixture {
  protected:

    Evaluation::SquareScan scan(bool isEndgame = false) {
        Evaluation::attackMajorities = 0;
        Evaluation::attackMajoritiesSize = 0;
        Evaluation::SquareScan result;
        Evaluation::squareScan(result, isEndgame);
        return result;
    }
};

struct PieceCase {
    const char* name;
    const char* fen;
    bool isEndgame;
    float expected;  // the piece terms added to u, by hand from the weights
};

class EvaluationPieceCaseTest : public EvaluationPiecesTest,
                                public testing::WithParamInterface<PieceCase> {};

TEST_P(EvaluationPieceCaseTest, AddsThePieceTerms) {
    setUp(GetParam().fen);
    EXPECT_NEAR(scan(GetParam().isEndgame).u, GetParam().expected, 1e-5f);
}

// Terms used: GUARDED_PIECE 0.05, ROOK_OFILE 0.2, CONNECTED_ROOKS 0.2 (counted twice),
// BACKFILE_ROOKS_NON_C 0.25, RANK7 0.5, TRAPPED_BN 7.0, BAD_BISHOP 0.1.
const PieceCase kPieceCases[] = {
    // Each rook guarded by the other and on an open file; f1 sees a1: +0.4.
    {"RooksConnectedOnTheFirstRank", "4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", false,
     0.05f + 0.2f + 0.05f + 0.4f + 0.2f},
    // A queen between them on the first rank: not connected, and both on it, -0.25.
    {"QueenBetweenRooksOnTheFirstRank", "4k3/8/8/8/8/8/8/R2Q1RK1 w - - 0 1", false,
     0.05f + 0.2f + 0.05f - 0.25f + 0.2f},
    // On the third rank the queen is passed over.
    {"QueenBetweenRooksOnTheThirdRank", "4k3/8/8/8/8/R2Q1R2/8/6K1 w - - 0 1", false,
     0.05f + 0.2f + 0.05f + 0.4f + 0.2f},
    // a1 and a8 see each other along the a-file.
    {"RooksConnectedOnAFile", "R7/7k/8/8/8/8/8/R5K1 w - - 0 1", false,
     0.05f + 0.2f + 0.05f + 0.4f + 0.2f},
    // A Black rook met in between (d4, open file, -0.2) hides a1 from a8.
    {"BlackRookInBetweenHidesTheEarlierRook", "R7/7k/8/8/3r4/8/8/R5K1 w - - 0 1", false,
     0.05f + 0.2f - 0.2f + 0.05f + 0.2f},
    // a7 and b7 with Black's king on g8: RANK7, then the pair, RANK7 and 2 RANK7 more.
    {"ConnectedRooksOnTheSeventh", "6k1/RR6/8/8/8/8/8/K7 w - - 0 1", false,
     0.05f + 0.5f + 0.2f + 0.05f + 0.4f + 0.5f + 1.0f + 0.2f},
    // In the endgame the seventh counts only with Black's king on the eighth.
    {"SeventhInTheEndgameNeedsTheKingBehind", "8/RR6/6k1/8/8/8/8/K7 w - - 0 1", true,
     0.05f + 0.2f + 0.05f + 0.4f + 0.2f},
    // Black's rook on the second rank: -RANK7 - ROOK_OFILE.
    {"BlackRookOnTheSecondRank", "6k1/8/8/8/8/8/r7/4K3 w - - 0 1", false, -0.5f - 0.2f},
    // White's knight on a1 (-0.4) with both ways out covered by a Black knight on d4
    // (which costs Black its centrality 4 * 0.08): trapped.
    {"TrappedKnight", "7k/8/8/8/3n4/8/8/N6K w - - 0 1", false, -0.4f - 7.0f - 0.32f},
    {"KnightInTheCorner", "7k/8/8/8/8/8/8/N6K w - - 0 1", false, -0.4f},
    // Black's bishop on h2: the frame beside it (+0.1), the table (-(-1) * 0.1), trapped by
    // g3, which White covers as often as Black (+7).
    {"TrappedBlackBishop", "k7/8/8/8/8/6P1/5P1b/K7 w - - 0 1", false, 0.1f + 0.1f + 7.0f},
    // On h7 it is not tested: g6 and the frame beside it, and the table.
    {"BlackBishopOnH7IsNotTested", "k7/7b/6P1/8/8/8/8/K7 w - - 0 1", false, 0.1f + 0.1f + 0.1f},
    // A White bishop on a8 has two frame squares diagonally in front of it, and the table's
    // -0.1.
    {"BishopOnTheBackRankOfTheFrame", "B6k/8/8/8/8/8/8/K7 w - - 0 1", false, -0.2f - 0.1f},
    // e4 has come two rows (2 PAWNPUSH) and can advance: + MOBILE_CENTER_PAWN.
    {"MobileCentrePawn", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", false, 0.14f + 0.3f},
    // d6 covers e5, so e4 is not mobile; d6 itself (-PAWNPUSH) faces e4 and is not either.
    {"CentrePawnWhoseStepIsAttacked", "4k3/8/3p4/8/4P3/8/8/4K3 w - - 0 1", false, 0.14f - 0.07f},
    // With a neighbour on d4, e4 is mobile all the same; d4 earns the same terms.
    {"CentrePawnWithANeighbour", "4k3/8/3p4/8/3PP3/8/8/4K3 w - - 0 1", false,
     0.14f + 0.3f + 0.14f + 0.3f - 0.07f},
    // Black's e5: -(2 PAWNPUSH) - MOBILE_CENTER_PAWN.
    {"BlackMobileCentrePawn", "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", false, -0.14f - 0.3f},
    // A pawn on its second rank earns nothing.
    {"CentrePawnAtHome", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false, 0.0f},
};

std::string pieceCaseName(const testing::TestParamInfo<PieceCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(EvaluationPieces, EvaluationPieceCaseTest, testing::ValuesIn(kPieceCases),
                         pieceCaseName);

TEST_F(EvaluationPiecesTest, StartPosition) {
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Evaluation::SquareScan s = scan();
    // Knights -0.32 + 0.05 and bishops -0.2 - 0.3 + 0.05 each side, mirrored; only White's
    // h1 rook pays BACKFILE_ROOKS_NON_C: the a1 rook does not see it.
    EXPECT_NEAR(s.u, -0.25f, 1e-5f);
    EXPECT_EQ(s.threatSum, 0.0f);
    EXPECT_EQ(s.centreSum, 0.0f);
    EXPECT_TRUE(s.whiteLightBishop && s.whiteDarkBishop && s.blackLightBishop && s.blackDarkBishop);
    EXPECT_EQ(Evaluation::attackMajorities, 0);
    EXPECT_EQ(Evaluation::attackMajoritiesSize, 0);
}

TEST_F(EvaluationPiecesTest, ThreatAndCentreSumsCountEveryAttack) {
    // White: king a3 (5 squares), rook h2 (14); Black: king a6 (5); nothing on c3 to f6.
    setUp("8/8/k7/8/8/K7/7R/8 w - - 0 1");
    Evaluation::SquareScan s = scan();
    EXPECT_EQ(s.threatSum, 14.0f);
    EXPECT_EQ(s.centreSum, 0.0f);
    // A queen on g1 adds 21 attacks, among them e3, d4 and c5.
    setUp("8/8/k7/8/8/K7/7R/6Q1 b - - 0 1");
    s = scan();
    EXPECT_EQ(s.threatSum, 35.0f);
    EXPECT_EQ(s.centreSum, 0.09375f + 0.125f + 0.09375f);
}

TEST_F(EvaluationPiecesTest, TrappedRookNeedsAClosedCorner) {
    struct Case {
        const char* fen;
        bool trapped;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/7P/4K1NR w - - 0 1", true},   // h2 pawn, knight on g1
        {"4k3/8/8/8/8/8/7P/4KB1R w - - 0 1", true},   // g1 empty, f1 taken
        {"4k3/8/8/8/8/8/7P/4K2R w - - 0 1", false},   // g1 and f1 empty
        {"4k3/8/8/8/8/8/7P/4K1NR w K - 0 1", false},  // it can still castle
        {"4k3/8/8/8/8/8/8/4K1NR w - - 0 1", false},   // no pawn and h2 free
        {"4k3/8/8/8/8/8/7B/4K1NR w - - 0 1", true},   // no pawn, but h2 taken
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(Evaluation::trappedRook(2, 9), c.trapped) << c.fen;
    }
    // Black's rook on a8 with its own knight beside it and a pawn in front.
    setUp("rn2k3/p7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(Evaluation::trappedRook(9, 2));
    setUp("rn2k3/p7/8/8/8/8/8/4K3 w q - 0 1");
    EXPECT_FALSE(Evaluation::trappedRook(9, 2));
}

TEST_F(EvaluationPiecesTest, TrappedBishopOnTheKnightPawnsSquare) {
    // White's bishop on a7 with Black's b6 pawn in its way, b6 covered by c7.
    setUp("4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(Evaluation::trappedBishop(8, 2));
    // b7 behind the escape square counts only with Black to move and nobody in check.
    setUp("4k3/Bpp5/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(Evaluation::trappedBishop(8, 2));
    setUp("4k3/Bpp5/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_TRUE(Evaluation::trappedBishop(8, 2));
    setUp("4k3/Bpp5/8/8/8/8/4R3/K7 b - - 0 1");  // in check from e2
    EXPECT_FALSE(Evaluation::trappedBishop(8, 2));
    // The escape square covered better by White: free.
    setUp("4k3/B1p5/1p6/2P5/P7/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(Evaluation::trappedBishop(8, 2));
    // Any column but a and h: not tested.
    setUp("4k3/1B6/2p5/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(Evaluation::trappedBishop(8, 3));
}

TEST_F(EvaluationPiecesTest, OnlyTheSideToMoveFeedsTheAttackMajorities) {
    // White's knight a4 hit by b5, undefended; Black's knight e5 hit by d4 and f4.
    setUp("7k/8/8/1p2n3/N2P1P2/8/8/K7 w - - 0 1");
    scan();
    EXPECT_EQ(Evaluation::attackMajorities, 1);
    EXPECT_EQ(Evaluation::attackMajoritiesSize, 1);
    EXPECT_NEAR(Evaluation::attackMajorityTerm(), -(0.32f + 0.24f + 0.058f), 1e-6f);

    setUp("7k/8/8/1p2n3/N2P1P2/8/8/K7 b - - 0 1");
    scan();
    EXPECT_EQ(Evaluation::attackMajorities, 1);
    EXPECT_EQ(Evaluation::attackMajoritiesSize, 2);
    // AMAJOR_1 + 2 AMAJORLOAD + ALOAD * (2 / 1).
    EXPECT_NEAR(Evaluation::attackMajorityTerm(), 0.32f + 0.48f + 0.116f, 1e-6f);
}

TEST_F(EvaluationPiecesTest, AttackMajorityDoublesForBlackInCheck) {
    // Black to move, in check from h1; knights d5 and f5 each hit twice and defended once.
    setUp("7k/8/4p3/3n1n2/2P1P1P1/8/8/K6R b - - 0 1");
    ASSERT_TRUE(board.isCheck());
    scan();
    EXPECT_EQ(Evaluation::attackMajorities, 2);
    EXPECT_EQ(Evaluation::attackMajoritiesSize, 2);
    // 2 * (AMAJOR_2 + 2 * AMAJORLOAD + ALOAD * 1) = 2 * 1.218.
    EXPECT_NEAR(Evaluation::attackMajorityTerm(), 2.436f, 1e-6f);

    // The mirror image with White to move and in check: not doubled.
    setUp("k6r/8/8/2p1p1p1/3N1N2/4P3/8/7K w - - 0 1");
    ASSERT_TRUE(board.isCheck());
    scan();
    EXPECT_EQ(Evaluation::attackMajorities, 2);
    EXPECT_EQ(Evaluation::attackMajoritiesSize, 2);
    EXPECT_NEAR(Evaluation::attackMajorityTerm(), -1.218f, 1e-6f);
}

TEST_F(EvaluationPiecesTest, AttackMajorityBaseGrowsWithThePieceCount) {
    setUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    struct Case {
        int n;
        int z;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 0.0f},
        {3, 3, -(1.2f + 0.72f + 0.058f)},
        {4, 9, -(2.4f + 2.16f + 0.116f)},  // 9 / 4 truncates to 2
        {7, 7, -(2.4f + 1.68f + 0.058f)},
    };
    for (const Case& c : cases) {
        Evaluation::attackMajorities = c.n;
        Evaluation::attackMajoritiesSize = c.z;
        EXPECT_NEAR(Evaluation::attackMajorityTerm(), c.expected, 1e-5f) << c.n;
    }
}

}  // namespace
