/*
 * Plays moves on a bordered board and takes them back, keeping threat maps, position keys,
 * castling rights, en passant file and material in step with the letters. White's pieces are lower
 * case and Black's upper case, and the playing squares are rows and columns 2 to 9. doMove writes
 * the new ply's state into the next slot of the per-ply arrays, indexed through movenr, and leaves
 * the older slots alone. undoMove therefore restores the letters and steps back to the earlier
 * slot instead of recomputing maps and keys. Moves must be undone in reverse order, since the last
 * entry of movelist is the one taken back.
 */
#include "board/chessboard.hpp"

#include <emmintrin.h>
#include <cstring>
#include <stdexcept>

#include "board/hashtable64.hpp"

namespace {

constexpr char16_t kBackRank[8] = {u'r', u'n', u'b', u'q', u'k', u'b', u'n', u'r'};

// In 64-byte pieces, which compile to vector moves; a string move instruction has a start-up
// cost that is large for a copy this short.
void copyMap(std::int32_t (*to)[12], const std::int32_t (*from)[12]) {
    auto* d = reinterpret_cast<unsigned char*>(to);
    const auto* s = reinterpret_cast<const unsigned char*>(from);
    // The loop copies whole 64-byte pieces, so a map size that is not a multiple of 64 would make
    // it run past the end.
    static_assert(sizeof(Chessboard::ThreatMap) % 64 == 0);
    // Unrolled: the loop's own count and branch cost a third as much as the copies.
#pragma GCC unroll 16
    for (std::size_t i = 0; i < sizeof(Chessboard::ThreatMap); i += 64)
        std::memcpy(d + i, s + i, 64);
}

bool isPawn(char16_t c) {
    return c == u'p' || c == u'P';
}

}  // namespace

// The extra slot is needed because movenr starts at 1 and doMove writes slot movenr + 1, which may
// be as high as kPlySlots.
Chessboard::Chessboard()
    : oldwthreats(new ThreatMap[kPlySlots + 1]()), oldbthreats(new ThreatMap[kPlySlots + 1]()) {
    // Reserving first keeps the records in place while they are added, since cStats holds pointers
    // to them. The bits of i are the four rights: 5 gives wsc and bsc set, wlc and blc clear.
    cStatsStore.reserve(16);
    for (int i = 0; i < 16; ++i) {
        cStats[i] = &cStatsStore.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1, (i >> 3) & 1, i);
    }
    movetable = std::make_unique<MoveTable>();
    hash = true;
    movelist.reserve(kPlySlots);
    castleStatus.reserve(kPlySlots + 1);
    wthreats = oldwthreats[1];
    bthreats = oldbthreats[1];
    setUpStartPosition();
    findThreats();
    castleStatus.push_back(cStats[15]);
    // Keys are stored at movenr - 1, while the maps and ep_file use movenr itself, so the first
    // position has its keys in slot 0 and its maps in slot 1.
    hashKey[0] = static_cast<std::uint64_t>(Hashtable64::hashKey(*this, wturn));
    pawnHashKey[0] = static_cast<std::uint64_t>(Hashtable64::pawnHashKey(*this));
    ep_file[0] = 0;
    countMaterial();
}

// Fills everything with the border mark first, then overwrites the inner squares. Square a1 is row
// 2, column 2, and e1, the white king's square, is row 2, column 6.
void Chessboard::setUpStartPosition() {
    for (auto& row : board) {
        for (auto& cell : row)
            cell = u'+';
    }
    for (int col = 2; col <= 9; ++col) {
        board[2][col] = kBackRank[col - 2];
        board[3][col] = u'p';
        for (int row = 4; row <= 7; ++row)
            board[row][col] = u'.';
        board[8][col] = u'P';
        board[9][col] = upperLetter(kBackRank[col - 2]);
    }
    wturn = true;
    wcastleshort = wcastlelong = bcastleshort = bcastlelong = true;
    movenr = 1;
    wkingrow = 2;
    wkingcol = 6;
    bkingrow = 9;
    bkingcol = 6;
}

// Sums both sides afresh from the letters. updateMaterial afterwards only applies the difference
// each move makes.
void Chessboard::countMaterial() {
    whiteMaterial = 0.0f;
    blackMaterial = 0.0f;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            const char16_t c = board[row][col];
            if (isWhitePiece(c)) {
                whiteMaterial += pieceVal(c);
            } else if (isBlackPiece(c)) {
                blackMaterial += pieceVal(c);
            }
        }
    }
}

void Chessboard::reset() {
    setUpStartPosition();
    findThreats();
    movelist.clear();
    castleStatus.clear();
    castleStatus.push_back(cStats[15]);
    countMaterial();
    std::fill(std::begin(ep_file), std::end(ep_file), 0);
}

