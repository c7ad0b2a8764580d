#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "board/hash_value.hpp"
#include "engine/evaluation.hpp"
#include "engine/settings.hpp"
#include "engine/vog.hpp"
#include "support/board_setup.hpp"
#include "support/engine_state.hpp"
#include "support/work_folder.hpp"

namespace {

// Positions whose side to move has no capture and no promotion, with more than 16 of
// material on the board, so that the lazy stand pat decides on material alone.
// White a queen up: a window below the material returns beta.
constexpr const char* kUp = "r3k2r/8/8/8/8/8/8/1R1QK1R1 w - - 0 1";
// White a queen down: a window above the material returns alpha.
constexpr const char* kDown = "1r1qk1r1/8/8/8/8/8/8/R3K2R w - - 0 1";
// The same with Black, a queen up, to move.
constexpr const char* kBlackUp = "1r1qk1r1/8/8/8/8/8/8/R3K2R b - - 0 1";
// 14 of material, nothing to capture.
constexpr const char* kLight = "4k3/8/8/8/8/8/8/R2QK3 w - - 0 1";

// A window wide enough that the evaluation never cuts lazily.
constexpr float kWide = 50.0f;

class QuiescenceTest : public EngineStateTest {
  protected:
    WorkFolder folder;
    Chessboard board;
    std::deque<HashValue> planted;  // entries put into the tables by the tests

    QuiescenceTest() { construct(); }

    void construct(std::int32_t hashsize = 6000) {
        folder.write("settings.ini", "useBook=false\n");
        Settings settings;
        settings.hashsize = hashsize;
        Vog vog(settings);
        Vog::cb = &board;
        Vog::comdepth = 10;
    }

    // The node is reached by the set-up's last move, a quiet king move; the evaluator has
    // no board, so a node that evaluates throws until evaluate() is called.
    void setUp(const std::string& fen) {
        BoardSetup::fromFen(board, fen);
        Vog::currmove = board.movelist.back();
        Evaluation::cb = nullptr;
    }
    void evaluate() { Vog::evaluation.set(&board, nullptr); }

    Move* move(const std::string& text) {
        Move* m = findMove(board, text);
        if (m == nullptr) throw std::runtime_error("no legal move " + text);
        return m;
    }

    // A node at ply 0 (searchLevel = comdepth).
    float search(float alpha, float beta, int qply = 0) {
        return Vog::quiscentSearch(alpha, beta, Vog::comdepth, qply);
    }

    // The node's value when it makes no evaluation, nothing when it evaluates.
    std::optional<float> withoutEvaluation(float alpha, float beta, int qply = 0) {
        Evaluation::cb = nullptr;
        try {
            return search(alpha, beta, qply);
        } catch (const std::logic_error&) {
            return std::nullopt;
        }
    }

    // The full static evaluation of the current position.
    float fullEvaluation() {
        evaluate();
        return Evaluation::evaluation(-kWide, kWide);
    }
    // The same after a move, taken back afterwards.
    float fullEvaluationAfter(Move* m) {
        board.doMove(m);
        const float e = fullEvaluation();
        board.undoMove();
        return e;
    }

    HashValue* plant(Hashtable64& table, std::int64_t key, Move* m, float score, int nodetype,
                     int depth = -9999) {
        HashValue& entry = planted.emplace_back();
        entry.set(m, nullptr, score, depth, nodetype);
        table.put(key, &entry);
        return &entry;
    }
    std::int64_t keyAfter(Move* m) {
        board.doMove(m);
        const std::int64_t key = board.getHashKey();
        board.undoMove();
        return key;
    }

    static std::string text(const Move& m) {
        std::string t{static_cast<char>('a' + m.ocol - 2), static_cast<char>('1' + m.orow - 2),
                      static_cast<char>('a' + m.dcol - 2), static_cast<char>('1' + m.drow - 2)};
        if (m.promote) t += static_cast<char>(m.promotion | 0x20);
        return t;
    }

