#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "board/move.hpp"

// The opening book: an index file base + ".idx" of 13-byte records (key, offset, count)
// sorted by signed key, and a data file base + ".bin" of 14-byte move records with a
// weight, both big-endian. A probe draws one of the position's moves with odds that follow
// the weights. Failures are traced on standard error and give no answer; none reaches
// the caller.
class Book final {
  public:
    static constexpr int kRecords = 100;
    // Piece codes of the data file: White lower case, Black upper case, '.' for none.
    static constexpr char16_t pieces[13] = {u'p', u'r', u'n', u'b', u'q', u'k', u'P',
                                            u'R', u'N', u'B', u'Q', u'K', u'.'};
    // Draws a uniform integer in [0, bound); bound is at least 1.
    using Draw = std::function<std::int32_t(std::int32_t bound)>;

    // Opens both files (the data file only when the index file opened); the files stay
    // open for the book's life.
    explicit Book(const std::string& base);
    // The records are handed out by address and the draw refers to this book's generator.
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // One of the book's reusable records, with its share in percent in score, or null.
    // The record is valid only until the next probe that reads move records.
    Move* lookUp(std::int64_t key);

    // Replaces the clock-seeded generator's draw, so that a probe can be made repeatable.
    void setDraw(Draw replacement) { draw = std::move(replacement); }
    // Whether m is one of this book's reusable records.
    bool owns(const Move* m) const;

    // A book file that would not open has been reported; a second book of the process (the
    // desktop window builds its own engine) does not repeat the line.
    inline static bool missingReported = false;

  private:
    std::int64_t probeIndex(std::int64_t key);
    Move* pick(std::int64_t record);
    void readMove(std::int64_t offset, Move& m, std::int32_t& weight);

    std::string indexName;
    std::string dataName;
    std::ifstream indexFile;
    std::ifstream dataFile;
    std::vector<Move> moves;
    std::array<std::int32_t, kRecords> distr{};
    std::mt19937_64 generator;
    Draw draw;
};

// The board's own record of the book move m among the legal moves (same squares, a promotion
// exactly when m is one, and then the same promotion piece), or null. Front ends play this
// one: the book's record is overwritten by the next probe while the board's move list still
// holds it.
Move* sharedMove(Chessboard& board, const Move& m);
