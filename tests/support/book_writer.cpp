/*
 * Serialises chess moves into the two byte strings of a book and writes them as files. add keeps
 * the positions sorted by key, and indexBytes and dataBytes both walk that one order, which is
 * what makes an index offset land on the first move record of its key. Multi-byte numbers go out
 * most significant byte first through putBigEndian.
 */
#include "support/book_writer.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// A letter's place in this string is its code: p is 0, P is 6 and the empty square is 12, the
// default in BookMoveRecord. Reordering it changes the written files.
constexpr std::u16string_view kCodes = u"prnbqkPRNBQK.";

void putBigEndian(std::string& bytes, std::uint64_t value, int width) {
    // Starts with the top byte: 300 in width 4 becomes 0, 0, 1, 44.
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

std::uint8_t BookWriter::code(char16_t letter) {
    const std::size_t at = kCodes.find(letter);
    if (at == std::u16string_view::npos) throw std::invalid_argument("no book piece code");
    return static_cast<std::uint8_t>(at);
}

BookMoveRecord BookMoveRecord::of(const Move& m, std::int32_t weight) {
    BookMoveRecord r;
    r.orow = static_cast<std::uint8_t>(m.orow);
    r.ocol = static_cast<std::uint8_t>(m.ocol);
    r.drow = static_cast<std::uint8_t>(m.drow);
    r.dcol = static_cast<std::uint8_t>(m.dcol);
    r.piece = BookWriter::code(m.piece);
    r.capture = BookWriter::code(m.capture);
    // m.promotion is looked up only for a promoting move, so whatever it holds otherwise cannot
    // throw or reach the file.
    r.promotion = m.promote ? BookWriter::code(m.promotion) : BookWriter::code(u'.');
    r.enpassant = m.enpassant ? 1 : 0;
    r.promote = m.promote ? 1 : 0;
    r.castle = m.castle ? 1 : 0;
    r.weight = weight;
    return r;
}

BookMoveRecord BookMoveRecord::quiet(int orow, int ocol, int drow, int dcol, char16_t piece,
                                     std::int32_t weight) {
    BookMoveRecord r;
    r.orow = static_cast<std::uint8_t>(orow);
    r.ocol = static_cast<std::uint8_t>(ocol);
    r.drow = static_cast<std::uint8_t>(drow);
    r.dcol = static_cast<std::uint8_t>(dcol);
    r.piece = BookWriter::code(piece);
    r.weight = weight;
    return r;
}

void BookWriter::add(std::int64_t key, std::vector<BookMoveRecord> records) {
    positions.emplace_back(key, std::move(records));
    // The comparison is signed, so negative keys come first; stability keeps entries with equal
    // keys in the order they were added.
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string BookWriter::indexBytes() const {
    std::string bytes;
    std::int64_t offset = 0;
    for (const auto& [key, records] : positions) {
        bytes += indexRecord(key, static_cast<std::int32_t>(offset),
                             static_cast<std::uint8_t>(records.size()));
        // Offsets count bytes, 14 a record (ten single bytes and a 4-byte weight): positions with
        // 2 and 3 records start at 0 and 28, the next at 70.
        offset += static_cast<std::int64_t>(records.size()) * 14;
    }
    return bytes;
}

std::string BookWriter::dataBytes() const {
    std::string bytes;
    for (const auto& position : positions) {
        for (const BookMoveRecord& record : position.second)
            bytes += dataRecord(record);
    }
    return bytes;
}

void BookWriter::write(const WorkFolder& folder, const std::string& base) const {
    folder.write(base + ".idx", indexBytes());
    folder.write(base + ".bin", dataBytes());
}

std::string BookWriter::indexRecord(std::int64_t key, std::int32_t offset, std::uint8_t count) {
    std::string bytes;
    putBigEndian(bytes, static_cast<std::uint64_t>(key), 8);
    putBigEndian(bytes, static_cast<std::uint32_t>(offset), 4);
    bytes += static_cast<char>(count);
    return bytes;
}

std::string BookWriter::dataRecord(const BookMoveRecord& r) {
    std::string bytes;
    for (std::uint8_t b : {r.orow, r.ocol, r.drow, r.dcol, r.piece, r.capture, r.promotion,
                           r.enpassant, r.promote, r.castle}) {
        bytes += static_cast<char>(b);
    }
    putBigEndian(bytes, static_cast<std::uint32_t>(r.weight), 4);
    return bytes;
}
