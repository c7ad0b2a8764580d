#pragma once

#include <string>

#include "board/chessboard.hpp"
#include "engine/pawn_structure.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

// A board in a working folder with the move files, handed to the evaluator.
class EvaluationFixture : public EngineStateTest {
  protected:
    WorkFolder folder;
    Chessboard board;

    // FEN writes White in upper case. The pawn summary is refreshed as the evaluation
    // itself would before its terms read it.
    void setUp(const std::string& fen) {
        BoardSetup::fromFen(board, fen);
        Vog::evaluation.set(&board, nullptr);
        PawnStructure::update(board);
    }
};