    // The quiescence moves of the position in their order; checks the count and the null
    // after the last move.
    std::vector<std::string> generated() {
        Move** row = Vog::movelists[0];
        row[0] = board.movelist.back();  // must be overwritten
        const int n = Vog::quiescenceMoves(row);
        EXPECT_EQ(board.movecount, n);
        EXPECT_EQ(row[n], nullptr);
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i)
            texts.push_back(text(*row[i]));
        return texts;
    }

    static std::int32_t qnodes() { return Vog::qnodes.load(); }
    std::int64_t key() const { return board.getHashKey(); }
};

using Moves = std::vector<std::string>;

// --- Generation ---

TEST_F(QuiescenceTest, PawnsOnTheSeventhRankPromoteToAQueenOnly) {
    setUp("1n1bk3/2P1P3/8/8/8/8/8/4K3 w - - 0 1");
    // c7: the push first, then the captures; e7: blocked, its capture only.
    EXPECT_EQ(generated(), (Moves{"c7c8q", "c7b8q", "c7d8q", "e7d8q"}));
    for (int i = 0; i < board.movecount; ++i) {
        EXPECT_TRUE(Vog::movelists[0][i]->promote);
        EXPECT_EQ(Vog::movelists[0][i]->promotion, u'q');
    }

    setUp("4k3/8/8/8/8/8/2p1p3/1N1BK3 b - - 0 1");
    EXPECT_EQ(generated(), (Moves{"c2c1q", "c2b1q", "c2d1q", "e2d1q"}));
    for (int i = 0; i < board.movecount; ++i)
        EXPECT_EQ(Vog::movelists[0][i]->promotion, u'Q');
}

TEST_F(QuiescenceTest, EnPassantCapturesComeFirstLowerColumnFirst) {
    setUp("4k3/8/8/2PpP3/n7/8/8/R3K3 w - d6 0 1");
    EXPECT_EQ(generated(), (Moves{"c5d6", "e5d6", "a1a4"}));
    EXPECT_TRUE(Vog::movelists[0][0]->enpassant);
    EXPECT_TRUE(Vog::movelists[0][1]->enpassant);

    setUp("4k3/8/8/2PpP3/n7/8/8/R3K3 w - - 0 1");  // the pawn did not just double-step
    EXPECT_EQ(generated(), (Moves{"a1a4"}));

    setUp("4k3/8/8/8/pPp5/8/8/4K3 b - b3 0 1");
    EXPECT_EQ(generated(), (Moves{"a4b3", "c4b3"}));
}

