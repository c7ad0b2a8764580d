#pragma once

#include <array>
#include <cstdint>
#include <string>

// One move as a plain record. Records handed out by move generation are shared and owned
// by the board's move table, so the search compares them by identity. Character fields
// hold 16-bit code units so that a stream round-trips exactly.
struct Move {
    std::int32_t orow;
    std::int32_t ocol;
    std::int32_t drow;
    std::int32_t dcol;  // on a castling move 4 marks the queen side
    char16_t capture;   // '.' for none; the captured pawn on an en passant capture
    char16_t piece;     // the pawn on a promotion, the king on castling
    char16_t promotion;
    float score = 0.0f;
    bool enpassant;
    bool promote;
    bool castle;
    bool check = false;

    // Note the argument order: piece before capture, unlike the field order.
    Move(std::int32_t orow, std::int32_t ocol, std::int32_t drow, std::int32_t dcol, char16_t piece,
         char16_t capture, char16_t promotion, bool enpassant, bool promote, bool castle)
        : orow(orow),
          ocol(ocol),
          drow(drow),
          dcol(dcol),
          capture(capture),
          piece(piece),
          promotion(promotion),
          enpassant(enpassant),
          promote(promote),
          castle(castle) {}

    // " e2 - e4", "Ng1 - f3", "Bb5 x c6", "0-0", "0-0-0".
    std::string toString() const;
    void setCheck() { check = true; }
    // 1, 0 or -1 by score; -1 whenever either score is NaN.
    int compareTo(const Move& other) const;
};

// A 16-bit letter as UTF-8 text, for messages.
std::string letterText(char16_t letter);

// The case forms of a piece letter; only ASCII letters change.
constexpr char16_t upperLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c;
}
constexpr char16_t lowerLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
}

// P 1, N 3, B 3, R 5, Q 9 in either case, by ASCII code.
inline constexpr auto kLetterValues = [] {
    std::array<std::int8_t, 128> v{};
    const char16_t letters[5] = {u'P', u'N', u'B', u'R', u'Q'};
    const std::int8_t values[5] = {1, 3, 3, 5, 9};
    for (int i = 0; i < 5; ++i) {
        v[letters[i]] = values[i];
        v[lowerLetter(letters[i])] = values[i];
    }
    return v;
}();

// A piece letter's value, anything else 0: a table, as the search asks for it several
// times per move.
constexpr int letterValue(char16_t c) {
    return c < kLetterValues.size() ? kLetterValues[c] : 0;
}
