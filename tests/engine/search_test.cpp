#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "engine/vog.hpp"
#include "search_fixture.hpp"
#include "support/board_setup.hpp"
#include "support/book_writer.hpp"

namespace {

constexpr float MAX = std::numeric_limits<float>::max();

// White: Ra1, Kg1; Black: Kg8 behind its pawns. Ra8 mates.
constexpr const char* kMateInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
// Two rooks against the king on e8: Rb7 (or Ra7) cuts it off, then the other rook mates.
constexpr const char* kMateInTwo = "4k3/8/8/8/8/8/1R6/R6K w - - 0 1";
// White's king is boxed in on a1; either pawn move allows Rh1 mate.
constexpr const char* kMatedNext = "7r/8/8/8/3PP3/p7/P1k5/K7 w - - 0 1";
// Ka1 has a2 as its only move.
constexpr const char* kLoneMove = "8/8/8/8/8/8/2k5/K7 w - - 0 1";
constexpr const char* kStalemate = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
constexpr const char* kMated = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";

class SearchDriverTest : public SearchTest {
  protected:
    void SetUp() override { construct(); }

    // Whether the side to move has a move that mates.
    bool matesInOne() {
        for (Move* m : board.legalMoves()) {
            board.doMove(m);
            const bool mate = board.checkMate() == 1;
            board.undoMove();
            if (mate) return true;
        }
        return false;
    }
};

std::string squares(const Move* m) {
    if (m == nullptr) return "none";
    return std::string{static_cast<char>('a' + m->ocol - 2), static_cast<char>('0' + m->orow - 1),
                       static_cast<char>('a' + m->dcol - 2), static_cast<char>('0' + m->drow - 1)};
}

TEST_F(SearchDriverTest, ScoreDisplayRule) {
    struct Case {
        float score;
        bool absolute;
        bool whiteToMove;
        int shown;
    };
    const Case cases[] = {
        {0.285f, false, true, 28},      {-0.285f, false, true, -28},
        {0.0f, false, true, 0},         {99.5f, false, true, 9950},
        {100.0f, false, true, 99999},   {MAX, false, true, 99999},
        {-100.0f, false, true, -99999}, {-MAX, false, true, -99999},
        {0.285f, false, false, 28},  // side to move's point of view unless told otherwise
        {1.5f, true, false, -150},      {1.5f, true, true, 150},
        {-MAX, true, false, 99999},
    };
    for (bool absolute : {false, true}) {
        construct(std::string(kOptions) + (absolute ? "valuesAbsolute=true\n" : ""));
        for (const Case& c : cases) {
            if (c.absolute != absolute) continue;
            setUp(c.whiteToMove ? "4k3/8/8/8/8/8/8/4K3 w - - 0 1"
                                : "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
            EXPECT_EQ(Vog::displayScore(c.score), c.shown)
                << c.score << (absolute ? " absolute" : "") << (c.whiteToMove ? " w" : " b");
        }
    }
}

TEST_F(SearchDriverTest, NodeCountIsA32BitSum) {
    Vog::nodes = 40000;
    Vog::qnodes = 5678;
    EXPECT_EQ(Vog::nodeCount(), 45678);
    Vog::nodes = INT_MAX;
    Vog::qnodes = 1;
    EXPECT_EQ(Vog::nodeCount(), INT_MIN);
}

TEST_F(SearchDriverTest, ProgressLineEndsWithTheMoveAndItsPlace) {
    board.reset();
    Vog::cb = &board;
    Vog::comdepth = 5;
    Vog::nodes = 40000;
    Vog::qnodes = 5678;
    Vog::timer.t = Timer::now() - 1230;  // 123 centiseconds ago
    Move* knight = findMove(board, "g1f3");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(Vog::progressLine(0.5f, knight, 3, 28), "5 50 123 45678 Ng1-f3   (3/28)");
    Move* pawn = findMove(board, "e2e4");
    EXPECT_EQ(Vog::progressLine(-1.0f, pawn, 1, 2), "5 -100 123 45678 e2-e4   (1/2)");
}

TEST_F(SearchDriverTest, MateInOneShowsAsMaximalAndEndsTheSearch) {
    setUp(kMateInOne);
    Move* result = nullptr;
    const std::string out = search(6, &result);
    EXPECT_EQ(thinkingDepths(out), std::vector<int>{2}) << out;
    const std::string line = Vog::thinkingLine();
    const Head head = headOf(line);
    EXPECT_TRUE(head.ok) << line;
    EXPECT_EQ(head.depth, "2");
    EXPECT_EQ(head.score, "99999");
    EXPECT_EQ(head.nodes, std::to_string(Vog::nodeCount()));
    EXPECT_EQ(head.rest, "Ra1-a8 ");
    EXPECT_EQ(out, line + " h=" + std::to_string(Vog::hashUsage()) + "%\n");
    EXPECT_EQ(Vog::poseval.load(), MAX);
    EXPECT_EQ(squares(result), "a1a8");
    EXPECT_EQ(squares(Vog::bestSoFar), "a1a8");
    EXPECT_TRUE(Vog::done);
    EXPECT_FALSE(Vog::bookmove);
}

TEST_F(SearchDriverTest, MateInTwoIsFoundAndPlayed) {
    setUp(kMateInTwo);
    const std::string out = search(8);
    const std::vector<int> depths = thinkingDepths(out);
    ASSERT_FALSE(depths.empty()) << out;
    EXPECT_LE(depths.back(), 4) << out;
    const std::vector<std::string> printed = lines(out);
    EXPECT_EQ(headOf(printed.back()).score, "99999") << out;
    EXPECT_EQ(Vog::poseval.load(), MAX);

    // Every defence leaves a mate in one.
    Move* first = Vog::bestSoFar;
    ASSERT_TRUE(isRootMove(first)) << squares(first);
    board.doMove(findMove(board, squares(first)));
    const std::vector<Move*> replies = board.legalMoves();
    ASSERT_FALSE(replies.empty());
    for (Move* reply : replies) {
        board.doMove(reply);
        EXPECT_TRUE(matesInOne()) << squares(first) << " " << squares(reply);
        board.undoMove();
    }
}

// Besides the thinking lines, only progress lines: from depth 3 on, for a root move after
// the first, within its list, during the depth whose thinking line follows.
TEST_F(SearchDriverTest, ProgressLinesComeFromDepthThreeForLaterRootMoves) {
    setUp("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const std::string out = search(4);
    const std::vector<std::string> printed = lines(out);
    int progressLines = 0;
    std::vector<int> pending;  // depths of progress lines since the last thinking line
    std::string variation;
    for (const std::string& line : printed) {
        if (printedVariation(line, variation)) {
            for (int d : pending)
                EXPECT_EQ(d, std::stoi(line)) << line;
            pending.clear();
            continue;
        }
        ++progressLines;
        const Head head = headOf(line);
        ASSERT_TRUE(head.ok) << line;
        const std::size_t open = head.rest.find("   (");
        const std::size_t slash = head.rest.find('/', open);
        ASSERT_NE(open, std::string::npos) << line;
        ASSERT_NE(slash, std::string::npos) << line;
        ASSERT_EQ(head.rest.back(), ')') << line;
        EXPECT_EQ(head.rest.substr(0, open).find(' '), std::string::npos) << line;
        const int place = std::stoi(head.rest.substr(open + 4));
        const int count = std::stoi(head.rest.substr(slash + 1));
        EXPECT_GE(std::stoi(head.depth), 3) << line;
        EXPECT_GE(place, 2) << line;
        EXPECT_LE(place, count) << line;
        pending.push_back(std::stoi(head.depth));
    }
    EXPECT_TRUE(pending.empty());
    EXPECT_GT(progressLines, 0);
    EXPECT_EQ(thinkingDepths(out), (std::vector<int>{2, 3, 4}));
}

// A clock almost out: a spent budget ends the search after depth 2 (or within it, by the
// search's own clock test), with a legal move in every case.
TEST_F(SearchDriverTest, ASpentBudgetEndsTheSearchAfterDepthTwo) {
    setUp("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    testing::internal::CaptureStdout();
    Vog::getMove(&board, 79, -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(thinkingDepths(out), std::vector<int>{2}) << out;
    EXPECT_TRUE(isRootMove(Vog::bestSoFar));
    EXPECT_TRUE(Vog::done);
}

// Every move loses at once: no root move raises alpha, so the root stores no move, the
// variation is empty and the best move must still be one of this position's.
TEST_F(SearchDriverTest, BeingMatedGivesAnEmptyVariationAndStillALegalMove) {
    board.reset();
    vog->set(&board, 20);
    search(2);  // leaves its best move behind for the next search
    ASSERT_NE(Vog::computers_move, nullptr);

    setUp(kMatedNext);
    Move* result = nullptr;
    const std::string out = search(4, &result);
    const std::string line = Vog::thinkingLine();
    const Head head = headOf(line);
    EXPECT_TRUE(head.ok) << line;
    EXPECT_EQ(head.score, "-99999");
    EXPECT_EQ(head.rest, "") << line;  // the four numbers, each followed by a blank
    EXPECT_EQ(lines(out).back(), line + " h=" + std::to_string(Vog::hashUsage()) + "%");
    EXPECT_EQ(Vog::poseval.load(), -MAX);
    EXPECT_TRUE(isRootMove(result)) << squares(result);
    EXPECT_TRUE(isRootMove(Vog::bestSoFar)) << squares(Vog::bestSoFar);
    EXPECT_TRUE(Vog::done);
}

TEST_F(SearchDriverTest, ADepthLimitBelowTwoSearchesNothing) {
    board.reset();
    vog->set(&board, 20);
    search(2);
    Move* earlier = Vog::computers_move;
    ASSERT_TRUE(isRootMove(earlier));
    // The same position: the earlier best move stands.
    Vog::nodes = 0;
    EXPECT_EQ(search(1), "");
    EXPECT_EQ(Vog::bestSoFar.load(), earlier);
    EXPECT_EQ(Vog::nodes.load(), 0);
    // Another position: its first legal move, not a move of the earlier one.
    setUp(kMateInTwo);
    EXPECT_EQ(search(0), "");
    EXPECT_EQ(Vog::bestSoFar.load(), board.legalMoves().front());
    EXPECT_TRUE(Vog::done);
}

TEST_F(SearchDriverTest, ALoneMoveIsReturnedAtOnceWithoutOutput) {
    setUp(kLoneMove);
    Vog::poseval = 1.25f;
    Move* result = nullptr;
    EXPECT_EQ(search(6, &result), "");
    EXPECT_EQ(squares(result), "a1a2");
    EXPECT_EQ(Vog::bestSoFar.load(), result);
    EXPECT_EQ(Vog::poseval.load(), 1.25f);
    EXPECT_EQ(Vog::thinkingLine(), "");
    EXPECT_EQ(Vog::nodes.load(), 0);
    EXPECT_TRUE(Vog::done);
    EXPECT_FALSE(Vog::bookmove);
}

TEST_F(SearchDriverTest, NoLegalMovePublishesNoMove) {
    Move dummy{2, 2, 3, 2, u'p', u'.', u'.', false, false, false};
    for (const char* fen : {kStalemate, kMated}) {
        setUp(fen);
        Vog::bestSoFar = &dummy;
        Vog::poseval = 0.5f;
        Move* result = &dummy;
        EXPECT_EQ(search(6, &result), "") << fen;
        EXPECT_EQ(result, nullptr) << fen;
        EXPECT_EQ(Vog::bestSoFar.load(), nullptr) << fen;
        EXPECT_EQ(Vog::poseval.load(), 0.5f) << fen;
        EXPECT_TRUE(Vog::done) << fen;
    }
}

// run() leaves stop alone, so a request made before it starts ends the search after its
// first depth.
TEST_F(SearchDriverTest, AStopRequestBeforeRunEndsTheSearchAfterDepthTwo) {
    setUp("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Vog::comdepth = 7;
    Vog::stop = true;
    testing::internal::CaptureStdout();
    vog->run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(thinkingDepths(out), std::vector<int>{2}) << out;
    EXPECT_TRUE(Vog::done);
    EXPECT_TRUE(Vog::stop);
    EXPECT_TRUE(isRootMove(Vog::bestSoFar));
    EXPECT_EQ(Vog::bestSoFar.load(), Vog::computers_move);
}

// The history can take 398 moves, game and search line together; the search must fit into
// what is left, down to nothing.
TEST_F(SearchDriverTest, ANearlyFullHistoryLimitsTheLine) {
    static const char* const kShuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int room : {2, 1, 0}) {
        SCOPED_TRACE(room);
        board.reset();
        for (int i = 0; board.roomLeft() > room; ++i)
            play(board, kShuffle[i % 4]);
        vog->set(&board, 20);
        const std::int64_t key = board.getHashKey();
        const int movenr = board.movenr;
        Move* result = nullptr;
        ASSERT_NO_THROW(search(4, &result));
        EXPECT_EQ(board.movenr, movenr);
        EXPECT_EQ(board.getHashKey(), key);
        EXPECT_TRUE(isRootMove(result));
        EXPECT_TRUE(Vog::done);
    }
}

class RepetitionTest : public SearchDriverTest {
  protected:
    // Knights out and back and out again: the position after the sixth move is the one
    // after the second.
    void repeat() {
        setUp("4k1n1/pppppppp/8/8/8/8/PPPPPPPP/4K1N1 w - - 0 1");
        play(board, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6");
        ASSERT_TRUE(board.isTwoFoldRepetition());
        Vog::currmove = board.movelist.back();
        Vog::comdepth = 5;
    }
};

TEST_F(RepetitionTest, ScoresTheContemptFromTheRootSidesView) {
    repeat();
    EXPECT_EQ(Vog::contempt, 0.75f);
    Vog::topcaller = true;  // the engine is to move at the repetition
    EXPECT_EQ(Vog::abe(3, -MAX, MAX, 3, 0.0f, false, false, false), -0.75f);
    Vog::topcaller = false;  // the opponent is
    EXPECT_EQ(Vog::abe(3, -MAX, MAX, 3, 0.0f, false, false, false), 0.75f);
    EXPECT_EQ(Vog::nodes.load(), 2);
}

// These nodes are searched instead: they visit more than themselves.
TEST_F(RepetitionTest, NotAtTheRootNorBelowANullMoveNorAfterAPawnMove) {
    repeat();
    Vog::topcaller = true;
    Move* knight = board.movelist.back();
    Move pawn = *knight;
    pawn.piece = u'P';
    const struct {
        const char* name;
        int searchLevel;
        bool nullSubtree;
        Move* led;
    } cases[] = {
        {"root", 5, false, knight}, {"null move", 3, true, knight}, {"pawn", 3, false, &pawn}};
    for (const auto& c : cases) {
        Vog::clearHash();  // no stored result from the case before
        Vog::nodes = 0;
        Vog::currmove = c.led;
        testing::internal::CaptureStdout();
        Vog::abe(1, -MAX, MAX, c.searchLevel, 0.0f, false, c.nullSubtree, false);
        testing::internal::GetCapturedStdout();
        EXPECT_GT(Vog::nodes.load(), 1) << c.name;
    }
}

// A stored result that does not end the node leaves its node type for the late-move rule.
// Black is so far behind that every move is pruned at depth 1: no child probes after it.
TEST_F(SearchDriverTest, ProbeLeavesTheNodeTypeOfAnUnusedEntry) {
    setUp("4k3/p6p/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 0 1");
    struct Case {
        int nodetype;
        float score;
        int depth;
        int status;
    };
    const Case cases[] = {
        {2, 0.5f, 3, 2},     // lower bound below beta
        {1, 0.5f, 3, 1},     // upper bound above alpha
        {0, 9999.0f, 3, 0},  // the value that stands for no result
        {2, 0.5f, 0, -1},    // too shallow
        {2, 2.0f, 3, -1},    // a cut-off: returned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodetype);
        Vog::clearHash();
        HashValue* entry = Vog::hashpool->getNext();
        entry->set(nullptr, nullptr, c.score, c.depth, c.nodetype);
        Vog::htable64->put(board.getHashKey(), entry);
        Vog::comdepth = 4;
        Vog::currmove = nullptr;
        Vog::hashStatus = 7;
        Vog::abe(1, 0.0f, 1.0f, 2, 0.0f, false, false, false);
        EXPECT_EQ(Vog::hashStatus, c.status);
    }
}

class BookAnswerTest : public SearchTest {
  protected:
    // Queen's knights out and back seven times, then out: the start position with knights
    // on c3 and c6, White to move at ply counter 31.
    void SetUp() override {
        play(board,
             "b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 "
             "c3b1 c6b8 b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1 c6b8 "
             "b1c3 b8c6");
        ASSERT_EQ(board.movenr, 31);
        BookWriter writer;
        // Ng1-f3 takes one chance in three, e2-e4 two.
        writer.add(board.getHashKey(), {BookMoveRecord::quiet(2, 8, 4, 7, u'n', 0),
                                        BookMoveRecord::quiet(3, 6, 5, 6, u'p', 1)});
        play(board, "g1f3");
        writer.add(board.getHashKey(), {BookMoveRecord::quiet(9, 8, 7, 7, u'N', 0)});
        board.undoMove();
        writer.write(folder, "testbook");
        construct("hashsize=50000\nuseBook=true\nbookFile=testbook\n");
        ASSERT_NE(Vog::book, nullptr);
        Vog::book->setDraw([](std::int32_t) { return 0; });
        vog->set(&board, 20);
    }
};

TEST_F(BookAnswerTest, AnswersUpToPly31WithOneBookLine) {
    Vog::poseval = 1.5f;
    Move* result = nullptr;
    EXPECT_EQ(search(6, &result), "1 1 1 1 Ng1 - f3 (33%)\n");
    EXPECT_EQ(result, findMove(board, "g1f3"));  // the board's own record, not the book's
    EXPECT_EQ(Vog::bestSoFar.load(), result);
    EXPECT_EQ(Vog::poseval.load(), 0.0f);
    EXPECT_TRUE(Vog::bookmove);
    EXPECT_TRUE(Vog::done);
    EXPECT_EQ(Vog::thinkingLine(), "1 0 0 1 Book");
    EXPECT_EQ(Vog::nodes.load(), 0);

    Vog::postThinking = false;
    EXPECT_EQ(search(6), "");
    EXPECT_TRUE(Vog::bookmove);
}

TEST_F(BookAnswerTest, NotProbedFromPly32) {
    play(board, "g1f3");
    ASSERT_EQ(board.movenr, 32);
    Vog::poseval = 1.5f;
    const std::string out = search(2);
    EXPECT_EQ(out.find("1 1 1 1"), std::string::npos) << out;
    EXPECT_EQ(thinkingDepths(out), std::vector<int>{2}) << out;
    EXPECT_FALSE(Vog::bookmove);
    EXPECT_NE(Vog::thinkingLine(), "1 0 0 1 Book");
}

// A record that names the right piece and capture letter but no legal move is no answer:
// no book line, and the engine searches.
TEST_F(BookAnswerTest, ARecordThatIsNoLegalMoveIsNoAnswer) {
    auto record = [](int orow, int ocol, int drow, int dcol, char16_t piece, char16_t capture) {
        BookMoveRecord r = BookMoveRecord::quiet(orow, ocol, drow, dcol, piece, 0);
        r.capture = BookWriter::code(capture);
        return r;
    };
    BookMoveRecord promotingStep = BookMoveRecord::quiet(3, 6, 5, 6, u'p', 0);
    promotingStep.promote = 1;
    promotingStep.promotion = BookWriter::code(u'q');
    const BookMoveRecord cases[] = {
        record(3, 6, 9, 6, u'p', u'K'),  // e2 takes the king on e8
        record(2, 5, 6, 5, u'q', u'.'),  // the queen through its own pawn
        record(2, 8, 3, 6, u'n', u'p'),  // the knight takes its own pawn
        record(2, 8, 4, 8, u'n', u'.'),  // no knight move at all
        promotingStep,                   // e2-e4 as a promotion
    };
    for (const BookMoveRecord& c : cases) {
        SCOPED_TRACE(std::to_string(c.orow) + std::to_string(c.ocol) + std::to_string(c.drow) +
                     std::to_string(c.dcol));
        BookWriter writer;
        writer.add(board.getHashKey(), {c});
        writer.write(folder, "badbook");
        construct("hashsize=50000\nuseBook=true\nbookFile=badbook\n");
        Vog::book->setDraw([](std::int32_t) { return 0; });
        vog->set(&board, 20);
        Move* result = nullptr;
        const std::string out = search(2, &result);
        EXPECT_EQ(out.find("1 1 1 1"), std::string::npos) << out;
        EXPECT_EQ(thinkingDepths(out), std::vector<int>{2}) << out;
        EXPECT_FALSE(Vog::bookmove);
        EXPECT_TRUE(isRootMove(result));
    }
}

// A share is printed as an integer even when a crafted book makes it too large for one.
TEST_F(BookAnswerTest, AHugeShareIsPrintedClamped) {
    BookWriter writer;
    writer.add(board.getHashKey(), {BookMoveRecord::quiet(2, 8, 4, 7, u'n', 21474835),
                                    BookMoveRecord::quiet(3, 6, 5, 6, u'p', -21474836)});
    writer.write(folder, "hugebook");
    construct("hashsize=50000\nuseBook=true\nbookFile=hugebook\n");
    Vog::book->setDraw([](std::int32_t) { return 0; });
    EXPECT_EQ(search(6), "1 1 1 1 Ng1 - f3 (2147483647%)\n");
}

}  // namespace
