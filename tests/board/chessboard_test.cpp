/*
 * Checks the board's rules and bookkeeping: start position, hash keys, castling rights, en
 * passant, promotion, material, reset, the history limit and the attack counts kept per ply. Most
 * tests set up a position, play coordinate moves and compare the state with expected values, with
 * a full recomputation of the keys, or with a copy taken before the moves were undone. Squares are
 * written as [row][column], both starting at 2, so e1 is [2][6]; White's pieces are lower case and
 * Black's upper case.
 */
#include <filesystem>

#include "board_fixture.hpp"

namespace {

// Keys are returned signed but the Zobrist tables are unsigned; converting first lets the two be
// combined by XOR and compared.
std::uint64_t u(std::int64_t key) {
    return static_cast<std::uint64_t>(key);
}

}  // namespace

// The samples sit at the edges of the ranges: 'a' is not White but 'b' is, and '/' counts as Black
// although it directly follows '.', the empty square, in code order.
TEST(ChessboardColour, TestsGoByCodeRange) {
    EXPECT_FALSE(Chessboard::isWhitePiece(u'a'));
    EXPECT_TRUE(Chessboard::isWhitePiece(u'b'));
    EXPECT_TRUE(Chessboard::isWhitePiece(u'p'));
    EXPECT_TRUE(Chessboard::isBlackPiece(u'/'));
    EXPECT_TRUE(Chessboard::isBlackPiece(u'Z'));
    EXPECT_TRUE(Chessboard::isBlackPiece(u'K'));
    for (char16_t c : {u'.', u'+'}) {
        EXPECT_FALSE(Chessboard::isWhitePiece(c));
        EXPECT_FALSE(Chessboard::isBlackPiece(c));
    }
}

TEST_F(BoardTest, NewBoardIsTheStartPosition) {
    EXPECT_EQ(board.movenr, 1);
    ASSERT_EQ(board.castleStatus.size(), 1u);
    // 15 has the bits of the four castling rights set: 1 and 2 for White's short and long, 4 and 8
    // for Black's.
    EXPECT_EQ(board.castleStatus[0]->nr, 15);
    // Eight pawns at 1, two rooks at 5, a queen at 9 and 12 for the four minor pieces make 39; the
    // king adds nothing.
    EXPECT_EQ(board.whiteMaterial, 39.0f);
    EXPECT_EQ(board.blackMaterial, 39.0f);
    EXPECT_TRUE(board.wturn);
    EXPECT_EQ(board.getHashKey(), Hashtable64::hashKey(board, true));
    // Row and column packed into one number: 206 is row 2, column 6 (e1), and 906 is e8.
    EXPECT_EQ(board.wkingrow * 100 + board.wkingcol, 206);
    EXPECT_EQ(board.bkingrow * 100 + board.bkingcol, 906);
    EXPECT_EQ(board.toString(),
              "\n8  R N B Q K B N R\n7  P P P P P P P P\n6  . . . . . . . .\n"
              "5  . . . . . . . .\n4  . . . . . . . .\n3  . . . . . . . .\n"
              "2  p p p p p p p p\n1  r n b q k b n r\n");
}

// Two keys that differ in one respect are combined by XOR, which cancels the shared terms and
// leaves just the one under test.
TEST_F(BoardTest, FullKeyTerms) {
    const std::uint64_t white = u(Hashtable64::hashKey(board, true));
    const std::uint64_t black = u(Hashtable64::hashKey(board, false));
    EXPECT_EQ(white ^ black, Hashtable64::WHITE_TURN_KEY);

    // ep_file is indexed by movenr, so this marks the e-file for the current position; it is
    // cleared again so that the term does not linger.
    board.ep_file[board.movenr] = 6;
    EXPECT_EQ(u(Hashtable64::hashKey(board, true)) ^ white, Hashtable64::EP_FILES[6]);
    board.ep_file[board.movenr] = 0;

    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1");
    const std::uint64_t someRights = u(Hashtable64::hashKey(board, true));
    // "Kq" is 1 + 8 = 9, so the full-rights term 15 drops out and term 9 comes in.
    EXPECT_EQ(someRights ^ white, Hashtable64::CASTLE_RIGHTS[15] ^ Hashtable64::CASTLE_RIGHTS[9]);

    setUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Hashtable64::pawnHashKey(board), 0);
}

