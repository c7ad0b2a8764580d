// The square scan: per-piece terms, trapped pieces, pieces attacked more often than defended,
// and the attack-count sums behind the threat and centre-control terms.
#include <bit>
#include <cstdint>

#include "board/chessboard.hpp"
#include "engine/evaluation.hpp"
#include "engine/pawn_structure.hpp"

// Called for every piece of every evaluation, from this file only: kept inline.
inline void Evaluation::updateAM(int row, int col, bool white) {
    const Chessboard& b = *cb;
    if (white != b.wturn) return;
    const std::int32_t attackers = white ? b.bthreats[row][col] : b.wthreats[row][col];
    const std::int32_t defenders = white ? b.wthreats[row][col] : b.bthreats[row][col];
    if (attackers > defenders) {
        ++attackMajorities;
        attackMajoritiesSize += attackers - defenders;
    }
}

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

}  // namespace

namespace {

// Where a pawn adds a term: the c- to f-files, from the third rank on for White and up to
// the sixth for Black. Elsewhere the scan has nothing to add for it.
constexpr std::uint64_t kWhiteCentrePawnZone = 0x3C3C3C3C3C3C0000ULL;
constexpr std::uint64_t kBlackCentrePawnZone = 0x00003C3C3C3C3C3CULL;

}  // namespace

void Evaluation::squareScan(SquareScan& scan, bool isEndgame) {
    const Chessboard& b = *cb;
    // Pieces attacked more often than defended: integer counts, so any order gives the same.
    // Kings are not counted.
    const std::uint64_t kings = (std::uint64_t{1} << ((b.wkingrow - 2) * 8 + b.wkingcol - 2)) |
                                (std::uint64_t{1} << ((b.bkingrow - 2) * 8 + b.bkingcol - 2));
    for (std::uint64_t mine = b.piecesOf(b.wturn) & ~kings; mine != 0; mine &= mine - 1) {
        const int index = std::countr_zero(mine);
        updateAM(2 + index / 8, 2 + index % 8, b.wturn);
    }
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
    std::int32_t threats = 0;
    std::int32_t centre = 0;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col)
            threats += b.wthreats[row][col] - b.bthreats[row][col];
    }
    for (int row = 4; row <= 7; ++row) {
        for (int col = 4; col <= 7; ++col) {
            centre += (b.wthreats[row][col] - b.bthreats[row][col]) * kingsCentrality[row][col];
        }
    }
    scan.threatSum += static_cast<float>(threats);
    scan.centreSum += static_cast<float>(centre) * (1.0f / CENTRECONTROL);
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