TEST_F(QuiescenceTest, CaptureFilterAndScanOrder) {
    const struct {
        const char* what;
        const char* fen;
        Moves moves;
    } cases[] = {
        {"rook against a knight defended once", "4k3/8/1p6/n7/8/8/8/R3K3 w - - 0 1", {}},
        {"a second attacker lets the rook take",
         "4k3/8/1p6/n7/8/2B5/8/R3K3 w - - 0 1",
         {"a1a5", "c3a5"}},
        {"an undefended knight", "4k3/8/8/n7/8/8/8/R3K3 w - - 0 1", {"a1a5"}},
        {"knight takes a defended bishop", "4k3/8/4p3/3b4/8/2N5/8/4K3 w - - 0 1", {"c3d5"}},
        {"bishop takes a defended knight", "4k3/8/4p3/3n4/8/8/6B1/4K3 w - - 0 1", {"g2d5"}},
        {"rook takes a defended rook", "4k3/8/4p3/3r4/8/8/8/3RK3 w - - 0 1", {"d1d5"}},
        {"queen takes a defended queen", "4k3/8/4p3/3q4/8/8/8/3QK3 w - - 0 1", {"d1d5"}},
        {"queen against a rook defended once", "4k3/8/4p3/3r4/8/8/8/3QK3 w - - 0 1", {}},
        {"knight against a pawn defended once", "4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1", {}},
        {"pawn takes a defended pawn", "4k3/8/1p6/2p5/3P4/8/8/4K3 w - - 0 1", {"d4c5"}},
        {"king takes only the undefended knight", "4kr2/8/8/8/8/8/3n1n2/4K3 w - - 0 1", {"e1d2"}},
        {"nothing behind the first piece", "4k3/r7/8/8/q7/8/8/R3K3 w - - 0 1", {"a1a4"}},
        {"queen: rook rays, then bishop rays",
         "3r4/b7/7k/8/3Q3r/8/8/K7 w - - 0 1",
         {"d4d8", "d4h4", "d4a7"}},
        {"a pinned rook keeps to its line", "4r2k/8/8/8/8/8/1n2R3/4K3 w - - 0 1", {"e2e8"}},
        {"no captures", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUp(c.fen);
        EXPECT_EQ(generated(), c.moves);
    }
}

// --- Draws ---

TEST_F(QuiescenceTest, RepetitionAfterAQuietPieceMoveScoresContempt) {
    setUp("4k3/8/8/8/8/8/8/R3K1N1 w - - 0 1");
    play(board, "g1f3 e8d8 f3g1 d8e8 g1f3 e8d8 f3g1 d8e8");
    ASSERT_TRUE(board.isTwoFoldRepetition());
    plant(*Vog::htable64, key(), nullptr, 3.0f, 0);  // the draw test comes first
    Vog::contempt = 0.5f;

    Vog::currmove = board.movelist.back();
    Vog::topcaller = true;  // the root side, White, is to move
    EXPECT_EQ(search(-1.0f, 1.0f), -0.5f);
    Vog::topcaller = false;
    EXPECT_EQ(search(-1.0f, 1.0f), 0.5f);
    EXPECT_EQ(qnodes(), 2);

    // Reached by a pawn move or a capture, the same position is no draw.
    MoveTable& table = board.moveTable();
    Vog::currmove = table.getPawnMove(3, 3, 4, 3, u'p', u'.', u'.');
    EXPECT_EQ(search(-1.0f, 1.0f), 3.0f);
    Vog::currmove = table.getMove(9, 3, 2, 3, u'R', u'r');
    ASSERT_NE(Vog::currmove, nullptr);
    EXPECT_EQ(search(-1.0f, 1.0f), 3.0f);
}

TEST_F(QuiescenceTest, ACaptureLeavingInsufficientMaterialIsADraw) {
    setUp("4k3/8/8/8/8/7p/8/4K1N1 w - - 0 1");
    play(board, "g1h3");
    Vog::currmove = board.movelist.back();
    plant(*Vog::htable64, key(), nullptr, 3.0f, 0);
    EXPECT_EQ(search(-1.0f, 1.0f), 0.0f);

    setUp("4k3/8/8/8/8/7p/8/R3K1N1 w - - 0 1");
    play(board, "g1h3");
    Vog::currmove = board.movelist.back();
    plant(*Vog::htable64, key(), nullptr, 3.0f, 0);
    EXPECT_EQ(search(-1.0f, 1.0f), 3.0f);
}

// --- Table probes ---

TEST_F(QuiescenceTest, TableProbes) {
    Move white{2, 3, 3, 3, u'r', u'.', u'.', false, false, false};
    Move black{9, 3, 8, 3, u'R', u'.', u'.', false, false, false};
    enum Side { kNone, kOwn, kOther };
    const struct {
        const char* what;
        const char* fen;
        int mainType;  // -1: no main entry
        float mainScore;
        int mainDepth;
        Side mainMove;
        int qType;  // -1: no quiescence entry
        float qScore;
        float expected;
    } cases[] = {
        {"exact", kUp, 0, 0.375f, -9999, kNone, -1, 0.0f, 0.375f},
        {"exact, stored deep by the full-width search", kUp, 0, 0.375f, 30, kOwn, -1, 0.0f, 0.375f},
        {"exact 9999 is no value", kUp, 0, 9999.0f, -9999, kNone, -1, 0.0f, 1.0f},
        {"upper bound at alpha", kUp, 1, -1.0f, -9999, kNone, -1, 0.0f, -1.0f},
        {"upper bound above alpha", kUp, 1, -0.5f, -9999, kNone, -1, 0.0f, 1.0f},
        {"lower bound at beta", kDown, 2, 1.0f, -9999, kNone, -1, 0.0f, 1.0f},
        {"lower bound below beta", kDown, 2, 0.5f, -9999, kNone, -1, 0.0f, -1.0f},
        {"an unknown node type", kUp, 3, 0.375f, -9999, kNone, -1, 0.0f, 1.0f},
        {"the quiescence table without a main entry", kUp, -1, 0.0f, 0, kNone, 0, 0.25f, 0.25f},
        {"quiescence bound at beta", kDown, -1, 0.0f, 0, kNone, 2, 1.5f, 1.0f},
        {"the other side's move: ignored, and no second probe", kUp, 0, 0.375f, -9999, kOther, 0,
         0.25f, 1.0f},
        {"a main entry without a cut keeps the quiescence table unprobed", kUp, 1, -0.5f, -9999,
         kNone, 0, 0.25f, 1.0f},
        {"Black to move, White's move", kBlackUp, 0, 0.375f, -9999, kOther, -1, 0.0f, 1.0f},
        {"Black to move, Black's move", kBlackUp, 0, 0.375f, -9999, kOwn, -1, 0.0f, 0.375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUp(c.fen);
        Vog::htable64->clear();
        Vog::qTable->clear();
        Move* own = board.wturn ? &white : &black;
        Move* other = board.wturn ? &black : &white;
        Move* stored = c.mainMove == kOwn ? own : c.mainMove == kOther ? other : nullptr;
        if (c.mainType >= 0)
            plant(*Vog::htable64, key(), stored, c.mainScore, c.mainType, c.mainDepth);
        if (c.qType >= 0) plant(*Vog::qTable, key(), nullptr, c.qScore, c.qType, 0);
        // No case evaluates: the lazy stand pat or the probe decides.
        EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), c.expected);
        EXPECT_EQ(Vog::hashpool->next, 0);  // a probe cut stores nothing
        EXPECT_EQ(Vog::qpool->next, 0);
    }
}

