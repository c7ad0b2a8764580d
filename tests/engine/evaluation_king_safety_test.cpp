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

using EvaluationKingSafetyTest = EvaluationFixture;

struct KingCase {
    const char* name;
    const char* fen;
    float v;
    float expected;  // by hand from the weights, White's point of view
};

class EvaluationKingSafetyCaseTest : public EvaluationKingSafetyTest,
                                     public testing::WithParamInterface<KingCase> {};

TEST_P(EvaluationKingSafetyCaseTest, ScoresBothKings) {
    setUp(GetParam().fen);
    EXPECT_NEAR(Evaluation::kingSafetyEval(GetParam().v), GetParam().expected, 1e-6f);
}

// Black's king stays on e8 with both castling rights and its e-pawn in most cases: its part
// is v * KING_IN_CENTRE_UC / v = 0.4, with no shield or wing terms.
const KingCase kKingCases[] = {
    // White's king on e1 likewise, with only its e-pawn: no shield, no wing terms.
    {"BothKingsInTheCentreWithRights", "4k3/4pppp/8/8/8/8/4P3/4K3 w KQkq - 0 1", 1.0f, 0.0f},
    // g1 without rights, f2 g2 h2 and Black pawns on the f-, g- and h-files: nothing.
    {"CastledKingWithItsShield", "4k3/4pppp/8/8/8/8/5PPP/6K1 w kq - 0 1", 1.0f, 0.4f},
    // Without g2: f2 and h2 still make a shield, but -KING_OFILE - KING_OFILES.
    {"CastledKingWithoutItsKnightPawn", "4k3/4pppp/8/8/8/8/5P1P/6K1 w kq - 0 1", 1.0f, 0.4f - 0.7f},
    // The same with v = 2: every part halves.
    {"LaterInTheGameEverythingHalves", "4k3/4pppp/8/8/8/8/5P1P/6K1 w kq - 0 1", 2.0f, 0.4f - 0.35f},
    // h1 with g2 and h2: the frame is the third square in front, and two pawns suffice.
    {"CornerKingCountsTwoShieldPawns", "4k3/4pppp/8/8/8/8/6PP/7K w kq - 0 1", 1.0f, 0.4f},
    // A Black knight on h4 hits f3 (in front, halved) and g2, each defended once:
    // -((0.55 - 0.165) * 0.5 + (0.55 - 0.165)).
    {"ZonePressure", "4k3/4pppp/8/8/7n/8/5PPP/6K1 w kq - 0 1", 1.0f, 0.4f - 0.5775f},
    // Black's king on h8 takes its front squares from colsurrR: f6, h6, g6. A White knight
    // on d5 hits f6, defended by g7: (0.55 - 0.165) * 0.5. White's king on e1: -0.4.
    {"HFileKingLooksTwoFilesAcross", "7k/6pp/8/3N4/8/8/4PPPP/4K3 w KQ - 0 1", 1.0f, 0.1925f - 0.4f},
    // A king on f1 without rights: the centre term, the shield and the wing terms
    // (-KING_IN_CENTRE_CD - KINGS_SHIELD - 2 KING_OFILES - 0 for the enemy files).
    {"KingOnTheFFileWithoutRights", "4k3/4pppp/8/8/8/8/7P/5K2 w kq - 0 1", 1.0f,
     0.4f - 0.1f - 0.6f - 0.3f - 0.6f},
    // A Black king on b8 without rights, White pawns a2 b2 c2, Black a7 b7 c7: nothing but
    // White's king in the centre.
    {"QueenSideCastledBlackKing", "1k6/ppp5/8/8/8/8/PPP1P3/4K3 w KQ - 0 1", 1.0f, -0.4f},
};

std::string kingCaseName(const testing::TestParamInfo<KingCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(EvaluationKingSafety, EvaluationKingSafetyCaseTest,
                         testing::ValuesIn(kKingCases), kingCaseName);

TEST_F(EvaluationKingSafetyTest, KingInTheCentreWithRightsWeighsTheSameInEveryPhase) {
    // v * KING_IN_CENTRE_UC, then divided by v.
    setUp("4k3/4pppp/8/8/8/8/4P3/4K3 w KQ - 0 1");
    for (float v : {1.0f, 1.25f, 2.0f}) {
        // Black's king on e8 has no rights: KING_IN_CENTRE_CD / v; e7 and f7 shield it.
        EXPECT_NEAR(Evaluation::kingSafetyEval(v), -0.4f + 0.6f / v, 1e-6f) << v;
    }
}

}  // namespace
