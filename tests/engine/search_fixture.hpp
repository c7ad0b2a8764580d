#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

// A search object over a small main table in a folder with the move files, and a board to
// search. FEN writes White in upper case; the board stores White in lower case.
class SearchTest : public EngineStateTest {
  protected:
    static constexpr const char* kOptions = "hashsize=50000\nuseBook=false\n";

    WorkFolder folder;
    Chessboard board;
    std::unique_ptr<Vog> vog;

    // Builds the search object from a settings file with these lines.
    void construct(const std::string& settingsLines = kOptions) {
        folder.write("settings.ini", settingsLines);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Settings settings;
        vog = std::make_unique<Vog>(settings);
        testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_EQ(errors, "");
    }

    void setUp(const std::string& fen) {
        BoardSetup::fromFen(board, fen);
        vog->set(&board, 20);
    }

    // A search limited by depth alone, as run() makes it outside a timed game; returns what
    // it printed on standard output.
    std::string search(int depthLimit, Move** result = nullptr) {
        testing::internal::CaptureStdout();
        Move* m = Vog::getMove(&board, depthLimit, INT_MAX);
        if (result != nullptr) *result = m;
        return testing::internal::GetCapturedStdout();
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    // The four numbers that head a thinking or progress line, each followed by a blank,
    // and the text after them.
    struct Head {
        bool ok = false;
        std::string depth, score, time, nodes, rest;
    };

    static bool isNumber(const std::string& text, bool sign = false) {
        std::size_t from = sign && !text.empty() && text[0] == '-' ? 1 : 0;
        if (from == text.size()) return false;
        for (; from < text.size(); ++from)
            if (text[from] < '0' || text[from] > '9') return false;
        return true;
    }

    static Head headOf(const std::string& line) {
        Head head;
        std::size_t at = 0;
        for (std::string* field : {&head.depth, &head.score, &head.time, &head.nodes}) {
            const std::size_t blank = line.find(' ', at);
            if (blank == std::string::npos) return head;
            *field = line.substr(at, blank - at);
            at = blank + 1;
        }
        head.rest = line.substr(at);
        head.ok = isNumber(head.depth) && isNumber(head.score, true) && isNumber(head.time) &&
                  isNumber(head.nodes);
        return head;
    }

    // The variation of a printed thinking line, without its " h=<n>%" tail; false when the
    // line is none.
    static bool printedVariation(const std::string& line, std::string& variation) {
        const Head head = headOf(line);
        const std::size_t tail = head.rest.rfind(" h=");
        if (!head.ok || tail == std::string::npos || head.rest.back() != '%' ||
            !isNumber(head.rest.substr(tail + 3, head.rest.size() - tail - 4))) {
            return false;
        }
        variation = head.rest.substr(0, tail);
        return true;
    }

    // The depth of every thinking line printed.
    static std::vector<int> thinkingDepths(const std::string& text) {
        std::vector<int> depths;
        std::string variation;
        for (const std::string& line : lines(text))
            if (printedVariation(line, variation)) depths.push_back(std::stoi(line));
        return depths;
    }

    // Whether m is one of the board's legal moves (by squares: the published move may be a
    // copy of the board's own record).
    bool isRootMove(const Move* m) {
        if (m == nullptr) return false;
        for (const Move* legal : board.legalMoves()) {
            if (legal->orow == m->orow && legal->ocol == m->ocol && legal->drow == m->drow &&
                legal->dcol == m->dcol && legal->promotion == m->promotion) {
                return true;
            }
        }
        return false;
    }
};