// --- Stand pat ---

TEST_F(QuiescenceTest, LazyStandPatOnMaterialAlone) {
    setUp(kUp);  // material +9
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), 1.0f);
    EXPECT_EQ(withoutEvaluation(-1.0f, 5.49f), 5.49f);
    EXPECT_EQ(withoutEvaluation(-1.0f, 5.5f), std::nullopt);  // not below 9 - 3.5
    EXPECT_EQ(Vog::hashpool->next, 0);
    EXPECT_EQ(Vog::qpool->next, 0);

    setUp(kDown);  // material -9
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), -1.0f);
    EXPECT_EQ(withoutEvaluation(-7.99f, 1.0f), -7.99f);
    EXPECT_EQ(withoutEvaluation(-8.0f, 1.0f), std::nullopt);  // not above -9 + 1

    // The margins are the engine's fields, which a weights file may change.
    Vog::lazyUpper = 10.0f;
    setUp(kUp);
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), std::nullopt);
    Vog::lazyLower = 10.0f;
    setUp(kDown);
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), std::nullopt);
}

TEST_F(QuiescenceTest, NoLazyStandPatWithSixteenOrLessOnTheBoard) {
    setUp(kLight);  // 14, all White's
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), std::nullopt);
    setUp("r2qk3/8/8/8/8/8/8/4K3 w - - 0 1");  // 14, all Black's
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), std::nullopt);
    setUp("4k3/8/8/8/8/8/PP6/R2QK3 w - - 0 1");  // 16
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), std::nullopt);
    setUp("4k3/8/8/8/8/8/PPP5/R2QK3 w - - 0 1");  // 17
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), 1.0f);
}