// Starts at row 9 so that Black's side is on top; the printed rank is the row less one, so row 9
// is labelled 8.
std::string Chessboard::toString() const {
    std::string text;
    for (int row = 9; row >= 2; --row) {
        text += '\n';
        text += static_cast<char>('0' + (row - 1));
        text += ' ';
        for (int col = 2; col <= 9; ++col) {
            text += ' ';
            text += letterText(board[row][col]);
        }
    }
    text += '\n';
    return text;
}

// Changes squares through setSquare, so that the maps follow each step. Castling to column 4
// brings the rook from column 2 to 5, otherwise from 9 to 7. An en passant victim stands on the
// mover's origin row: for e5d6 the pawn goes from row 6, column 6 to row 7, column 5, and the
// square emptied is row 6, column 5.
void Chessboard::placeWithMaps(const Move* m, bool whiteMoves) {
    setSquare(m->orow, m->ocol, u'.');
    if (m->promote && !m->castle) {
        setSquare(m->drow, m->dcol, m->promotion);
    } else if (m->castle) {
        setSquare(m->drow, m->dcol, m->piece);
        const char16_t rook = whiteMoves ? u'r' : u'R';
        if (m->dcol == 4) {
            setSquare(m->drow, 2, u'.');
            setSquare(m->drow, 5, rook);
        } else {
            setSquare(m->drow, 9, u'.');
            setSquare(m->drow, 7, rook);
        }
    } else if (m->enpassant) {
        setSquare(m->drow, m->dcol, m->piece);
        setSquare(m->orow, m->dcol, u'.');
    } else {
        setSquare(m->drow, m->dcol, m->piece);
    }
}

// Makes the same letter changes as placeWithMaps but writes the board directly, so maps and side
// masks keep their old contents. A change to how one of them places a move belongs in the other
// too.
void Chessboard::placeOnBoard(const Move* m, bool whiteMoves) {
    board[m->orow][m->ocol] = u'.';
    if (m->promote && !m->castle) {
        board[m->drow][m->dcol] = m->promotion;
    } else if (m->castle) {
        board[m->drow][m->dcol] = m->piece;
        const char16_t rook = whiteMoves ? u'r' : u'R';
        if (m->dcol == 4) {
            board[m->drow][2] = u'.';
            board[m->drow][5] = rook;
        } else {
            board[m->drow][9] = u'.';
            board[m->drow][7] = rook;
        }
    } else if (m->enpassant) {
        board[m->drow][m->dcol] = m->piece;
        board[m->orow][m->dcol] = u'.';
    } else {
        board[m->drow][m->dcol] = m->piece;
    }
}

// Reverses the letters only. Putting m->piece back on the origin also turns a promoted piece into
// its pawn again, and a move without capture carries '.' as its capture, so writing that back
// empties the target.
void Chessboard::liftFromBoard(const Move* m, bool whiteMoved) {
    board[m->orow][m->ocol] = m->piece;
    if (m->castle) {
        board[m->drow][m->dcol] = u'.';
        const char16_t rook = whiteMoved ? u'r' : u'R';
        if (m->dcol == 4) {
            board[m->drow][2] = rook;
            board[m->drow][5] = u'.';
        } else {
            board[m->drow][9] = rook;
            board[m->drow][7] = u'.';
        }
    } else if (m->enpassant) {
        board[m->drow][m->dcol] = u'.';
        board[m->orow][m->dcol] = m->capture;
    } else {
        board[m->drow][m->dcol] = m->capture;
    }
}

// Rights are only ever taken away here: by a king move, by a rook leaving its corner or by its
// capture there. A black rook going from h8 to h1 and taking the rook there costs both short
// rights, so 15 becomes 2 + 8 = 10. A record is pushed even when nothing changed, because undoMove
// pops one per move.
void Chessboard::updateCastlingRights(const Move* m) {
    const CastleStatus* before = castleStatus.back();
    const char16_t p = m->piece;
    const char16_t c = m->capture;
    auto rookGone = [m, p, c](char16_t rook, int row, int col) {
        return (p == rook && m->orow == row && m->ocol == col) ||
               (c == rook && m->drow == row && m->dcol == col);
    };
    if (before->wsc == 1 && (p == u'k' || rookGone(u'r', 2, 9))) wcastleshort = false;
    if (before->wlc == 1 && (p == u'k' || rookGone(u'r', 2, 2))) wcastlelong = false;
    if (before->bsc == 1 && (p == u'K' || rookGone(u'R', 9, 9))) bcastleshort = false;
    if (before->blc == 1 && (p == u'K' || rookGone(u'R', 9, 2))) bcastlelong = false;
    const int nr =
        int{wcastleshort} + 2 * int{wcastlelong} + 4 * int{bcastleshort} + 8 * int{bcastlelong};
    castleStatus.push_back(cStats[nr]);
}

