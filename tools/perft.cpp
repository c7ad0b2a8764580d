// perft "<FEN>" <depth>: counts the leaves of the legal move tree by make and unmake, with
// the per-move split first and the total as the last line.
#include <filesystem>
#include <iostream>
#include <string>

#include "board/chessboard.hpp"
#include "support/board_setup.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: perft \"<FEN>\" <depth>" << std::endl;
        return 2;
    }
    int depth = 0;
    try {
        depth = std::stoi(argv[2]);
    } catch (const std::exception&) {
        std::cerr << "perft: depth must be a number: " << argv[2] << std::endl;
        return 2;
    }
    // The board reads its move files from the working directory.
    if (!std::filesystem::exists("wqmoves.bin")) std::filesystem::current_path(VOG_RUN_DIR);
    try {
        Chessboard board;
        BoardSetup::fromFen(board, argv[1]);
        std::uint64_t total = 0;
        if (depth > 1) {
            for (Move* m : board.legalMoves()) {
                board.doMove(m);
                const std::uint64_t leaves = perft(board, depth - 1);
                board.undoMove();
                std::cout << m->toString() << ": " << leaves << '\n';
                total += leaves;
            }
        } else {
            total = perft(board, depth);
        }
        std::cout << total << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "perft: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