TEST_F(QuiescenceTest, APromotionReachedNodeAlwaysEvaluates) {
    setUp(kUp);
    Vog::currmove = board.moveTable().getPawnMove(8, 2, 9, 2, u'p', u'.', u'q');
    ASSERT_TRUE(Vog::currmove->promote);
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), std::nullopt);
}

TEST_F(QuiescenceTest, StandPatWithTheEvaluation) {
    setUp(kLight);
    const float e = fullEvaluation();

    // It raises alpha; without moves that is the result, stored as exact without a move.
    EXPECT_EQ(search(-kWide, kWide), e);
    HashValue* entry = Vog::htable64->get(key());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->score, e);
    EXPECT_EQ(entry->move, nullptr);
    EXPECT_EQ(entry->depth, -9999);
    EXPECT_EQ(entry->nodetype, 0);
    EXPECT_EQ(Vog::qpool->next, 0);

    // The same at any qply.
    Vog::clearHash();
    EXPECT_EQ(search(-kWide, kWide, -7), e);
    ASSERT_NE(Vog::htable64->get(key()), nullptr);
    EXPECT_EQ(Vog::htable64->get(key())->nodetype, 0);

    // At or above beta it cuts, storing nothing.
    Vog::clearHash();
    EXPECT_EQ(search(e - 2.0f, e - 1.0f), e - 1.0f);
    EXPECT_EQ(Vog::hashpool->next, 0);

    // At or below alpha, with no move, the node returns the alpha it was given.
    EXPECT_EQ(search(e + 1.0f, e + 2.0f), e + 1.0f);
    EXPECT_EQ(Vog::hashpool->next, 0);
    EXPECT_EQ(Vog::qpool->next, 0);
}

TEST_F(QuiescenceTest, APromotionReachedNodeDoesNotCutOnItsStandPat) {
    setUp("r5k1/4P3/8/8/8/8/8/6K1 w - - 0 1");
    evaluate();
    Move* promotion = move("e7e8q");
    board.doMove(promotion);
    Move* recapture = move("a8e8");

    // Reached by another move, the evaluation at beta ends the node.
    Vog::currmove = board.movelist.front();
    EXPECT_EQ(search(-40.0f, -30.0f), -30.0f);
    EXPECT_EQ(qnodes(), 1);
    EXPECT_EQ(Vog::qTable->get(key()), nullptr);

    // Reached by the promotion, the node goes on to the recapture.
    Vog::qnodes = 0;
    Vog::currmove = promotion;
    EXPECT_EQ(search(-40.0f, -30.0f), -30.0f);
    EXPECT_EQ(qnodes(), 2);
    const HashValue* entry = Vog::qTable->get(key());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->move, recapture);
    EXPECT_EQ(entry->nodetype, 2);
    EXPECT_EQ(entry->score, -30.0f);
}

// --- Ply limit ---

TEST_F(QuiescenceTest, APlyEightyNodeReturnsItsStandPat) {
    setUp(kDown);
    Vog::comdepth = 80;
    EXPECT_EQ(Vog::quiscentSearch(-1.0f, 1.0f, 0, 0), -9.0f);  // the material, below alpha
    Vog::comdepth = 79;
    EXPECT_EQ(Vog::quiscentSearch(-1.0f, 1.0f, 0, 0), -1.0f);

    // With the evaluation: its value, below alpha as well.
    setUp(kLight);
    evaluate();
    const float e = Evaluation::evaluation(-kWide, kWide);
    Vog::qnodes = 1;  // the evaluation reads the count, which includes its own node
    const float standPat = Evaluation::evaluation(e + 1.0f, e + 2.0f);
    ASSERT_LE(standPat, e + 1.0f);
    Vog::qnodes = 0;
    Vog::comdepth = 90;
    EXPECT_EQ(Vog::quiscentSearch(e + 1.0f, e + 2.0f, 10, 0), standPat);
}

