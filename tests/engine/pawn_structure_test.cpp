#include "engine/pawn_structure.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

using PS = PawnStructure;

class PawnStructureTest : public EngineStateTest {
  protected:
    WorkFolder folder;
    Chessboard board;

    // FEN writes White in upper case.
    void setUp(const std::string& fen) {
        BoardSetup::fromFen(board, fen);
        Evaluation::cb = &board;
    }

    // The caller's part of the contract: refresh the summary when the pawn key changed.
    float score(bool endgame = false, float v = 1.0f) {
        if (PS::pawnHashKey != board.getPawnHashKey()) PS::update(board);
        return Evaluation::pawnStructureEval(endgame, v);
    }
};

TEST_F(PawnStructureTest, StartsEmptyBeforeTheFirstUpdate) {
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(PS::wpawnsrow[f], 0);
        EXPECT_EQ(PS::bpawnsrow[f], 0);
        EXPECT_EQ(PS::wpawnscol[f], 0);
        EXPECT_EQ(PS::bpawnscol[f], 0);
        EXPECT_FALSE(PS::wpassedpawns[f]);
        EXPECT_FALSE(PS::bpassedpawns[f]);
    }
    EXPECT_EQ(PS::wpawnsum, 0);
    EXPECT_EQ(PS::bpawnsum, 0);
    EXPECT_EQ(PS::pawnHashKey, 0);
    EXPECT_EQ(PS::eval, 0.0f);
}

TEST_F(PawnStructureTest, UpdateSummarisesEachFile) {
    // White c5, e5, h3, h2; Black b7, b5, e3.
    setUp("4k3/1p6/8/1pP1P3/8/4p2P/7P/4K3 w - - 0 1");
    PS::update(board);
    const int wcol[8] = {0, 0, 1, 0, 1, 0, 0, 2};
    const int bcol[8] = {0, 2, 0, 0, 1, 0, 0, 0};
    const int wrow[8] = {0, 0, 6, 0, 6, 0, 0, 4};  // the highest row
    const int brow[8] = {9, 6, 9, 9, 4, 9, 9, 9};  // the lowest row, 9 for none
    // c5 is passed: on the b-file only Black's most advanced pawn counts, and b5 stands
    // level with it. e5 is not: e3 behind it still stands on its file. b5 is passed too.
    const bool wpassed[8] = {false, false, true, false, false, false, false, true};
    const bool bpassed[8] = {false, true, false, false, false, false, false, false};
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(PS::wpawnscol[f], wcol[f]) << f;
        EXPECT_EQ(PS::bpawnscol[f], bcol[f]) << f;
        EXPECT_EQ(PS::wpawnsrow[f], wrow[f]) << f;
        EXPECT_EQ(PS::bpawnsrow[f], brow[f]) << f;
        EXPECT_EQ(PS::wpassedpawns[f], wpassed[f]) << f;
        EXPECT_EQ(PS::bpassedpawns[f], bpassed[f]) << f;
    }
    EXPECT_EQ(PS::wpawnsum, 4);
    EXPECT_EQ(PS::bpawnsum, 3);
    EXPECT_EQ(PS::pawnHashKey, 0) << "update leaves the cache alone";
}

struct PawnCase {
    const char* name;
    const char* fen;
    bool endgame;
    float v;
    float expected;  // White's point of view, by hand from the weights (all 0.5 but
                     // TRIPLE_PAWN 1.6 and BLOCKED_PASSED_PAWN 0.4)
};

class PawnTermTest : public PawnStructureTest, public testing::WithParamInterface<PawnCase> {};

TEST_P(PawnTermTest, ScoresTheTerm) {
    setUp(GetParam().fen);
    EXPECT_FLOAT_EQ(score(GetParam().endgame, GetParam().v), GetParam().expected);
}

