// The square scan: per-piece terms, trapped pieces, pieces attacked more often than defended,
// and the attack-count sums behind the threat and centre-control terms.
#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/pawn_structure.hpp"

namespace {

using PS = PawnStructure;
using E = Evaluation;

bool isCorner(int row, int col) {
    return (row == 2 || row == 9) && (col == 2 || col == 9);
}
bool isLight(int row, int col) {
    return (row + col) % 2 == 1;
}

// A centre pawn is worth more the further it has come, and more again while it can still
// advance without being taken.
void whiteCentrePawn(const Chessboard& b, int row, int col, float& u) {
    if (col < 4 || col > 7 || row <= 3) return;
    u += E::PAWNPUSH * static_cast<float>(row - 3);
    const auto& sq = b.board;
    const bool attackedAhead = sq[row + 2][col - 1] == u'P' || sq[row + 2][col + 1] == u'P';
    const bool neighbour = sq[row][col - 1] == u'p' || sq[row][col + 1] == u'p';
    if (sq[row + 1][col] == u'.' && (!attackedAhead || neighbour)) u += E::MOBILE_CENTER_PAWN;
}

void blackCentrePawn(const Chessboard& b, int row, int col, float& u) {
    if (col < 4 || col > 7 || row >= 8) return;
    u -= E::PAWNPUSH * static_cast<float>(8 - row);
    const auto& sq = b.board;
    const bool attackedAhead = sq[row - 2][col - 1] == u'p' || sq[row - 2][col + 1] == u'p';
    const bool neighbour = sq[row][col - 1] == u'P' || sq[row][col + 1] == u'P';
    if (sq[row - 1][col] == u'.' && (!attackedAhead || neighbour)) u -= E::MOBILE_CENTER_PAWN;
}

// Walks from the rook at (row, col) toward the earlier rook at (toRow, toCol) on the same
// line. On the first rank a queen in between still blocks: the rooks are not yet developed.
bool rooksConnected(const Chessboard& b, int row, int col, int toRow, int toCol) {
    const int dr = toRow > row ? 1 : (toRow < row ? -1 : 0);
    const int dc = toCol > col ? 1 : (toCol < col ? -1 : 0);
    for (int r = row + dr, c = col + dc;; r += dr, c += dc) {
        const char16_t letter = b.board[r][c];
        if (letter == u'r') return true;
        if (letter == u'.') continue;
        if (letter == u'q' && r != 2) continue;
        return false;
    }
}

struct RookMemory {
    bool seen = false;
    int row = 0;
    int col = 0;
    bool connectedPair = false;
};

void whiteRook(const Chessboard& b, int row, int col, bool isEndgame, RookMemory& last, float& u) {
    if (b.wthreats[row][col] > 0) u += E::GUARDED_PIECE;
    if (isCorner(row, col) && E::trappedRook(row, col)) u -= E::TRAPPED_ROOK;
    if (last.seen && (last.row == row || last.col == col)) {
        if (rooksConnected(b, row, col, last.row, last.col)) {
            u += 2.0f * E::CONNECTED_ROOKS;
            last.connectedPair = true;
        } else if (row == 2 && last.row == 2) {
            u -= E::BACKFILE_ROOKS_NON_C;
        }
    }
    if (row == 8 && (b.bkingrow == 9 || !isEndgame)) {
        u += E::RANK7;
        if (last.connectedPair) u += 2.0f * E::RANK7;
    }
    const int f = col - 2;
    if (PS::wpawnscol[f] == 0) {
        u += E::ROOK_OFILE;
    } else if (PS::wpassedpawns[f] && row < PS::wpawnsrow[f]) {
        u += E::ROOK_BEHIND_PP;
    }
    last.seen = true;
    last.row = row;
    last.col = col;
}

void blackRook(const Chessboard& b, int row, int col, bool isEndgame, RookMemory& last, float& u) {
    if (b.bthreats[row][col] > 0) u -= E::GUARDED_PIECE;
    if (isCorner(row, col) && E::trappedRook(row, col)) u += E::TRAPPED_ROOK;
    if (row == 3 && (b.wkingrow == 2 || !isEndgame)) u -= E::RANK7;
    const int f = col - 2;
    if (PS::bpawnscol[f] == 0) {
        u -= E::ROOK_OFILE;
    } else if (PS::bpassedpawns[f] && row > PS::bpawnsrow[f]) {
        u -= E::ROOK_BEHIND_PP;
    }
    last.seen = true;
    last.row = row;
    last.col = col;
}

// Where a pawn adds a term: the c- to f-files, from the third rank on for White and up to
// the sixth for Black. Elsewhere the scan has nothing to add for it.
constexpr std::uint64_t kWhiteCentrePawnZone = 0x3C3C3C3C3C3C0000ULL;
constexpr std::uint64_t kBlackCentrePawnZone = 0x00003C3C3C3C3C3CULL;

// The counts of a rank's eight squares, in two halves of four, from one map.
struct RankCounts {
    __m128i low;
    __m128i high;
};

RankCounts rankCounts(const std::int32_t (*map)[12], int row) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(&map[row][2])),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&map[row][6]))};
}

