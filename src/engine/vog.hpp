#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/castle_status.hpp"
#include "board/chessboard.hpp"
#include "board/hash_val_pool.hpp"
#include "board/hash_value.hpp"
#include "board/hashtable64.hpp"
#include "board/move.hpp"
#include "engine/book.hpp"
#include "engine/evaluation.hpp"
#include "engine/history.hpp"
#include "engine/killer_moves.hpp"
#include "engine/lazy_move_sort.hpp"
#include "engine/settings.hpp"
#include "engine/timer.hpp"

// The search engine as the front ends see it. All of its state is class-wide: there is one
// engine per process, the object carries nothing, and a later construction replaces the
// tables, the options and the book of an earlier one. The front end thread and the search
// thread share stop, done, bestSoFar, poseval, nodes, qnodes, postThinking, bookmove and the
// thinking line; everything else is touched by the search thread alone while it runs.
class Vog final {
  public:
    static constexpr int kPlies = 80;         // per-ply rows of the search
    static constexpr int kMovesPerPly = 300;  // moves of one row
    static constexpr std::int32_t kQuiescenceTableSize = 6000;
    static_assert(kMovesPerPly <= LazyMoveSort::kCapacity);

    // Sizes and allocates both tables with their pools, takes the options and, when the
    // book is in use, opens it. Throws std::length_error when the main pool would not fit a
    // 32-bit count (and std::bad_alloc when memory runs out); the earlier state then stays.
    explicit Vog(const Settings& settings);

    // Hand-over: the board and the nominal depth (the protocol driver passes 20).
    void set(Chessboard* board, int depth);
    // Clock values in ms: the engine's, the opponent's, moves per control, base, increment.
    static void setTime(std::int32_t vogsTime, std::int32_t oppTime, std::int32_t time_moves,
                        std::int32_t time_base, std::int32_t time_inc);
    // Clears stop and done, then starts the search thread running run().
    std::thread startSearch();
    // The body of the search thread.
    void run();
    // The time budget of a timed game from the clock values (also sets contempt).
    static std::int32_t timeBudget();
    // The search driver: book, lone move or iterative deepening; publishes bestSoFar and
    // done on every way out.
    static Move* getMove(Chessboard* board, int depthLimit, std::int32_t maxTime);
    // Appends the principal variation read back from the main table, up to depth moves.
    static void appendPrincipalVariation(std::string& line, int depth);

    static float abe(int depth, float alpha, float beta, int searchLevel, float castleIn,
                     bool parentInCheck, bool nullSubtree, bool afterNull);
    static bool escapesAtHorizon(Move** row);
    static std::string progressLine(float score, Move* m, int place, int count);

    static void storeHash(float score, int depth, Move* move, int nodetype, Move* nextBestMove,
                          Hashtable64* table);
    static void storeQS(float score, Move* move, int nodetype, Move* nextBestMove);

    static void templistSort(Move** moves, int searchLevel, int depth, int n);
    static void QuickSort(Move** a, int lo0, int hi0);
    // P 1, N 3, B 3, R 5, Q 9, anything else 0.
    static int pieceVal(char16_t piece) { return letterValue(piece); }

    static float quiscentSearch(float alpha, float beta, int searchLevel, int qply);
    // Fills row with the quiescence moves, null after the last; returns their count, which
    // is also left in cb->movecount.
    static int quiescenceMoves(Move** row);

    // Thinking-line helpers: the displayed score of p, nodes + qnodes, a move's text without
    // blanks.
    static int displayScore(float p);
    static std::int32_t nodeCount();
    static std::string moveTextWithoutBlanks(const Move& m);

    // Percentage of the main table's pool in use (0 before the tables exist).
    static std::int32_t hashUsage();
    // The "new" command: empties the main table; the quiescence table stays as it is.
    static void clearHash();
    // "1 0 0 1 Book" while the last answer came from the book, else the last thinking or
    // progress line (empty before the first search).
    static std::string thinkingLine();
    static void setThinkingLine(std::string line);
    // A value with at most two decimals, '.' as the point, no trailing zeros and no zero
    // before the point (0.35 is ".35", 0 is "0"); the exact value is rounded half to even.
    static std::string formatDecimal(float value);

    // Move-ordering weights.
    static constexpr float sort[31] = {
        1.2157997f,  1.7798648f,   3.272529f,   1.2939665f, 1.24704f,    0.42004505f,  4.553601f,
        0.10401904f, -0.10051964f, 2.1025481f,  3.103856f,  3.503643f,   -0.04932726f, 1.1689036f,
        0.30828744f, -0.1878483f,  0.10266528f, 24.617088f, 35.875595f,  -0.30775553f, -0.16889001f,
        2.2486746f,  0.21217936f,  0.48419958f, 0.5114377f, 0.69790286f, 0.033558458f, 0.42285642f,
        -0.4492241f, 0.15680031f,  0.55740535f};

