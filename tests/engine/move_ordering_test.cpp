/*
 * Checks how Vog::templistSort scores a move list and sorts it, lowest score first. The scoring
 * tests set up a position, assert the attacker counts that choose a branch, rebuild the score from
 * Vog::sort and the Evaluation constants, and compare floats exactly, so the order of the
 * operations matters. The result also depends on static state: the board in Vog::cb, the ply in
 * Vog::comdepth, the killer and history tables and two hash tables. The final tests compare whole
 * lists with Vog::QuickSort, whose placing of equal scores is part of the expected result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "board/hash_value.hpp"
#include "engine/evaluation.hpp"
#include "engine/history.hpp"
#include "engine/killer_moves.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

constexpr float KNIGHTSC = Evaluation::KNIGHTSC;
constexpr float BISHOPSC = Evaluation::BISHOPSC;
constexpr float KINGSC = Evaluation::KINGSC;
constexpr float GUARDED = Evaluation::GUARDED_PIECE;
constexpr float PAWNPUSH = Evaluation::PAWNPUSH;

// Expected scores are worked out term by term from the weights, each step a float as the
// ordering writes it. Unless a test says otherwise the moves are scored at ply 25, where
// neither killers nor history count.
class MoveOrderingTest : public EngineStateTest {
  protected:
    WorkFolder folder;
    Chessboard board;
    const float* w = Vog::sort;

    // The local Vog ends with this constructor, and the tests go on with static members only. cb
    // and comdepth are assigned after it, so its construction cannot replace them.
    MoveOrderingTest() {
        folder.write("settings.ini", "useBook=false\n");
        Settings settings;
        settings.hashsize = 4;
        Vog vog(settings);
        Vog::cb = &board;
        Vog::comdepth = 25;
    }

    // This is not gtest's SetUp: tests call it themselves, some of them once per position.
    void setUp(const std::string& fen) { BoardSetup::fromFen(board, fen); }

    // It throws because ASSERT macros cannot be used in a function that returns a value; the
    // exception fails the test and names the move.
    Move* move(const std::string& text) {
        Move* m = findMove(board, text);
        if (m == nullptr) throw std::runtime_error("no legal move " + text);
        return m;
    }

    // The score of one move scored alone.
    float score(Move* m, int searchLevel = 0, int depth = 1) {
        // A list of one entry leaves nothing to sort, so the call only writes the score. The
        // default depth of 1 takes stored moves from htable64, not from the quiescence table.
        Move* list[2] = {m, nullptr};
        Vog::templistSort(list, searchLevel, depth, 1);
        return m->score;
    }
    float score(const std::string& text) { return score(move(text)); }

    // Attackers of a square ("e4") by the side to move and by the other side.
    int own(const char* square) const { return mapOf(board.wturn)[row(square)][col(square)]; }
    // The counts include the piece that is about to move, if it attacks the square.
    int opp(const char* square) const { return mapOf(!board.wturn)[row(square)][col(square)]; }

  private:
    // Board squares occupy indices 2 to 9 of the 12 by 12 maps: "e4" becomes row 5, column 6.
    static int row(const char* square) { return square[1] - '1' + 2; }
    static int col(const char* square) { return square[0] - 'a' + 2; }
    const std::int32_t (*mapOf(bool white) const)[12] {
        return white ? board.wthreats : board.bthreats;
    }
};

// The other tests read their weights from Vog::sort and would follow a changed value, so the
// numbers are pinned here.
TEST_F(MoveOrderingTest, TheThirtyOneWeights) {
    const float expected[31] = {
        1.2157997f,  1.7798648f,   3.272529f,   1.2939665f, 1.24704f,    0.42004505f,  4.553601f,
        0.10401904f, -0.10051964f, 2.1025481f,  3.103856f,  3.503643f,   -0.04932726f, 1.1689036f,
        0.30828744f, -0.1878483f,  0.10266528f, 24.617088f, 35.875595f,  -0.30775553f, -0.16889001f,
        2.2486746f,  0.21217936f,  0.48419958f, 0.5114377f, 0.69790286f, 0.033558458f, 0.42285642f,
        -0.4492241f, 0.15680031f,  0.55740535f};
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(Vog::sort[i], expected[i]) << "weight " << i;
}

TEST(PieceValTest, WholePawnsPerLetterOfEitherColour) {
    // A king counts 0, the same as a dot or an unknown letter, so 0 does not mean that a square is
    // empty.
    const struct {
        char16_t letter;
        int value;
    } cases[] = {{u'P', 1}, {u'p', 1}, {u'N', 3}, {u'n', 3},     {u'B', 3}, {u'b', 3},
                 {u'R', 5}, {u'r', 5}, {u'Q', 9}, {u'q', 9},     {u'K', 0}, {u'k', 0},
                 {u'.', 0}, {u'+', 0}, {u'x', 0}, {u'\u00e9', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Vog::pieceVal(c.letter), c.value) << static_cast<int>(c.letter);
}

TEST_F(MoveOrderingTest, PawnTakesAnUndefendedQueen) {
    setUp("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    ASSERT_EQ(opp("d5"), 0);
    ASSERT_EQ(opp("e4"), 1);  // the queen attacks the pawn, which nothing defends
    ASSERT_EQ(own("e4"), 0);
    // Nothing defends d5, so the queen's full 9 comes off with w[1], giving about -10.78. The
    // pawn's own value is not set against it.
    float s = (0.0f - w[1]) - 9.0f;
    // The pawn also escapes from an attacked, undefended square, which takes off its value 1 and
    // w[8]: about -11.68 in all.
    s = s - (1.0f + w[8]);
    // The factor covers only the exchange terms so far, here giving about -17.52. Positional terms
    // follow it unscaled, so moving one across this line changes the score.
    s = s * 1.5f;
    s = s - PAWNPUSH;  // to the d-file
    EXPECT_EQ(score("e4d5"), s);
}

TEST_F(MoveOrderingTest, QueenTakesAKnightAsOftenDefendedAsAttackedGivingCheck) {
    setUp("4k3/3n4/8/8/8/8/8/3QK3 w - - 0 1");
    ASSERT_EQ(opp("d7"), 1);
    ASSERT_EQ(own("d7"), 1);
    ASSERT_EQ(opp("d1"), 0);
    Move* m = move("d1d7");
    m->setCheck();  // ordering reads the flag as it stands
    // Victim minus attacker is 3 - 9 = -6. Subtracting it raises the score by 6, which puts the
    // unequal trade later.
    float s = (0.0f - w[21]) - (3.0f - 9.0f);
    s = s - w[29];
    s = s * 1.5f;
    // d7 lies 0.5 files and 2.5 ranks from the centre of the board. The sum is divided by w[18],
    // so squares nearer the centre score slightly lower.
    s = (s + w[20]) + (0.5f + 2.5f) / w[18];
    s = s - w[26];
    s = s - w[14];  // one enemy attacker on the square
    EXPECT_EQ(score(m), s);
}

TEST_F(MoveOrderingTest, KnightTakesAPawnWithMoreOrFewerAttackersThanDefenders) {
    setUp("7k/8/4p3/3p4/4P3/2N5/8/K7 w - - 0 1");
    ASSERT_EQ(opp("d5"), 1);
    ASSERT_EQ(own("d5"), 2);
    ASSERT_EQ(opp("c3"), 0);
    // With more own attackers than enemy defenders w[2] applies, about 3.27, and the sum is -1.27
    // before the factor. With fewer, w[3] applies in the second position and gives about 0.71, so
    // that capture comes later.
    float s = (0.0f - w[2]) - (1.0f - 3.0f);
    s = s * 1.5f;
    s = s - 2.0f * KNIGHTSC;  // d5 4, c3 2
    // The count of 2 is the knight and the pawn on e4. A second own piece covering the square
    // earns GUARDED; in the next position the knight is alone and gets none.
    s = s - GUARDED;
    EXPECT_EQ(score("c3d5"), s);

    setUp("7k/8/2p1p3/3p4/8/2N5/8/K7 w - - 0 1");
    ASSERT_EQ(opp("d5"), 2);
    ASSERT_EQ(own("d5"), 1);
    s = (0.0f - w[3]) - (1.0f - 3.0f);
    s = s * 1.5f;
    s = s - 2.0f * KNIGHTSC;
    EXPECT_EQ(score("c3d5"), s);
}

TEST_F(MoveOrderingTest, PawnPushIntoASquareThatOnlyTheEnemyAttacks) {
    setUp("k7/8/8/6n1/8/8/7P/K7 w - - 0 1");
    ASSERT_EQ(opp("h3"), 1);
    // A pawn attacks only diagonally, so the pawn on h2 does not count as a defender of h3.
    ASSERT_EQ(own("h3"), 0);
    ASSERT_EQ(opp("h2"), 0);
    // 1 / w[4] is about 0.80, and with w[23] and the factor the push ends near 1.93, behind quiet
    // moves that score about 0.
    float s = (w[23] + 0.0f) + 1.0f / w[4];
    s = s * 1.5f;
    EXPECT_EQ(score("h2h3"), s);
}

TEST_F(MoveOrderingTest, KnightDestinationTerms) {
    // Knight b1-c3 (centrality c3 2, b1 -4) into squares attacked and defended in turn.
    const struct {
        const char* what;
        const char* fen;
        // Expected attackers of c3: a by the enemy, b by the side to move, with the knight on b1
        // counted in b.
        int a, b;
        // The term before the factor 1.5. With the knight as sole defender it keeps almost the
        // full value 3, about 2.79; a pawn on b2 as second defender brings it down to w[5], about
        // 0.42.
        float destination;
        bool check;
        float checkWeight;
    } cases[] = {
        {"defended by the knight alone", "7k/8/8/4b3/8/8/8/1N5K w - - 0 1", 1, 1,
         (3.0f + 0.0f) - w[22], false, 0.0f},
        {"better defended", "7k/8/8/4b3/8/8/1P6/1N5K w - - 0 1", 1, 2, w[5] + 0.0f, false, 0.0f},
        {"better defended, attacked by a pawn", "7k/8/8/8/3p4/8/1P6/1N5K w - - 0 1", 1, 2,
         3.0f / w[6] + 0.0f, false, 0.0f},
        {"as often attacked as defended", "7k/8/8/4b3/1p6/8/1P6/1N5K w - - 0 1", 2, 2,
         (w[23] + 0.0f) + 3.0f / w[4], false, 0.0f},
        {"better defended, with check", "7k/8/8/4b3/8/8/1P6/1N5K w - - 0 1", 1, 2, w[5] + 0.0f,
         true, w[13]},
        {"two attackers, with check", "7k/8/8/4b3/1p6/8/1P6/1N5K w - - 0 1", 2, 2,
         (w[23] + 0.0f) + 3.0f / w[4], true, w[15]},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        setUp(t.fen);
        ASSERT_EQ(opp("c3"), t.a);
        ASSERT_EQ(own("c3"), t.b);
        ASSERT_EQ(opp("b1"), 0);
        Move* m = move("b1c3");
        // The flag is set by hand. From c3 the knight does not attack h8, so the test shows that
        // the ordering trusts the flag and does not work out the check.
        m->check = t.check;
        float s = t.destination * 1.5f;
        // Centrality rises from -4 to 2, hence six steps.
        s = s - 6.0f * KNIGHTSC;
        if (t.b > 1) s = s - GUARDED;
        if (t.check) {
            // A check takes off w[27] and a second weight that depends on the attackers and
            // defenders of the square.
            s = s - w[27];
            s = s - t.checkWeight;
        }
        EXPECT_EQ(score(m), s);
    }
}

TEST_F(MoveOrderingTest, QueenIntoABetterDefendedSquare) {
    setUp("7k/8/8/5b2/8/8/2P5/3Q3K w - - 0 1");
    ASSERT_EQ(opp("d3"), 1);
    ASSERT_EQ(own("d3"), 2);
    ASSERT_EQ(opp("d1"), 0);
    // Here 9 / w[6] is about 1.98, where a knight with the same counts, attacked by a bishop, gets
    // the flat w[5].
    float s = 9.0f / w[6] + 0.0f;  // worth more than 3
    s = s * 1.5f;
    s = (s + w[20]) + (0.5f + 1.5f) / w[18];
    EXPECT_EQ(score("d1d3"), s);
}

TEST_F(MoveOrderingTest, OriginTerms) {
    // Knight d4-b3 (centrality b3 -1, d4 4) to a square nobody else attacks, leaving an
    // origin attacked and defended in turn.
    const struct {
        const char* what;
        const char* fen;
        // Enemy attackers (t) and own defenders (u) of d4, the square the knight leaves.
        int t, u;
        // The gain from leaving d4, which shrinks as the origin is better defended: about 2.90
        // undefended, 1.94 with more attackers, 0.97 with equal numbers and 0.86 with more
        // defenders.
        float taken;  // S = S - taken
    } cases[] = {
        {"attacked, undefended", "3r3k/8/8/8/3N4/8/8/7K w - - 0 1", 1, 0, 3.0f + w[8]},
        {"more attackers", "3r3k/b7/8/8/3N4/2P5/8/7K w - - 0 1", 2, 1, 3.0f / w[9] + w[24]},
        {"as many defenders", "3r3k/8/8/8/3N4/2P5/8/7K w - - 0 1", 1, 1, 3.0f / w[10]},
        {"as many defenders, a pawn attacks", "7k/8/8/4p3/3N4/2P5/8/7K w - - 0 1", 1, 1,
         3.0f - w[25]},
        {"more defenders", "3r3k/8/8/8/3N4/2P1P3/8/7K w - - 0 1", 1, 2, 3.0f / w[11]},
        {"more defenders, a pawn attacks", "7k/8/8/4p3/3N4/2P1P3/8/7K w - - 0 1", 1, 2,
         3.0f / w[10] - w[25]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUp(c.fen);
        ASSERT_EQ(opp("d4"), c.t);
        ASSERT_EQ(own("d4"), c.u);
        // With no enemy attacker on b3 there is no destination term, so the exchange part comes
        // from the origin alone.
        ASSERT_EQ(opp("b3"), 0);
        ASSERT_EQ(own("b3"), 1);
        float s = 0.0f - c.taken;
        s = s * 1.5f;
        // Centrality falls from 4 to -1. Subtracting five negative steps raises the score, so a
        // retreat from the centre comes later.
        s = s - -5.0f * KNIGHTSC;
        EXPECT_EQ(score("d4b3"), s);
    }
}

TEST_F(MoveOrderingTest, BlackPiecesReadTheSquareTablesMirrored) {
    setUp("k5n1/8/8/8/8/8/8/K7 b - - 0 1");
    ASSERT_EQ(opp("f6"), 0);
    ASSERT_EQ(opp("g8"), 0);
    // f6 and g8 read as f3 (2) and g1 (-4); unmirrored they would differ by 3.
    float s = 0.0f * 1.5f;
    // 2 - (-4) = 6 steps, the same gain that White's g1-f3 has.
    s = s - 6.0f * KNIGHTSC;
    EXPECT_EQ(score("g8f6"), s);
}

TEST_F(MoveOrderingTest, GuardedBishop) {
    setUp("k7/8/8/8/P7/8/8/K4B2 w - - 0 1");
    ASSERT_EQ(opp("b5"), 0);
    // The bishop and the pawn on a4 both cover b5, which is enough for GUARDED.
    ASSERT_EQ(own("b5"), 2);
    float s = 0.0f * 1.5f;
    s = s - 5.0f * BISHOPSC;  // b5 2, f1 -3
    s = s - GUARDED;
    EXPECT_EQ(score("f1b5"), s);
}

TEST_F(MoveOrderingTest, RookGivingCheckOnAnUnattackedSquare) {
    setUp("7k/8/8/8/8/8/2K5/R7 w - - 0 1");
    ASSERT_EQ(opp("a8"), 0);
    ASSERT_EQ(own("a8"), 1);
    Move* m = move("a1a8");
    m->setCheck();
    float s = 0.0f * 1.5f;
    // a8 is 3.5 files and 3.5 ranks from the centre, as far as a square can be, yet 7 / w[17] adds
    // only about 0.28.
    s = (s + w[19]) + (3.5f + 3.5f) / w[17];
    // w[28] and w[12] are both negative, so subtracting them moves this check back by about 0.50.
    s = s - w[28];
    s = s - w[12];
    EXPECT_EQ(score(m), s);
}

TEST_F(MoveOrderingTest, KingTerms) {
    // Opening material, early in the game.
    setUp("r2qk3/8/8/8/8/8/8/R2QK3 w - - 0 1");
    ASSERT_GE(board.whiteMaterial + board.blackMaterial, Evaluation::ENDGAME);
    ASSERT_EQ(opp("e2"), 0);
    ASSERT_EQ(opp("e1"), 0);
    // A king step costs a flat 1 while there is enough material and the game is young; centrality
    // plays no part yet.
    EXPECT_EQ(score("e1e2"), 1.0f + 0.0f * 1.5f);

    // Up to move 29, then after it.
    for (int i = 0; i < 6; ++i)
        play(board, "e1f1 e8f8 f1e1 f8e8");
    play(board, "e1f1 e8f8");
    ASSERT_EQ(board.movenr, 29);
    ASSERT_EQ(opp("f1"), 0);
    EXPECT_EQ(score("f1e2"), 1.0f + 0.0f * 1.5f);
    play(board, "f1e1");
    ASSERT_EQ(opp("e7"), 0);
    ASSERT_EQ(opp("f8"), 0);
    // One half-move later the cost has dropped from 1 to 0.1.
    EXPECT_EQ(score("f8e7"), 0.1f + 0.0f * 1.5f);

    // Endgame material: centrality, e2 1 against e1 0.
    setUp("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    // Below the ENDGAME material the flat cost is gone and a step toward the centre lowers the
    // score.
    EXPECT_EQ(score("e1e2"), 0.0f * 1.5f - 1.0f * KINGSC);

    // Castling comes before every other king term.
    setUp("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    Move* castling = move("e1g1");
    ASSERT_TRUE(castling->castle);
    ASSERT_EQ(board.bthreats[castling->drow][castling->dcol], 0);
    ASSERT_EQ(board.bthreats[castling->orow][castling->ocol], 0);
    // The material is that of an endgame here too, but castling gets its fixed 0.25 and no
    // centrality term.
    EXPECT_EQ(score(castling), 0.0f * 1.5f - 0.25f);
}

TEST_F(MoveOrderingTest, PawnLeavingAnAttackedPieceWithAPieceDiagonallyAhead) {
    // White: e3-e4 gives up defending the knight on d4 that c5 attacks; f5 is occupied.
    setUp("7k/8/8/2p2r2/3N4/4P3/8/6K1 w - - 0 1");
    ASSERT_EQ(opp("e4"), 0);
    ASSERT_EQ(opp("e3"), 0);
    ASSERT_EQ(opp("d4"), 1);
    // w[7] comes off because f5, diagonally ahead of e4, is occupied.
    float s = 0.0f - w[7];
    s = s * 1.5f;
    // w[30] is the price of leaving d4 without its defender. It is added after the factor: about
    // -0.16 + 0.56 = 0.40 before PAWNPUSH.
    s = w[30] + s;
    s = s - PAWNPUSH;
    EXPECT_EQ(score("e3e4"), s);

    // Black, the mirror image: e6-e5, the knight on d5, f4 occupied.
    setUp("6k1/8/4p3/3n4/2P2R2/8/8/7K b - - 0 1");
    ASSERT_EQ(opp("e5"), 0);
    ASSERT_EQ(opp("e6"), 0);
    ASSERT_EQ(opp("d5"), 1);
    // Comparing with White's s shows that "ahead" and "defended by this pawn" turn round with the
    // colour.
    EXPECT_EQ(score("e6e5"), s);
}

TEST_F(MoveOrderingTest, PawnPushIntoAnAttackedSquareThatPiecesDefend) {
    setUp("k7/8/8/2b5/8/8/P7/1N5K w - - 0 1");
    ASSERT_EQ(opp("a3"), 1);
    // Only the knight on b1 counts; the pawn does not cover the square straight ahead of it.
    ASSERT_EQ(own("a3"), 1);
    ASSERT_EQ(opp("a2"), 0);
    // With equal numbers the pawn's value 1 stays in, less w[16]: about 1.35 after the factor. A
    // bishop on c1 as second defender cuts this to about 0.63 below.
    EXPECT_EQ(score("a2a3"), ((1.0f + 0.0f) - w[16]) * 1.5f);

    setUp("k7/8/8/2b5/8/8/P7/1NB4K w - - 0 1");
    ASSERT_EQ(opp("a3"), 1);
    ASSERT_EQ(own("a3"), 2);
    EXPECT_EQ(score("a2a3"), (w[5] + 0.0f) * 1.5f);
}

TEST_F(MoveOrderingTest, PromotionsAndTheFrameAheadOfTheLastRank) {
    setUp("8/4P3/8/8/8/8/k7/7K w - - 0 1");
    ASSERT_EQ(opp("e8"), 0);
    ASSERT_EQ(opp("e7"), 0);
    // The row beyond the last rank is the frame, which counts as occupied.
    float s = 0.0f - w[7];
    s = s * 1.5f;
    s = s - PAWNPUSH;
    // The bonuses 8, 4 and 2 equal the new piece's value less the pawn's: 9 - 1, 5 - 1 and 3 - 1.
    EXPECT_EQ(score("e7e8q"), s - 8.0f);
    EXPECT_EQ(score("e7e8r"), s - 4.0f);
    EXPECT_EQ(score("e7e8b"), s - 2.0f);
    EXPECT_EQ(score("e7e8n"), s - 2.0f);
}

TEST_F(MoveOrderingTest, KillerAndHistoryTermsUpToPly19) {
    setUp("k7/8/8/8/8/8/8/K5N1 w - - 0 1");
    Move* m = move("g1f3");
    Move* other = move("g1h3");
    ASSERT_EQ(opp("f3"), 0);
    const float base = 0.0f * 1.5f - 6.0f * KNIGHTSC;
    // The killer weight comes off before the factor, so it is worth about 1.82 and not 1.22.
    const float killer = (0.0f - w[0]) * 1.5f - 6.0f * KNIGHTSC;
    // A cleared cell holds init and not 0, so even a move that was never added loses this amount.
    const float history = History::unit * History::init;  // a cleared cell
    // 19 is the last ply that the killer and history tables cover.
    Vog::comdepth = 19;

    const struct {
        const char* what;
        Move* slots[3];
        bool killer;
    } cases[] = {
        {"no killers", {nullptr, nullptr, nullptr}, false},
        {"slots 0 and 1", {m, m, nullptr}, true},
        {"slots 1 and 2", {other, m, m}, true},
        {"slots 0 and 2", {m, other, m}, true},
        {"held once", {m, other, nullptr}, false},
        {"another move fills two slots", {other, other, m}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The slots are written directly, which allows any arrangement without regard to nextpos.
        for (int i = 0; i < 3; ++i)
            KillerMoves::killers[19][i] = c.slots[i];
        // In the last case m is in slot 2, but only the move that fills two slots earns the bonus.
        EXPECT_EQ(score(m), (c.killer ? killer : base) - history);
    }

    KillerMoves::killers[19][0] = m;
    KillerMoves::killers[19][1] = m;
    // One add moves the cell from 0.213 to about 0.306, so the score must follow the cell and not
    // the constant init.
    Vog::history->add(m, 1.0f, 19);
    const float cell = Vog::history->get(m, 19);
    ASSERT_NE(cell, History::init);
    EXPECT_EQ(score(m), killer - History::unit * cell);

    // Ply 20: neither term.
    Vog::comdepth = 20;
    EXPECT_EQ(score(m), base);
}

TEST_F(MoveOrderingTest, StoredMovesComeFirstFromTheTableTheDepthChooses) {
    setUp("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    Move* capture = move("e4d5");
    Move* push = move("e4e5");
    Move* king = move("e1f1");
    const std::int64_t key = board.getHashKey();
    // Scores are returned by move and not by list position, because the call reorders the list.
    auto scores = [&](int depth) {
        Move* list[4] = {capture, push, king, nullptr};
        Vog::templistSort(list, 0, depth, 3);
        return std::vector<float>{capture->score, push->score, king->score};
    };
    const std::vector<float> plain = scores(1);

    Move elsewhere{3, 2, 4, 2, u'p', u'.', u'.', false, false, false};
    HashValue absent;
    absent.set(&elsewhere, &elsewhere, 0.0f, 3, 0);
    Vog::htable64->put(key, &absent);
    EXPECT_EQ(scores(1), plain);  // stored moves that are not in the list change nothing
    // The same key is used again below, so the first entry must not remain beside the next one.
    Vog::htable64->clear();

    HashValue mainEntry;
    mainEntry.set(capture, king, 0.0f, 3, 0);
    Vog::htable64->put(key, &mainEntry);
    // The first stored move gets -100 and the second -90. These replace the computed scores
    // altogether, while the push keeps its own.
    EXPECT_EQ(scores(1), (std::vector<float>{-100.0f, plain[1], -90.0f}));
    // The quiescence table has no entry yet, so depth 0 falls back to the main table.
    EXPECT_EQ(scores(0), (std::vector<float>{-100.0f, plain[1], -90.0f}));

    HashValue quiescenceEntry;
    quiescenceEntry.set(push, nullptr, 0.0f, 0, 1);
    Vog::qTable->put(key, &quiescenceEntry);
    // At depth 0 and below the quiescence entry takes precedence. The moves of the main entry get
    // their plain scores back, so the two tables are not merged.
    EXPECT_EQ(scores(0), (std::vector<float>{plain[0], -100.0f, plain[2]}));
    EXPECT_EQ(scores(-3), (std::vector<float>{plain[0], -100.0f, plain[2]}));
    EXPECT_EQ(scores(1), (std::vector<float>{-100.0f, plain[1], -90.0f}));
}

TEST_F(MoveOrderingTest, TheListIsSortedByAscendingScore) {
    setUp("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    Move* capture = move("e4d5");
    Move* push = move("e4e5");
    Move* king = move("e1f1");
    HashValue entry;
    // The two quiet moves are stored, so they must overtake the capture of a queen, which scores
    // far lower than they would by themselves.
    entry.set(king, push, 0.0f, 3, 0);
    Vog::htable64->put(board.getHashKey(), &entry);
    Move* list[4] = {capture, push, king, nullptr};
    Vog::templistSort(list, 0, 1, 3);
    EXPECT_EQ(list[0], king);
    EXPECT_EQ(list[1], push);
    EXPECT_EQ(list[2], capture);
    EXPECT_EQ(list[3], nullptr);
}

TEST_F(MoveOrderingTest, WholeListsEndInQuickSortsOrder) {
    // Full lists with many equal scores: the ordering must leave exactly the order that
    // QuickSort gives the generated list with the scores the ordering wrote.
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        setUp(fen);
        Move* list[Vog::kMovesPerPly] = {};
        const int n = board.legalMoves(std::span<Move*>(list, Vog::kMovesPerPly));
        // A very short list would have few ties and prove little.
        ASSERT_GT(n, 10) << fen;
        // The copy is taken before the call because templistSort reorders the list in place.
        const std::vector<Move*> generated(list, list + n);
        Vog::templistSort(list, 0, 1, n);
        std::vector<Move*> expected = generated;
        // The records now hold the scores just written, so QuickSort works on the same keys from
        // the same starting order. A sort that places equal scores differently would not do here.
        Vog::QuickSort(expected.data(), 0, n - 1);
        EXPECT_EQ(std::vector<Move*>(list, list + n), expected) << fen;
    }
}

TEST_F(MoveOrderingTest, OnlyTheFirstNEntriesAreScoredAndSorted) {
    setUp("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    Move* capture = move("e4d5");
    Move* push = move("e4e5");
    Move* king = move("e1f1");
    // A marker value: if it survives, this record was not scored.
    capture->score = 123.0f;
    // There is no null at the end, so the count alone has to bound the work.
    Move* list[3] = {king, push, capture};
    Vog::templistSort(list, 0, 1, 0);
    EXPECT_EQ(capture->score, 123.0f);
    EXPECT_EQ(list[0], king);

    Vog::templistSort(list, 0, 1, 2);
    EXPECT_EQ(capture->score, 123.0f);
    EXPECT_EQ(list[2], capture);
    EXPECT_LE(list[0]->score, list[1]->score);
}

TEST(QuickSortTest, EqualScoresEndWhereTheSwapsLeaveThem) {
    const struct {
        std::vector<float> scores;
        // QuickSort is not stable. With three equal scores the scans stop at both ends and swap
        // them, giving 2, 1, 0. With four, the outer and then the inner pair swap to 3, 2, 1, 0,
        // and sorting each half gives 2, 3, 0, 1.
        std::vector<int> order;  // indices of the records in the sorted array
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {2, 1, 0}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {2, 3, 0, 1}},
        {{1.0f, 0.0f, 1.0f, 0.0f, 1.0f}, {3, 1, 4, 0, 2}},
        {{0.0f, 1.0f, 0.0f, 1.0f}, {2, 0, 3, 1}},  // the pivot is the middle's score, 1
        {{1.0f, 0.0f, 0.0f}, {2, 1, 0}},
        {{0.0f, 2.0f, 1.0f, 1.0f}, {0, 2, 3, 1}},
        {{1.0f, 0.0f, 2.0f, 0.0f, 1.0f}, {3, 1, 0, 4, 2}},
        {{3.0f, -100.0f, 2.0f, -90.0f, 1.0f}, {1, 3, 4, 2, 0}},
        {{5.0f}, {0}},
    };
    for (const auto& c : cases) {
        std::vector<Move> records;
        for (float s : c.scores) {
            records.emplace_back(3, 2, 4, 2, u'p', u'.', u'.', false, false, false);
            records.back().score = s;
        }
        // Pointers are collected only once all records exist, since a growing vector moves its
        // elements.
        std::vector<Move*> a;
        for (Move& m : records)
            a.push_back(&m);
        Vog::QuickSort(a.data(), 0, static_cast<int>(a.size()) - 1);
        std::vector<int> order;
        for (const Move* m : a)
            order.push_back(static_cast<int>(m - records.data()));
        EXPECT_EQ(order, c.order);
    }
}

TEST(QuickSortTest, SortsOnlyTheGivenRange) {
    std::vector<Move> records(5, Move(3, 2, 4, 2, u'p', u'.', u'.', false, false, false));
    const float scores[5] = {9.0f, 3.0f, 1.0f, 2.0f, -9.0f};
    std::vector<Move*> a;
    for (int i = 0; i < 5; ++i) {
        records[static_cast<std::size_t>(i)].score = scores[i];
        a.push_back(&records[static_cast<std::size_t>(i)]);
    }
    // Both bounds are inclusive. The 9 in front and the -9 behind would change places in a full
    // sort, so they show that nothing outside 1 to 3 moves.
    Vog::QuickSort(a.data(), 1, 3);
    EXPECT_EQ(a[0], &records[0]);
    EXPECT_EQ(a[1], &records[2]);
    EXPECT_EQ(a[2], &records[3]);
    EXPECT_EQ(a[3], &records[1]);
    EXPECT_EQ(a[4], &records[4]);
}

}  // namespace