std::int32_t laneSum(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

// All ones in lane i where bit i of the index is set, for four 32-bit lanes.
constexpr auto kLaneMasks = [] {
    std::array<std::array<std::int32_t, 4>, 16> masks{};
    for (std::size_t bits = 0; bits < 16; ++bits) {
        for (std::size_t lane = 0; lane < 4; ++lane)
            masks[bits][lane] = (bits >> lane) & 1 ? -1 : 0;
    }
    return masks;
}();

__m128i laneMask(std::uint64_t bits) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMasks[bits & 15].data()));
}

struct AttackBalance {
    std::int32_t threats = 0;  // White's attacks less Black's over the board
    std::int32_t centre = 0;   // the same over the centre, weighted by centrality
};

AttackBalance attackBalance(const Chessboard& b) {
    __m128i threats = _mm_setzero_si128();
    for (int row = 2; row <= 9; ++row) {
        const RankCounts w = rankCounts(b.wthreats, row);
        const RankCounts k = rankCounts(b.bthreats, row);
        threats = _mm_add_epi32(threats, _mm_sub_epi32(w.low, k.low));
        threats = _mm_add_epi32(threats, _mm_sub_epi32(w.high, k.high));
    }
    // The low 32 bits of a product are the same for signed and unsigned factors, so the
    // unsigned even-lane multiply serves; the sums are far inside 32 bits.
    __m128i centre = _mm_setzero_si128();
    for (int row = 4; row <= 7; ++row) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b.wthreats[row][4]));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b.bthreats[row][4]));
        const __m128i weight =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&Evaluation::kingsCentrality[row][4]));
        const __m128i d = _mm_sub_epi32(w, k);
        centre = _mm_add_epi32(centre, _mm_mul_epu32(d, weight));
        centre =
            _mm_add_epi32(centre, _mm_mul_epu32(_mm_srli_epi64(d, 32), _mm_srli_epi64(weight, 32)));
    }
    AttackBalance balance;
    balance.threats = laneSum(threats);
    // Lanes 0 and 2 hold the products' low halves.
    balance.centre = _mm_cvtsi128_si32(centre) +
                     _mm_cvtsi128_si32(_mm_shuffle_epi32(centre, _MM_SHUFFLE(3, 2, 3, 2)));
    return balance;
}

}  // namespace

// Of the side to move's pieces given, those attacked more often than defended, and by how
// much: integer counts, so any order gives the same.
void Evaluation::countAttackMajorities(const Chessboard& b, std::uint64_t pieces) {
    const auto own = b.wturn ? b.wthreats : b.bthreats;
    const auto opp = b.wturn ? b.bthreats : b.wthreats;
    __m128i count = _mm_setzero_si128();
    __m128i size = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (int rank = 0; rank < 8; ++rank) {
        const std::uint64_t bits = pieces >> (8 * rank);
        const RankCounts attackers = rankCounts(opp, rank + 2);
        const RankCounts defenders = rankCounts(own, rank + 2);
        const __m128i low = _mm_sub_epi32(attackers.low, defenders.low);
        const __m128i high = _mm_sub_epi32(attackers.high, defenders.high);
        const __m128i takeLow = _mm_and_si128(_mm_cmpgt_epi32(low, zero), laneMask(bits));
        const __m128i takeHigh = _mm_and_si128(_mm_cmpgt_epi32(high, zero), laneMask(bits >> 4));
        count = _mm_sub_epi32(count, _mm_add_epi32(takeLow, takeHigh));
        size = _mm_add_epi32(
            size, _mm_add_epi32(_mm_and_si128(low, takeLow), _mm_and_si128(high, takeHigh)));
    }
    attackMajorities += laneSum(count);
    attackMajoritiesSize += laneSum(size);
}

