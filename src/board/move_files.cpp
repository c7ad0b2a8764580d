// The last step of building a MoveTable: the moves of queens, rooks, knights, bishops and
// kings come from ten move files in the working directory.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "board/move_stream_reader.hpp"
#include "board/move_table.hpp"

namespace {

using QuietTable = std::array<std::array<Move*, 64>, 64>;
using CaptureTable = std::array<std::array<std::array<Move*, 5>, 64>, 64>;

struct MoveFile {
    const char* name;  // relative to the working directory, without "./"
    int records;       // read exactly this many items; data after them stays unread
    char16_t piece;    // the letter every record of the file must carry
    QuietTable* quiet;
    CaptureTable* captures;
    // The letters of the opposite colour, which this file's piece can capture.
    std::u16string_view captureLetters;
};

constexpr std::u16string_view kBlackPieceLetters = u"QRNBP";
constexpr std::u16string_view kWhitePieceLetters = u"qrnbp";

bool onPlayingArea(std::int32_t row, std::int32_t col) {
    return row >= 2 && row <= 9 && col >= 2 && col <= 9;
}

// Whether the piece goes from one square to the other on an empty board (castling is
// built in code, never read).
bool reaches(char16_t piece, const Move& m) {
    const int dr = std::abs(m.drow - m.orow);
    const int dc = std::abs(m.dcol - m.ocol);
    if (dr == 0 && dc == 0) return false;
    const bool straight = dr == 0 || dc == 0;
    const bool diagonal = dr == dc;
    switch (piece) {
        case u'q':
        case u'Q':
            return straight || diagonal;
        case u'r':
        case u'R':
            return straight;
        case u'b':
        case u'B':
            return diagonal;
        case u'n':
        case u'N':
            return (dr == 1 && dc == 2) || (dr == 2 && dc == 1);
        default:  // the king
            return dr <= 1 && dc <= 1;
    }
}

std::string itemNumber(int item, const MoveFile& file) {
    return std::to_string(item + 1) + " of " + std::to_string(file.records);
}

// What is wrong with a record that would be placed, or null. Every field that move
// generation and the move text rely on is checked: a record off the playing area would
// index the board arrays out of range, and a wrong letter or flag would be played or
// printed as a move this piece cannot make.
const char* flawOf(const Move& m, const MoveFile& file) {
    if (m.piece != file.piece) return "carries another piece letter than the file's";
    if (!reaches(file.piece, m)) return "is no move of the file's piece";
    if ((m.capture == u'P' || m.capture == u'p') && (m.drow == 2 || m.drow == 9)) {
        return "captures a pawn where no pawn can stand";
    }
    if (m.enpassant || m.promote || m.castle) return "is flagged en passant, promotion or castling";
    if (m.promotion != u' ' && m.promotion != u'.') return "names a promotion piece";
    return nullptr;
}

// Reads one file's items, checks each and places it by its squares and capture letter.
// Records with a capture letter that the file does not place are skipped and count all
// the same. Throws on any failure; what was placed before stays placed.
void placeRecords(std::istream& in, std::deque<Move>& records, const MoveFile& file) {
    MoveStreamReader reader(in, records);
    for (int item = 0; item < file.records; ++item) {
        Move* record = reader.read();
        if (record == nullptr) {
            throw MoveStreamReadError("item " + itemNumber(item, file) +
                                      " is null where a move record is expected");
        }
        if (!onPlayingArea(record->orow, record->ocol) ||
            !onPlayingArea(record->drow, record->dcol)) {
            throw MoveStreamReadError(
                "item " + itemNumber(item, file) + " (" + std::to_string(record->orow) + "," +
                std::to_string(record->ocol) + " to " + std::to_string(record->drow) + "," +
                std::to_string(record->dcol) + ") has a square off the playing area");
        }
        const bool quiet = record->capture == u'.';
        if (!quiet && file.captureLetters.find(record->capture) == std::u16string_view::npos) {
            continue;
        }
        if (const char* flaw = flawOf(*record, file)) {
            throw MoveStreamReadError("item " + itemNumber(item, file) + " (" + record->toString() +
                                      ") " + flaw);
        }
        const int origin = MoveTable::sq(record->orow, record->ocol);
        const int destination = MoveTable::sq(record->drow, record->dcol);
        if (quiet) {
            (*file.quiet)[origin][destination] = record;
        } else {
            const int kind = MoveTable::captureIndex(record->capture);
            (*file.captures)[origin][destination].at(static_cast<std::size_t>(kind)) = record;
        }
    }
}

void reportFailure(const MoveFile& file, const std::string& trace) {
    std::cerr << "vog: " << trace << std::endl;
    std::cout << "ERROR: could not read " << file.name << std::endl;
}

}  // namespace

void MoveTable::loadMoveFiles() {
    // The White king's file comes before the Black bishop's.
    const MoveFile files[] = {
        {"wqmoves.bin", 8400, u'q', &wqmoves, &wqcmoves, kBlackPieceLetters},
        {"bqmoves.bin", 8400, u'Q', &bqmoves, &bqcmoves, kWhitePieceLetters},
        {"wrmoves.bin", 5152, u'r', &wrmoves, &wrcmoves, kBlackPieceLetters},
        {"brmoves.bin", 5152, u'R', &brmoves, &brcmoves, kWhitePieceLetters},
        {"wnmoves.bin", 1964, u'n', &wnmoves, &wncmoves, kBlackPieceLetters},
        {"bnmoves.bin", 1964, u'N', &bnmoves, &bncmoves, kWhitePieceLetters},
        {"wbmoves.bin", 3248, u'b', &wbmoves, &wbcmoves, kBlackPieceLetters},
        {"wkmoves.bin", 2448, u'k', &wkmoves, &wkcmoves, kBlackPieceLetters},
        {"bbmoves.bin", 3248, u'B', &bbmoves, &bbcmoves, kWhitePieceLetters},
        {"bkmoves.bin", 2448, u'K', &bkmoves, &bkcmoves, kWhitePieceLetters},
    };
    for (const MoveFile& file : files) {
        const std::string path = std::string("./") + file.name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // In the engine's own words: GUIs take the system's "No such file" text for a
            // failed start.
            std::error_code error;
            const bool missing = !std::filesystem::exists(path, error);
            reportFailure(file, path + (missing ? " is missing from the working directory"
                                                : " cannot be opened for reading"));
            continue;
        }
        try {
            placeRecords(in, records, file);
        } catch (const std::exception& error) {
            reportFailure(file, "cannot read " + path + ": " + error.what());
        }
    }
}