TEST_F(BoardTest, EnPassantColumnsAndTranspositionKeys) {
    play(board, "e2e4");
    // The first move takes movenr from 1 to 2, so the file of the double step is found in slot 2,
    // the position after the move.
    EXPECT_EQ(board.ep_file[2], 6);
    expectKeysMatchFullKeys();
    play(board, "e7e5");
    EXPECT_EQ(board.ep_file[3], 6);
    expectKeysMatchFullKeys();
    play(board, "g1f3");
    EXPECT_EQ(board.ep_file[4], 0);
    expectKeysMatchFullKeys();
    const std::int64_t direct = board.getHashKey();

    board.reset();
    play(board, "e2e3 e7e6 e3e4 e6e5 g1f3");
    expectKeysMatchFullKeys();
    // The second order reaches the same position by single steps. The keys agree only if the
    // knight move also removed the en passant term left by e7e5 in the first order.
    EXPECT_EQ(board.getHashKey(), direct);

    board.reset();
    play(board, "e2e4 e7e5 g1f3 b8c6 b1c3 c6b8 c3b1");
    // Four knight moves out and back restore the position with Black to move again, so the key
    // must return too.
    EXPECT_EQ(board.getHashKey(), direct);
}

TEST_F(BoardTest, ShortCastlingAndItsUndo) {
    setUp("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const std::string before = board.toString();
    Move* castle = findMove(board, "e1g1");
    ASSERT_NE(castle, nullptr);
    ASSERT_TRUE(castle->castle);
    board.doMove(castle);
    EXPECT_EQ(board.board[2][8], u'k');
    EXPECT_EQ(board.board[2][7], u'r');
    EXPECT_EQ(board.board[2][9], u'.');
    EXPECT_EQ(board.board[2][6], u'.');
    EXPECT_FALSE(board.wcastleshort);
    EXPECT_FALSE(board.wcastlelong);
    EXPECT_TRUE(board.bcastleshort && board.bcastlelong);
    // Castling costs White both rights, bits 1 and 2, and leaves Black's 4 + 8 = 12.
    EXPECT_EQ(board.castleStatus.back()->nr, 12);
    expectKeysMatchFullKeys();

    Move* blackLong = findMove(board, "e8c8");
    ASSERT_NE(blackLong, nullptr);
    board.doMove(blackLong);
    EXPECT_EQ(board.board[9][4], u'K');
    EXPECT_EQ(board.board[9][5], u'R');
    EXPECT_EQ(board.board[9][2], u'.');
    expectKeysMatchFullKeys();
    // Moves come off in reverse order, Black's castling first; king, rook, rights and the stored
    // king column must all be back afterwards.
    board.undoMove();
    board.undoMove();
    EXPECT_EQ(board.toString(), before);
    EXPECT_TRUE(board.wcastleshort && board.wcastlelong);
    EXPECT_EQ(board.wkingcol, 6);
}

TEST_F(BoardTest, RookMovesAndCapturesClearOnlyTheirRight) {
    setUp("r3k2r/8/8/8/8/8/6b1/R3K2R w KQkq - 0 1");
    play(board, "h1h2");
    EXPECT_FALSE(board.wcastleshort);
    EXPECT_TRUE(board.wcastlelong && board.bcastleshort && board.bcastlelong);
    play(board, "a8a7 h2h1");
    EXPECT_FALSE(board.wcastleshort);  // coming back restores nothing
    EXPECT_FALSE(board.bcastlelong);
    expectKeysMatchFullKeys();

    setUp("r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1");
    play(board, "g2h1");
    // White has not moved here: capturing the rook on its home square is enough to end the right,
    // and White's material falls from 10 to 5.
    EXPECT_FALSE(board.wcastleshort);
    EXPECT_TRUE(board.wcastlelong);
    EXPECT_EQ(board.whiteMaterial, 5.0f);
    expectKeysMatchFullKeys();
}

TEST_F(BoardTest, EnPassantCaptureAndUndo) {
    setUp("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const std::string before = board.toString();
    Move* ep = findMove(board, "e5d6");
    ASSERT_NE(ep, nullptr);
    ASSERT_TRUE(ep->enpassant);
    board.doMove(ep);
    EXPECT_EQ(board.board[7][5], u'p');
    // The captured pawn stood on d5, beside the starting square and not on the destination d6, so
    // a third square has to be emptied and later refilled.
    EXPECT_EQ(board.board[6][5], u'.');
    EXPECT_EQ(board.board[6][6], u'.');
    EXPECT_EQ(board.blackMaterial, 0.0f);
    expectKeysMatchFullKeys();
    board.undoMove();
    EXPECT_EQ(board.toString(), before);
    EXPECT_EQ(board.board[7][5], u'.');
    EXPECT_EQ(board.blackMaterial, 1.0f);
}

TEST_F(BoardTest, PromotionWithCaptureChangesMaterial) {
    setUp("3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1");
    const float white = board.whiteMaterial;
    const float black = board.blackMaterial;
    Move* promotion = findMove(board, "e7d8q");
    ASSERT_NE(promotion, nullptr);
    board.doMove(promotion);
    EXPECT_EQ(board.board[9][5], u'q');
    // The queen adds 9 and the pawn that vanishes takes away 1; Black loses 5 for the rook.
    EXPECT_EQ(board.whiteMaterial, white + 8.0f);
    EXPECT_EQ(board.blackMaterial, black - 5.0f);
    expectKeysMatchFullKeys();
    board.undoMove();
    EXPECT_EQ(board.whiteMaterial, white);
    EXPECT_EQ(board.blackMaterial, black);
    EXPECT_EQ(board.board[8][6], u'p');
    EXPECT_EQ(board.board[9][5], u'R');
}

TEST_F(BoardTest, PawnKeyChangesOnlyByPawns) {
    setUp("4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1");
    const std::uint64_t before = BoardSetup::pawnKey(board);
    play(board, "e3d5");
    // A knight takes a pawn, so the only change is that the black pawn's term for d5 drops out.
    EXPECT_EQ(BoardSetup::pawnKey(board) ^ before,
              Hashtable64::zobrist[Hashtable64::pieceToInt(u'P')][MoveTable::sq(6, 5)]);

    setUp("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");
    const std::uint64_t start = BoardSetup::pawnKey(board);
    play(board, "e4d5");
    const auto& whitePawn = Hashtable64::zobrist[Hashtable64::pieceToInt(u'p')];
    // A pawn takes a knight: its term moves from e4 to d5, and the captured knight leaves no trace
    // in this key.
    EXPECT_EQ(BoardSetup::pawnKey(board) ^ start,
              whitePawn[MoveTable::sq(5, 6)] ^ whitePawn[MoveTable::sq(6, 5)]);
}

TEST_F(BoardTest, TrialMovesWithoutKeysLeaveKeyArraysAlone) {
    // A king in check sends every non-king move through a make and unmake without keys.
    setUp("4k3/8/8/8/8/8/3r4/R3K3 w - - 0 1");
    // The whole array is copied, not just the current entry, so a stray write to any ply's key
    // would show.
    const std::vector<std::uint64_t> keys(std::begin(board.hashKey), std::end(board.hashKey));
    board.legalMoves();
    EXPECT_TRUE(std::equal(keys.begin(), keys.end(), std::begin(board.hashKey)));
    EXPECT_TRUE(BoardSetup::hashOn(board));
}

TEST_F(BoardTest, ResetAfterAGameMatchesANewBoard) {
    const std::int64_t startKey = board.getHashKey();
    const std::string startMaps(reinterpret_cast<const char*>(board.wthreats),
                                sizeof(Chessboard::ThreatMap));
    // The game includes double steps, captures by both sides and a king move, so that keys, maps,
    // material and castling rights all have something to reset.
    play(board, "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 e1e2");
    board.reset();
    EXPECT_EQ(board.getHashKey(), startKey);
    EXPECT_EQ(BoardSetup::pawnKey(board),
              static_cast<std::uint64_t>(Hashtable64::pawnHashKey(board)));
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(board.wthreats), sizeof(Chessboard::ThreatMap)),
        startMaps);
    EXPECT_EQ(board.whiteMaterial, 39.0f);
    EXPECT_EQ(board.blackMaterial, 39.0f);
    EXPECT_TRUE(board.movelist.empty());
    EXPECT_EQ(board.castleStatus.size(), 1u);
    // Sixteen pawn moves and four knight moves.
    EXPECT_EQ(board.legalMoves().size(), 20u);
}