const PawnCase kPawnCases[] = {
    // c2 c3 d2 against c7 d7: -DOUBLE_PAWN.
    {"WhiteDoubled", "4k3/2pp4/8/8/8/2P5/2PP4/4K3 w - - 0 1", false, 1.0f, -0.5f},
    // c2 c3 c4 d2 against c7 d7: -TRIPLE_PAWN.
    {"WhiteTripled", "4k3/2pp4/8/8/2P5/2P5/2PP4/4K3 w - - 0 1", false, 1.0f, -1.6f},
    // d2 alone against d7 e7: -ISOLATED_PAWN.
    {"WhiteIsolated", "4k3/3pp3/8/8/8/8/3P4/4K3 w - - 0 1", false, 1.0f, -0.5f},
    // d2 d3: -DOUBLE - ISOLATED - 2 DOUBLE.
    {"WhiteIsolatedDoubled", "4k3/3pp3/8/8/8/3P4/3P4/4K3 w - - 0 1", false, 1.0f, -2.0f},
    // d7 d6 against d2 e2: Black's isolated pair costs DOUBLE once less than White's.
    {"BlackIsolatedDoubled", "4k3/3p4/3p4/8/8/8/3PP3/4K3 w - - 0 1", false, 1.0f, 1.5f},
    // d2 d3 d4: -TRIPLE - ISOLATED - 2 DOUBLE.
    {"WhiteIsolatedTripled", "4k3/3pp3/8/8/3P4/3P4/3P4/4K3 w - - 0 1", false, 1.0f, -3.1f},
    // d7 d6 d5: +TRIPLE + ISOLATED + DOUBLE.
    {"BlackIsolatedTripled", "4k3/3p4/3p4/3p4/8/8/3PP3/4K3 w - - 0 1", false, 1.0f, 2.6f},
    // d3 behind its only neighbour c4: -0.5 BACKWARD.
    {"WhiteBackward", "4k3/8/8/3pp3/2P5/3P4/8/4K3 w - - 0 1", false, 1.0f, -0.25f},
    // d3 behind c4 with e4 beside its front square and no Black pawn on the d-file:
    // -0.5 BACKWARD - BACKWARD - BACKWARD.
    {"WhiteBackwardAttackedOnAHalfOpenFile", "4k3/p7/1p6/8/2P1pp2/3P4/P4PP1/4K3 w - - 0 1", false,
     1.0f, -1.25f},
    // d6 behind its only neighbour c5: +0.5 BACKWARD.
    {"BlackBackward", "4k3/8/3p4/2p5/3PP3/8/8/4K3 w - - 0 1", false, 1.0f, 0.25f},
    // h5: PASSED_PAWN * v * 4 rows.
    {"WhitePassed", "4k3/8/8/7P/8/8/8/4K3 w - - 0 1", false, 1.0f, 2.0f},
    {"WhitePassedLaterInTheGame", "4k3/8/8/7P/8/8/8/4K3 w - - 0 1", false, 1.5f, 3.0f},
    // h4: -PASSED_PAWN * 4.
    {"BlackPassed", "4k3/8/8/8/7p/8/8/4K3 w - - 0 1", false, 1.0f, -2.0f},
    // g5 h5: two passers and 0.125 * PASSED_PAWN * (6 + 6 - 4) for the pair.
    {"ConnectedPassers", "4k3/8/8/6PP/8/8/8/4K3 w - - 0 1", false, 1.0f, 4.5f},
    // c4 d4 e4: three passers of 1.5 and the pairs (c, d) and (d, e) of 0.375 each.
    {"ThreeConnectedPassers", "4k3/8/8/8/2PPP3/8/8/4K3 w - - 0 1", false, 1.0f, 5.25f},
    // h5 with a Black knight on h6: 2.0 - BLOCKED_PASSED_PAWN.
    {"BlockedPasser", "4k3/8/7n/7P/8/8/8/4K3 w - - 0 1", false, 1.0f, 1.6f},
    // h5 with h6 to h8 free in the endgame: 2.0 + UG_PASSED_PAWN * 3.
    {"FreePathInTheEndgame", "k7/8/8/7P/8/8/8/K7 w - - 0 1", true, 1.0f, 3.5f},
    {"FreePathOnlyCountsInTheEndgame", "k7/8/8/7P/8/8/8/K7 w - - 0 1", false, 1.0f, 2.0f},
    // Black's king on g8 covers h7 and h8: the path is not free.
    {"PathCoveredByTheKing", "6k1/8/8/7P/8/8/8/K7 w - - 0 1", true, 1.0f, 2.0f},
    // h7 with a Black knight on h8: 3.0, the free path (the promotion square itself is not
    // tested) 2.5, and blocked -0.4.
    {"SeventhRankPasserBlockedOnTheLastSquare", "k6n/7P/8/8/8/8/8/K7 w - - 0 1", true, 1.0f, 5.1f},
    // a4 with a3 to a1 free: -2.0 - 1.5.
    {"BlackFreePath", "k7/8/8/8/p7/8/8/7K w - - 0 1", true, 1.0f, -3.5f},
    // a4 with a White knight on a3: -2.0 + 0.4.
    {"BlackBlockedPasser", "k7/8/8/8/p7/N7/8/7K w - - 0 1", false, 1.0f, -1.6f},
    // Pawns on the a- and h-files are never isolated or backward.
    {"EdgeFilesAreNeverIsolated", "4k3/p6p/8/8/8/8/P6P/4K3 w - - 0 1", false, 1.0f, 0.0f},
};

