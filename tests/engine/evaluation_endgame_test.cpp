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

using EvaluationEndgameTest = EvaluationFixture;

struct EndgameCase {
    const char* name;
    const char* fen;
    float expected;  // by hand, White's point of view
};

class EvaluationEndgameCaseTest : public EvaluationEndgameTest,
                                  public testing::WithParamInterface<EndgameCase> {};

TEST_P(EvaluationEndgameCaseTest, Scores) {
    setUp(GetParam().fen);
    EXPECT_NEAR(Evaluation::endgameEval(), GetParam().expected, 1e-6f);
}

// Centralities used: e4 4, d4 4, e5 4, d6 3, b5 2, g6 1, b7 1, b6 1, b2 1, g3 1, and -1 on
// a1, a8, h1, h8 and b8; c1, c8, e1, e8 and h5 0.
const EndgameCase kEndgameCases[] = {
    // Black's queen is non-pawn material 9: White's king on e4 still earns its 4.
    {"KingCentralisesAgainstAQueen", "2k4q/p7/8/8/4K3/8/P7/8 w - - 0 1", 4.0f},
    // A queen and a knight (12) are too much for it.
    {"NotAgainstAQueenAndAKnight", "2k3nq/p7/8/8/4K3/8/P7/8 w - - 0 1", 0.0f},
    // No pawns at all: 0.3 * (4 - 1).
    {"RookEndingWithoutPawns", "8/1k6/8/8/4K3/8/8/R7 w - - 0 1", 0.3f * 3.0f},
    // A lone passer on e5 with Black's king right in front: -KING_IFO_PASSER; queens and
    // rooks keep the king terms and the race analysis away.
    {"KingInFrontOfTheLonePasser", "q6r/8/4k3/4P3/8/8/8/K5QR w - - 0 1", -0.6f},
    {"KingDiagonallyInFrontOfIt", "q6r/3k4/8/4P3/8/8/8/K5QR w - - 0 1", -0.3f},
    {"KingBehindItDoesNotCount", "q6r/8/8/4P3/5k2/8/8/K5QR w - - 0 1", 0.0f},
    {"BlackPasserWithWhiteKingInFront", "q6r/8/8/4p3/4K3/8/8/k5QR w - - 0 1", 0.6f},
    // b4 outruns a king on the h-file whoever moves: a won race, 20.
    {"PasserOutsideTheSquare", "8/8/8/7k/1P6/8/8/2K5 w - - 0 1", 20.0f},
    {"PasserOutsideTheSquareBlackToMove", "8/8/8/7k/1P6/8/8/2K5 b - - 0 1", 20.0f},
    // d4 caught by the king on d6 while White's king is far away: the drawish -2.0.
    {"CaughtPasserIsDrawish", "8/8/3k4/8/3P4/8/8/K7 w - - 0 1", -2.0f},
    // d4 caught, White's king on the sixth rank (g6) as near as Black's (b7), White to
    // move: won without opposition or key square; with Black to move it is not.
    {"KingOnTheSixthRankWins", "8/1k6/6K1/8/3P4/8/8/8 w - - 0 1", 20.0f},
    {"KingOnTheSixthRankBlackToMove", "8/1k6/6K1/8/3P4/8/8/8 b - - 0 1", -2.0f},
    // The mirror image for Black: pawn d5, Black's king on g3, White's on b2.
    {"BlackKingOnItsSixthRankWins", "8/8/8/3p4/8/6k1/1K6/8 b - - 0 1", -20.0f},
    // d3 with the kings on d4 and d6: E = 4 - 3 - 0.5 KING_IFO_PASSER. Black to move, White
    // holds the opposition and wins; with White to move it is Black's.
    {"OppositionWins", "8/8/3k4/8/3K4/3P4/8/8 b - - 0 1", 20.0f + 0.7f},
    {"OppositionLost", "8/8/3k4/8/3K4/3P4/8/8 w - - 0 1", -2.0f},
    // White's king on e5, a key square two rows in front of d3: E = 4 - 1.
    {"KeySquareWins", "8/1k6/8/4K3/8/3P4/8/8 w - - 0 1", 20.0f + 3.0f},
    // b5 outside the square of the king on h1: -20.
    {"BlackPasserOutsideTheSquare", "k7/8/8/1p6/8/8/8/7K w - - 0 1", -20.0f},
    // a5 runs and White's king on b5 is nearer than Black's to the pawn and to b7:
    // E 2 - (-1) = 3, plus 20 twice.
    {"RookPawnRunsWithItsKingNear", "7k/8/8/PK6/8/8/8/8 w - - 0 1", 43.0f},
    // Caught rook pawn, the defending king on the corner square: drawish.
    {"CaughtRookPawn", "1k6/8/8/P7/8/8/8/7K w - - 0 1", -2.0f},
    // Two White passers: no race analysis, just E (0 - 0).
    {"TwoPassersNoRace", "4k3/8/8/8/P6P/8/8/4K3 w - - 0 1", 0.0f},
    // One passer each, neither caught: X = (6 + 6 - 9) - 0.5 = 2.5 > 2.1, White wins.
    {"PasserRaceWon", "K7/8/8/P6p/8/8/8/7k w - - 0 1", 20.0f},
    // a3 and h6: X = (4 + 7 - 9) - 0.5 = 1.5, undecided; the race centres on w + b = 9.
    {"PasserRaceUndecided", "K7/8/7p/8/8/P7/8/7k w - - 0 1", 0.0f},
    // a2 and h2 (rows 3 and 3): X = -3.5, Black wins.
    {"PasserRaceLost", "K7/8/8/8/8/8/P6p/7k w - - 0 1", -20.0f},
    // Only White's pawn caught (Black's king on b6 next to a5): Black wins; E = -1 - 1.
    {"OnlyWhitePasserCaught", "7K/8/1k6/P7/8/8/7p/8 w - - 0 1", -20.0f - 2.0f},
};