// Both checks throw before anything is changed, so a refused move leaves the board as it was.
// Legality is not tested.
void Chessboard::doMove(Move* m) {
    if (m == nullptr) throw std::invalid_argument("doMove: no move");
    // A move made without keys may use the spare slot; real moves stop one short of it.
    if (movenr >= (hash ? kPlySlots - 1 : kPlySlots)) {
        throw std::length_error("doMove: the game has reached " + std::to_string(kMaxMoves) +
                                " moves, the board's capacity");
    }
    // The new ply starts from this ply's maps; the square changes keep them exact.
    copyMap(oldwthreats[movenr + 1], wthreats);
    copyMap(oldbthreats[movenr + 1], bthreats);
    // The pointers move to the new slot before any square changes, so the previous ply's maps stay
    // intact for undoMove.
    wthreats = oldwthreats[movenr + 1];
    bthreats = oldbthreats[movenr + 1];
    placeWithMaps(m, wturn);
    updateCastlingRights(m);
    if (m->piece == u'k') {
        wkingrow = m->drow;
        wkingcol = m->dcol;
    } else if (m->piece == u'K') {
        bkingrow = m->drow;
        bkingcol = m->dcol;
    }
    // The turn changes after the pieces are placed, which needs the mover's side, and before
    // updateKeys, which reads it as the side now to move.
    wturn = !wturn;
    ++movenr;
    movelist.push_back(m);
    const bool doubleStep = (m->piece == u'p' && m->drow == m->orow + 2) ||
                            (m->piece == u'P' && m->drow == m->orow - 2);
    // Holds the column of a pawn that has just advanced two rows, or 0; e2e4 stores 6. It is set
    // whether or not an enemy pawn could capture, and must be in place before updateKeys compares
    // it with the previous entry.
    ep_file[movenr] = doubleStep ? m->ocol : 0;
    if (hash) updateKeys(m);
    updateMaterial(m, +1);
}

// Expects movenr to be advanced already: the old keys are at movenr - 2 and the new ones go to
// movenr - 1. After the first move, movenr is 2, so slot 0 is read and slot 1 written.
void Chessboard::updateKeys(const Move* m) {
    // Every square the move changes takes its old piece out of the keys and its new one in;
    // the result equals the full keys of the new position.
    std::uint64_t key = hashKey[movenr - 2] ^ Hashtable64::WHITE_TURN_KEY;
    std::uint64_t pawnKey = pawnHashKey[movenr - 2];
    // XOR with the same number adds or removes a piece alike. Only pawns touch the pawn key, so a
    // promotion takes the pawn out of it and puts nothing in.
    auto flip = [&key, &pawnKey](char16_t piece, int row, int col) {
        const std::uint64_t k =
            Hashtable64::zobrist[Hashtable64::pieceToInt(piece)][MoveTable::sq(row, col)];
        key ^= k;
        if (isPawn(piece)) pawnKey ^= k;
    };
    flip(m->piece, m->orow, m->ocol);
    if (m->castle) {
        flip(m->piece, m->drow, m->dcol);
        // White to move now means Black castled.
        const char16_t rook = wturn ? u'R' : u'r';
        flip(rook, m->drow, m->dcol == 4 ? 2 : 9);
        flip(rook, m->drow, m->dcol == 4 ? 5 : 7);
    } else if (m->enpassant) {
        flip(m->piece, m->drow, m->dcol);
        flip(m->capture, m->orow, m->dcol);
    } else {
        if (m->capture != u'.') flip(m->capture, m->drow, m->dcol);
        flip(m->promote ? m->promotion : m->piece, m->drow, m->dcol);
    }
    const int oldFile = ep_file[movenr - 1];
    const int newFile = ep_file[movenr];
    if (oldFile != newFile) {
        if (oldFile > 0) key ^= Hashtable64::EP_FILES[oldFile];
        if (newFile > 0) key ^= Hashtable64::EP_FILES[newFile];
    }
    // updateCastlingRights has already pushed this move's record, so the last two entries are the
    // rights after and before it.
    const CastleStatus* now = castleStatus[castleStatus.size() - 1];
    const CastleStatus* before = castleStatus[castleStatus.size() - 2];
    if (now != before) {
        key ^= Hashtable64::CASTLE_RIGHTS[now->nr] ^ Hashtable64::CASTLE_RIGHTS[before->nr];
    }
    hashKey[movenr - 1] = key;
    pawnHashKey[movenr - 1] = pawnKey;
}

