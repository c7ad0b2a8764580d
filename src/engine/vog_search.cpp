// The full-width alpha-beta node: fail-hard negamax with draws, extensions, a transposition
// probe, null move, stored moves before generation, futility pruning, late-move reductions
// and principal-variation windows.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <span>
#include <string>

#include "board/directions.hpp"
#include "engine/vog.hpp"

using namespace directions;

namespace {

constexpr float MAX = std::numeric_limits<float>::max();

}  // namespace

// At the horizon in check: true when the side to move is certainly not mated, judged from
// the attack maps; otherwise the moves are generated (into row) to find out.
bool Vog::escapesAtHorizon(Move** row) {
    Chessboard& b = *cb;
    const int kr = b.wturn ? b.wkingrow : b.bkingrow;
    const int kc = b.wturn ? b.wkingcol : b.bkingcol;
    const std::int32_t(*own)[12] = b.wturn ? b.wthreats : b.bthreats;
    const std::int32_t(*opp)[12] = b.wturn ? b.bthreats : b.wthreats;
    if (const Move* last = currmove; last != nullptr) {
        const int dr = last->drow;
        const int dc = last->dcol;
        const int distance = std::max(std::abs(dr - kr), std::abs(dc - kc));
        if (own[dr][dc] > 0 && (opp[dr][dc] == 0 || distance > 1 || own[dr][dc] != 1)) return true;
    }
    for (const auto& s : kKingSteps) {
        const int r = kr + s[0];
        const int c = kc + s[1];
        if (b.canMoveTo(r, c) && opp[r][c] == 0) return true;
    }
    return b.legalMoves(std::span<Move*>(row, kMovesPerPly)) > 0;
}

std::string Vog::progressLine(float score, Move* m, int place, int count) {
    std::string text = std::to_string(comdepth) + " " + std::to_string(displayScore(score)) + " " +
                       std::to_string(timer.elapsed() / 10) + " " + std::to_string(nodeCount()) +
                       " " + moveTextWithoutBlanks(*m) + "   (" + std::to_string(place) + "/" +
                       std::to_string(count) + ")";
    return text;
}

