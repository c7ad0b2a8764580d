// The last step of building a MoveTable: the moves of queens, rooks, knights, bishops and
// kings come from ten move files in the working directory.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "board/move_stream_reader.hpp"
#include "board/move_table.hpp"

namespace {

using QuietTable = std::array<std::array<Move*, 64>, 64>;
using CaptureTable = std::array<std::array<std::array<Move*, 5>, 64>, 64>;

struct MoveFile {
    const char* name;  // relative to the working directory, without "./"
    int records;       // read exactly this many items; data after them stays unread
    QuietTable* quiet;
    CaptureTable* captures;
    // The letters of the opposite colour, which this file's piece can capture.
    std::u16string_view captureLetters;
};

constexpr std::u16string_view kBlackPieceLetters = u"QRNBP";
constexpr std::u16string_view kWhitePieceLetters = u"qrnbp";

// The square index, computed wide: the rows and columns come from the file,
// and any int32 must give an index that can be tested rather than overflow.
std::int64_t squareIndex(std::int32_t row, std::int32_t col) {
    return 8 * std::int64_t{row} + col - 18;
}

bool inTable(std::int64_t index) {
    return index >= 0 && index < 64;
}

std::string itemNumber(int item, const MoveFile& file) {
    return std::to_string(item + 1) + " of " + std::to_string(file.records);
}

// Reads one file's items and places each record by its squares and capture letter; only an
// index outside the tables is checked, as a square off the board inside them is not
// detected. Records with a capture letter that the file does not place are skipped and
// count all the same. Throws on any failure; what was placed before stays placed.
void placeRecords(std::istream& in, std::deque<Move>& records, const MoveFile& file) {
    MoveStreamReader reader(in, records);
    for (int item = 0; item < file.records; ++item) {
        Move* record = reader.read();
        if (record == nullptr) {
            throw MoveStreamReadError("item " + itemNumber(item, file) +
                                      " is null where a move record is expected");
        }
        const std::int64_t origin = squareIndex(record->orow, record->ocol);
        const std::int64_t destination = squareIndex(record->drow, record->dcol);
        if (!inTable(origin) || !inTable(destination)) {
            throw MoveStreamReadError(
                "item " + itemNumber(item, file) + " has a square index outside the table (" +
                std::to_string(origin) + " to " + std::to_string(destination) + ")");
        }
        if (record->capture == u'.') {
            (*file.quiet)[origin][destination] = record;
        } else if (file.captureLetters.find(record->capture) != std::u16string_view::npos) {
            const int kind = MoveTable::captureIndex(record->capture);
            (*file.captures)[origin][destination].at(static_cast<std::size_t>(kind)) = record;
        }
    }
}

void reportFailure(const MoveFile& file, const char* what, const std::string& cause) {
    std::cerr << "vog: " << what << " ./" << file.name << ": " << cause << std::endl;
    std::cout << "ERROR: could not read " << file.name << std::endl;
}

}  // namespace

void MoveTable::loadMoveFiles() {
    // The White king's file comes before the Black bishop's.
    const MoveFile files[] = {
        {"wqmoves.bin", 8400, &wqmoves, &wqcmoves, kBlackPieceLetters},
        {"bqmoves.bin", 8400, &bqmoves, &bqcmoves, kWhitePieceLetters},
        {"wrmoves.bin", 5152, &wrmoves, &wrcmoves, kBlackPieceLetters},
        {"brmoves.bin", 5152, &brmoves, &brcmoves, kWhitePieceLetters},
        {"wnmoves.bin", 1964, &wnmoves, &wncmoves, kBlackPieceLetters},
        {"bnmoves.bin", 1964, &bnmoves, &bncmoves, kWhitePieceLetters},
        {"wbmoves.bin", 3248, &wbmoves, &wbcmoves, kBlackPieceLetters},
        {"wkmoves.bin", 2448, &wkmoves, &wkcmoves, kBlackPieceLetters},
        {"bbmoves.bin", 3248, &bbmoves, &bbcmoves, kWhitePieceLetters},
        {"bkmoves.bin", 2448, &bkmoves, &bkcmoves, kWhitePieceLetters},
    };
    for (const MoveFile& file : files) {
        errno = 0;
        std::ifstream in(std::string("./") + file.name, std::ios::binary);
        if (!in) {
            reportFailure(file, "cannot open", errno != 0 ? std::strerror(errno) : "open failed");
            continue;
        }
        try {
            placeRecords(in, records, file);
        } catch (const std::exception& error) {
            reportFailure(file, "cannot read", error.what());
        }
    }
}
