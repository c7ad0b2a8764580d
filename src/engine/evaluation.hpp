#pragma once

#include <cstdint>
#include <string>

#include "engine/histogram.hpp"

class Chessboard;
class Vog;

// The static evaluator. Its state is class-wide, so there is one evaluator per process (the
// engine's Vog::evaluation); only loadedWeights belongs to the instance. Every term is from
// White's point of view in pawns; evaluation() alone turns the total to the side to move.
class Evaluation final {
  public:
    // Weights, in pawns.
    static constexpr float CASTLE = 0.5f;
    static constexpr float THREATDIFF = 20.0f;
    static constexpr float CENTRECONTROL = 32.0f;
    static constexpr float EXCHANGE = 0.2f;
    static constexpr float ENDGAME = 27.0f;
    static constexpr float GUARDED_PIECE = 0.05f;
    static constexpr float TURN = 0.14f;
    static constexpr float PAWNPUSH = 0.07f;
    static constexpr float PASSED_PAWN = 0.5f;
    static constexpr float UG_PASSED_PAWN = 0.5f;
    static constexpr float ISOLATED_PAWN = 0.5f;
    static constexpr float BACKWARD_PAWN = 0.5f;
    static constexpr float DOUBLE_PAWN = 0.5f;
    static constexpr float TRIPLE_PAWN = 1.6f;
    static constexpr float PAWN_STORM = 0.15f;
    static constexpr float ALL_PAWNS = 0.15f;
    static constexpr float BLOCKED_PASSED_PAWN = 0.4f;
    static constexpr float CONNECTED_ROOKS = 0.2f;
    static constexpr float ROOK_OFILE = 0.2f;
    static constexpr float ROOK_BEHIND_PP = 0.6f;
    static constexpr float RANK7 = 0.5f;
    static constexpr float KNIGHTSC = 0.08f;
    static constexpr float BISHOPSC = 0.1f;
    static constexpr float BAD_BISHOP = 0.1f;
    static constexpr float BISHOP_PAIR = 0.4f;
    static constexpr float KINGSC = 1.0f;
    static constexpr float KING_OFILE = 0.1f;
    static constexpr float KING_IN_CENTRE_UC = 0.4f;
    static constexpr float FIANCH_B_MISSING = 0.6f;
    static constexpr float KING_IN_CENTRE_CD = 0.6f;
    static constexpr float KINGS_SHIELD = 0.3f;
    static constexpr float KING_OFILES = 0.6f;
    static constexpr float KINGS_MOBILITY = 0.55f;
    static constexpr float MOBILE_CENTER_PAWN = 0.3f;
    static constexpr float AMAJOR_1 = 0.32f;
    static constexpr float AMAJOR_2 = 0.68f;
    static constexpr float AMAJOR_3 = 1.2f;
    static constexpr float AMAJOR_4 = 2.4f;
    static constexpr float ALOAD = 0.058f;
    static constexpr float AMAJORLOAD = 0.24f;
    static constexpr float TRADE_PAWNS = 0.03f;
    static constexpr float TRAPPED_BN = 7.0f;
    static constexpr float TRAPPED_ROOK = 1.25f;
    static constexpr float KING_IFO_PASSER = 0.6f;
    static constexpr float TROP_MOBIL = 0.15f;
    static constexpr float BACKFILE_ROOKS_NON_C = 0.25f;

    // Square tables [row][col] like the board, in White's orientation (row 2 is rank 1).
    static constexpr int kingsCentrality[12][12] = {
        {},
        {},
        {0, 0, -1, -1, 0, 0, 0, 0, -1, -1},
        {0, 0, -1, 1, 1, 1, 1, 1, 1, -1},
        {0, 0, 0, 1, 2, 3, 3, 2, 1, 0},
        {0, 0, 0, 2, 3, 4, 4, 3, 2, 0},
        {0, 0, 0, 2, 3, 4, 4, 3, 2, 0},
        {0, 0, 0, 1, 2, 3, 3, 2, 1, 0},
        {0, 0, -1, 1, 1, 1, 1, 1, 1, -1},
        {0, 0, -1, -1, 0, 0, 0, 0, -1, -1},
        {},
        {},
    };
    // Not symmetric between the wings, on purpose.
    static constexpr int knightsCentrality[12][12] = {
        {},
        {},
        {0, 0, -5, -4, -3, -3, -3, -3, -4, -5},
        {0, 0, -4, -2, 0, 0, 0, 0, -2, -4},
        {0, 0, -4, -1, 2, 2, 2, 2, 1, -4},
        {0, 0, -3, 2, 3, 4, 4, 4, 2, -2},
        {0, 0, -3, 2, 3, 4, 4, 3, 2, 0},
        {0, 0, -3, 1, 2, 3, 3, 2, 1, 0},
        {0, 0, -4, 1, 1, 1, 1, 1, 1, -1},
        {0, 0, -5, -1, 0, 0, 0, 0, -1, -1},
        {},
        {},
    };
    static constexpr int bishopsCentrality[12][12] = {
        {},
        {},
        {0, 0, 1, -1, -3, -2, -2, -3, -1, 1},
        {0, 0, -1, 4, 1, 1, 1, 1, 4, -1},
        {0, 0, -2, 1, 1, 1, 1, 2, 1, -2},
        {0, 0, -1, 1, 2, 2, 2, 1, 1, 1},
        {0, 0, -2, 2, 2, 2, 2, 2, 2, -2},
        {0, 0, -2, 1, 2, 1, 1, 2, 0, -2},
        {0, 0, -1, 1, 0, 0, 0, 0, 2, -1},
        {0, 0, -1, -1, -1, -1, -1, -1, -1, -1},
        {},
        {},
    };

