/*
 * Derives pawn rows, counts and passed flags per file from the board's two pawn bitboards and
 * caches them by pawn key. Callers go through refresh, which keeps the current fields, copies a
 * cached summary into them, or runs update and stores the result. The last step of update is
 * markPassedPawns, which reads the rows and counts just written. Scores attach to a stored
 * summary, so keepScore takes effect only while the key's slot holds that structure.
 */
#include "engine/pawn_structure.hpp"

#include <algorithm>
#include <bit>

#include "board/chessboard.hpp"

namespace {

// A file's most advanced pawn is passed when no enemy pawn stands on its file and, on each
// neighbouring file, the enemy's most advanced pawn is level with it or behind it.
void markPassedPawns() {
    using PS = PawnStructure;
    for (int f = 0; f < PS::kFiles; ++f) {
        bool white = PS::wpawnscol[f] > 0 && PS::bpawnscol[f] == 0;
        bool black = PS::bpawnscol[f] > 0 && PS::wpawnscol[f] == 0;
        for (int g = f - 1; g <= f + 1; g += 2) {
            if (g < 0 || g >= PS::kFiles) continue;
            // The count tests matter because a file without pawns stores row 9 for Black and 0 for
            // White, which would block the pawn. White on row 5 fails against row 6 but passes
            // against row 5.
            if (PS::bpawnscol[g] != 0 && PS::wpawnsrow[f] < PS::bpawnsrow[g]) white = false;
            if (PS::wpawnscol[g] != 0 && PS::wpawnsrow[g] < PS::bpawnsrow[f]) black = false;
        }
        PS::wpassedpawns[f] = white;
        PS::bpassedpawns[f] = black;
    }
}

}  // namespace

void PawnStructure::update(const Chessboard& cb) {
    std::uint64_t white = 0;
    std::uint64_t black = 0;
    cb.pawnSquares(white, black);
    constexpr std::uint64_t kFileA = 0x0101010101010101ULL;
    wpawnsum = 0;
    bpawnsum = 0;
    for (int f = 0; f < kFiles; ++f) {
        const std::uint64_t w = white & (kFileA << f);
        const std::uint64_t k = black & (kFileA << f);
        // A file's bits, moved to the bottom of each byte, add up in the top byte.
        wpawnscol[f] = static_cast<std::int32_t>(((w >> f) * kFileA) >> 56);
        bpawnscol[f] = static_cast<std::int32_t>(((k >> f) * kFileA) >> 56);
        // Bit 8 * (row - 2) + f: White's most advanced pawn is the highest bit, Black's the
        // lowest.
        wpawnsrow[f] = w == 0 ? 0 : 2 + (63 - std::countl_zero(w)) / 8;
        // For example, a lowest bit of 43 (f = 3) gives row 2 + 5 = 7.
        bpawnsrow[f] = k == 0 ? 9 : 2 + std::countr_zero(k) / 8;
        wpawnsum += wpawnscol[f];
        bpawnsum += bpawnscol[f];
    }
    markPassedPawns();
}

void PawnStructure::refresh(const Chessboard& cb) {
    const std::int64_t key = cb.getPawnHashKey();
    if (pawnHashKey == key) return;
    Summary& slot = slotOf(key);
    // Keys 5 and 517 share a slot, so the full key decides; used keeps a zeroed slot from matching
    // key 0.
    if (slot.used && slot.key == key) {
        for (int f = 0; f < kFiles; ++f) {
            wpawnsrow[f] = slot.wrow[f];
            bpawnsrow[f] = slot.brow[f];
            wpawnscol[f] = slot.wcount[f];
            bpawnscol[f] = slot.bcount[f];
            wpassedpawns[f] = (slot.wpassed >> f & 1u) != 0;
            bpassedpawns[f] = (slot.bpassed >> f & 1u) != 0;
        }
        wpawnsum = slot.wsum;
        bpawnsum = slot.bsum;
        return;
    }
    update(cb);
    // Rows are 0 to 9 and counts at most 8, so the narrow fields hold them.
    slot.key = key;
    slot.used = true;
    // The slot may still hold the score of the structure just replaced, which cachedScore would
    // return under the new key.
    slot.hasScore = false;
    slot.wpassed = 0;
    slot.bpassed = 0;
    for (int f = 0; f < kFiles; ++f) {
        slot.wrow[f] = static_cast<std::int8_t>(wpawnsrow[f]);
        slot.brow[f] = static_cast<std::int8_t>(bpawnsrow[f]);
        slot.wcount[f] = static_cast<std::int8_t>(wpawnscol[f]);
        slot.bcount[f] = static_cast<std::int8_t>(bpawnscol[f]);
        if (wpassedpawns[f]) slot.wpassed = static_cast<std::uint8_t>(slot.wpassed | 1u << f);
        if (bpassedpawns[f]) slot.bpassed = static_cast<std::uint8_t>(slot.bpassed | 1u << f);
    }
    slot.wsum = static_cast<std::int8_t>(wpawnsum);
    slot.bsum = static_cast<std::int8_t>(bpawnsum);
}

bool PawnStructure::cachedScore(std::int64_t key, float v, float& score) {
    const Summary& slot = slotOf(key);
    // Only an exactly equal factor hits, and score stays untouched on a miss.
    if (!slot.used || slot.key != key || !slot.hasScore || slot.scoreFactor != v) return false;
    score = slot.score;
    return true;
}

void PawnStructure::keepScore(std::int64_t key, float v, float score) {
    Summary& slot = slotOf(key);
    // A slot holding another key is left alone, since writing here would pair this score with the
    // wrong pawns.
    if (!slot.used || slot.key != key) return;
    slot.score = score;
    slot.scoreFactor = v;
    slot.hasScore = true;
}

void PawnStructure::reset() {
    std::fill(std::begin(summaries), std::end(summaries), Summary{});
    std::fill(std::begin(wpawnscol), std::end(wpawnscol), 0);
    std::fill(std::begin(bpawnscol), std::end(bpawnscol), 0);
    std::fill(std::begin(wpawnsrow), std::end(wpawnsrow), 0);
    std::fill(std::begin(bpawnsrow), std::end(bpawnsrow), 0);
    std::fill(std::begin(wpassedpawns), std::end(wpassedpawns), false);
    std::fill(std::begin(bpassedpawns), std::end(bpassedpawns), false);
    wpawnsum = 0;
    bpawnsum = 0;
    pawnHashKey = 0;
    eval = 0.0f;
}