TEST_F(QuiescenceTest, ThePlySeventyNineNodeSearchesItsCapturesToPlyEighty) {
    setUp("3qk3/8/8/5n2/4P3/8/8/Q5K1 w - - 0 1");
    const float e1 = fullEvaluationAfter(move("e4f5"));
    Vog::comdepth = 79;
    EXPECT_EQ(Vog::quiscentSearch(-kWide, kWide, 0, 0), -e1);
    EXPECT_EQ(qnodes(), 2);
}

// --- Delta pruning ---

TEST_F(QuiescenceTest, DeltaPruningSkipsCapturesThatCannotReachAlpha) {
    // White, a rook against queen, rook and pawn: material -10, total 20. Rxa5 brings at
    // most -10 + 3 + 1 = -6.
    const char* fen = "1r2q1k1/8/8/p7/8/8/8/R5K1 w - - 0 1";
    setUp(fen);
    Move* capture = move("a1a5");
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), -1.0f);
    EXPECT_EQ(qnodes(), 1);
    EXPECT_EQ(Vog::currmove, capture);  // left at the skipped move
    EXPECT_EQ(withoutEvaluation(-5.99f, 1.0f), -5.99f);
    EXPECT_EQ(qnodes(), 2);

    evaluate();
    Vog::qnodes = 0;
    EXPECT_EQ(search(-6.0f, 1.0f), -6.0f);  // not above -6: searched
    EXPECT_EQ(qnodes(), 2);

    // A capture flagged as a check is searched.
    setUp(fen);
    evaluate();
    capture->setCheck();
    Vog::qnodes = 0;
    search(-1.0f, 1.0f);
    EXPECT_EQ(qnodes(), 2);
    capture->check = false;

    // So is a promotion.
    setUp("6kn/P7/8/7q/8/8/1r6/4K3 w - - 0 1");
    evaluate();
    Vog::qnodes = 0;
    search(-1.0f, 1.0f);
    EXPECT_EQ(qnodes(), 2);

    // And every capture with 16 or less on the board.
    setUp("4q1k1/8/8/p7/8/8/8/R5K1 w - - 0 1");
    evaluate();
    Vog::qnodes = 0;
    search(-1.0f, 1.0f);
    EXPECT_EQ(qnodes(), 2);
}

// --- What a node stores ---

// White takes the undefended queen on d7 and cuts: material 0, -1 and -2 with one, two
// and three captures.
constexpr const char* kCutOne = "4r1k1/3q4/8/8/8/8/8/R2Q2K1 w - - 0 1";
constexpr const char* kCutTwo = "4r1k1/3q4/p7/8/8/8/8/R2Q2K1 w - - 0 1";
constexpr const char* kCutThree = "4r1k1/3q4/p7/7p/8/8/8/R2Q2K1 w - - 0 1";
// White's rook can take one, two or three pawns, none of which can reach alpha.
constexpr const char* kLowOne = "q3r2k/8/3p4/8/3R4/8/7K/8 w - - 0 1";
constexpr const char* kLowTwo = "q3r2k/8/3p4/8/1p1R4/8/7K/8 w - - 0 1";
constexpr const char* kLowThree = "q3r2k/8/3p4/8/1p1R2p1/8/7K/8 w - - 0 1";

