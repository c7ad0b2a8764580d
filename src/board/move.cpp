/*
 * Renders moves as text for display and messages, and ranks two moves by score.
 */
#include "board/move.hpp"

#include <cmath>

namespace {

// Encodes one unit by itself: 0xE9 becomes the two bytes C3 A9.
void appendUtf8(std::string& text, char16_t unit) {
    if (unit < 0x80) {
        text += static_cast<char>(unit);
    } else if (unit < 0x800) {
        text += static_cast<char>(0xC0 | (unit >> 6));
        text += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (unit >> 12));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

// Board indices start at 2, so row 5, column 6 gives "e4". A column outside 2 to 9 gets no letter,
// and the 64-bit subtraction cannot overflow for any row.
void appendSquare(std::string& text, std::int32_t row, std::int32_t col) {
    if (col >= 2 && col <= 9) text += static_cast<char>('a' + (col - 2));
    text += std::to_string(static_cast<std::int64_t>(row) - 1);
}

}  // namespace

std::string letterText(char16_t letter) {
    std::string text;
    appendUtf8(text, letter);
    return text;
}

std::string Move::toString() const {
    if (castle) return dcol == 4 ? "0-0-0" : "0-0";
    std::string text;
    const char16_t upper = upperLetter(piece);
    if (upper == u'P') {
        // The blank stands in for the piece letter, so pawn moves line up with the others.
        text += ' ';
    } else {
        appendUtf8(text, upper);
    }
    appendSquare(text, orow, ocol);
    text += capture == u'.' ? " - " : " x ";
    appendSquare(text, drow, dcol);
    return text;
}

int Move::compareTo(const Move& other) const {
    // Without this test a NaN would fail both comparisons below and count as equal.
    if (std::isnan(score) || std::isnan(other.score)) return -1;
    if (score > other.score) return 1;
    if (score < other.score) return -1;
    return 0;
}
