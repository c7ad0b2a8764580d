// Move text in and out of the engine and the result lines that end a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "board/hashtable64.hpp"
#include "protocol/vog_session.hpp"
#include "support/board_setup.hpp"
#include "support/book_writer.hpp"

namespace {

using namespace vog_session;

Lines words(const std::string& text) {
    std::istringstream in(text);
    Lines list;
    for (std::string word; in >> word;)
        list.push_back(word);
    return list;
}

// A random game on board: each ply takes a random move among those of the lowest rank
// (a negative rank is never played) after which the game goes on, and the game stops as
// soon as goal holds after a move. Returns the moves played.
Lines randomGame(Chessboard& board, unsigned seed, std::size_t maxPlies,
                 const std::function<int(const Chessboard&, const Move&)>& rank,
                 const std::function<bool(Chessboard&)>& goal) {
    std::mt19937 random(seed);
    Lines played;
    while (played.size() < maxPlies) {
        std::vector<Move*> moves = board.legalMoves();
        std::shuffle(moves.begin(), moves.end(), random);
        std::stable_sort(moves.begin(), moves.end(), [&](const Move* a, const Move* b) {
            return rank(board, *a) < rank(board, *b);
        });
        bool moved = false;
        for (Move* m : moves) {
            if (rank(board, *m) < 0) continue;
            board.doMove(m);
            if (goal(board)) {
                played.push_back(coordinates(*m));
                return played;
            }
            if (resultLine(board).empty()) {
                played.push_back(coordinates(*m));
                moved = true;
                break;
            }
            board.undoMove();
        }
        if (!moved) break;
    }
    return played;
}

bool isPawn(const Move& m) {
    return m.piece == u'p' || m.piece == u'P';
}
bool isCapture(const Move& m) {
    return m.capture != u'.';
}

// Plies since the last pawn move or capture.
std::size_t quietPlies(const Chessboard& board) {
    std::size_t n = 0;
    for (auto it = board.movelist.rbegin(); it != board.movelist.rend(); ++it, ++n) {
        if (isPawn(**it) || isCapture(**it)) break;
    }
    return n;
}

// Plays on board a move of the side on move after which the game goes on and the other side
// has more than one answer (a lone answer is played without a search, so without a score of
// its own), none of them taking more than a pawn; returns its text.
std::string safeMove(Chessboard& board) {
    for (Move* m : board.legalMoves()) {
        board.doMove(m);
        const std::vector<Move*> answers = board.legalMoves();
        bool safe = resultLine(board).empty() && answers.size() > 1;
        for (const Move* answer : answers)
            safe = safe && Chessboard::pieceVal(answer->capture) <= 1.0f;
        if (safe) return coordinates(*m);
        board.undoMove();
    }
    throw std::runtime_error("no safe move in\n" + board.toString());
}

class MoveTextTest : public VogSession {
  protected:
    // The lines for a line that the engine does not take as a move.
    static Lines refused(const std::string& line, const std::string& firstToken) {
        return {line, "wrong move or unknown command: " + firstToken};
    }
    // The lines for a coordinate move that is not legal, which a GUI takes back.
    static Lines illegal(const std::string& line, const std::string& firstToken) {
        return {line, "Illegal move: " + firstToken};
    }

    // Plays moves in force mode from a new game; all but the last must give their echo
    // alone, and the lines of the last are returned.
    Lines forceGame(const Lines& moves) {
        EXPECT_EQ(say({"new", "force"}), Lines{});
        Lines before(moves.begin(), moves.end() - 1);
        EXPECT_EQ(say(before), before);
        return say({moves.back()});
    }