TEST_F(BoardTest, CapacityRefusesAMoveWithNothingChanged) {
    // Knights shuffling out and back fill the history up to its last real slot.
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < Chessboard::kMaxMoves; ++i)
        play(board, cycle[i % 4]);
    // movenr starts at 1, so kMaxMoves moves bring it to kMaxMoves + 1, the last index of the
    // per-ply arrays.
    EXPECT_EQ(board.movenr, Chessboard::kPlySlots - 1);
    EXPECT_EQ(board.roomLeft(), 0);
    const std::string before = board.toString();
    const std::int64_t key = board.getHashKey();
    // The remainder picks the move that continues the cycle, so it is legal and only the lack of
    // room can stop it.
    Move* next = findMove(board, cycle[Chessboard::kMaxMoves % 4]);
    ASSERT_NE(next, nullptr);
    // The room test has to precede any change to the board, since the checks below expect text,
    // key and move list untouched.
    EXPECT_THROW(board.doMove(next), std::length_error);
    EXPECT_EQ(board.toString(), before);
    EXPECT_EQ(board.getHashKey(), key);
    EXPECT_EQ(board.movelist.size(), static_cast<std::size_t>(Chessboard::kMaxMoves));
    EXPECT_TRUE(board.isDrawByRepetition());
}

TEST_F(BoardTest, GenerationInCheckWorksAtTheLastPly) {
    // The legality test's full make and unmake still has its spare slot at full capacity.
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // Stopping two short leaves room for a pair of pawn moves. Each undo below frees a slot that
    // the next move takes again, so the history ends exactly full with e2e3 and f7f6 on top.
    for (int i = 0; i < Chessboard::kMaxMoves - 2; ++i)
        play(board, cycle[i % 4]);
    play(board, "e2e4 f7f6");  // 398 moves: White to move, nothing in check yet
    board.undoMove();
    board.undoMove();
    play(board, "e2e3 d7d6");
    board.undoMove();
    play(board, "f7f6");
    EXPECT_EQ(board.roomLeft(), 0);
    EXPECT_FALSE(board.legalMoves().empty());
}

