// King safety outside the endgame: the king's exposure and the enemy's pressure on its zone.
#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/pawn_structure.hpp"

namespace {

using PS = PawnStructure;
using E = Evaluation;

constexpr int kFileA = 0, kFileB = 1, kFileC = 2, kFileF = 5, kFileG = 6, kFileH = 7;

// Caps the count at 1, so doubled pawns fill a file only once.
int has(const std::int32_t (&pawnsPerFile)[PS::kFiles], int file) {
    return E::min(pawnsPerFile[file], 1);
}

int pawnFilesAC(const std::int32_t (&pawnsPerFile)[PS::kFiles]) {
    return has(pawnsPerFile, kFileA) + has(pawnsPerFile, kFileB) + has(pawnsPerFile, kFileC);
}

// The row offsets stay the same for every king file, so the edge tables must match them index by
// index.
const int* zoneColumns(int kingCol, const int* ordinary) {
    if (kingCol == 9) return E::colsurrR;
    if (kingCol == 2) return E::colsurrL;
    return ordinary;
}

// Enemy attacks on the king's zone less a share of the defender's cover; the three squares
// two rows in front count half. Taken as a positive sum: White negates it, which is exact.
float zonePressure(const Chessboard& b, int kr, int kc, const int* rows, const int* cols,
                   const std::int32_t (*attackers)[12], const std::int32_t (*defenders)[12]) {
    float pressure = 0.0f;
    for (int i = 0; i < 11; ++i) {
        const int r = kr + rows[i];
        const int c = kc + cols[i];
        const std::int32_t a = attackers[r][c];
        // Squares the enemy does not attack add nothing, however well defended. Two attackers
        // against one defender give 2 - 0.3 = 1.7 times KINGS_MOBILITY; one against four gives 1 -
        // 1.2 = -0.2, so a square can also lower the sum.
        if (a > 0 && b.board[r][c] != u'+') {
            const float d = static_cast<float>(defenders[r][c]);
            pressure += E::KINGS_MOBILITY * static_cast<float>(a) - (0.3f * E::KINGS_MOBILITY) * d;
        }
        // Halves the running sum, not one square, so the offset tables must list the far front
        // squares as their first three entries.
        if (i == 2) pressure *= 0.5f;
    }
    return pressure;
}

// Scores from White's side: each weakness of the king is subtracted. The result is divided by v,
// which must not be zero.
float whiteKing(const Chessboard& b, float v) {
    const int kr = b.wkingrow;
    const int kc = b.wkingcol;
    const bool rights = b.wcastleshort || b.wcastlelong;
    float ws = PS::wpawnscol[kc - 2] == 0 ? -E::KING_OFILE : 0.0f;
    // A king left in the centre with a castling right still has somewhere to go: only that
    // counts, not its shelter.
    if (kc >= 5 && kc <= 7) {
        if (rights) {
            // The factor v offsets the division by v at the end, so in the plain sum this penalty
            // keeps its size while the others scale with 1 / v.
            ws -= v * E::KING_IN_CENTRE_UC;
        } else {
            ws -= E::KING_IN_CENTRE_CD;
        }
    }
    if (!rights) {
        int shield = 0;
        for (int c = kc - 1; c <= kc + 1; ++c)
            shield += b.board[kr + 1][c] == u'p' ? 1 : 0;
        // A king on an edge file has only two board squares in front of it to count, so it needs
        // pawns on both.
        if (shield < 2) ws -= E::KINGS_SHIELD;
        if (kc >= 7) {
            // White's own f-pawn is not asked for here, while Black's is counted below. With
            // White's g-pawn and Black's f-pawn gone, the two terms cost 1 + 1 = 2 times
            // KING_OFILES. Kings on the d- and e-files get neither term.
            ws -= E::KING_OFILES *
                  static_cast<float>(2 - has(PS::wpawnscol, kFileG) - has(PS::wpawnscol, kFileH));
            ws -= E::KING_OFILES *
                  static_cast<float>(3 - has(PS::bpawnscol, kFileF) - has(PS::bpawnscol, kFileG) -
                                     has(PS::bpawnscol, kFileH));
        } else if (kc <= 4) {
            ws -= E::KING_OFILES * static_cast<float>(3 - pawnFilesAC(PS::wpawnscol));
            ws -= E::KING_OFILES * static_cast<float>(3 - pawnFilesAC(PS::bpawnscol));
        }
    }
    const float wm =
        -zonePressure(b, kr, kc, E::wrowsurr, zoneColumns(kc, E::wcolsurr), b.bthreats, b.wthreats);
    return (ws + wm + ws * E::TROP_MOBIL * wm) / v;
}

// Mirrors whiteKing with signs reversed: weaknesses of Black's king add to the score, and the
// shield is looked for one row below.
float blackKing(const Chessboard& b, float v) {
    const int kr = b.bkingrow;
    const int kc = b.bkingcol;
    const bool rights = b.bcastleshort || b.bcastlelong;
    float bs = PS::bpawnscol[kc - 2] == 0 ? E::KING_OFILE : 0.0f;
    if (kc >= 5 && kc <= 7) {
        if (rights) {
            bs += v * E::KING_IN_CENTRE_UC;
        } else {
            bs += E::KING_IN_CENTRE_CD;
        }
    }
    if (!rights) {
        int shield = 0;
        for (int c = kc - 1; c <= kc + 1; ++c)
            shield += b.board[kr - 1][c] == u'P' ? 1 : 0;
        if (shield < 2) bs += E::KINGS_SHIELD;
        if (kc >= 7) {
            // White's pawns come first here, over three files, then Black's own over two.
            bs += E::KING_OFILES *
                      static_cast<float>(3 - has(PS::wpawnscol, kFileF) -
                                         has(PS::wpawnscol, kFileG) - has(PS::wpawnscol, kFileH)) +
                  E::KING_OFILES * static_cast<float>(2 - has(PS::bpawnscol, kFileG) -
                                                      has(PS::bpawnscol, kFileH));
        } else if (kc <= 4) {
            bs += E::KING_OFILES * static_cast<float>(3 - pawnFilesAC(PS::wpawnscol)) +
                  E::KING_OFILES * static_cast<float>(3 - pawnFilesAC(PS::bpawnscol));
        }
    }
    // Stays positive, since pressure on Black's king favours White.
    const float bm =
        zonePressure(b, kr, kc, E::browsurr, zoneColumns(kc, E::bcolsurr), b.wthreats, b.bthreats);
    return (bs + bm + bs * E::TROP_MOBIL * bm) / v;
}

}  // namespace

float Evaluation::kingSafetyEval(float v) {
    const Chessboard& b = *cb;
    // Both parts are already signed from White's side, so they are added, not subtracted.
    return blackKing(b, v) + whiteKing(b, v);
}
