// Legal move generation in its fixed order: en passant, castling, then a square scan from
// a1 to h8. The protocol's fallback move, move parsing and move ordering rely on that order.
#include <bit>
#include <cstdint>
#include <stdexcept>

#include "board/chessboard.hpp"
#include "board/directions.hpp"

using namespace directions;

// Both legalMoves overloads run this one generator, each with its own callback, so they see the
// same candidates in the same order. Apart from castling and king steps, which look at the attack
// maps, candidates only obey how the pieces move, and the flag passed along says whether
// checkAfterMove still has to decide. The callback may run that test in the middle of the scan: it
// puts the move on the board array alone and takes it back before returning, so the board, maps
// and masks read here stay valid.
template <typename Emit>
void Chessboard::generateCandidates(Emit&& emitMove) {
    MoveTable& table = *movetable;
    // The pre-filter of the legality test depends on the move's origin alone (en passant
    // aside), so it is decided once per piece and handed on with each of its moves.
    const bool inCheck = isCheck();
    const std::int32_t(*enemyThreats)[12] = wturn ? bthreats : wthreats;
    const int kr = wturn ? wkingrow : bkingrow;
    const int kc = wturn ? wkingcol : bkingcol;
    // A piece can uncover its king only if it is attacked itself and shares a row, column or
    // diagonal with the king. With the king on (2, 6), a piece on (5, 3) qualifies when attacked,
    // since 5 + 3 = 2 + 6. While either king is in check every move goes to the exact test.
    auto screened = [&](int row, int col) {
        return inCheck ||
               (enemyThreats[row][col] != 0 &&
                (col == kc || row == kr || row - col == kr - kc || row + col == kr + kc));
    };
    // emit reads this by reference, so it must be set for the origin square before that square's
    // moves are emitted.
    bool suspect = false;
    // A lookup finds nothing only where a move file failed to load; such a move is skipped.
    auto emit = [&emitMove, &suspect](Move* m) {
        if (m != nullptr) emitMove(m, suspect || m->enpassant);
    };

    if (movenr > 2) {
        // En passant empties two squares of one row, so a line to the king can open that the
        // origin square alone does not reveal.
        suspect = true;
        const Move* last = movelist.back();
        if (wturn && last->piece == u'P' && last->orow == 8 && last->drow == 6) {
            // Beside an edge pawn one of these columns is 1 or 10, a frame square whose '+'
            // matches no pawn.
            for (int col : {last->dcol - 1, last->dcol + 1}) {
                if (board[6][col] == u'p') emit(table.getEnPassant(true, col, last->dcol));
            }
        } else if (!wturn && last->piece == u'p' && last->orow == 3 && last->drow == 5) {
            for (int col : {last->dcol - 1, last->dcol + 1}) {
                if (board[5][col] == u'P') emit(table.getEnPassant(false, col, last->dcol));
            }
        }
    }

    // The king's start, transit and target squares must all be unattacked. The rook's square is
    // not looked at, so the castling flags have to be right.
    if (wturn && board[2][6] == u'k') {
        suspect = screened(2, 6);
        if (wcastleshort && board[2][7] == u'.' && board[2][8] == u'.' && bthreats[2][6] == 0 &&
            bthreats[2][7] == 0 && bthreats[2][8] == 0) {
            emit(table.getCastle(true, true));
        }
        // Column 3 must be empty for the rook to pass but may be attacked, because the king only
        // travels from column 6 to 4.
        if (wcastlelong && board[2][3] == u'.' && board[2][4] == u'.' && board[2][5] == u'.' &&
            bthreats[2][6] == 0 && bthreats[2][5] == 0 && bthreats[2][4] == 0) {
            emit(table.getCastle(true, false));
        }
    }
    if (!wturn && board[9][6] == u'K') {
        suspect = screened(9, 6);
        if (bcastleshort && board[9][7] == u'.' && board[9][8] == u'.' && wthreats[9][6] == 0 &&
            wthreats[9][7] == 0 && wthreats[9][8] == 0) {
            emit(table.getCastle(false, true));
        }
        if (bcastlelong && board[9][3] == u'.' && board[9][4] == u'.' && board[9][5] == u'.' &&
            wthreats[9][6] == 0 && wthreats[9][5] == 0 && wthreats[9][4] == 0) {
            emit(table.getCastle(false, false));
        }
    }

    auto ray = [&](int row, int col, char16_t piece, int dRow, int dCol) {
        // canMoveTo is false on the frame and on own pieces, which ends the ray without a bounds
        // test; an enemy piece is emitted as a capture before the break.
        for (int r = row + dRow, c = col + dCol; canMoveTo(r, c); r += dRow, c += dCol) {
            emit(table.getMove(row, col, r, c, piece, board[r][c]));
            if (board[r][c] != u'.') break;
        }
    };

    // The mover's squares in scan order, lowest bit first.
    std::uint64_t own = wturn ? whitePieces : blackPieces;
    // own is a copy, and own & (own - 1) clears its lowest set bit. Index 12, for example, gives
    // row 3 and column 6.
    for (; own != 0; own &= own - 1) {
        const int index = std::countr_zero(own);
        const int row = 2 + index / 8;
        const int col = 2 + index % 8;
        const char16_t piece = board[row][col];
        suspect = screened(row, col);
        switch (piece) {
            case u'r':
            case u'R':
                for (const auto& d : kRookRays)
                    ray(row, col, piece, d[0], d[1]);
                break;
            case u'b':
            case u'B':
                for (const auto& d : kBishopRays)
                    ray(row, col, piece, d[0], d[1]);
                break;
            case u'q':
            case u'Q':
                for (const auto& d : kRookRays)
                    ray(row, col, piece, d[0], d[1]);
                for (const auto& d : kBishopRays)
                    ray(row, col, piece, d[0], d[1]);
                break;
            case u'n':
            case u'N':
                for (const auto& s : kKnightSteps) {
                    const int r = row + s[0];
                    const int c = col + s[1];
                    // A jump from the edge lands at most two squares outside, still within the
                    // frame.
                    if (canMoveTo(r, c)) emit(table.getMove(row, col, r, c, piece, board[r][c]));
                }
                break;
            case u'k':
            case u'K':
                for (const auto& s : kKingSteps) {
                    const int r = row + s[0];
                    const int c = col + s[1];
                    // A checking slider's ray stops at the king, so the square behind the king can
                    // show a count of 0 here. The exact test catches that step, since suspect is
                    // true during check.
                    if (canMoveTo(r, c) && enemyThreats[r][c] == 0) {
                        emit(table.getMove(row, col, r, c, piece, board[r][c]));
                    }
                }
                break;
            case u'p':
            case u'P': {
                const bool white = piece == u'p';
                const int step = white ? 1 : -1;
                const int r = row + step;
                // '.' and '+' belong to neither side, so captures need no separate test for empty
                // squares or the board's edge.
                auto enemy = [white](char16_t c) {
                    return white ? isBlackPiece(c) : isWhitePiece(c);
                };
                // One step short of the last row, each reachable target yields four moves, queen
                // first.
                if (row == (white ? 8 : 3)) {
                    static constexpr char16_t kWhite[4] = {u'q', u'r', u'n', u'b'};
                    static constexpr char16_t kBlack[4] = {u'Q', u'R', u'N', u'B'};
                    const char16_t* letters = white ? kWhite : kBlack;
                    auto promote = [&](int c, char16_t capture) {
                        for (int j = 0; j < 4; ++j) {
                            emit(table.getPawnMove(row, col, r, c, piece, capture, letters[j]));
                        }
                    };
                    if (board[r][col] == u'.') promote(col, u'.');
                    if (enemy(board[r][col - 1])) promote(col - 1, board[r][col - 1]);
                    if (enemy(board[r][col + 1])) promote(col + 1, board[r][col + 1]);
                } else {
                    if (board[r][col] == u'.') {
                        emit(table.getPawnMove(row, col, r, col, piece, u'.', u'.'));
                        // Nested in the single step, so a pawn blocked directly in front cannot
                        // jump; for White this is row 3 to row 5.
                        if (row == (white ? 3 : 8) && board[r + step][col] == u'.') {
                            emit(table.getPawnMove(row, col, r + step, col, piece, u'.', u'.'));
                        }
                    }
                    for (int c : {col - 1, col + 1}) {
                        if (enemy(board[r][c])) {
                            emit(table.getPawnMove(row, col, r, c, piece, board[r][c], u'.'));
                        }
                    }
                }
                break;
            }
            default:
                break;
        }
    }
}

