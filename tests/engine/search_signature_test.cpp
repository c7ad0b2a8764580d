// The search's signature: a search limited by depth alone is deterministic, so the nodes it
// visits in each bench position, and the move it finds, change only when the way the engine
// searches or evaluates changes. A change made for speed must leave them all as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "engine/vog.hpp"
#include "support/bench_positions.hpp"
#include "support/bench_search.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

// The least depth at which late-move reductions and the null move's reduction shape the
// counts.
constexpr int kDepth = 5;

struct Recorded {
    std::int64_t nodes;  // full-width and quiescence nodes
    const char* best;    // Move::toString of the move found
};

// build/tools/bench 5 prints these, one line per position, and the total below.
constexpr Recorded kRecorded[] = {
    {33068, "Nb1 - c3"}, {47294, "Bc8 - g4"}, {115187, "Nd4 x c6"}, {152662, "Be2 x a6"},
    {39462, "Nc3 - d5"}, {13177, " c4 - c5"}, {11920, "Rc8 - d8"},  {8519, "Be4 - d3"},
    {8823, "Rb4 x f4"},  {1582, "Ke4 - f5"},
};
constexpr std::int64_t kRecordedTotal = 431694;
static_assert(std::size(kRecorded) == kBenchPositions.size());

constexpr const char* kWhatToDo =
    "The search no longer visits the recorded nodes or finds the recorded moves. A change made "
    "for speed must keep them: find what changed the search. If the change of how the engine "
    "searches or evaluates is intended, check that it is, then record in this test the nodes "
    "and best moves that build/tools/bench 5 prints, and in README.md the new total nodes of "
    "build/tools/bench (depth 8).";

class SearchSignatureTest : public EngineStateTest {
  protected:
    WorkFolder folder;  // the move files, and no settings.ini
};

// One line per position, "<nodes> <best move>", then the total.
TEST_F(SearchSignatureTest, FixedDepthSearchOfTheBenchPositions) {
    std::vector<std::string> recorded;
    for (const Recorded& r : kRecorded)
        recorded.push_back(std::to_string(r.nodes) + " " + r.best);
    recorded.push_back("total " + std::to_string(kRecordedTotal));

    Vog vog(benchSettings());
    Chessboard board;
    std::vector<std::string> searched;
    std::int64_t total = 0;
    for (const char* fen : kBenchPositions) {
        prepareBenchSearch(vog, board, fen, kDepth);
        const BenchSearch result = runBenchSearch(vog);
        total += result.nodes;
        searched.push_back(
            std::to_string(result.nodes) + " " +
            (result.best != nullptr ? result.best->toString() : std::string("none")));
    }
    searched.push_back("total " + std::to_string(total));
    EXPECT_EQ(searched, recorded) << kWhatToDo;
}

}  // namespace