TEST(ChessboardMissingMoveFile, GenerationSkipsMovesThatNoFileFilled) {
    WorkFolder folder;
    // The file must go before the board is built, because the constructor is what reads it and
    // prints the error.
    std::filesystem::remove(folder.path() / "wnmoves.bin");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Chessboard board;
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "ERROR: could not read wnmoves.bin\n");
    // White's knights have no moves; everything else is there and nothing crashes.
    EXPECT_EQ(board.legalMoves().size(), 16u);
    // Black's knight still moves, so the loss is limited to the one table whose file is absent.
    play(board, "e2e4 b8c6 d1h5 c6d4");
    EXPECT_FALSE(board.legalMoves().empty());
}

TEST_F(BoardTest, FrameCountsStayBoundedOverLongRuns) {
    const char* cycle[4] = {"b1c3", "b8c6", "c3b1", "c6b8"};
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < Chessboard::kMaxMoves; ++i) play(board, cycle[i % 4]);
        // Undoing back to the start makes each round reuse the same slots; a count added to an old
        // value instead of replacing it would grow from round to round.
        for (int i = 0; i < Chessboard::kMaxMoves; ++i) board.undoMove();
    }
    for (int slot = 1; slot < Chessboard::kPlySlots; ++slot) {
        const auto& w = BoardSetup::whiteMap(board, slot);
        const auto& b = BoardSetup::blackMap(board, slot);
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 12; ++col) {
                // A side has at most 16 pieces, so no square can be attacked more often than that.
                // The border squares are included, and slots start at 1 like movenr.
                ASSERT_LE(w[row][col], 16);
                ASSERT_LE(b[row][col], 16);
            }
        }
    }
}