    // King zones: entries 0 to 2 are the three squares two rows in front of the king,
    // 3 to 10 the eight around it. Kings on the a- and h-file take colsurrL and colsurrR so
    // that the squares in front stay on the board.
    static constexpr int wrowsurr[11] = {2, 2, 2, 1, 1, 1, 0, 0, -1, -1, -1};
    static constexpr int wcolsurr[11] = {1, 0, -1, 1, 0, -1, 1, -1, 1, 0, -1};
    static constexpr int browsurr[11] = {-2, -2, -2, 1, 1, 1, 0, 0, -1, -1, -1};
    static constexpr int bcolsurr[11] = {1, 0, -1, 1, 0, -1, 1, -1, 1, 0, -1};
    static constexpr int colsurrR[11] = {-2, 0, -1, 1, 0, -1, 1, -1, 1, 0, -1};
    static constexpr int colsurrL[11] = {1, 0, 2, 1, 0, -1, 1, -1, 1, 0, -1};

    // Scaled square tables [row][col], filled by the constructor; the b tables see the
    // board from Black's side.
    inline static float wBishopC[10][10] = {};
    inline static float bBishopC[10][10] = {};
    inline static float wKnightC[10][10] = {};
    inline static float bKnightC[10][10] = {};
    inline static float centreCtr[10][10] = {};

    // What the square scan gathers besides the running positional sum u.
    struct SquareScan {
        float u = 0.0f;
        float threatSum = 0.0f;
        float centreSum = 0.0f;
        bool whiteLightBishop = false;
        bool whiteDarkBishop = false;
        bool blackLightBishop = false;
        bool blackDarkBishop = false;
    };

    Evaluation();

    // Hands the board over; the first call in the process also reads the weights file.
    void set(Chessboard* board, Vog* engine);

    // The score of cb for the side to move, cut toward zero to hundredths; exactly alpha
    // or beta when a lazy cut is taken.
    static float evaluation(float alpha, float beta);
    // The score's parts as four text lines; adds a sample like any full evaluation.
    static std::string evaluationInfo();

    // Called at the start of every search: forgets the histogram's samples and bounds.
    static void resetLazyStatistics();
    // Puts this evaluator and all class-wide evaluation state back as at process start.
    void resetState();

    // The phase of cb's position; reads the pawn summary, which must be current.
    struct Phase {
        float sign;         // +1 White to move, -1 Black
        bool isEndgame;     // non-pawn material of both sides below ENDGAME
        float phaseFactor;  // 1 with 60 or more material on the board, up to 2 as it comes off
    };

    // The terms and steps of evaluation(), public so that each can be checked on its own.
    // All work on cb from White's point of view.
    static Phase phase();
    static float pawnStructureEval(bool endgame, float v);
    static float kingSafetyEval(float v);
    static float endgameEval();
    static int opposition();
    static bool insidePassedPawnsSquare(int row, int col);
    static float castlingTerm(float castle);
    static void squareScan(SquareScan& scan, bool isEndgame);
    // Adds the pieces among these that the opponent attacks more often than the side to
    // move defends them.
    static void countAttackMajorities(const Chessboard& b, std::uint64_t pieces);
    static bool trappedBishop(int row, int col);
    static bool trappedKnight(int row, int col);
    static bool trappedRook(int row, int col);
    static float attackMajorityTerm();
    static void pawnStorm(float& v);
    static void fianchetto(const SquareScan& scan, float phaseFactor, float& v);
    // The positional sum v quartered, with the trade-down terms when material is unequal.
    static float positionalTerm(float v, float phaseFactor);
    // A White-view score turned to the side to move, cut toward zero to hundredths.
    static float hundredths(float whiteView, bool whiteToMove);
    // The smaller of a and b; min(count, 1) tells whether a file holds a pawn.
    static int min(int a, int b) { return a < b ? a : b; }

    inline static Chessboard* cb = nullptr;
    inline static Vog* vog = nullptr;  // kept for the caller, not read
    inline static std::int32_t attackMajorities = 0;
    inline static std::int32_t attackMajoritiesSize = 0;
    inline static Histogram h1{-3.0f, 3.0f, 30};
    inline static float lazyErrRate = 0.0f;
    inline static float lambda = 0.999f;

    bool loadedWeights = false;

  private:
    static void fillDerivedTables();
    static void loadWeights();
};
