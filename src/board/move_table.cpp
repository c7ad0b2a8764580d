/*
 * Builds the castling and pawn moves in code, files each under its squares and its capture or
 * promotion index, and answers later requests by indexing alone. Lower-case letters are White's
 * pieces, upper-case Black's, and '.' means no capture; board rows and columns run from 2 to 9.
 * The constructor does all the filling, with the move files last. A square index out of range
 * throws, while a combination of letters that no table covers prints a message and yields null.
 */
#include "board/move_table.hpp"

#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// The position in these arrays is the index used in the tables, so the order must agree with
// captureIndex() and kOpponentCapture. The promotion arrays hold the mover's own case, the capture
// arrays the opponent's.
constexpr char16_t kWhiteCaptured[5] = {u'Q', u'R', u'N', u'B', u'P'};
constexpr char16_t kBlackCaptured[5] = {u'q', u'r', u'n', u'b', u'p'};
constexpr char16_t kWhitePromotion[4] = {u'q', u'r', u'n', u'b'};
constexpr char16_t kBlackPromotion[4] = {u'Q', u'R', u'N', u'B'};

// For index 64 in a table of 64 the message ends in "64 outside 0..63".
[[noreturn, gnu::cold, gnu::noinline]] void throwIndexOutOfRange(int index, int size) {
    throw std::out_of_range("move table index " + std::to_string(index) + " outside 0.." +
                            std::to_string(size - 1));
}

// Lookups run for every generated move; a bad index is a caller's fault, but it must never
// read outside a table. The throw stays out of line so that the check itself inlines.
inline int checkedIndex(int index, int size) {
    if (index < 0 || index >= size) [[unlikely]]
        throwIndexOutOfRange(index, size);
    return index;
}

// Last index of the promotion tables, or -1. The case must be the mover's: for White 'q' gives 0
// and 'Q' gives -1.
int promotionIndex(char16_t letter, bool white) {
    const char16_t* letters = white ? kWhitePromotion : kBlackPromotion;
    for (int j = 0; j < 4; ++j) {
        if (letters[j] == letter) return j;
    }
    return -1;
}

// Capture index when letter is a piece of the other colour than the mover, else -1.
int opponentCaptureIndex(char16_t letter, bool whiteMover) {
    const char16_t* letters = whiteMover ? kWhiteCaptured : kBlackCaptured;
    for (int k = 0; k < 5; ++k) {
        if (letters[k] == letter) return k;
    }
    return -1;
}

}  // namespace

// Ignores colour: 'N' and 'n' both give 2. Where the colour matters, opponentCaptureIndex() is
// used instead.
int MoveTable::captureIndex(char16_t letter) {
    switch (letter) {
        case u'Q':
        case u'q':
            return 0;
        case u'R':
        case u'r':
            return 1;
        case u'N':
        case u'n':
            return 2;
        case u'B':
        case u'b':
            return 3;
        case u'P':
        case u'p':
            return 4;
        default:
            return -1;
    }
}

MoveTable::MoveTable() {
    // A castling is recorded as the king's move alone, two columns from column 6 to 8 or 4.
    wsc = make(2, 6, 2, 8, u'k', u'.', u' ', false, false, true);
    wlc = make(2, 6, 2, 4, u'k', u'.', u' ', false, false, true);
    bsc = make(9, 6, 9, 8, u'K', u'.', u' ', false, false, true);
    blc = make(9, 6, 9, 4, u'K', u'.', u' ', false, false, true);
    // The order must match pieceTables below, since the two are paired by position. Pawn letters
    // are absent, so their byLetter entries stay null and getMove() refuses them.
    const char16_t letters[10] = {u'q', u'r', u'n', u'b', u'k', u'Q', u'R', u'N', u'B', u'K'};
    pieceTables = {{{&wqmoves, &wqcmoves, true},
                    {&wrmoves, &wrcmoves, true},
                    {&wnmoves, &wncmoves, true},
                    {&wbmoves, &wbcmoves, true},
                    {&wkmoves, &wkcmoves, true},
                    {&bqmoves, &bqcmoves, false},
                    {&brmoves, &brcmoves, false},
                    {&bnmoves, &bncmoves, false},
                    {&bbmoves, &bbcmoves, false},
                    {&bkmoves, &bkcmoves, false}}};
    for (int i = 0; i < 10; ++i)
        byLetter[letters[i]] = &pieceTables[static_cast<std::size_t>(i)];
    buildPawnMoves();
    buildPromotions();
    buildEnPassant();
    loadMoveFiles();
}

