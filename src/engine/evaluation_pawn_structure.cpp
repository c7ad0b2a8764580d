// Doubled, isolated, backward and passed pawns, with the one-entry cache of the pawn-only part.
#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/pawn_structure.hpp"
#include "engine/vog.hpp"

namespace {

using PS = PawnStructure;
using E = Evaluation;

// The terms of a passed pawn that depend on pieces and attacks, recomputed on every call:
// a free path to promotion in the endgame and an enemy piece right in front of it.
void addWhitePasserDynamics(const Chessboard& b, int f, bool endgame, float v, float& d) {
    const int col = f + 2;
    const int w = PS::wpawnsrow[f];
    if (endgame) {
        int r = w + 1;
        while (b.board[r][col] == u'.' && b.wthreats[r][col] >= b.bthreats[r][col])
            ++r;
        if (r > 8) d += E::UG_PASSED_PAWN * v * static_cast<float>(w - 3);
    }
    if (Chessboard::isBlackPiece(b.board[w + 1][col])) d -= E::BLOCKED_PASSED_PAWN;
}

void addBlackPasserDynamics(const Chessboard& b, int f, bool endgame, float v, float& d) {
    const int col = f + 2;
    const int bp = PS::bpawnsrow[f];
    if (endgame) {
        int r = bp - 1;
        while (b.board[r][col] == u'.' && b.bthreats[r][col] >= b.wthreats[r][col])
            --r;
        if (r <= 2) d -= E::UG_PASSED_PAWN * v * static_cast<float>(8 - bp);
    }
    if (Chessboard::isWhitePiece(b.board[bp - 1][col])) d += E::BLOCKED_PASSED_PAWN;
}

// A pawn with no own pawn on either neighbouring file, or one whose only neighbour is
// already ahead of it, cannot be defended by a pawn.
void addWhiteIsolatedOrBackward(const Chessboard& b, int f, float& s) {
    const int n = PS::wpawnscol[f];
    const int left = PS::wpawnscol[f - 1];
    const int right = PS::wpawnscol[f + 1];
    const int col = f + 2;
    const int w = PS::wpawnsrow[f];
    if (left == 0 && right == 0) {
        s -= E::ISOLATED_PAWN;
        if (n >= 2) s -= 2.0f * E::DOUBLE_PAWN;
    } else if ((left == 1 && right == 0 && PS::wpawnsrow[f - 1] > w) ||
               (left == 0 && right == 1 && PS::wpawnsrow[f + 1] > w)) {
        s -= 0.5f * E::BACKWARD_PAWN;
        if (b.board[w + 1][col - 1] == u'P' || b.board[w + 1][col + 1] == u'P') {
            s -= E::BACKWARD_PAWN;
        }
        if (PS::bpawnscol[f] == 0) s -= E::BACKWARD_PAWN;
    }
}

void addBlackIsolatedOrBackward(const Chessboard& b, int f, float& s) {
    const int m = PS::bpawnscol[f];
    const int left = PS::bpawnscol[f - 1];
    const int right = PS::bpawnscol[f + 1];
    const int col = f + 2;
    const int bp = PS::bpawnsrow[f];
    if (left == 0 && right == 0) {
        s += E::ISOLATED_PAWN;
        if (m >= 2) s += E::DOUBLE_PAWN;
    } else if ((left == 1 && right == 0 && PS::bpawnsrow[f - 1] < bp) ||
               (left == 0 && right == 1 && PS::bpawnsrow[f + 1] < bp)) {
        s += 0.5f * E::BACKWARD_PAWN;
        if (b.board[bp - 1][col - 1] == u'p' || b.board[bp - 1][col + 1] == u'p') {
            s += E::BACKWARD_PAWN;
        }
        if (PS::wpawnscol[f] == 0) s += E::BACKWARD_PAWN;
    }
}

}  // namespace

float Evaluation::pawnStructureEval(bool endgame, float v) {
    const Chessboard& b = *cb;
    // Keeping all eight pawns late in the game leaves the side without open lines.
    float d = 0.0f;
    const bool rootWhite = Vog::topcaller;
    if ((rootWhite ? PS::wpawnsum : PS::bpawnsum) == 8 && b.movenr > 20) {
        d = rootWhite ? -ALL_PAWNS : ALL_PAWNS;
    }

    const std::int64_t key = b.getPawnHashKey();
    // The last score is reused whatever the phase; an older structure's only when it was
    // made with the same phase factor, which makes it the score computed afresh.
    float cached = 0.0f;
    const bool same = key == PS::pawnHashKey;
    if (same || PS::cachedScore(key, v, cached)) {
        const float s = same ? PS::eval : cached;
        for (int f = 0; f < PS::kFiles; ++f) {
            if (PS::wpassedpawns[f]) addWhitePasserDynamics(b, f, endgame, v, d);
            if (PS::bpassedpawns[f]) addBlackPasserDynamics(b, f, endgame, v, d);
        }
        PS::eval = s;
        PS::pawnHashKey = key;
        return s + d;
    }

    float s = 0.0f;
    for (int f = 0; f < PS::kFiles; ++f) {
        const int n = PS::wpawnscol[f];
        const int m = PS::bpawnscol[f];
        const bool inner = f >= 1 && f <= 6;
        if (n == 2) {
            s -= DOUBLE_PAWN;
        } else if (n >= 3) {
            s -= TRIPLE_PAWN;
        }
        if (inner && n >= 1) addWhiteIsolatedOrBackward(b, f, s);
        if (inner && m >= 1) addBlackIsolatedOrBackward(b, f, s);
        if (PS::wpassedpawns[f]) {
            const int w = PS::wpawnsrow[f];
            s += PASSED_PAWN * v * static_cast<float>(w - 2);
            if (f < 7 && PS::wpassedpawns[f + 1]) {
                s += 0.125f * PASSED_PAWN * v * static_cast<float>(w + PS::wpawnsrow[f + 1] - 4);
            }
            addWhitePasserDynamics(b, f, endgame, v, d);
        }
        if (m == 2) {
            s += DOUBLE_PAWN;
        } else if (m >= 3) {
            s += TRIPLE_PAWN;
        }
        if (PS::bpassedpawns[f]) {
            const int bp = PS::bpawnsrow[f];
            s -= PASSED_PAWN * v * static_cast<float>(9 - bp);
            if (f < 7 && PS::bpassedpawns[f + 1]) {
                s -= 0.125f * PASSED_PAWN * v * static_cast<float>(18 - bp - PS::bpawnsrow[f + 1]);
            }
            addBlackPasserDynamics(b, f, endgame, v, d);
        }
    }
    PS::eval = s;
    PS::pawnHashKey = key;
    PS::keepScore(key, v, s);
    return d + s;
}
