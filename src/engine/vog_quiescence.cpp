// Quiescence search: captures (en passant included) and queen promotions at the leaves,
// with a stand pat, so that a leaf's score does not overlook a pending exchange.
#include <bit>
#include <cstdint>
#include <span>

#include <emmintrin.h>

#include "board/directions.hpp"
#include "board/square_masks.hpp"
#include "engine/vog.hpp"

using namespace directions;
using namespace square_masks;

namespace {

// The squares that a side's map counts at least one attack on, in the side masks' layout.
// A rank's eight counts lie side by side, so two ranks take four vector compares.
std::uint64_t attackedSquares(const std::int32_t (*map)[12]) {
    std::uint64_t squares = 0;
    const __m128i zero = _mm_setzero_si128();
    auto rank = [map, zero](int row) {
        const auto* counts = reinterpret_cast<const __m128i*>(&map[row + 2][2]);
        const __m128i low = _mm_cmpgt_epi32(_mm_loadu_si128(counts), zero);
        const __m128i high = _mm_cmpgt_epi32(_mm_loadu_si128(counts + 1), zero);
        return _mm_packs_epi32(low, high);
    };
    for (int row = 0; row < 8; row += 2) {
        const __m128i both = _mm_packs_epi16(rank(row), rank(row + 1));
        const auto bits = static_cast<std::uint64_t>(_mm_movemask_epi8(both));
        squares |= bits << (8 * row);
    }
    return squares;
}

}  // namespace