TEST_F(QuiescenceTest, WhatANodeStores) {
    enum Where { kNowhere, kMain, kQuiescence };
    const struct {
        const char* what;
        const char* fen;
        bool cut;
        int qply;
        Where where;
    } cases[] = {
        {"cut, three moves, qply 0", kCutThree, true, 0, kMain},
        {"cut, three moves, qply -1", kCutThree, true, -1, kMain},
        {"cut, three moves, qply -2", kCutThree, true, -2, kQuiescence},
        {"cut, three moves, qply -3", kCutThree, true, -3, kNowhere},
        {"cut, two moves, qply 0", kCutTwo, true, 0, kQuiescence},
        {"cut, one move, qply -1", kCutOne, true, -1, kQuiescence},
        {"cut, one move, qply -2", kCutOne, true, -2, kQuiescence},
        {"cut, one move, qply -4", kCutOne, true, -4, kNowhere},
        {"fail low, three moves, qply 0", kLowThree, false, 0, kMain},
        {"fail low, three moves, qply -1", kLowThree, false, -1, kQuiescence},
        {"fail low, three moves, qply -2", kLowThree, false, -2, kNowhere},
        {"fail low, two moves, qply 0", kLowTwo, false, 0, kQuiescence},
        {"fail low, two moves, qply -1", kLowTwo, false, -1, kQuiescence},
        {"fail low, one move, qply 0", kLowOne, false, 0, kNowhere},
        {"fail low, no move, qply 0", kDown, false, 0, kNowhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetEngineState();
        construct();
        setUp(c.fen);
        const bool cut = c.cut;
        Move* best = cut ? move("d1d7") : nullptr;
        // Every node of these trees decides lazily.
        const std::optional<float> value =
            cut ? withoutEvaluation(1.5f, 2.0f, c.qply) : withoutEvaluation(-1.0f, 1.0f, c.qply);
        EXPECT_EQ(value, cut ? 2.0f : -1.0f);
        EXPECT_EQ(qnodes(), cut ? 2 : 1);
        EXPECT_EQ(Vog::hashpool->next, c.where == kMain ? 1 : 0);
        EXPECT_EQ(Vog::qpool->next, c.where == kQuiescence ? 1 : 0);
        const HashValue* entry = c.where == kMain         ? Vog::htable64->get(key())
                                 : c.where == kQuiescence ? Vog::qTable->get(key())
                                                          : nullptr;
        if (c.where == kNowhere) continue;
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->move, best);
        EXPECT_EQ(entry->nextBestMove, nullptr);
        EXPECT_EQ(entry->score, cut ? 2.0f : -1.0f);
        EXPECT_EQ(entry->nodetype, cut ? 2 : 1);
        EXPECT_EQ(entry->depth, c.where == kMain ? -9999 : 0);
    }
}

TEST_F(QuiescenceTest, AMoveThatRaisesAlphaIsStoredAsExactAtAnyQply) {
    setUp(kCutOne);
    Move* capture = move("d1d7");
    plant(*Vog::htable64, keyAfter(capture), nullptr, -3.0f, 0);  // the reply's value
    EXPECT_EQ(withoutEvaluation(1.5f, 5.0f), 3.0f);
    const HashValue* entry = Vog::htable64->get(key());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->move, capture);
    EXPECT_EQ(entry->score, 3.0f);
    EXPECT_EQ(entry->nodetype, 0);
    EXPECT_EQ(entry->depth, -9999);

    Vog::htable64->clear();
    Vog::hashpool->next = 0;
    plant(*Vog::htable64, keyAfter(capture), nullptr, -3.0f, 0);
    ASSERT_EQ(Vog::quiscentSearch(1.5f, 5.0f, Vog::comdepth, -6), 3.0f);
    ASSERT_NE(Vog::htable64->get(key()), nullptr);
    EXPECT_EQ(Vog::htable64->get(key())->move, capture);
    EXPECT_EQ(Vog::qpool->next, 0);
}

TEST_F(QuiescenceTest, ACutInTheQuiescenceTableKeepsTheMoveThatRaisedAlphaBeforeIt) {
    setUp(kCutTwo);
    Move* pawnCapture = move("a1a6");
    Move* queenCapture = move("d1d7");
    // A quiescence entry that gives no cut but orders Rxa6 first, and a value for its
    // reply that raises alpha to 1.8 without reaching beta.
    HashValue* own = plant(*Vog::qTable, key(), pawnCapture, 5.0f, 1, 0);
    plant(*Vog::htable64, keyAfter(pawnCapture), nullptr, -1.8f, 0);

    EXPECT_EQ(withoutEvaluation(1.5f, 2.0f, -1), 2.0f);
    EXPECT_EQ(Vog::qTable->get(key()), own);  // updated in place
    EXPECT_EQ(own->move, queenCapture);
    EXPECT_EQ(own->nextBestMove, pawnCapture);
    EXPECT_EQ(own->score, 2.0f);
    EXPECT_EQ(own->nodetype, 2);
    EXPECT_EQ(Vog::qpool->next, 0);
    EXPECT_EQ(Vog::hashpool->next, 0);
}

