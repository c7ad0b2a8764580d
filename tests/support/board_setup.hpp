#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "board/chessboard.hpp"

// Sets a board to a FEN position, for tests and tools only: the engine reads no FEN.
// The position stands at movenr 3 with two moves in movelist, so that generation sees an
// en passant square as the pawn's double step just played (and a non-pawn move otherwise).
// Moves from there on can be made and unmade; the two set-up moves cannot be taken back.
struct BoardSetup {
    // Throws std::invalid_argument on a malformed FEN.
    static void fromFen(Chessboard& board, const std::string& fen);
    // Pawn key of the current ply, which the board keeps privately.
    static std::uint64_t pawnKey(const Chessboard& board) {
        return board.pawnHashKey[board.movenr - 1];
    }
    // Black's and White's attack map slots, for comparing the history after make/unmake.
    static const Chessboard::ThreatMap& whiteMap(const Chessboard& board, int slot) {
        return board.oldwthreats[slot];
    }
    static const Chessboard::ThreatMap& blackMap(const Chessboard& board, int slot) {
        return board.oldbthreats[slot];
    }
    static bool hashOn(const Chessboard& board) { return board.hash; }
};

// The legal move with these coordinates ("e2e4", "e7e8n"), or null; without a promotion
// letter the first match in generation order.
Move* findMove(Chessboard& board, const std::string& coordinates);
// Plays a blank-separated list of coordinate moves; throws when one is not legal.
void play(Chessboard& board, const std::string& moves);

// Leaf count of the legal move tree to the given depth, by make and unmake.
std::uint64_t perft(Chessboard& board, int depth);
