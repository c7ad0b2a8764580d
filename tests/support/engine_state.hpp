#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/evaluation.hpp"
#include "engine/vog.hpp"

// Puts the search's class-wide state back to its values at process start, so that no test
// sees what an earlier one left. Header-only: the support library that the board tests
// link does not depend on the engine.
inline void resetEngineState() {
    Vog::conf.reset();
    Vog::searchState = 0;
    Vog::cb = nullptr;
    Vog::computers_move = nullptr;
    Vog::currmove = nullptr;
    Vog::bestSoFar = nullptr;
    Vog::publishedCopy = Move(0, 0, 0, 0, u'.', u'.', u'.', false, false, false);
    Vog::comdepth = 0;
    Vog::useAdaptiveNMP = true;
    Vog::evaluation.resetState();
    Vog::weightFileID = -1;
    Book::missingReported = false;
    Vog::poseval = 0.0f;
    Vog::contempt = 0.0f;
    Vog::contemptBase = 0.0f;
    Vog::timer = Timer();
    Vog::vogsTime = 0;
    Vog::oppTime = 0;
    Vog::time_moves = 0;
    Vog::time_base = 0;
    Vog::time_inc = 0;
    Vog::time_pr_move = 0;
    Vog::maximumTime = 2147483647;
    Vog::castle = 0.0f;
    Vog::timedGame = false;
    Vog::postThinking = true;
    Vog::alphagood = false;
    std::fill(&Vog::movelists[0][0], &Vog::movelists[0][0] + Vog::kPlies * Vog::kMovesPerPly,
              nullptr);
    std::fill(&Vog::checkingMove[0][0], &Vog::checkingMove[0][0] + Vog::kPlies * Vog::kMovesPerPly,
              false);
    std::fill(&KillerMoves::killers[0][0],
              &KillerMoves::killers[0][0] + KillerMoves::kPlies * KillerMoves::kSlots, nullptr);
    std::fill(std::begin(KillerMoves::nextpos), std::end(KillerMoves::nextpos), 0);
    Vog::history->clear();
    Vog::book.reset();
    Vog::overflowEntries.clear();
    Vog::htable64.reset();
    Vog::qTable.reset();
    Vog::hashStatus = -1;
    Vog::lazyLower = 1.0f;
    Vog::lazyUpper = 3.5f;
    Vog::futilMargin = 3.5f;
    Vog::extFutilMargin = 7.0f;
    Vog::stop = false;
    Vog::done = false;
    Vog::bookmove = false;
    Vog::topcaller = false;
    Vog::setThinkingLine("");
    Vog::nodes = 0;
    Vog::qnodes = 0;
    Vog::oldcs = nullptr;
    Vog::newcs = nullptr;
    Vog::hashpool.reset();
    Vog::qpool.reset();
}

// A test fixture base whose tests start and end with the initial engine state.
class EngineStateTest : public testing::Test {
  protected:
    EngineStateTest() { resetEngineState(); }
    ~EngineStateTest() override { resetEngineState(); }
};