std::string caseName(const testing::TestParamInfo<PawnCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(PawnStructure, PawnTermTest, testing::ValuesIn(kPawnCases), caseName);

TEST_F(PawnStructureTest, AllEightPawnsCountAgainstTheRootSideLateInTheGame) {
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Knights out and back: movenr grows from 3, the pawns stay.
    play(board,
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3");
    ASSERT_EQ(board.movenr, 20);
    Vog::topcaller = true;
    EXPECT_FLOAT_EQ(score(), 0.0f);

    play(board, "g8f6");
    ASSERT_EQ(board.movenr, 21);
    EXPECT_FLOAT_EQ(score(), -0.15f);
    Vog::topcaller = false;
    EXPECT_FLOAT_EQ(score(), 0.15f);
}

TEST_F(PawnStructureTest, AllPawnsTermNeedsAllEightOfTheRootSide) {
    // White without its a-pawn; nothing else of the structure scores.
    setUp("rnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1");
    play(board,
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 "
         "g8f6");
    ASSERT_EQ(board.movenr, 21);
    Vog::topcaller = true;
    EXPECT_FLOAT_EQ(score(), 0.0f);
    Vog::topcaller = false;
    EXPECT_FLOAT_EQ(score(), 0.15f);
}

TEST_F(PawnStructureTest, ACacheHitReusesThePawnOnlyPartAndRecomputesTheRest) {
    setUp("4k3/8/8/7P/8/8/8/4K3 w - - 0 1");
    EXPECT_FLOAT_EQ(score(false, 1.0f), 2.0f);
    EXPECT_EQ(PS::pawnHashKey, board.getPawnHashKey());
    EXPECT_FLOAT_EQ(PS::eval, 2.0f);
    // Same pawns: the passer's static term keeps the phase factor of the call that filled the
    // cache, 1.0, and is not recomputed with 2.0.
    EXPECT_FLOAT_EQ(score(false, 2.0f), 2.0f);
    // Same pawns, a knight added in front of the passer: only the dynamic term changes.
    setUp("4k3/8/7n/7P/8/8/8/4K3 w - - 0 1");
    EXPECT_FLOAT_EQ(score(false, 1.0f), 1.6f);
    // Other pawns: a miss overwrites the cache.
    setUp("4k3/8/8/8/7p/8/8/4K3 w - - 0 1");
    EXPECT_FLOAT_EQ(score(false, 1.0f), -2.0f);
    EXPECT_EQ(PS::pawnHashKey, board.getPawnHashKey());
    EXPECT_FLOAT_EQ(PS::eval, -2.0f);
}

TEST_F(PawnStructureTest, AnEarlierStructureComesBackAsAFreshUpdateWouldGiveIt) {
    // Structures visited in turn, each one again after others: the summary that refresh
    // restores must be the one update builds, the pawnless board's included.
    const char* const fens[] = {
        "4k3/pp3ppp/8/3pP3/8/8/PP3PPP/4K3 w - - 0 1",
        "4k3/8/8/7P/8/8/8/4K3 w - - 0 1",
        "4k3/p7/1p6/8/8/1P6/P7/4K3 b - - 0 1",
        "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
    };
    const int visits[] = {0, 1, 0, 2, 1, 3, 0, 2, 3, 1};
    for (int i : visits) {
        setUp(fens[i]);
        PS::refresh(board);
        PS::pawnHashKey = board.getPawnHashKey();  // as the pawn term leaves it
        const auto seen =
            std::make_tuple(std::to_array(PS::wpawnsrow), std::to_array(PS::bpawnsrow),
                            std::to_array(PS::wpawnscol), std::to_array(PS::bpawnscol),
                            std::to_array(PS::wpassedpawns), std::to_array(PS::bpassedpawns),
                            PS::wpawnsum, PS::bpawnsum);
        PS::update(board);
        const auto built =
            std::make_tuple(std::to_array(PS::wpawnsrow), std::to_array(PS::bpawnsrow),
                            std::to_array(PS::wpawnscol), std::to_array(PS::bpawnscol),
                            std::to_array(PS::wpassedpawns), std::to_array(PS::bpassedpawns),
                            PS::wpawnsum, PS::bpawnsum);
        EXPECT_EQ(seen, built) << fens[i];
    }
}

TEST_F(PawnStructureTest, AnEarlierStructuresScoreIsReusedOnlyForItsPhaseFactor) {
    // The h5 passer scores 0.5 * v * 4. Back to it after other pawns, with another phase
    // factor, the score is computed afresh; with the same one it equals the fresh score.
    const char* const passer = "4k3/8/8/7P/8/8/8/4K3 w - - 0 1";
    const char* const other = "4k3/8/8/8/7p/8/8/4K3 w - - 0 1";
    const struct {
        const char* fen;
        float v;
        float expected;
    } steps[] = {
        {passer, 1.0f, 2.0f}, {other, 1.0f, -2.0f}, {passer, 2.0f, 4.0f},
        {other, 1.5f, -3.0f}, {passer, 2.0f, 4.0f}, {other, 1.0f, -2.0f},
    };
    for (const auto& step : steps) {
        setUp(step.fen);
        PS::refresh(board);
        EXPECT_FLOAT_EQ(Evaluation::pawnStructureEval(false, step.v), step.expected)
            << step.fen << " v " << step.v;
    }
}

TEST_F(PawnStructureTest, APositionWithoutPawnsHitsTheInitialCacheEntry) {
    setUp("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    ASSERT_EQ(board.getPawnHashKey(), 0);
    PS::eval = 0.75f;  // shows that the entry is read, not recomputed
    EXPECT_FLOAT_EQ(Evaluation::pawnStructureEval(false, 1.0f), 0.75f);
    PS::eval = 0.0f;
    EXPECT_FLOAT_EQ(Evaluation::pawnStructureEval(false, 1.0f), 0.0f);
}

}  // namespace