// --- Pending exchanges ---

TEST_F(QuiescenceTest, AHangingPieceIsTaken) {
    setUp("3qk3/8/8/5n2/4P3/8/8/Q5K1 w - - 0 1");
    Move* capture = move("e4f5");
    const float e0 = fullEvaluation();
    const float e1 = fullEvaluationAfter(capture);
    ASSERT_LT(e0, -2.0f + 3.0f + 3.0f);  // within reach, so not pruned
    const float value = search(-kWide, kWide);
    EXPECT_EQ(value, std::max(e0, -e1));
    EXPECT_GT(value, e0 + 2.0f);  // a knight up
    const HashValue* entry = Vog::htable64->get(key());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->move, capture);
    EXPECT_EQ(entry->score, value);
    EXPECT_EQ(entry->nodetype, 0);
}

TEST_F(QuiescenceTest, APromotionThatIsRecapturedKeepsTheStandPat) {
    setUp("r5k1/4P3/8/8/8/8/8/6K1 w - - 0 1");
    Move* promotion = move("e7e8q");
    const float e0 = fullEvaluation();
    board.doMove(promotion);
    const float afterRecapture = fullEvaluationAfter(move("a8e8"));
    board.undoMove();
    ASSERT_LT(afterRecapture, e0);
    evaluate();
    EXPECT_EQ(search(-kWide, kWide), e0);
    EXPECT_EQ(qnodes(), 3);
}

TEST_F(QuiescenceTest, AFreePromotionIsTaken) {
    setUp("6k1/4P3/8/8/8/8/r7/6K1 w - - 0 1");
    Move* promotion = move("e7e8q");
    const float e0 = fullEvaluation();
    const float e1 = fullEvaluationAfter(promotion);
    const float value = search(-kWide, kWide);
    EXPECT_EQ(value, std::max(e0, -e1));
    EXPECT_GT(value, e0);
    EXPECT_EQ(qnodes(), 2);
}

// --- Allocation ---

TEST_F(QuiescenceTest, QuiescenceResultsNeverAllocateTableEntries) {
    resetEngineState();
    construct(4);  // a main pool of 7 entries
    Vog::hashpool->next = Vog::hashpool->size;

    setUp(kCutThree);
    EXPECT_EQ(withoutEvaluation(1.5f, 2.0f), 2.0f);
    setUp(kLowThree);
    EXPECT_EQ(withoutEvaluation(-1.0f, 1.0f), -1.0f);
    setUp("3qk3/8/8/5n2/4P3/8/8/Q5K1 w - - 0 1");
    evaluate();
    const float first = search(-kWide, kWide);
    EXPECT_TRUE(Vog::overflowEntries.empty());
    EXPECT_EQ(Vog::htable64->get(key()), nullptr);

    // With room in the pool, a second search finds the first one's result.
    resetEngineState();
    construct();
    setUp("3qk3/8/8/5n2/4P3/8/8/Q5K1 w - - 0 1");
    evaluate();
    EXPECT_EQ(search(-kWide, kWide), first);
    const std::int32_t used = Vog::hashpool->next;
    EXPECT_EQ(qnodes(), 2);
    EXPECT_EQ(search(-kWide, kWide), first);
    EXPECT_EQ(qnodes(), 3);
    EXPECT_EQ(Vog::hashpool->next, used);
    EXPECT_TRUE(Vog::overflowEntries.empty());
}

}  // namespace