int Vog::quiescenceMoves(Move** moves) {
    Chessboard& b = *cb;
    MoveTable& table = b.moveTable();
    const std::span<Move*> list(moves, kMovesPerPly);
    // A lookup finds nothing only for a failed move file (or a king capture in a position
    // that no legal game reaches); such a move is left out.
    auto add = [&b, list](Move* m) {
        if (m != nullptr) b.addMove(list, m);
    };
    const std::int32_t(*own)[12] = b.wturn ? b.wthreats : b.bthreats;
    const std::int32_t(*opp)[12] = b.wturn ? b.bthreats : b.wthreats;
    b.movecount = 0;

    if (b.movenr > 2) {
        const Move* last = b.movelist.back();
        if (b.wturn && last->piece == u'P' && last->orow == 8 && last->drow == 6) {
            for (int col : {last->dcol - 1, last->dcol + 1}) {
                if (b.board[6][col] == u'p') add(table.getEnPassant(true, col, last->dcol));
            }
        } else if (!b.wturn && last->piece == u'p' && last->orow == 3 && last->drow == 5) {
            for (int col : {last->dcol - 1, last->dcol + 1}) {
                if (b.board[5][col] == u'P') add(table.getEnPassant(false, col, last->dcol));
            }
        }
    }

    // Only an opponent's piece that the mover attacks can be taken: the attack map counts
    // every piece's captures, the first piece on each slider ray included.
    const std::uint64_t mine = b.piecesOf(b.wturn);
    const std::uint64_t theirs = b.piecesOf(!b.wturn);
    const std::uint64_t occupied = mine | theirs;
    const std::uint64_t targets = theirs & attackedSquares(own);
    // A piece that reaches no target takes nothing; a pawn on its seventh rank may still
    // push to a queen.
    const std::uint64_t seventhRank = b.wturn ? 0x00ff000000000000u : 0x000000000000ff00u;
    const std::uint64_t scan = targets != 0 ? mine : mine & seventhRank;

    // Knights, bishops, rooks and queens take a less valuable piece only where the mover
    // attacks the square more often than the opponent defends it.
    auto capture = [&](int row, int col, int r, int c) {
        const char16_t piece = b.board[row][col];
        const char16_t victim = b.board[r][c];
        if (Chessboard::lesserValue(piece, victim) && own[r][c] <= opp[r][c]) return;
        add(table.getMove(row, col, r, c, piece, victim));
    };
    // The first piece on the ray, when it is the opponent's.
    auto ray = [&](int row, int col, std::size_t index, const square_masks::Table& masks, bool up) {
        const int blocker = firstBlocker(masks[index], occupied, up);
        if (blocker >= 0 && ((targets >> blocker) & 1) != 0) {
            capture(row, col, 2 + blocker / 8, 2 + blocker % 8);
        }
    };
    auto rookRays = [&](int row, int col, std::size_t index) {
        if ((kRookReach[index] & targets) == 0) return;
        for (std::size_t d = 0; d < 4; ++d) {
            ray(row, col, index, kRookRayMasks[d], towardHigher(kRookRays[d][0], kRookRays[d][1]));
        }
    };
    auto bishopRays = [&](int row, int col, std::size_t index) {
        if ((kBishopReach[index] & targets) == 0) return;
        for (std::size_t d = 0; d < 4; ++d) {
            ray(row, col, index, kBishopRayMasks[d],
                towardHigher(kBishopRays[d][0], kBishopRays[d][1]));
        }
    };

    // The mover's squares in scan order; anything but a piece letter falls through the switch.
    for (std::uint64_t rest = scan; rest != 0; rest &= rest - 1) {
        const auto index = static_cast<std::size_t>(std::countr_zero(rest));
        const int row = 2 + static_cast<int>(index / 8);
        const int col = 2 + static_cast<int>(index % 8);
        const char16_t piece = b.board[row][col];
        const std::uint64_t hits = reachOf(piece)[index] & targets;
        if (hits == 0 && ((seventhRank >> index) & 1) == 0) continue;
        switch (piece) {
            case u'p':
            case u'P': {
                const bool white = piece == u'p';
                const int r = white ? row + 1 : row - 1;
                const bool promoting = row == (white ? 8 : 3);
                const char16_t promotion = promoting ? (white ? u'q' : u'Q') : u'.';
                if (promoting && b.board[r][col] == u'.') {
                    add(table.getPawnMove(row, col, r, col, piece, u'.', promotion));
                }
                for (int c : {col - 1, col + 1}) {
                    const char16_t target = b.board[r][c];
                    const bool enemy =
                        white ? Chessboard::isBlackPiece(target) : Chessboard::isWhitePiece(target);
                    if (enemy) add(table.getPawnMove(row, col, r, c, piece, target, promotion));
                }
                break;
            }
            case u'n':
            case u'N': {
                if (hits == 0) break;
                if ((hits & (hits - 1)) == 0) {
                    const int to = std::countr_zero(hits);
                    capture(row, col, 2 + to / 8, 2 + to % 8);
                    break;
                }
                for (const auto& s : kKnightSteps) {
                    if (b.canCaptureAt(row + s[0], col + s[1])) {
                        capture(row, col, row + s[0], col + s[1]);
                    }
                }
                break;
            }
            case u'b':
            case u'B':
                bishopRays(row, col, index);
                break;
            case u'r':
            case u'R':
                rookRays(row, col, index);
                break;
            case u'q':
            case u'Q':
                rookRays(row, col, index);
                bishopRays(row, col, index);
                break;
            case u'k':
            case u'K':
                if (hits == 0) break;
                for (const auto& s : kKingSteps) {
                    const int r = row + s[0];
                    const int c = col + s[1];
                    if (b.canCaptureAt(r, c) && opp[r][c] == 0) {
                        add(table.getMove(row, col, r, c, piece, b.board[r][c]));
                    }
                }
                break;
            default:
                break;
        }
    }
    list[static_cast<std::size_t>(b.movecount)] = nullptr;
    return b.movecount;
}