// Estimates the next key without making the move. It leaves out the rook's part in castling, lost
// castling rights and the file of a new double step, so the key differs from doMove's for such
// moves and agrees for the rest.
std::int64_t Chessboard::likelyKeyAfter(const Move* m) const {
    std::uint64_t key = hashKey[movenr - 1] ^ Hashtable64::WHITE_TURN_KEY;
    const auto z = [](char16_t piece, int row, int col) {
        return Hashtable64::zobrist[Hashtable64::pieceToInt(piece)][MoveTable::sq(row, col)];
    };
    key ^= z(m->piece, m->orow, m->ocol);
    if (m->capture != u'.') {
        key ^= z(m->capture, m->enpassant ? m->orow : m->drow, m->dcol);
    }
    key ^= z(m->promote ? m->promotion : m->piece, m->drow, m->dcol);
    if (ep_file[movenr] > 0) key ^= Hashtable64::EP_FILES[ep_file[movenr]];
    return static_cast<std::int64_t>(key);
}

void Chessboard::undoMove() {
    if (movelist.empty()) throw std::logic_error("undoMove: no move to take back");
    const Move* m = movelist.back();
    movelist.pop_back();
    // The list starts with one record and gains one per move, so with a move to take back there is
    // a second-last entry, holding the rights before it.
    const CastleStatus* before = castleStatus[castleStatus.size() - 2];
    wcastleshort = before->wsc == 1;
    wcastlelong = before->wlc == 1;
    bcastleshort = before->bsc == 1;
    bcastlelong = before->blc == 1;
    castleStatus.pop_back();
    if (m->piece == u'k') {
        wkingrow = m->orow;
        wkingcol = m->ocol;
    } else if (m->piece == u'K') {
        bkingrow = m->orow;
        bkingcol = m->ocol;
    }
    // White to move here means Black made the move.
    liftFromBoard(m, !wturn);
    // The letters were written back directly, so the side masks of every touched square are
    // refreshed, after all letters are in place. The maps need no such work, as the earlier slot
    // still holds them.
    refreshSideMasks(m->orow, m->ocol);
    refreshSideMasks(m->drow, m->dcol);
    if (m->enpassant) {
        refreshSideMasks(m->orow, m->dcol);
    } else if (m->castle) {
        refreshSideMasks(m->drow, m->dcol == 4 ? 2 : 9);
        refreshSideMasks(m->drow, m->dcol == 4 ? 5 : 7);
    }
    wturn = !wturn;
    --movenr;
    // Must follow the decrement, so that the slot chosen is that of the position returned to.
    wthreats = oldwthreats[movenr];
    bthreats = oldbthreats[movenr];
    updateMaterial(m, -1);
}

// A sign of +1 applies the move and -1 takes it back. The mover is read from the piece letter
// because wturn differs between the two callers. For a7b8q taking a rook, White gains a queen less
// a pawn and Black loses a rook.
void Chessboard::updateMaterial(const Move* m, int sign) {
    if (m->capture == u'.' && !m->promote) return;
    const bool whiteMover = isWhitePiece(m->piece);
    const float s = static_cast<float>(sign);
    if (m->promote) {
        const float gain = s * (pieceVal(m->promotion) - pieceVal(m->piece));
        (whiteMover ? whiteMaterial : blackMaterial) += gain;
    }
    if (m->capture != u'.') {
        (whiteMover ? blackMaterial : whiteMaterial) -= s * pieceVal(m->capture);
    }
}

// Sets one bit per pawn at 8 * rank + file, both counted from 0. A pawn on e2, row 3 and column 6,
// is rank 1 and file 4, so bit 12.
void Chessboard::pawnSquares(std::uint64_t& white, std::uint64_t& black) const {
    const __m128i whitePawn = _mm_set1_epi16(static_cast<short>(u'p'));
    const __m128i blackPawn = _mm_set1_epi16(static_cast<short>(u'P'));
    white = 0;
    black = 0;
    for (int rank = 0; rank < 8; ++rank) {
        // A rank's eight letters are 16 contiguous bytes: one compare per letter finds them.
        const __m128i letters =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&board[rank + 2][2]));
        const __m128i w = _mm_cmpeq_epi16(letters, whitePawn);
        const __m128i k = _mm_cmpeq_epi16(letters, blackPawn);
        // Packing narrows each 16-bit match to a byte, White's eight in the low half and Black's
        // in the high half, and the mask keeps one bit of each. White's full starting rank gives
        // 0x00FF, which lands in bits 8 to 15 of white.
        const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(w, k)));
        white |= std::uint64_t{bits & 0xFFu} << (8 * rank);
        black |= std::uint64_t{bits >> 8} << (8 * rank);
    }
}