Move* MoveTable::make(int orow, int ocol, int drow, int dcol, char16_t piece, char16_t capture,
                      char16_t promotion, bool enpassant, bool promote, bool castle) {
    return &records.emplace_back(orow, ocol, drow, dcol, piece, capture, promotion, enpassant,
                                 promote, castle);
}

void MoveTable::buildPawnMoves() {
    // Row 8 is left out because a step from there reaches row 9 and promotes; buildPromotions()
    // covers it.
    for (int orow = 3; orow <= 7; ++orow) {
        for (int ocol = 2; ocol <= 9; ++ocol) {
            wNormalPawnMoves[orow][ocol] =
                make(orow, ocol, orow + 1, ocol, u'p', u'.', u' ', false, false, false);
            if (orow == 3) {
                wDoubleAdvancePawnMoves[ocol] =
                    make(3, ocol, 5, ocol, u'p', u'.', u' ', false, false, false);
            }
            for (int k = 0; k < 5; ++k) {
                for (int dcol : {ocol - 1, ocol + 1}) {
                    // Pawns on an edge column have one capture square. From row 3, column 2, only
                    // column 3 remains, filed under squares 8 and 17.
                    if (dcol < 2 || dcol > 9) continue;
                    wpcmoves[sq(orow, ocol)][sq(orow + 1, dcol)][k] =
                        make(orow, ocol, orow + 1, dcol, u'p', kWhiteCaptured[k], u' ', false,
                             false, false);
                }
            }
        }
    }
    // The mirror of White's loop: Black moves down from row 8, and row 3 is left to the
    // promotions. Row 8 is why the black table has nine rows where White's has eight.
    for (int orow = 4; orow <= 8; ++orow) {
        for (int ocol = 2; ocol <= 9; ++ocol) {
            bNormalPawnMoves[orow][ocol] =
                make(orow, ocol, orow - 1, ocol, u'P', u'.', u' ', false, false, false);
            if (orow == 8) {
                bDoubleAdvancePawnMoves[ocol] =
                    make(8, ocol, 6, ocol, u'P', u'.', u' ', false, false, false);
            }
            for (int k = 0; k < 5; ++k) {
                for (int dcol : {ocol - 1, ocol + 1}) {
                    if (dcol < 2 || dcol > 9) continue;
                    bpcmoves[sq(orow, ocol)][sq(orow - 1, dcol)][k] =
                        make(orow, ocol, orow - 1, dcol, u'P', kBlackCaptured[k], u' ', false,
                             false, false);
                }
            }
        }
    }
}

void MoveTable::buildPromotions() {
    // Here f and g count columns from 0, so the board column is two higher. The third index is 0
    // for a plain advance and capture index + 1 otherwise.
    for (int f = 0; f < 8; ++f) {
        const int ocol = f + 2;
        for (int j = 0; j < 4; ++j) {
            wPromotions[f][f][0][j] =
                make(8, ocol, 9, ocol, u'p', u'.', kWhitePromotion[j], false, true, false);
            bPromotions[f][f][0][j] =
                make(3, ocol, 2, ocol, u'P', u'.', kBlackPromotion[j], false, true, false);
        }
        // Stops before the pawn, which cannot stand on a last row. With f 4, g 5, k 1 and j 0,
        // White's slot [4][5][2][0] holds row 8, column 6 to row 9, column 7, taking 'R' and
        // becoming 'q'.
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j) {
                for (int g : {f - 1, f + 1}) {
                    if (g < 0 || g > 7) continue;
                    wPromotions[f][g][k + 1][j] = make(8, ocol, 9, g + 2, u'p', kWhiteCaptured[k],
                                                       kWhitePromotion[j], false, true, false);
                    bPromotions[f][g][k + 1][j] = make(3, ocol, 2, g + 2, u'P', kBlackCaptured[k],
                                                       kBlackPromotion[j], false, true, false);
                }
            }
        }
    }
}