void Evaluation::squareScan(SquareScan& scan, bool isEndgame) {
    const Chessboard& b = *cb;
    const std::uint64_t kings = (std::uint64_t{1} << ((b.wkingrow - 2) * 8 + b.wkingcol - 2)) |
                                (std::uint64_t{1} << ((b.bkingrow - 2) * 8 + b.bkingcol - 2));
    countAttackMajorities(b, b.piecesOf(b.wturn) & ~kings);
    std::uint64_t whitePawns = 0;
    std::uint64_t blackPawns = 0;
    b.pawnSquares(whitePawns, blackPawns);
    const std::uint64_t idle =
        kings | (whitePawns & ~kWhiteCentrePawnZone) | (blackPawns & ~kBlackCentrePawnZone);

    RookMemory lastRook;
    float& u = scan.u;
    // Occupied squares in scan order, lowest bit first: the terms add up in the same order.
    // Squares that add nothing are left out, which leaves every sum as it was.
    for (std::uint64_t occupied = b.occupiedSquares() & ~idle; occupied != 0;
         occupied &= occupied - 1) {
        const int index = std::countr_zero(occupied);
        const int row = 2 + index / 8;
        const int col = 2 + index % 8;
        switch (b.board[row][col]) {
            case u'p':
                whiteCentrePawn(b, row, col, u);
                break;
            case u'P':
                blackCentrePawn(b, row, col, u);
                break;
            case u'n':
                u += wKnightC[row][col];
                if (b.wthreats[row][col] > 0) u += GUARDED_PIECE;
                if (isCorner(row, col) && trappedKnight(row, col)) u -= TRAPPED_BN;
                break;
            case u'N':
                u -= bKnightC[row][col];
                if (b.bthreats[row][col] > 0) u -= GUARDED_PIECE;
                if (isCorner(row, col) && trappedKnight(row, col)) u += TRAPPED_BN;
                break;
            case u'b':
                // Own or enemy men on the forward diagonals hem the bishop in.
                if (b.board[row + 1][col - 1] != u'.') u -= BAD_BISHOP;
                if (b.board[row + 1][col + 1] != u'.') u -= BAD_BISHOP;
                u += wBishopC[row][col];
                if (b.wthreats[row][col] > 0) u += GUARDED_PIECE;
                if (row == 8 && (col == 2 || col == 9) && trappedBishop(row, col)) {
                    u -= TRAPPED_BN;
                }
                (isLight(row, col) ? scan.whiteLightBishop : scan.whiteDarkBishop) = true;
                break;
            case u'B':
                if (b.board[row - 1][col - 1] != u'.') u += BAD_BISHOP;
                if (b.board[row - 1][col + 1] != u'.') u += BAD_BISHOP;
                u -= bBishopC[row][col];
                if (b.bthreats[row][col] > 0) u -= GUARDED_PIECE;
                if (row == 3 && (col == 2 || col == 9) && trappedBishop(row, col)) {
                    u += TRAPPED_BN;
                }
                (isLight(row, col) ? scan.blackLightBishop : scan.blackDarkBishop) = true;
                break;
            case u'r':
                whiteRook(b, row, col, isEndgame, lastRook, u);
                break;
            case u'R':
                blackRook(b, row, col, isEndgame, lastRook, u);
                break;
            default:
                break;
        }
    }
    // The attack-count sums, square by square, are sums of whole numbers (and of 32nds at
    // the centre) far below the float's precision, so they are exact in any order: summed as
    // integers and converted once, they are the same floats.
    const AttackBalance balance = attackBalance(b);
    scan.threatSum += static_cast<float>(balance.threats);
    scan.centreSum += static_cast<float>(balance.centre) * (1.0f / CENTRECONTROL);
}

bool Evaluation::trappedKnight(int row, int col) {
    const Chessboard& b = *cb;
    const int rs = row == 2 ? 1 : -1;
    const int cs = col == 2 ? 1 : -1;
    const int r1 = row + 2 * rs, c1 = col + cs;
    const int r2 = row + rs, c2 = col + 2 * cs;
    // Both ways out of the corner are covered at least as well by the enemy.
    if (b.board[row][col] == u'n') {
        return b.bthreats[r1][c1] >= b.wthreats[r1][c1] && b.bthreats[r2][c2] >= b.wthreats[r2][c2];
    }
    return b.wthreats[r1][c1] >= b.bthreats[r1][c1] && b.wthreats[r2][c2] >= b.bthreats[r2][c2];
}

bool Evaluation::trappedBishop(int row, int col) {
    const Chessboard& b = *cb;
    if (col != 2 && col != 9) return false;
    const int escapeCol = col == 2 ? 3 : 8;
    // A bishop that took the knight's pawn is shut in by the pawn beside it, or by the pawn
    // behind it that is about to step in front.
    if (b.board[row][col] == u'b') {
        if (b.bthreats[7][escapeCol] < b.wthreats[7][escapeCol]) return false;
        return b.board[7][escapeCol] == u'P' ||
               (b.board[8][escapeCol] == u'P' && !b.wturn && !b.isCheck());
    }
    if (b.wthreats[4][escapeCol] < b.bthreats[4][escapeCol]) return false;
    return b.board[4][escapeCol] == u'p' ||
           (b.board[3][escapeCol] == u'p' && b.wturn && !b.isCheck());
}

bool Evaluation::trappedRook(int row, int col) {
    const Chessboard& b = *cb;
    const int rs = row == 2 ? 1 : -1;
    const int cs = col == 2 ? 1 : -1;
    const bool white = b.board[row][col] == u'r';
    // The rook may still get out by castling.
    const bool longRight = white ? b.wcastlelong : b.bcastlelong;
    const bool shortRight = white ? b.wcastleshort : b.bcastleshort;
    if ((col == 2 && longRight) || (col == 9 && shortRight)) return false;
    const std::int32_t pawns = white ? PS::wpawnscol[col - 2] : PS::bpawnscol[col - 2];
    if (pawns < 1 && b.board[row + rs][col] == u'.') return false;
    if (b.board[row][col + cs] != u'.') return true;
    return b.board[row][col + 2 * cs] != u'.';
}