    inline static std::unique_ptr<Settings> conf;  // a copy of the last constructor's options
    inline static std::int32_t searchState = 0;    // 1: fixed time per move (desktop)
    inline static Chessboard* cb = nullptr;
    inline static Move* computers_move = nullptr;
    inline static Move* currmove = nullptr;
    inline static std::atomic<Move*> bestSoFar{nullptr};
    // The copy of a completed depth's best root move that bestSoFar then points to.
    inline static Move publishedCopy{0, 0, 0, 0, u'.', u'.', u'.', false, false, false};
    inline static std::int32_t comdepth = 0;
    inline static bool useAdaptiveNMP = true;
    inline static Evaluation evaluation;
    inline static std::int32_t weightFileID = -1;
    inline static std::atomic<float> poseval{0.0f};
    inline static float contempt = 0.0f;
    inline static float contemptBase = 0.0f;
    inline static Timer timer;
    inline static std::int32_t vogsTime = 0;
    inline static std::int32_t oppTime = 0;
    inline static std::int32_t time_moves = 0;
    inline static std::int32_t time_base = 0;
    inline static std::int32_t time_inc = 0;
    inline static std::int32_t time_pr_move = 0;
    inline static std::int32_t maximumTime = 2147483647;
    inline static float castle = 0.0f;
    inline static bool timedGame = false;
    inline static std::atomic<bool> postThinking{true};
    inline static bool alphagood = false;
    inline static Move* movelists[kPlies][kMovesPerPly] = {};
    inline static bool checkingMove[kPlies][kMovesPerPly] = {};
    inline static KillerMoves killermoves;
    inline static std::unique_ptr<History> history = std::make_unique<History>();
    inline static std::unique_ptr<Book> book;
    inline static std::unique_ptr<Hashtable64> htable64;
    inline static std::unique_ptr<Hashtable64> qTable;
    inline static std::int32_t hashStatus = -1;
    inline static float lazyLower = 1.0f;
    inline static float lazyUpper = 3.5f;
    inline static float futilMargin = 3.5f;
    inline static float extFutilMargin = 7.0f;
    inline static std::atomic<bool> stop{false};
    inline static std::atomic<bool> done{false};
    inline static std::atomic<bool> bookmove{false};
    inline static bool topcaller = false;
    inline static std::atomic<std::int32_t> nodes{0};
    inline static std::atomic<std::int32_t> qnodes{0};
    inline static const CastleStatus* oldcs = nullptr;
    inline static const CastleStatus* newcs = nullptr;
    inline static std::unique_ptr<HashValPool> hashpool;
    inline static std::unique_ptr<HashValPool> qpool;
    // Main-table entries made once hashpool is used up; they live until the table is
    // cleared (a deque keeps their addresses fixed).
    inline static std::deque<HashValue> overflowEntries;

  private:
    // The sorts of the nodes on the line being searched, stacked: a node's scores start where
    // its parent's end, its ranges at half that offset. One node per ply holds room, each for
    // a row of at most kMovesPerPly entries.
    inline static float sortScores[kPlies * kMovesPerPly] = {};
    inline static LazyMoveSort::Range sortRanges[kPlies * kMovesPerPly / 2] = {};
    inline static int sortTop = 0;

    // A node's room in the stacked sorts, from the first free entry on; given back when the
    // node returns.
    class SortSpace {
      public:
        SortSpace() : base(sortTop) {}
        ~SortSpace() { sortTop = base; }
        SortSpace(const SortSpace&) = delete;
        SortSpace& operator=(const SortSpace&) = delete;

        float* scores() const { return sortScores + base; }
        LazyMoveSort::Range* ranges() const { return sortRanges + base / 2; }
        // Keeps the first n entries for this node while its children search.
        void claim(int n) const { sortTop = base + n; }

      private:
        int base;
    };

    // A main-table store where the caller already holds this position's entry (known, or
    // null when it had none: then the table is asked, since a child may have stored one).
    // The main table keeps one entry per key until it is cleared, so a held entry stays
    // current however much is stored below the node.
    static void storeMain(HashValue* known, float score, int depth, Move* move, int nodetype,
                          Move* nextBestMove);
    // storeHash's rule once the table's entry for key (or null) is known.
    static void storeAt(HashValue* entry, std::int64_t key, float score, int depth, Move* move,
                        int nodetype, Move* nextBestMove);
    // templistSort's scoring once the entry whose moves go first (or null) is known; the sort
    // is left to order, which settles each entry before it is read. checks, when not null,
    // gets each move's check flag as it is now, sorted along with the moves.
    static void orderMoves(Move** moves, int searchLevel, int n, const HashValue* entry,
                           LazyMoveSort& order, bool* checks = nullptr);
    // Only the search thread writes the node counters; other threads merely read them for
    // display, so a relaxed load and store count without a locked instruction. The count
    // wraps like a 32-bit integer.
    static void countNode(std::atomic<std::int32_t>& counter) {
        const auto count = static_cast<std::uint32_t>(counter.load(std::memory_order_relaxed));
        counter.store(static_cast<std::int32_t>(count + 1u), std::memory_order_relaxed);
    }

    inline static std::mutex thinkingLineLock;
    inline static std::string thinkingLineText;  // guarded by thinkingLineLock
};