float Vog::abe(int depth, float alpha, float beta, int searchLevel, float castleIn,
               bool parentInCheck, bool nullSubtree, bool afterNull) {
    Chessboard& b = *cb;
    const bool inCheck =
        b.bthreats[b.wkingrow][b.wkingcol] > 0 || b.wthreats[b.bkingrow][b.bkingcol] > 0;
    countNode(nodes);
    const int ply = comdepth - searchLevel;
    const bool root = searchLevel == comdepth;
    Move* const led = currmove;

    // Draws.
    if (!nullSubtree && led != nullptr && led->capture == u'.' && led->piece != u'p' &&
        led->piece != u'P' && !root && b.isTwoFoldRepetition()) {
        return b.wturn == topcaller ? -contempt : contempt;
    }
    if (led != nullptr && led->capture != u'.' && b.isDrawByInsufMat()) return 0.0f;

    // Extensions: checks and recaptures from the third ply on, a pawn on its seventh rank
    // at the horizon.
    bool extended = false;
    if (searchLevel < comdepth - 2) {
        if (parentInCheck) {
            ++depth;
            extended = true;
        } else if (led != nullptr && led->capture != u'.' && b.movelist.size() >= 2) {
            const Move* before = b.movelist[b.movelist.size() - 2];
            if (before->capture != u'.' && before->drow == led->drow && before->dcol == led->dcol &&
                pieceVal(before->capture) == pieceVal(led->capture)) {
                const std::int32_t(*recapturers)[12] = b.wturn ? b.bthreats : b.wthreats;
                if (recapturers[led->drow][led->dcol] == 0 ||
                    pieceVal(led->capture) >= pieceVal(led->piece)) {
                    ++depth;
                    extended = true;
                }
            }
        }
    }
    if (!extended && depth == 0 && led != nullptr &&
        ((led->piece == u'p' && led->drow == 8) || (led->piece == u'P' && led->drow == 3))) {
        depth = 1;
    }

    const std::int64_t key = b.getHashKey();
    HashValue* entry = nullptr;  // this position's entry in the main table, if any
    int storedStatus = -1;
    if (!root) {
        hashStatus = -1;
        entry = htable64->get(key);
        if (entry != nullptr && depth <= entry->depth) {
            float candidate = 9999.0f;  // stands for no result
            if (entry->nodetype == 0) {
                candidate = entry->score;
            } else if (entry->nodetype == 1 && alpha >= entry->score) {
                candidate = alpha;
            } else if (entry->nodetype == 2 && beta <= entry->score) {
                candidate = beta;
            }
            if (candidate != 9999.0f) return candidate;
            // An entry deep enough that gives no result still tells the late-move rule
            // what kind of node this is.
            hashStatus = entry->nodetype;
        }
        storedStatus = hashStatus;
        if (ply > 79) return evaluation.evaluation(alpha, beta);
    }
    // A game near the board's capacity leaves no room for the line: score the node as it is.
    if (b.roomLeft() == 0) return evaluation.evaluation(alpha, beta);

    Move** list = movelists[ply];
    bool* listChecks = checkingMove[ply];
    if (depth <= 0) {
        if (inCheck && !escapesAtHorizon(list)) {
            storeMain(entry, -MAX, 79, nullptr, 0, nullptr);
            return -MAX;
        }
        return quiscentSearch(alpha, beta, searchLevel, 0);
    }

    const float ownMaterial = b.wturn ? b.whiteMaterial : b.blackMaterial;
    const float matDiff = ownMaterial - (b.wturn ? b.blackMaterial : b.whiteMaterial);

    // Null move: let the opponent move twice; if that still fails high, so will this node.
    bool triedNull = false;
    if (conf->useNullMove && !afterNull && led != nullptr && led->capture == u'.' && !inCheck &&
        !parentInCheck && ply >= 2 &&
        static_cast<double>(matDiff) + 2.0 > static_cast<double>(beta) && ownMaterial > 11.0f) {
        triedNull = true;
        const std::uint64_t saved = b.hashKey[b.movenr - 1];
        b.wturn = !b.wturn;
        // Only the side to move differs from the position's own key.
        b.hashKey[b.movenr - 1] = saved ^ Hashtable64::WHITE_TURN_KEY;
        const int reduced = (useAdaptiveNMP && depth > 5) ? depth - 4 : depth - 3;
        const float v =
            -abe(reduced, -beta, -beta + 0.001f, searchLevel - 1, castle, false, true, true);
        b.hashKey[b.movenr - 1] = saved;
        b.wturn = !b.wturn;
        if (v >= beta) {
            storeMain(entry, beta, depth, nullptr, 2, nullptr);
            return beta;
        }
    }

    // The stored moves first; the rest is generated only if they give no cut-off.
    const std::span<Move*> row(list, kMovesPerPly);
    int n = 0;
    bool onlyStored = false;
    // An entry is updated in place and stays until the table is cleared, so the probe's is
    // still this position's; only where there was none can the null-move search have stored
    // one since, through a transposition.
    if (entry == nullptr && (root || triedNull)) entry = htable64->get(key);
    const bool usable = entry != nullptr && entry->move != nullptr && b.isLegalMove(entry->move);
    const SortSpace space;
    LazyMoveSort order(space.scores(), space.ranges());
    if (usable && !inCheck) {
        list[n++] = entry->move;
        if (entry->nextBestMove != nullptr && b.isLegalMove(entry->nextBestMove)) {
            list[n++] = entry->nextBestMove;
        }
        for (int j = 0; j < n; ++j)
            listChecks[j] = list[j]->check;
        onlyStored = true;
    } else {
        n = b.legalMoves(row);
        space.claim(n);
        orderMoves(list, searchLevel, n, entry, order, listChecks);
        if (n == 0) {
            if (!inCheck) return 0.0f;
            if (root) computers_move = led;
            storeMain(entry, -MAX, 79, nullptr, 0, nullptr);
            return -MAX;
        }
    }
    if (!usable && n == 1 && searchLevel > -2 * comdepth) ++depth;
    // Each child's bucket starts loading: a child probes the table as soon as it is entered,
    // too soon for a prefetch after the make.
    auto prefetchChildren = [&] {
        for (int j = 0; j < n; ++j)
            htable64->prefetch(b.likelyKeyAfter(list[j]));
    };
    prefetchChildren();

    bool noCastle = !b.wcastleshort && !b.wcastlelong && !b.bcastleshort && !b.bcastlelong;
    bool alphaRaised = false;
    Move* bestMove = nullptr;
    Move* secondBest = nullptr;
    const bool mayPrune = conf->useFutility;
    for (int i = 0; i < n; ++i) {
        order.settle(i);
        Move* m = list[i];
        currmove = m;
        bool skip = false;
        if (mayPrune && !m->promote && b.whiteMaterial + b.blackMaterial > 16.0f &&
            !listChecks[i]) {
            const float gain = m->capture == u'.' ? 0.0f : static_cast<float>(pieceVal(m->capture));
            if (depth == 1) {
                skip = (matDiff + futilMargin) + gain < alpha;
            } else if (depth == 2 && conf->useExtFutility) {
                skip = (matDiff + extFutilMargin) + gain < alpha;
            }
        }
        if (!skip) {
            // The child's bucket was prefetched with the moves' order: load its first entry.
            htable64->prefetchEntry(b.likelyKeyAfter(m));
            b.doMove(m);
            htable64->prefetch(b.getHashKey());
            if (m->castle) castle = castle + (b.wturn ? -0.5f : 0.5f);
            if (!noCastle) {
                const CastleStatus* before = b.castleStatus[b.castleStatus.size() - 2];
                const CastleStatus* after = b.castleStatus[b.castleStatus.size() - 1];
                if (before->wsc == 1 && before->wlc == 1 && after->wsc == 0 && after->wlc == 0 &&
                    !m->castle) {
                    castle = static_cast<float>(static_cast<double>(castle) - 0.5);
                    noCastle = true;
                }
                if (before->bsc == 1 && before->blc == 1 && after->bsc == 0 && after->blc == 0 &&
                    !m->castle) {
                    castle = static_cast<float>(static_cast<double>(castle) + 0.5);
                    noCastle = true;
                }
            }

            const int child = searchLevel - 1;
            float v;
            if (conf->usePVS && alphaRaised && i >= 2) {
                v = -abe(depth - 1, -alpha - 0.0001f, -alpha, child, castle, inCheck, nullSubtree,
                         false);
                if (alpha < v && v < beta) {
                    v = -abe(depth - 1, -beta, -alpha, child, castle, inCheck, nullSubtree, false);
                }
            } else if (conf->useLMR && !alphaRaised && i >= 5 && depth >= 4 && m->capture == u'.' &&
                       !inCheck && !parentInCheck && !m->promote && !listChecks[i] &&
                       history->get(m, ply) < 0.75f && alpha > -MAX && storedStatus != 0 &&
                       storedStatus != 2) {
                v = -abe(depth - 2, -beta, -alpha, child, castle, inCheck, nullSubtree, false);
                if (v > alpha) {
                    v = -abe(depth - 1, -beta, -alpha, child, castle, inCheck, nullSubtree, false);
                }
            } else {
                v = -abe(depth - 1, -beta, -alpha, child, castle, inCheck, nullSubtree, false);
            }
            castle = castleIn;
            b.undoMove();

            // Out of time: unwind to the root, keeping what the root has finished.
            if (nodes.load(std::memory_order_relaxed) % 1024 == 0 &&
                timer.elapsed() > maximumTime) {
                if (root) {
                    if (i > 0) {
                        storeMain(entry, alpha, depth, bestMove, alphaRaised ? 0 : 1, secondBest);
                        alphagood = true;
                    } else {
                        alphagood = false;
                    }
                }
                stop = true;
                return alpha;
            }

            if (v >= beta) {
                if (m->capture == u'.' && ply <= 19) {
                    KillerMoves::killers[ply][KillerMoves::nextpos[ply]] = m;
                    KillerMoves::nextpos[ply] =
                        KillerMoves::nextpos[ply] == 2 ? 0 : KillerMoves::nextpos[ply] + 1;
                }
                history->add(m, std::max(0.5f * static_cast<float>(i), History::min), ply);
                storeMain(entry, beta, depth, m, 2, bestMove);
                if (root) {
                    alphagood = true;
                    computers_move = m;
                }
                return beta;
            }
            if (v > alpha) {
                if (alphaRaised) secondBest = bestMove;
                if (root) {
                    computers_move = m;
                    if (i > 0 && comdepth > 2) {
                        const std::string line = progressLine(v, m, i + 1, n);
                        setThinkingLine(line);
                        if (postThinking) std::cout << line << std::endl;
                    }
                }
                history->add(m, std::max(0.5f * static_cast<float>(i), History::min), ply);
                bestMove = m;
                alphaRaised = true;
                alpha = v;
            }
        }
        if (onlyStored && i == n - 1) {
            n = b.legalMoves(row);
            space.claim(n);
            orderMoves(list, searchLevel, n, entry, order, listChecks);
            prefetchChildren();
            onlyStored = false;
        }
    }
    storeMain(entry, alpha, depth, bestMove, alphaRaised ? 0 : 1, secondBest);
    alphagood = true;
    return alpha;
}
