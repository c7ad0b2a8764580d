// The hand-over to the search thread, the time budget and iterative deepening.
#include <algorithm>
#include <climits>
#include <iostream>
#include <limits>
#include <string>

#include "engine/vog.hpp"

namespace {

constexpr float MAX = std::numeric_limits<float>::max();

// The clock arithmetic wraps in 32 bits, whatever values the front end hands over.
std::int32_t plus32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t minus32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t times32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Sign of the dividend; a divisor of -1 leaves no remainder (and cannot overflow).
std::int32_t remainder32(std::int32_t a, std::int32_t b) {
    return b == -1 ? 0 : a % b;
}

// A book share truncated to an integer; a crafted book can make it reach 2^31, which no
// 32-bit integer holds.
std::int32_t truncatedShare(float share) {
    if (!(share > -2147483648.0f)) return share < 0.0f ? INT_MIN : 0;
    if (share >= 2147483648.0f) return INT_MAX;
    return static_cast<std::int32_t>(share);
}

}  // namespace

void Vog::set(Chessboard* board, int depth) {
    comdepth = depth;
    cb = board;
    evaluation.set(board, this);
}

void Vog::setTime(std::int32_t vogs, std::int32_t opp, std::int32_t moves, std::int32_t base,
                  std::int32_t inc) {
    vogsTime = vogs;
    oppTime = opp;
    time_moves = moves;
    time_base = base;
    time_inc = inc;
    timedGame = true;
}

std::thread Vog::startSearch() {
    // Cleared here, before the thread exists, so that a stop request raised before the
    // thread runs is not lost and a waiting front end never reads the last search's done.
    stop = false;
    done = false;
    return std::thread([this] { run(); });
}

void Vog::run() {
    try {
        if (searchState == 1) {
            getMove(cb, 79, time_pr_move);
        } else if (!timedGame) {
            getMove(cb, comdepth, INT_MAX);
        } else {
            maximumTime = timeBudget();
            getMove(cb, 79, maximumTime);
        }
    } catch (const std::exception& e) {
        // The search thread must not take the process down; the front end's cap ends its wait.
        std::cerr << "vog: search failed: " << e.what() << std::endl;
        done = true;
    }
}

std::int32_t Vog::timeBudget() {
    const std::int32_t A = vogsTime, O = oppTime, M = time_moves, B = time_base, I = time_inc;
    const std::int32_t N = cb->movenr;
    const float P = poseval;
    const float S = cb->whiteMaterial + cb->blackMaterial;

    if (I == 0 && M == 0) {
        if (O <= 9999) {
            contempt = 4.0f * contemptBase;
        } else if (O <= 19999) {
            contempt = 2.0f * contemptBase;
        } else {
            contempt = contemptBase;
        }
    }
    if (O > 20000 && S < 14.0f) contempt = 0.5f * contemptBase;

    // Every divisor below is positive, so no division overflows.
    std::int32_t t;
    if (M > 0) {
        const std::int32_t plies = cb->wturn ? N : N - 1;
        const std::int32_t m = minus32(plus32(M, 1), remainder32(plies, times32(2, M)) >> 1);
        t = plus32(std::max(B, A) / M, minus32(A, times32(m, B / M)) / std::max(m, 2));
    } else if (N <= 19) {
        t = A / 60;
    } else if (N <= 29) {
        t = A / 50;
    } else if (N <= 39) {
        t = A / 40;
    } else {
        t = A / 35;
    }
    if (I > 0 && A > plus32(I, 20000)) t = plus32(t, (I / 3) * 2);
    if (I == 0 && O <= 9999 && !(P >= -5.0f)) t >>= 2;
    if (minus32(A, O) > 0 && O > 60000) t = plus32(t, minus32(A, O) / 12);
    return t;
}

int Vog::displayScore(float p) {
    int value;
    if (p < 100.0f && p > -100.0f) {
        value = static_cast<int>(p * 100.0f);
    } else if (p >= 100.0f) {
        value = 99999;
    } else {
        value = -99999;
    }
    if (conf != nullptr && conf->valuesAbsolute && cb != nullptr && !cb->wturn) value = -value;
    return value;
}

std::int32_t Vog::nodeCount() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nodes.load()) +
                                     static_cast<std::uint32_t>(qnodes.load()));
}

