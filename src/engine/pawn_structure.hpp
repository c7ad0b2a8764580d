#pragma once

#include <cstddef>
#include <cstdint>

class Chessboard;

// Per-file summary of both sides' pawns, shared by the pawn-structure, king-safety,
// endgame and piece terms. It is rebuilt only when the board's pawn key changes; the
// one-entry score cache beside it (pawnHashKey, eval) is written by the evaluation.
class PawnStructure final {
  public:
    static constexpr int kFiles = 8;

    // Rebuilds every field except pawnHashKey and eval from the board.
    static void update(const Chessboard& cb);
    // Brings the summary to the board's pawns unless pawnHashKey already names them: from
    // the structure cache when it holds them, else by update.
    static void refresh(const Chessboard& cb);
    // The pawn-only score computed for the board's pawn key with the phase factor v, if the
    // structure cache holds one.
    static bool cachedScore(std::int64_t key, float v, float& score);
    // Keeps a pawn-only score for the key's structure, when the cache holds that structure.
    static void keepScore(std::int64_t key, float v, float score);
    // Back to the state before the first update, caches included.
    static void reset();

    // Row of White's most advanced pawn per file (the highest), 0 for none.
    inline static std::int32_t wpawnsrow[kFiles] = {};
    // Row of Black's most advanced pawn per file (the lowest), 9 for none after an update.
    inline static std::int32_t bpawnsrow[kFiles] = {};
    inline static std::int32_t wpawnscol[kFiles] = {};
    inline static std::int32_t bpawnscol[kFiles] = {};
    inline static bool wpassedpawns[kFiles] = {};
    inline static bool bpassedpawns[kFiles] = {};
    inline static std::int32_t wpawnsum = 0;
    inline static std::int32_t bpawnsum = 0;
    inline static std::int64_t pawnHashKey = 0;
    inline static float eval = 0.0f;

  private:
    // A search visits few pawn structures over and over: the summaries of recent ones, by
    // the full pawn key, and the pawn-only score with the phase factor it was made with.
    struct Summary {
        std::int64_t key;
        float score;
        float scoreFactor;
        std::int8_t wrow[kFiles];
        std::int8_t brow[kFiles];
        std::int8_t wcount[kFiles];
        std::int8_t bcount[kFiles];
        std::uint8_t wpassed;  // bit f: file f
        std::uint8_t bpassed;
        std::int8_t wsum;
        std::int8_t bsum;
        bool used;
        bool hasScore;
    };
    static constexpr std::size_t kSummaries = 512;  // a power of two

    static Summary& slotOf(std::int64_t key) {
        return summaries[static_cast<std::size_t>(key) & (kSummaries - 1)];
    }

    inline static Summary summaries[kSummaries] = {};
};
