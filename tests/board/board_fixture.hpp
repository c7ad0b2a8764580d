/*
 * Gives board tests a fresh board per test, FEN loading, moves as coordinate text and a comparison
 * of the running hash keys with keys computed from scratch.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "board/hashtable64.hpp"
#include "support/board_setup.hpp"
#include "support/work_folder.hpp"

// A board built in a working folder that holds the generated move files.
class BoardTest : public testing::Test {
  protected:
    // Must stay declared before board: members are built in order, and the Chessboard constructor
    // reads its move files from this folder.
    WorkFolder folder;
    Chessboard board;

    void setUp(const std::string& fen) { BoardSetup::fromFen(board, fen); }

    // Generation order as coordinate text, promotions with their letter.
    std::vector<std::string> moveTexts() {
        std::vector<std::string> texts;
        for (const Move* m : board.legalMoves())
            texts.push_back(coordinates(*m));
        return texts;
    }

    static std::string coordinates(const Move& m) {
        // Squares start at index 2, so column 6, row 3 becomes "e2".
        std::string text{static_cast<char>('a' + m.ocol - 2), static_cast<char>('1' + m.orow - 2),
                         static_cast<char>('a' + m.dcol - 2), static_cast<char>('1' + m.drow - 2)};
        // Setting bit 0x20 lowers the letter, so both colours' promotions read alike, as in
        // "e7d8q".
        if (m.promote) text += static_cast<char>(m.promotion | 0x20);
        return text;
    }

    // Call after making moves: it catches an update that missed a key term.
    void expectKeysMatchFullKeys() {
        EXPECT_EQ(board.getHashKey(), Hashtable64::hashKey(board, board.wturn));
        EXPECT_EQ(static_cast<std::int64_t>(BoardSetup::pawnKey(board)),
                  Hashtable64::pawnHashKey(board));
    }
};
