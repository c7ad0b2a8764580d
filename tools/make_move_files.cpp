// Writes the ten move files through the project's own stream writer:
//   make_move_files [FOLDER]    (default ".")
// Each file holds every move of its piece on an otherwise empty board (castling excluded),
// once without capture, once capturing each of the opposite queen, rook, knight and bishop,
// and once capturing the opposite pawn unless the destination is on the first or last rank.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "board/move_stream_writer.hpp"

namespace {

struct Step {
    int drow;
    int dcol;
};

struct PieceKind {
    char16_t whiteLetter;
    bool slides;  // repeats its steps until the edge of the board
    std::vector<Step> steps;
};

const std::vector<Step> kStraight{{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const std::vector<Step> kDiagonal{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const std::vector<Step> kAllEight{{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                  {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const std::vector<Step> kKnight{{2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                                {1, 2}, {1, -2}, {-1, 2}, {-1, -2}};

struct MoveFileSpec {
    const char* name;
    PieceKind kind;
    bool white;
};

const MoveFileSpec kFiles[] = {
    {"wqmoves.bin", {u'q', true, kAllEight}, true},
    {"bqmoves.bin", {u'q', true, kAllEight}, false},
    {"wrmoves.bin", {u'r', true, kStraight}, true},
    {"brmoves.bin", {u'r', true, kStraight}, false},
    {"wnmoves.bin", {u'n', false, kKnight}, true},
    {"bnmoves.bin", {u'n', false, kKnight}, false},
    {"wbmoves.bin", {u'b', true, kDiagonal}, true},
    {"wkmoves.bin", {u'k', false, kAllEight}, true},
    {"bbmoves.bin", {u'b', true, kDiagonal}, false},
    {"bkmoves.bin", {u'k', false, kAllEight}, false},
};

bool onBoard(int row, int col) {
    return row >= 2 && row <= 9 && col >= 2 && col <= 9;
}

char16_t toUpper(char16_t letter) {
    return static_cast<char16_t>(letter - u'a' + u'A');
}

// Every record of one file: each move once quiet and once per capturable letter.
std::vector<Move> recordsOf(const MoveFileSpec& file) {
    const char16_t piece = file.white ? file.kind.whiteLetter : toUpper(file.kind.whiteLetter);
    const std::u16string captured = file.white ? u"QRNBP" : u"qrnbp";
    std::vector<Move> records;
    for (int orow = 2; orow <= 9; ++orow) {
        for (int ocol = 2; ocol <= 9; ++ocol) {
            for (const Step& step : file.kind.steps) {
                for (int drow = orow + step.drow, dcol = ocol + step.dcol; onBoard(drow, dcol);
                     drow += step.drow, dcol += step.dcol) {
                    const bool pawnCanStand = drow != 2 && drow != 9;
                    records.emplace_back(orow, ocol, drow, dcol, piece, u'.', u' ', false, false,
                                         false);
                    for (char16_t letter : captured) {
                        if (letter == captured.back() && !pawnCanStand) continue;
                        records.emplace_back(orow, ocol, drow, dcol, piece, letter, u' ', false,
                                             false, false);
                    }
                    if (!file.kind.slides) break;
                }
            }
        }
    }
    return records;
}

void writeFile(const std::filesystem::path& path, const std::vector<Move>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
    MoveStreamWriter writer(out);
    for (const Move& record : records)
        writer.write(record);  // distinct objects, all alive
    writer.close();
    out.close();
    if (!out) throw std::runtime_error("cannot close " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: make_move_files [FOLDER]" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : ".";
    try {
        for (const MoveFileSpec& file : kFiles)
            writeFile(folder / file.name, recordsOf(file));
    } catch (const std::exception& error) {
        std::cerr << "make_move_files: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