std::string endgameCaseName(const testing::TestParamInfo<EndgameCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(EvaluationEndgame, EvaluationEndgameCaseTest,
                         testing::ValuesIn(kEndgameCases), endgameCaseName);

TEST_F(EvaluationEndgameTest, OppositionIsKingsTwoApartOnALine) {
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        {"8/8/4k3/8/4K3/8/8/8 w - - 0 1", -1},  // e4, e6, White to move: Black has it
        {"8/8/4k3/8/4K3/8/8/8 b - - 0 1", 1},  {"8/8/8/8/4K1k1/8/8/8 w - - 0 1", -1},  // e4, g4
        {"8/4k3/8/8/4K3/8/8/8 w - - 0 1", 0},                                          // e4, e7
        {"8/8/8/5k2/4K3/8/8/8 w - - 0 1", 0},                                          // e4, f5
        {"8/8/5k2/8/4K3/8/8/8 w - - 0 1", 0},                                          // e4, f6
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(Evaluation::opposition(), c.expected) << c.fen;
    }
}

TEST_F(EvaluationEndgameTest, RuleOfTheSquareCountsTheSideToMove) {
    struct Case {
        const char* fen;
        int row;
        int col;
        bool inside;
    };
    const Case cases[] = {
        // b4 (row 5, col 3), White to move: |bkc - 3| <= 4 and bkr >= 5.
        {"8/8/8/8/1P3k2/8/8/K7 w - - 0 1", 5, 3, true},   // f4
        {"8/8/8/8/1P4k1/8/8/K7 w - - 0 1", 5, 3, false},  // g4
        {"8/8/8/8/1P6/5k2/8/K7 w - - 0 1", 5, 3, false},  // f3
        // Black to move: |bkc - 3| <= 5 and bkr >= 4.
        {"8/8/8/8/1P4k1/8/8/K7 b - - 0 1", 5, 3, true},
        {"8/8/8/8/1P6/5k2/8/K7 b - - 0 1", 5, 3, true},
        {"8/8/8/8/1P5k/8/8/K7 b - - 0 1", 5, 3, false},  // h4
        // g5 (row 6, col 8), Black to move: |wkc - 8| <= 4 and wkr <= 6.
        {"k7/8/8/2K3p1/8/8/8/8 b - - 0 1", 6, 8, true},   // c5
        {"k7/8/8/1K4p1/8/8/8/8 b - - 0 1", 6, 8, false},  // b5
        {"k7/8/2K5/6p1/8/8/8/8 b - - 0 1", 6, 8, false},  // c6
        // White to move: |wkc - 8| <= 5 and wkr <= 7.
        {"k7/8/8/1K4p1/8/8/8/8 w - - 0 1", 6, 8, true},
        {"k7/8/2K5/6p1/8/8/8/8 w - - 0 1", 6, 8, true},
        {"k7/2K5/8/6p1/8/8/8/8 w - - 0 1", 6, 8, false},  // c7
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(Evaluation::insidePassedPawnsSquare(c.row, c.col), c.inside) << c.fen;
    }
}

}  // namespace
