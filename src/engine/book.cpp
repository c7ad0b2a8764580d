/*
 * Finds a position's key in a sorted index file and draws one of its book moves at random by
 * weight. lookUp() gets the record number from probeIndex(), a binary search, and passes it to
 * pick(), which decodes the position's run of move records from the data file and chooses. The
 * result points into an array that the next lookup overwrites; sharedMove() finds the board's own
 * equal move for it. Failures while reading are traced to standard error and end as no move.
 */
#include "engine/book.hpp"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace {

// Key of 8 bytes, data offset of 4 and move count of 1, the numbers high byte first.
constexpr std::int64_t kIndexRecord = 13;
// Four coordinates, three piece codes and three flags of one byte each, then a weight of 4 bytes.
constexpr std::int64_t kDataRecord = 14;

// Reads exactly size bytes at offset, or throws naming the file.
void readAt(std::ifstream& file, const std::string& name, std::int64_t offset, unsigned char* bytes,
            std::size_t size) {
    if (!file.is_open()) throw std::runtime_error(name + " is not open");
    if (offset < 0) {
        throw std::runtime_error(name + ": negative offset " + std::to_string(offset));
    }
    // A short read leaves the fail state set, and without clearing it the seek and every later
    // read would fail too.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size));
    if (file.gcount() != static_cast<std::streamsize>(size)) {
        throw std::runtime_error(name + ": cannot read " + std::to_string(size) +
                                 " bytes at offset " + std::to_string(offset) +
                                 ", past the end of the file");
    }
}

std::int64_t lengthOf(std::ifstream& file, const std::string& name) {
    if (!file.is_open()) throw std::runtime_error(name + " is not open");
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length < 0) throw std::runtime_error("cannot tell the length of " + name);
    return length;
}

std::uint64_t bigEndian(const unsigned char* bytes, int width) {
    std::uint64_t value = 0;
    // Bytes 1 and 2 with width 2 give 1 * 256 + 2 = 258.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

char16_t pieceOf(unsigned char code, const std::string& name, std::int64_t offset) {
    // The code comes from the file and must be checked before it indexes the array.
    if (code >= std::size(Book::pieces)) {
        throw std::runtime_error(name + ": piece code " + std::to_string(code) +
                                 " above 12 in the record at offset " + std::to_string(offset));
    }
    return Book::pieces[code];
}

void trace(const std::exception& failure) {
    std::cerr << "vog: book: " << failure.what() << std::endl;
}

// In the engine's own words: GUIs read standard error with the output and take the
// system's "No such file" text for a failed start.
void open(std::ifstream& file, const std::string& name) {
    file.open(name, std::ios::binary);
    if (!file.is_open()) {
        std::error_code error;
        // The overload with an error code does not throw; if the check itself fails, it returns
        // false and the file is reported as missing.
        const bool missing = !std::filesystem::exists(name, error);
        throw std::runtime_error(name + (missing ? " is missing from the working directory"
                                                 : " cannot be opened for reading"));
    }
}

}  // namespace

Book::Book(const std::string& base)
    : indexName(base + ".idx"),
      dataName(base + ".bin"),
      moves(kRecords, Move(0, 0, 0, 0, u'.', u'.', u'.', true, true, true)),
      generator(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count())) {
    // Returns 0 to bound - 1, so bound must be positive, which pick() ensures. The lambda holds
    // this object's address and would still use the old generator if copied into another Book.
    draw = [this](std::int32_t bound) {
        return std::uniform_int_distribution<std::int32_t>(0, bound - 1)(generator);
    };
    try {
        open(indexFile, indexName);
        // If this fails the index stays open: probeIndex() still works, and pick() then returns
        // null.
        open(dataFile, dataName);
    } catch (const std::exception& failure) {
        // Said once per process; probes of a book without its files stay silent.
        if (!missingReported) trace(failure);
        missingReported = true;
    }
}

// Tells a record of this book's reused array from a move that lives elsewhere, by address and not
// by content.
bool Book::owns(const Move* m) const {
    return m >= moves.data() && m < moves.data() + moves.size();
}

std::int64_t Book::probeIndex(std::int64_t key) {
    if (!indexFile.is_open()) return -1;
    try {
        // The division drops an incomplete record at the end. An empty file gives count 0 and hi
        // -1, so the loop is skipped.
        const std::int64_t count = lengthOf(indexFile, indexName) / kIndexRecord;
        std::int64_t lo = 0;
        std::int64_t hi = count - 1;
        while (lo <= hi) {
            const std::int64_t mid = (lo + hi) >> 1;
            unsigned char bytes[8];
            readAt(indexFile, indexName, mid * kIndexRecord, bytes, sizeof bytes);
            // Keys compare as signed numbers, so the file must be sorted that way: keys with the
            // top bit set come before 0.
            const auto k = static_cast<std::int64_t>(bigEndian(bytes, 8));
            if (k < key) {
                lo = mid + 1;
            } else if (k > key) {
                hi = mid - 1;
            } else {
                return mid;
            }
        }
    } catch (const std::exception& failure) {
        trace(failure);
    }
    return -1;
}