void MoveTable::buildEnPassant() {
    for (int f = 0; f < 8; ++f) {
        for (int g : {f - 1, f + 1}) {
            if (g < 0 || g > 7) continue;
            // The captured pawn stands on the origin row in the destination column, not on the
            // destination square. Promotion is '.' here but ' ' in the other moves built without
            // one, so code comparing that field must allow for both.
            wEnPassant[f][g] = make(6, f + 2, 7, g + 2, u'p', u'P', u'.', true, false, false);
            bEnPassant[f][g] = make(5, f + 2, 4, g + 2, u'P', u'p', u'.', true, false, false);
        }
    }
}

Move* MoveTable::checkedMove(int orow, int ocol, int drow, int dcol, char16_t piece,
                             char16_t capture) {
    const PieceTables* tables = piece < kLetters ? byLetter[piece] : nullptr;
    QuietTable* quiet = tables != nullptr ? tables->quiet : nullptr;
    CaptureTable* captures = tables != nullptr ? tables->captures : nullptr;
    // The case of the piece gives the mover's colour, so a capture of one's own piece, such as 'q'
    // taking 'r', yields -1 and ends in the message.
    const int k = opponentCaptureIndex(capture, piece >= u'a' && piece <= u'z');
    if (quiet == nullptr || (capture != u'.' && k < 0)) {
        std::cout << "ERROR in MoveTable: out of switch! Piece:" << letterText(piece)
                  << " capt: " << letterText(capture) << " orow: " << orow << " ocol: " << ocol
                  << " drow: " << drow << " dcol: " << dcol << std::endl;
        return nullptr;
    }
    // getMove() has already answered valid letters on valid squares, so a call from there reaches
    // this point only with a square index out of range, and one of these checks throws.
    const int o = checkedIndex(sq(orow, ocol), 64);
    const int d = checkedIndex(sq(drow, dcol), 64);
    return capture == u'.' ? (*quiet)[o][d] : (*captures)[o][d][k];
}

Move* MoveTable::getPawnMove(int orow, int ocol, int drow, int dcol, char16_t piece,
                             char16_t capture, char16_t promotion) {
    const bool white = piece == u'p';
    const int k = opponentCaptureIndex(capture, white);
    if (promotion == u'.') {
        if (capture == u'.') {
            const int col = checkedIndex(ocol, 10);
            if (white) {
                // Any row difference other than 1 is taken for the double advance, which is looked
                // up by column alone; the caller must pass a real pawn move.
                return drow - orow == 1 ? wNormalPawnMoves[checkedIndex(orow, 8)][col]
                                        : wDoubleAdvancePawnMoves[col];
            }
            return orow - drow == 1 ? bNormalPawnMoves[checkedIndex(orow, 9)][col]
                                    : bDoubleAdvancePawnMoves[col];
        }
        if (k >= 0) {
            const int o = checkedIndex(sq(orow, ocol), 64);
            const int d = checkedIndex(sq(drow, dcol), 64);
            return (white ? wpcmoves : bpcmoves)[o][d][k];
        }
    } else if (const int j = promotionIndex(promotion, white); j >= 0 && k != 4) {
        // k is -1 for '.' as well as for a letter that is no opponent's piece, so '.' is tested
        // separately. The condition above has excluded k 4, for which 1 + k would run past the
        // table's five capture slots.
        if (capture == u'.' || k >= 0) {
            const int f = checkedIndex(ocol - 2, 8);
            const int g = checkedIndex(dcol - 2, 8);
            return (white ? wPromotions : bPromotions)[f][g][capture == u'.' ? 0 : 1 + k][j];
        }
    }
    std::cout << "ERROR i MoveTable: out of switch in getPawnMove! " << letterText(piece) << ' '
              << letterText(capture) << std::endl;
    return nullptr;
}

Move* MoveTable::getEnPassant(bool forWhite, int ocol, int dcol) {
    const int f = checkedIndex(ocol - 2, 8);
    const int g = checkedIndex(dcol - 2, 8);
    // Null unless the two columns are neighbours, as only those slots are filled.
    return (forWhite ? wEnPassant : bEnPassant)[f][g];
}

Move* MoveTable::getCastle(bool forWhite, bool kingSide) {
    if (forWhite) return kingSide ? wsc : wlc;
    return kingSide ? bsc : blc;
}
