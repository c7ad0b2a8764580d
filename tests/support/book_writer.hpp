#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/move.hpp"
#include "support/work_folder.hpp"

// One 14-byte move record of a book's data file, with raw bytes so that tests can also
// write codes that the engine must refuse.
struct BookMoveRecord {
    std::uint8_t orow = 0, ocol = 0, drow = 0, dcol = 0;
    std::uint8_t piece = 12, capture = 12, promotion = 12;  // codes; 12 is '.'
    std::uint8_t enpassant = 0, promote = 0, castle = 0;
    std::int32_t weight = 0;

    // The record of a move of this system, in the book's piece codes.
    static BookMoveRecord of(const Move& m, std::int32_t weight);
    // Squares and piece letter only, as a test spells them: of(1, 4, 3, 4, u'p', 7).
    static BookMoveRecord quiet(int orow, int ocol, int drow, int dcol, char16_t piece,
                                std::int32_t weight);
};

// Builds the two book files: positions in any order, written sorted by signed key with the
// move records of each position one after another.
class BookWriter {
  public:
    void add(std::int64_t key, std::vector<BookMoveRecord> records);
    // Writes base + ".idx" and base + ".bin" into the folder.
    void write(const WorkFolder& folder, const std::string& base) const;

    std::string indexBytes() const;
    std::string dataBytes() const;

    static std::string indexRecord(std::int64_t key, std::int32_t offset, std::uint8_t count);
    static std::string dataRecord(const BookMoveRecord& record);
    static std::uint8_t code(char16_t letter);

  private:
    std::vector<std::pair<std::int64_t, std::vector<BookMoveRecord>>> positions;
};