float Vog::quiscentSearch(float alpha, float beta, int searchLevel, int qply) {
    Chessboard& b = *cb;
    countNode(qnodes);

    const Move* led = currmove;
    if (led != nullptr) {
        const bool quiet = led->capture == u'.';
        if (quiet && led->piece != u'p' && led->piece != u'P' && !led->promote &&
            b.isTwoFoldRepetition()) {
            return topcaller == b.wturn ? -contempt : contempt;
        }
        if (!quiet && b.isDrawByInsufMat()) return 0.0f;
    }

    const std::int64_t key = b.getHashKey();
    // Both entries are kept for ordering and storing: nothing is stored before the moves.
    HashValue* const mainEntry = htable64->get(key);
    const HashValue* const quietEntry = mainEntry == nullptr ? qTable->get(key) : nullptr;
    const HashValue* const entry = mainEntry != nullptr ? mainEntry : quietEntry;
    if (entry != nullptr) {
        const Move* stored = entry->move;
        const bool otherSide =
            stored != nullptr && (b.wturn ? !Chessboard::isWhitePiece(stored->piece)
                                          : !Chessboard::isBlackPiece(stored->piece));
        if (!otherSide) {
            float candidate = 9999.0f;
            if (entry->nodetype == 0) {
                candidate = entry->score;
            } else if (entry->nodetype == 1 && alpha >= entry->score) {
                candidate = alpha;
            } else if (entry->nodetype == 2 && entry->score >= beta) {
                candidate = beta;
            }
            if (candidate != 9999.0f) return candidate;
        }
    }

    const float matDiff =
        b.wturn ? b.whiteMaterial - b.blackMaterial : b.blackMaterial - b.whiteMaterial;
    const float totalMaterial = b.whiteMaterial + b.blackMaterial;
    const bool promotionReached = led != nullptr && led->promote;
    const bool lazy = !promotionReached && totalMaterial > 16.0f;
    float standPat;
    bool alphaRaised = false;
    if (lazy && beta < matDiff - lazyUpper) return beta;
    if (lazy && alpha > matDiff + lazyLower) {
        standPat = matDiff;
    } else {
        const float e = evaluation.evaluation(alpha, beta);
        if (e >= beta && !promotionReached) return beta;
        standPat = e;
        if (e > alpha) {
            alpha = e;
            alphaRaised = true;
        }
    }

    const int ply = comdepth - searchLevel;
    if (ply > 79 || b.roomLeft() == 0) return standPat;

    Move** row = movelists[ply];
    const int n = quiescenceMoves(row);
    // Start loading the children's buckets while the moves are ordered.
    for (int i = 0; i < n; ++i) {
        const std::int64_t childKey = b.likelyKeyAfter(row[i]);
        htable64->prefetch(childKey);
        qTable->prefetch(childKey);
    }
    // Ordering prefers the quiescence table's entry; it was only looked up on a main miss.
    const HashValue* ordering = mainEntry == nullptr ? quietEntry : qTable->get(key);
    const SortSpace space;
    space.claim(n);
    LazyMoveSort order(space.scores(), space.ranges());
    orderMoves(row, searchLevel, n, ordering != nullptr ? ordering : mainEntry, order);
    Move* bestMove = nullptr;
    for (int i = 0; i < n; ++i) {
        order.settle(i);
        Move* m = row[i];
        currmove = m;
        if (!m->promote && !m->check && totalMaterial > 16.0f &&
            alpha > matDiff + 3.0f + static_cast<float>(pieceVal(m->capture))) {
            continue;
        }
        // The bucket was prefetched with the moves' order; now its first entry can follow.
        htable64->prefetchEntry(b.likelyKeyAfter(m));
        b.doMove(m);
        // The child probes the main table, then the quiescence table on a miss or for its
        // ordering: start loading both buckets now.
        const std::int64_t childKey = b.getHashKey();
        htable64->prefetch(childKey);
        qTable->prefetch(childKey);
        const float v = -quiscentSearch(-beta, -alpha, searchLevel - 1, qply - 1);
        b.undoMove();
        if (v >= beta) {
            if (qply >= -1 && n >= 3) {
                storeMain(mainEntry, beta, -9999, m, 2, nullptr);
            } else if (qply >= -2) {
                storeQS(beta, m, 2, bestMove);
            }
            return beta;
        }
        if (v > alpha) {
            alpha = v;
            alphaRaised = true;
            bestMove = m;
        }
    }
    if (alphaRaised) {
        storeMain(mainEntry, alpha, -9999, bestMove, 0, nullptr);
    } else if (qply == 0 && n >= 3) {
        storeMain(mainEntry, alpha, -9999, nullptr, 1, nullptr);
    } else if (qply >= -1 && n >= 2) {
        storeQS(alpha, nullptr, 1, nullptr);
    }
    return alpha;
}