    void writeBook(const std::vector<std::pair<std::string, std::string>>& positions) {
        BookWriter writer;
        for (const auto& [moves, bookMove] : positions) {
            Chessboard board;
            play(board, moves);
            Move* m = findMove(board, bookMove);
            ASSERT_NE(m, nullptr) << bookMove;
            writer.add(board.getHashKey(), {BookMoveRecord::of(*m, 1)});
        }
        writer.write(folder, "book107");
    }
};

TEST_F(MoveTextTest, OpponentMoveTextThatIsNoMove) {
    start();
    const std::string setboard =
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    struct Case {
        std::string line;
        Lines expected;
    };
    const Case cases[] = {
        // Coordinate moves that are not legal here.
        {"e2e5", illegal("e2e5", "e2e5")},
        {"e7e5", illegal("e7e5", "e7e5")},
        {"e2e4q", illegal("e2e4q", "e2e4q")},
        {"e7e8N", illegal("e7e8N", "e7e8N")},
        {"e2e5 now", illegal("e2e5 now", "e2e5")},
        // Text of another form: no rank 1 to 8, or no promotion piece.
        {"a9a1", refused("a9a1", "a9a1")},
        {"a0a1", refused("a0a1", "a0a1")},
        {"e2e4k", refused("e2e4k", "e2e4k")},
        // Three characters or fewer are not echoed.
        {"e2e", {"wrong move or unknown command: e2e"}},
        {"bk", {"wrong move or unknown command: bk"}},
        // A rank that is no digit.
        {"e2ex", {"e2ex", "could not parse move: e2ex", "wrong move or unknown command: e2ex"}},
        {"ex24", {"ex24", "could not parse move: ex24", "wrong move or unknown command: ex24"}},
        {"hint", {"hint", "could not parse move: hint", "wrong move or unknown command: hint"}},
        // A first or third character that is no file letter.
        {"st 30",
         {"st 30", "Error in fileInt! command: st 30", "wrong move or unknown command: st"}},
        {"E2E4",
         {"E2E4", "Error in fileInt! command: E2E4", "wrong move or unknown command: E2E4"}},
        {"e2x4",
         {"e2x4", "Error in fileInt! command: e2x4", "wrong move or unknown command: e2x4"}},
        {"e2E4",
         {"e2E4", "Error in fileInt! command: e2E4", "wrong move or unknown command: e2E4"}},
        {setboard,
         {setboard, "Error in fileInt! command: " + setboard,
          "wrong move or unknown command: setboard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(say({c.line}), c.expected);
    }
    // None of them moved anything: White's first move is still to come.
    EXPECT_EQ(say({"e2e4", "phash"}), (Lines{"e2e4", "pawnhash=" + std::to_string([] {
                                                         Chessboard board;
                                                         play(board, "e2e4");
                                                         return Hashtable64::pawnHashKey(board);
                                                     }())}));

    // Against the engine: an illegal move is no cue to think, and a legal one gets its answer.
    say({"nopost", "new"});
    EXPECT_EQ(say({"e2e5"}), illegal("e2e5", "e2e5"));
    Chessboard mirror;
    play(mirror, "e2e4");
    const Lines lines = say({"e2e4"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(lines[0], "e2e4");
    ASSERT_EQ(lines[1].rfind("move ", 0), 0u) << lines[1];
    EXPECT_NO_THROW(playPrinted(mirror, lines[1].substr(5)));
}

TEST_F(MoveTextTest, PromotionLetterPicksThePieceInEitherCase) {
    start();
    // White's e-pawn walks to e7 while Black's king has left e8.
    const Lines toSeventh = words("d2d4 e7e5 d4e5 e8e7 h2h3 e7e6 h3h4 e6f5 e5e6 a7a6 e6e7 a6a5");
    for (const std::string promotion : {"e7e8q", "e7e8Q", "e7e8n", "e7e8r", "e7e8b", "e7e8"}) {
        SCOPED_TRACE(promotion);
        Chessboard mirror;
        for (const std::string& m : toSeventh)
            play(mirror, m);
        Lines game = toSeventh;
        game.push_back(promotion);
        EXPECT_EQ(forceGame(game), Lines{promotion});
        Move* made = findMove(mirror, promotion);
        ASSERT_NE(made, nullptr);
        mirror.doMove(made);
        EXPECT_EQ(say({"a5a4"}), Lines{"a5a4"});
        play(mirror, "a5a4");
        // What the new piece on e8 can do tells which piece it is.
        for (const std::string probe : {"e8e3", "e8d7", "e8f6"}) {
            SCOPED_TRACE(probe);
            if (findMove(mirror, probe) != nullptr) {
                EXPECT_EQ(say({probe, "undo"}), Lines{probe});
            } else {
                EXPECT_EQ(say({probe}), illegal(probe, probe));
            }
        }
    }
}

TEST_F(MoveTextTest, KingMoveCastlesForTheOpponent) {
    start();
    EXPECT_EQ(forceGame(words("e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1")), Lines{"e1g1"});
    // The rook came to f1 and Black castles the same way.
    EXPECT_EQ(say(words("g8f6 f1e1 e8g8 d2d3 f8e8")), words("g8f6 f1e1 e8g8 d2d3 f8e8"));
}

TEST_F(MoveTextTest, EnginePrintsCastlingAsOO) {
    const std::string white = "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5";
    const std::string black = white + " e1g1 d7d6 d2d3 c8e6 h2h3 d8d7 a2a3";
    writeBook({{white, "e1g1"}, {black, "e8c8"}});
    start();
    say({"nopost", "new", "force"});
    EXPECT_EQ(say(words(white)), words(white));
    EXPECT_EQ(say({"go"}), Lines{"move O-O"});
    EXPECT_EQ(say(words("force d7d6 d2d3 c8e6 h2h3 d8d7 a2a3")),
              words("d7d6 d2d3 c8e6 h2h3 d8d7 a2a3"));
    EXPECT_EQ(say({"go"}), Lines{"move O-O-O"});
    // Both castlings moved the rooks: White's from h1 to f1, Black's from a8 to d8.
    EXPECT_EQ(say(words("force f1e1 d8e8")), words("f1e1 d8e8"));
}

TEST_F(MoveTextTest, EnginePrintsPromotionsInLowerCase) {
    start();
    struct Case {
        std::string moves;  // then the engine promotes by taking the queen
        std::string expected;
    };
    const Case cases[] = {
        {"d2d4 e7e5 d4e5 e8e7 h2h3 e7e6 h3h4 e6f5 e5e6 a7a6 e6e7 a6a5", "move e7d8q"},
        {"e2e4 d7d5 e1e2 d5e4 e2e3 h7h6 e3f4 h6h5 a2a3 e4e3 a3a4 e3e2 b2b3", "move e2d1q"},
    };
    say({"nopost"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        Chessboard mirror;
        play(mirror, c.moves);
        say({"new", "force"});
        EXPECT_EQ(say(words(c.moves)), words(c.moves));
        const Lines lines = say({"go"});
        ASSERT_EQ(lines.size(), 1u) << vog->transcript();
        EXPECT_EQ(lines[0], c.expected);
        playPrinted(mirror, lines[0].substr(5));
    }
}

TEST_F(MoveTextTest, OpponentMoveThatEndsTheGamePrintsItsResult) {
    start();
    struct Case {
        std::string moves;
        std::string result;
    };
    const Case cases[] = {
        {"f2f3 e7e5 g2g4 d8h4", "0-1 {Black mates}"},
        {"e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", "1-0 {White mates}"},
        {"e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 "
         "b8c8 f7g6 c8e6",
         "1/2-1/2 {Stalemate}"},
        // The positions after plies 4 to 6 stand for the second time after plies 8 to 10,
        // where the game goes on; the one after ply 3 stands for the third time after ply 11.
        {"e2e4 e7e5 g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 f3g1 c6b8 g1f3", "1/2-1/2 {Draw by repetition}"},
    };
    {
        Chessboard secondTime;
        play(secondTime, "e2e4 e7e5 g1f3 b8c6 f3g1 c6b8 g1f3");
        for (const char* move : {"b8c6", "f3g1", "c6b8"}) {
            play(secondTime, move);
            ASSERT_TRUE(secondTime.isTwoFoldRepetition()) << move;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Chessboard mirror;
        play(mirror, c.moves);
        ASSERT_EQ(resultLine(mirror), c.result);
        const Lines moves = words(c.moves);
        EXPECT_EQ(forceGame(moves), (Lines{moves.back(), c.result}));
    }
}

TEST_F(MoveTextTest, GeneratedGamesEndByMaterialAndByTheFiftyMoveRule) {
    start();
    // Captures first, until neither side has mating material.
    Lines capturing;
    for (unsigned seed = 1; seed < 200 && capturing.empty(); ++seed) {
        Chessboard board;
        Lines game = randomGame(
            board, seed, 390, [](const Chessboard&, const Move& m) { return isCapture(m) ? 0 : 1; },
            [](Chessboard& b) { return resultLine(b) == "1/2-1/2 {Draw. Insufficient material}"; });
        if (resultLine(board) == "1/2-1/2 {Draw. Insufficient material}") capturing = game;
    }
    ASSERT_FALSE(capturing.empty());
    EXPECT_EQ(forceGame(capturing),
              (Lines{capturing.back(), "1/2-1/2 {Draw. Insufficient material}"}));

    // Piece moves without a capture, and pawn moves at the given plies (counted from 0). The
    // claim comes with the first ply after which the list holds more than 101 moves and the
    // last 100 of them are quiet piece moves, and not a ply before.
    const std::string fifty = "1/2-1/2 {Draw. 50-moves rule}";
    struct Case {
        std::set<std::size_t> pawnPlies;
        std::size_t claimPly;  // the number of plies with the claim after the last
    };
    const Case cases[] = {
        {{}, 102},
        // A window of 50 plies would claim at ply 111.
        {{0, 1, 60}, 161},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimPly);
        Lines game;
        bool claimed = false;
        for (unsigned seed = 1; seed < 50 && !claimed; ++seed) {
            Chessboard board;
            game = randomGame(
                board, seed, 200,
                [&c](const Chessboard& b, const Move& m) {
                    if (isCapture(m)) return -1;
                    return isPawn(m) == c.pawnPlies.contains(b.movelist.size()) ? 0 : -1;
                },
                [&](Chessboard& b) { return resultLine(b) == fifty; });
            claimed = resultLine(board) == fifty;
        }
        ASSERT_TRUE(claimed);
        ASSERT_EQ(game.size(), c.claimPly);
        EXPECT_EQ(forceGame(game), (Lines{game.back(), fifty}));
    }
}

TEST_F(MoveTextTest, NoMaterialClaimWhereMateIsStillPossible) {
    start();
    // Captures down to minor pieces that could still mate (two knights, bishops on both
    // colours): the search scores such positions as draws, but no result line may claim one.
    Lines game;
    for (unsigned seed = 1; seed < 400 && game.empty(); ++seed) {
        Chessboard board;
        Lines tried = randomGame(
            board, seed, 390, [](const Chessboard&, const Move& m) { return isCapture(m) ? 0 : 1; },
            [](Chessboard& b) { return b.isDrawByInsufMat() && !b.isDeadByInsufMat(); });
        if (board.isDrawByInsufMat() && !board.isDeadByInsufMat()) game = tried;
    }
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(forceGame(game), Lines{game.back()});
}

TEST_F(MoveTextTest, EngineMoveThatEndsTheGamePrintsItsResultAgainOnEachTurn) {
    start();
    say({"nopost"});
    EXPECT_EQ(forceGame(words("f2f3 e7e5 g2g4")), Lines{"g2g4"});
    EXPECT_EQ(say({"go"}), (Lines{"move d8h4", "0-1 {Black mates}"}));
    // The engine is still on move: a further line only repeats the result.
    EXPECT_EQ(say({"hint"}), Lines{"0-1 {Black mates}"});
    EXPECT_EQ(say({"go"}), Lines{"0-1 {Black mates}"});
}

TEST_F(MoveTextTest, EngineDoesNotAnswerTheMoveThatMatesIt) {
    start();
    say({"nopost"});
    EXPECT_EQ(forceGame(words("e2e4 e7e5 f1c4 b8c6 d1h5 g8f6")), Lines{"g8f6"});
    EXPECT_EQ(say({"white", "h5f7"}), (Lines{"h5f7", "1-0 {White mates}"}));
}

TEST_F(MoveTextTest, ResignationFollowsTheSideTheEnginePlays) {
    // A threshold above the engine's starting scores makes it resign at the first test.
    folder.write("settings.ini", "resign=true\nresignVal=-5\n");
    start();
    say({"nopost"});
    EXPECT_EQ(say({"new", "e2e4"}), (Lines{"e2e4", "1-0 {Black resigns}"}));
    EXPECT_EQ(say({"new", "go"}), Lines{"0-1 {White resigns}"});
    EXPECT_EQ(say({"new", "force", "e2e4", "black", "e7e5"}),
              (Lines{"e2e4", "e7e5", "0-1 {White resigns}"}));
    // In force mode the engine plays no side and never resigns.
    EXPECT_EQ(say({"force", "g1f3"}), Lines{"g1f3"});
}

// The engine's scores, a queen and a rook down, are all below -5; the zeros that "new" left
// among its last three scores keep it from resigning until its third move.
TEST_F(MoveTextTest, ResignationWaitsForThreeLowScoresInARow) {
    folder.write("settings.ini", "resign=true\nresignVal=5\nuseBook=false\n");
    start();
    // Black gives up its queen (3. Nxg5) and a rook (5. Nxh7), then the engine takes Black.
    const std::string lost = "e2e4 e7e5 g1f3 d8g5 f3g5 h7h5 a2a3 h8h7 g5h7";
    Chessboard mirror;
    play(mirror, lost);
    say({"post"});
    EXPECT_EQ(forceGame(words(lost)), Lines{"g5h7"});
    Lines lines = say({"go"});
    std::string reply;  // White's move that the engine answers, none before its first
    for (int move = 1; move <= 3; ++move) {
        SCOPED_TRACE("the engine's move " + std::to_string(move));
        if (!reply.empty()) {
            ASSERT_FALSE(lines.empty()) << vog->transcript();
            EXPECT_EQ(lines.front(), reply);
            lines.erase(lines.begin());
        }
        const auto played = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("move ", 0) == 0;
        });
        ASSERT_NE(played, lines.begin()) << vog->transcript();
        ASSERT_NE(played, lines.end()) << vog->transcript();
        // The search's last line: depth, then the score in hundredths.
        const Lines last = words(*(played - 1));
        ASSERT_GE(last.size(), 2u) << *(played - 1);
        EXPECT_LT(std::stoi(last[1]), -500) << *(played - 1);
        playPrinted(mirror, played->substr(5));
        ASSERT_EQ(resultLine(mirror), "");
        const Lines after(played + 1, lines.end());
        ASSERT_EQ(after, move == 3 ? Lines{"1-0 {Black resigns}"} : Lines{});
        if (move < 3) {
            reply = safeMove(mirror);
            lines = say({reply});
        }
    }
}

TEST_F(MoveTextTest, BoardFullOfMovesRefusesMoreAndStaysSound) {
    start();
    say({"nopost"});
    // Piece moves with a pawn move now and then, so that no draw rule ends the game.
    Chessboard mirror;
    Lines game;
    for (unsigned seed = 1; seed < 50 && game.size() < Chessboard::kMaxMoves; ++seed) {
        while (!mirror.movelist.empty())
            mirror.undoMove();
        game = randomGame(
            mirror, seed, Chessboard::kMaxMoves,
            [](const Chessboard& b, const Move& m) {
                if (isCapture(m)) return 3;
                if (isPawn(m)) return quietPlies(b) >= 60 ? 0 : 2;
                return 1;
            },
            [](Chessboard& b) {
                return b.movelist.size() == Chessboard::kMaxMoves && resultLine(b).empty();
            });
    }
    ASSERT_EQ(game.size(), static_cast<std::size_t>(Chessboard::kMaxMoves));
    ASSERT_EQ(resultLine(mirror), "");
    const Lines allButLast(game.begin(), game.end() - 1);
    EXPECT_EQ(forceGame(allButLast), Lines{allButLast.back()});

    // The engine plays White: Black's move fills the board and leaves no room for an answer.
    Lines lines = say({"black", game.back()});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(lines[0], game.back());
    EXPECT_EQ(lines[1].rfind("Error (", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - game.back().size() - 3), "): " + game.back());

    const std::string more = coordinates(*mirror.legalMoves().front());
    // The echo and the refusal, nothing else.
    lines = say({"force", more});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    EXPECT_EQ(lines[0], more);
    EXPECT_EQ(lines[1].rfind("Illegal move (", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - more.size() - 3), "): " + more);

    lines = say({"go"});
    ASSERT_EQ(lines.size(), 1u) << vog->transcript();
    EXPECT_EQ(lines[0].rfind("Error (", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 5), "): go");

    // One move taken back leaves room for the engine's.
    mirror.undoMove();
    lines = say({"undo", "go"});
    ASSERT_FALSE(lines.empty()) << vog->transcript();
    ASSERT_EQ(lines[0].rfind("move ", 0), 0u) << lines[0];
    playPrinted(mirror, lines[0].substr(5));
    const std::string result = resultLine(mirror);
    EXPECT_EQ(lines, result.empty() ? Lines{lines[0]} : (Lines{lines[0], result}));

    // A new game starts from an empty list.
    Chessboard fresh;
    play(fresh, "e2e4");
    lines = say({"new", "e2e4"});
    ASSERT_EQ(lines.size(), 2u) << vog->transcript();
    playPrinted(fresh, lines[1].substr(5));
}

TEST_F(MoveTextTest, BookMovesEnterTheGameAsTheBoardsOwnMoves) {
    // Each probe rewrites the book's one record: the game must keep moves of its own.
    writeBook({{"", "e2e4"}, {"e2e4 e7e5", "g1f3"}});
    start();
    say({"nopost", "new"});
    EXPECT_EQ(say({"go"}), Lines{"move e2e4"});
    EXPECT_EQ(say({"e7e5"}), (Lines{"e7e5", "move g1f3"}));
    Chessboard board;
    const std::string startKey = "pawnhash=" + std::to_string(Hashtable64::pawnHashKey(board));
    EXPECT_EQ(say({"force", "undo", "undo", "undo", "phash"}), Lines{startKey});
    EXPECT_EQ(say(words("e2e4 e7e5 g1f3 b8c6")), words("e2e4 e7e5 g1f3 b8c6"));
}

}  // namespace