Move* Book::lookUp(std::int64_t key) {
    const std::int64_t record = probeIndex(key);
    if (record < 0) return nullptr;
    try {
        return pick(record);
    } catch (const std::exception& failure) {
        trace(failure);
        return nullptr;
    }
}

Move* Book::pick(std::int64_t record) {
    unsigned char entry[5];
    // Skips the 8 bytes of the key, which probeIndex() has already matched.
    readAt(indexFile, indexName, record * kIndexRecord + 8, entry, sizeof entry);
    const auto offset = static_cast<std::int32_t>(bigEndian(entry, 4));
    const int n = entry[4];
    if (offset < 0) {
        throw std::runtime_error(dataName + ": negative offset " + std::to_string(offset));
    }
    if (!dataFile.is_open()) return nullptr;

    // Running sums of weight + 1, in 32 bits that wrap like the file's own arithmetic.
    std::uint32_t total = 0;
    for (int j = 0; j < n; ++j) {
        // The count byte can reach 255, so the limit is tested before slot j is touched.
        if (j == kRecords) {
            throw std::runtime_error(indexName + ": " + std::to_string(n) +
                                     " move records for one position, more than " +
                                     std::to_string(kRecords));
        }
        std::int32_t weight = 0;
        readMove(std::int64_t{offset} + j * kDataRecord, moves[static_cast<std::size_t>(j)],
                 weight);
        total += static_cast<std::uint32_t>(weight) + 1u;
        distr[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(total);
    }
    const auto sum = static_cast<std::int32_t>(total);
    // Also catches a count of 0, and keeps a bound that is not positive away from draw().
    if (sum <= 0) {
        throw std::runtime_error(indexName + ": the weights of " + std::to_string(n) +
                                 " move records total " + std::to_string(sum));
    }

    // Weights 0, 4 and 2 give running sums 1, 6 and 9, so draws run from 0 to 8: 0 and 1 pick the
    // first move, 2 to 6 the second, 7 and 8 the third.
    const std::int32_t r = draw(sum);
    // The first candidate also takes the draws equal to its own sum.
    int c = 0;
    while (c < n && r > distr[static_cast<std::size_t>(c)])
        ++c;
    // A draw below sum always stops at the last running sum or earlier; this covers a draw outside
    // that range.
    if (c == n) return nullptr;

    const std::uint32_t below =
        c > 0 ? static_cast<std::uint32_t>(distr[static_cast<std::size_t>(c - 1)]) : 0u;
    const auto chances = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(distr[static_cast<std::size_t>(c)]) - below) * 100u);
    Move& chosen = moves[static_cast<std::size_t>(c)];
    // Integer division makes the score a whole percentage: a share of 5 in 9 gives 500 / 9 = 55.
    chosen.score = static_cast<float>(chances / sum);
    return &chosen;
}

// Fills every field that sharedMove() compares but leaves the score, which pick() sets on the
// chosen move alone. A failed read or piece code throws, and pick() then returns no move.
void Book::readMove(std::int64_t offset, Move& m, std::int32_t& weight) {
    unsigned char bytes[kDataRecord];
    readAt(dataFile, dataName, offset, bytes, sizeof bytes);
    m.orow = bytes[0];
    m.ocol = bytes[1];
    m.drow = bytes[2];
    m.dcol = bytes[3];
    m.piece = pieceOf(bytes[4], dataName, offset);
    m.capture = pieceOf(bytes[5], dataName, offset);
    m.promotion = pieceOf(bytes[6], dataName, offset);
    m.enpassant = bytes[7] != 0;
    m.promote = bytes[8] != 0;
    m.castle = bytes[9] != 0;
    weight = static_cast<std::int32_t>(static_cast<std::uint32_t>(bigEndian(bytes + 10, 4)));
}

// Compares squares and promotion only, since among legal moves these tell one from another. Null
// means that the book move is not legal on this board.
Move* sharedMove(Chessboard& board, const Move& m) {
    for (Move* candidate : board.legalMoves()) {
        if (candidate->orow != m.orow || candidate->ocol != m.ocol || candidate->drow != m.drow ||
            candidate->dcol != m.dcol) {
            continue;
        }
        if (m.promote != candidate->promote) continue;
        // Compared for promotions only, because the filler in this field differs among other moves
        // and would prevent a match.
        if (m.promote && candidate->promotion != m.promotion) continue;
        return candidate;
    }
    return nullptr;
}
