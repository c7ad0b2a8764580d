// Move ordering: every move of a node's list gets a score (lowest first) from the stored
// moves, killers, exchange and safety terms, piece terms, checks, promotions and history.
#include <cmath>

#include "engine/evaluation.hpp"
#include "engine/vog.hpp"

namespace {

// Whether a pawn of the side not to move attacks (r, c).
bool enemyPawnAttacks(const Chessboard& b, int r, int c) {
    // An uppercase pawn moves toward lower rows, so it attacks (r, c) from row r + 1, a lowercase
    // one from r - 1. Playing squares lie on rows and columns 2 to 9, so the neighbours read here
    // stay inside the 12 by 12 board.
    if (b.wturn) return b.board[r + 1][c + 1] == u'P' || b.board[r + 1][c - 1] == u'P';
    return b.board[r - 1][c + 1] == u'p' || b.board[r - 1][c - 1] == u'p';
}

}  // namespace

void Vog::templistSort(Move** moves, int searchLevel, int depth, int n) {
    const std::int64_t key = cb->getHashKey();
    // At depth 0 or below the quiescence table's entry takes precedence; the main table serves
    // deeper nodes and a quiescence miss.
    const HashValue* entry = depth <= 0 ? qTable->get(key) : nullptr;
    if (entry == nullptr) entry = htable64->get(key);
    LazyMoveSort::Room room;
    LazyMoveSort order(room);
    orderMoves(moves, searchLevel, n, entry, order);
    order.settle(n - 1);
}