std::string Vog::moveTextWithoutBlanks(const Move& m) {
    std::string text = m.toString();
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

Move* Vog::getMove(Chessboard* board, int depthLimit, std::int32_t maxTime) {
    evaluation.set(board, nullptr);
    maximumTime = maxTime;
    nodes = 0;
    qnodes = 0;
    timer.restart();
    done = false;
    cb = board;
    setThinkingLine("");

    const std::vector<Move*> rootMoves = board->legalMoves();
    // computers_move outlives its search: when no root move of this one raised alpha (every
    // move loses to mate, or the depth limit is below 2) it is still the last position's.
    auto isRootMove = [&rootMoves](const Move* m) {
        return std::find(rootMoves.begin(), rootMoves.end(), m) != rootMoves.end();
    };
    if (rootMoves.empty()) {
        // Mate or stalemate: there is nothing to publish.
        bookmove = false;
        bestSoFar = nullptr;
        done = true;
        return nullptr;
    }

    if (conf->useBook && board->movenr <= 31 && book != nullptr) {
        // A book record is data from outside: only a legal move of this position, as the
        // board's own record, is an answer; anything else leaves the choice to the search.
        const Move* entry = book->lookUp(board->getHashKey());
        Move* m = entry != nullptr ? sharedMove(*board, *entry) : nullptr;
        bestSoFar = m;
        if (m != nullptr) {
            bookmove = true;
            poseval = 0.0f;
            done = true;
            if (postThinking) {
                std::cout << "1 1 1 1 " << m->toString() << " (" << truncatedShare(entry->score)
                          << "%)" << std::endl;
            }
            return m;
        }
    }
    bookmove = false;

    if (rootMoves.size() == 1) {
        bestSoFar = rootMoves.front();
        done = true;
        return rootMoves.front();
    }

    topcaller = board->wturn;
    if (hashUsage() > 60) clearHash();
    history->clear();
    evaluation.resetLazyStatistics();
    const int limit = std::min(depthLimit, 79);
    qTable->clear();
    qpool->next = 0;

    for (int i = 2; i <= limit; ++i) {
        castle = 0.0f;
        comdepth = i;
        const float r = abe(i, -MAX, MAX, i, 0.0f, false, false, false);
        if (alphagood) poseval = r;

        std::string line = std::to_string(i) + " " + std::to_string(displayScore(poseval)) + " " +
                           std::to_string(timer.elapsed() / 10) + " " +
                           std::to_string(nodeCount()) + " ";
        appendPrincipalVariation(line, i);
        setThinkingLine(line);
        if (postThinking) std::cout << line << " h=" << hashUsage() << "%" << std::endl;

        if (stop) break;
        if (!isRootMove(computers_move)) computers_move = rootMoves.front();
        publishedCopy = Move(computers_move->orow, computers_move->ocol, computers_move->drow,
                             computers_move->dcol, computers_move->piece, computers_move->capture,
                             computers_move->promotion, computers_move->enpassant,
                             computers_move->promote, computers_move->castle);
        if (computers_move->check) publishedCopy.setCheck();
        bestSoFar = &publishedCopy;
        if (poseval == MAX || poseval == -MAX) {
            done = true;
            return computers_move;
        }
        // Tested from depth 2 on: with a nearly spent clock a forced depth 3 overran it.
        if (timer.elapsed() > maxTime) break;
    }

    if (!isRootMove(computers_move)) computers_move = rootMoves.front();
    bestSoFar = computers_move;
    done = true;
    return computers_move;
}

void Vog::appendPrincipalVariation(std::string& line, int depth) {
    Chessboard& b = *cb;
    int made = 0;
    // Stored moves are tested before they are made, and the walk stops where the board's
    // history would run out, so a key collision can never disturb the board.
    while (made < depth && b.roomLeft() > 0) {
        const HashValue* entry = htable64->get(b.getHashKey());
        if (entry == nullptr || entry->move == nullptr || !b.isLegalMove(entry->move)) break;
        line += moveTextWithoutBlanks(*entry->move);
        line += ' ';
        b.doMove(entry->move);
        ++made;
    }
    for (; made > 0; --made)
        b.undoMove();
}