std::vector<Move*> Chessboard::legalMoves() {
    std::vector<Move*> moves;
    moves.reserve(64);
    // The flag is ignored because isIllegal below repeats the pre-filter for each move.
    generateCandidates([&moves](Move* m, bool) { moves.push_back(m); });
    // Tested from the last candidate to the first, so a removal never disturbs the ones
    // still to be tested; the survivors keep their order.
    for (std::size_t i = moves.size(); i-- > 0;) {
        if (isIllegal(moves[i])) moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return moves;
}

int Chessboard::legalMoves(std::span<Move*> list) {
    movecount = 0;
    generateCandidates([this, list](Move* m, bool suspect) {
        // Unflagged moves are stored without a trial on the board, and illegal ones never take up
        // a slot.
        if (suspect && checkAfterMove(m)) return;
        store(list, m);
    });
    // store accepts a move in the last slot, so a list exactly filled by moves gets this far and
    // throws here.
    if (static_cast<std::size_t>(movecount) >= list.size()) {
        throw std::out_of_range("legalMoves: no room for the list's terminator");
    }
    list[static_cast<std::size_t>(movecount)] = nullptr;
    return movecount;
}

void Chessboard::listFull() const {
    // store calls this before writing, so movecount is the number of moves already in the list.
    throw std::out_of_range("addMove: move list full at " + std::to_string(movecount));
}