void Vog::orderMoves(Move** moves, int searchLevel, int n, const HashValue* entry,
                     LazyMoveSort& order, bool* checks) {
    const Chessboard& b = *cb;
    const Move* stored = entry != nullptr ? entry->move : nullptr;
    const Move* storedSecond = entry != nullptr ? entry->nextBestMove : nullptr;

    // Distance from the root, where searchLevel equals comdepth.
    const int ply = comdepth - searchLevel;
    const Move* killer = nullptr;
    if (ply >= 0 && ply <= 19) {
        // A killer counts only when it fills at least two of the three slots; three different
        // moves give none.
        Move* const* slots = KillerMoves::killers[ply];
        if (slots[0] == slots[1]) {
            killer = slots[0];
        } else if (slots[1] == slots[2]) {
            killer = slots[2];
        } else if (slots[0] == slots[2]) {
            killer = slots[0];
        }
    }
    // Attack counts per square, for the mover and for the opponent.
    const std::int32_t(*own)[12] = b.wturn ? b.wthreats : b.bthreats;
    const std::int32_t(*opp)[12] = b.wturn ? b.bthreats : b.wthreats;
    const float totalMaterial = b.whiteMaterial + b.blackMaterial;
    const float* w = sort;
    float* const scores = order.scores();
    // The history cells are scattered over a large table: start loading them all before the
    // scoring reads them, one per move.
    const History& credit = *history;
    for (int i = 0; i < n; ++i)
        credit.prefetch(moves[i], ply);

    for (int i = 0; i < n; ++i) {
        Move* m = moves[i];
        // A child's generation rewrites the shared records' check flags: keep this position's.
        if (checks != nullptr) checks[i] = m->check;
        // Moves are shared records, so comparing addresses is enough to recognise a stored move.
        if (m == stored) {
            m->score = -100.0f;
            scores[i] = -100.0f;
            continue;
        }
        if (m == storedSecond) {
            m->score = -90.0f;
            scores[i] = -90.0f;
            continue;
        }
        float s = 0.0f;
        // Subtracted before the scaling below, so a killer gains about 1.22 * 1.5 = 1.82.
        if (killer != nullptr && m == killer) s = s - w[0];

        const int a = opp[m->drow][m->dcol];
        // For a piece move or a capture this count includes the moving piece itself; a pawn push
        // is not an attack and adds nothing to it.
        const int bb = own[m->drow][m->dcol];
        const int t = opp[m->orow][m->ocol];
        const int u = own[m->orow][m->ocol];
        const float cv = static_cast<float>(pieceVal(m->capture));
        const float mv = static_cast<float>(pieceVal(m->piece));
        const bool pawn = m->piece == u'p' || m->piece == u'P';

        if (m->capture != u'.') {
            if (a == 0) {
                s = (s - w[1]) - cv;
            } else if (a < bb) {
                s = (s - w[2]) - (cv - mv);
            } else if (a == bb) {
                s = (s - w[21]) - (cv - mv);
            } else {
                // A rook taking a pawn on a square the opponent attacks more often gets -1.294 -
                // (1 - 5) = 2.706, a late place; a pawn taking a rook there gets -5.294.
                s = (s - w[3]) - (cv - mv);
            }
            if (m->check) s = s - w[29];
        } else if (a == 0) {
            if (pawn) {
                const int f = m->piece == u'p' ? m->drow + 1 : m->drow - 1;
                // A piece of either colour diagonally ahead of the pawn's new square earns the
                // bonus. The column limits keep the border out of the test.
                if ((m->dcol <= 8 && b.board[f][m->dcol + 1] != u'.') ||
                    (m->dcol > 2 && b.board[f][m->dcol - 1] != u'.')) {
                    s = s - w[7];
                }
            }
        } else if (bb == 1) {
            // A piece is covered there by nothing but itself, so its whole value counts as at
            // risk: a knight gets 3 - 0.212 = 2.788.
            s = (mv + s) - (pawn ? w[16] : w[22]);
        } else if (a < bb) {
            if (!pawn && (enemyPawnAttacks(b, m->drow, m->dcol) || mv > 3.0f)) {
                s = (mv / w[6]) + s;
            } else {
                s = w[5] + s;
            }
        } else {
            // Also reached with no cover at all, as when a pawn is pushed to an attacked square
            // nobody guards.
            s = (w[23] + s) + mv / w[4];
        }

        // The moved piece is attacked where it stands, so leaving earns credit, the more the worse
        // it is covered there.
        if (t > 0) {
            if (u == 0) {
                s = s - (mv + w[8]);
            } else if (t > u) {
                s = s - (mv / w[9] + w[24]);
            } else if (t == u) {
                // With equal counts a queen attacked by a pawn gains 9 - 0.698 = 8.302, otherwise
                // only 9 / 3.104 = 2.9, since a pawn wins the exchange even against cover.
                s = enemyPawnAttacks(b, m->orow, m->ocol) ? s - (mv - w[25]) : s - mv / w[10];
            } else {
                s = enemyPawnAttacks(b, m->orow, m->ocol) ? s - (mv / w[10] - w[25])
                                                          : s - mv / w[11];
            }
        }
        // Scales only the terms so far; everything added below keeps its own size, so moving a
        // term across this line changes its weight.
        s = s * 1.5f;

        const bool white = Chessboard::isWhitePiece(m->piece);
        // The centrality tables are read from White's side, so a black row is mirrored: 9 becomes
        // 2.
        const int drow = white ? m->drow : 11 - m->drow;
        const int orow = white ? m->orow : 11 - m->orow;
        // One attacker is the moving piece, so a second is needed to guard it.
        const bool guarded = bb > 1;
        auto centrality = [&](const int(&table)[12][12]) {
            return static_cast<float>(table[drow][m->dcol] - table[orow][m->ocol]);
        };
        // Needs no mirrored row, as 5.5 is the middle for both sides: 7 in a corner, 1 on the four
        // central squares.
        auto centreDistance = [m] {
            return std::fabs(static_cast<float>(m->dcol) - 5.5f) +
                   std::fabs(static_cast<float>(m->drow) - 5.5f);
        };
        switch (m->piece) {
            case u'k':
            case u'K':
                if (m->castle) {
                    s = s - 0.25f;
                } else if (totalMaterial >= Evaluation::ENDGAME) {
                    // Outside the endgame a king move other than castling is put back, by a full
                    // point up to move 29 and by 0.1 later.
                    s = (b.movenr <= 29 ? 1.0f : 0.1f) + s;
                } else {
                    s = s - centrality(Evaluation::kingsCentrality) * Evaluation::KINGSC;
                }
                break;
            case u'n':
            case u'N':
                s = s - centrality(Evaluation::knightsCentrality) * Evaluation::KNIGHTSC;
                if (guarded) s = s - Evaluation::GUARDED_PIECE;
                if (m->check) s = s - w[27];
                break;
            case u'b':
            case u'B':
                s = s - centrality(Evaluation::bishopsCentrality) * Evaluation::BISHOPSC;
                if (guarded) s = s - Evaluation::GUARDED_PIECE;
                break;
            case u'r':
            case u'R':
                s = (s + w[19]) + centreDistance() / w[17];
                if (guarded) s = s - Evaluation::GUARDED_PIECE;
                if (m->check) s = s - w[28];
                break;
            case u'q':
            case u'Q':
                s = (s + w[20]) + centreDistance() / w[18];
                if (m->check) s = s - w[26];
                break;
            case u'p':
            case u'P': {
                const int ahead = white ? m->orow + 1 : m->orow - 1;
                auto defendsAttacked = [&](int col) {
                    const char16_t c = b.board[ahead][col];
                    const bool mine =
                        white ? Chessboard::isWhitePiece(c) : Chessboard::isBlackPiece(c);
                    return mine && opp[ahead][col] > 0;
                };
                // The pawn gives up its cover of an own piece under attack; the penalty is added
                // once even when both diagonals hold one.
                if (defendsAttacked(m->ocol + 1) || defendsAttacked(m->ocol - 1)) s = w[30] + s;
                if (m->dcol >= 4 && m->dcol <= 7) s = s - Evaluation::PAWNPUSH;
                break;
            }
            default:
                break;
        }

        // Some weights are negative, which turns the subtraction into a penalty: a check on an
        // unattacked square adds 0.049.
        if (m->check) {
            if (a == 0) {
                s = s - w[12];
            } else if (a < bb) {
                s = s - w[13];
            } else if (a == 1) {
                s = s - w[14];
            } else {
                s = s - w[15];
            }
        }
        // The pawn itself is given up, so a queen promotion gains 9 - 1 = 8.
        if (m->promote) s = s - static_cast<float>(pieceVal(m->promotion) - 1);
        s = s - History::unit * credit.get(m, ply);
        // A deeper node that orders the same shared record overwrites m->score; scores[i] belongs
        // to this node's sort and stays valid.
        m->score = s;
        scores[i] = s;
    }
    order.start(moves, checks, n);
}

// Sorts a[lo0] to a[hi0], both included, by ascending score; equal scores may change places.
// Scores 3, 1, 2 take pivot 1, the first swap gives 1, 3, 2, and the right part is then sorted to
// 2, 3.
void Vog::QuickSort(Move** a, int lo0, int hi0) {
    if (hi0 <= lo0) return;
    // The pivot is kept as a value because the swaps may move its record.
    const float pivot = a[(lo0 + hi0) / 2]->score;
    int lo = lo0;
    int hi = hi0;
    while (lo <= hi) {
        while (lo < hi0 && a[lo]->score < pivot)
            ++lo;
        while (hi > lo0 && a[hi]->score > pivot)
            --hi;
        // Swapping on equality too moves both indices past the pivot, without which the loop would
        // not end.
        if (lo <= hi) {
            Move* swap = a[lo];
            a[lo] = a[hi];
            a[hi] = swap;
            ++lo;
            --hi;
        }
    }
    // Here hi < lo; an entry left between them equals the pivot and is already in place.
    if (lo0 < hi) QuickSort(a, lo0, hi);
    if (lo < hi0) QuickSort(a, lo, hi0);
}
