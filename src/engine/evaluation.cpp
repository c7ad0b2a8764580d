// The evaluator's set-up, the weights file, the lazy cuts and the score itself.
#include "engine/evaluation.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>

#include "board/chessboard.hpp"
#include "engine/pawn_structure.hpp"
#include "engine/vog.hpp"

namespace {

using PS = PawnStructure;

// In pawns. It serves the two cuts in evaluation() that ask nothing of the learnt statistics: with
// beta 1.5, a lazy score of 5.0 returns beta at once, since 5.0 - 3.0 is still above it.
constexpr float kFixedLazyMargin = 3.0f;
constexpr int kWeightLines = 5;

// A weights file line that is no number: reported on standard output, not as a trace.
struct BadWeight : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lets the unique_ptr in readWeights close the file on every way out, a throw from readLine or
// parseWeight included. The pointer never calls it for null, so a failed fopen does not reach
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads one line ended by LF, CR or CR LF; false at the end of the file.
bool readLine(std::FILE* file, const std::string& name, std::string& line) {
    line.clear();
    int c = std::fgetc(file);
    // End of file before any character means there is no further line. A closing line break
    // therefore yields no extra empty line, which parseWeight would reject.
    if (c == EOF) {
        if (std::ferror(file)) {
            throw std::runtime_error("cannot read " + name);
        }
        return false;
    }
    while (c != EOF && c != '\n' && c != '\r') {
        line += static_cast<char>(c);
        c = std::fgetc(file);
    }
    // After CR one more character is read: an LF belongs to the same line end and is dropped,
    // while anything else starts the next line and is pushed back.
    if (c == '\r') {
        const int next = std::fgetc(file);
        if (next != '\n' && next != EOF) std::ungetc(next, file);
    }
    // A last line without a line end still counts, but one cut short by a read error must not pass
    // as a shorter number.
    if (c == EOF && std::ferror(file)) throw std::runtime_error("cannot read " + name);
    return true;
}

// A finite decimal number, surrounding blanks and control characters allowed.
float parseWeight(const std::string& line) {
    std::size_t first = 0;
    std::size_t last = line.size();
    // The cast keeps bytes above 127 from comparing as negative, and so as blanks, where char is
    // signed.
    while (first < last && static_cast<unsigned char>(line[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(line[last - 1]) <= ' ')
        --last;
    const char* begin = line.data() + first;
    const char* const end = line.data() + last;
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no leading plus. A second sign, as
    // in "+-5", then fails the digit test below.
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars would also take "inf" and "nan", which are no margins.
    if (begin == end || (*begin != '.' && (*begin < '0' || *begin > '9'))) {
        throw BadWeight("not a number: " + line);
    }
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // Stopping before the end means trailing text, so "1.5x" is refused rather than read as 1.5. A
    // value out of float's range comes back as an error and is refused too.
    if (error != std::errc() || stop != end) throw BadWeight("not a number: " + line);
    return negative ? -value : value;
}

// The lines of the weights file, up to five; lines it does not have stay 0.0.
void readWeights(const std::string& name, float (&values)[kWeightLines]) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.c_str(), "r"));
    // errno is read before anything else is called, since building the message could change it.
    if (!file) {
        // In the engine's own words, never the system's error text.
        const bool missing = errno == ENOENT;
        throw std::runtime_error(name + (missing ? " is missing from the working directory"
                                                 : " cannot be opened for reading"));
    }
    std::string line;
    for (float& value : values) {
        if (!readLine(file.get(), name, line)) break;
        value = parseWeight(line);
    }
}

// Float text in its shortest round-trip form with at least one digit after the point, and
// in scientific form ("1.0E7") outside [0.001, 10^7), as the engine's reports always showed.
std::string shortestFloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
    char text[64];
    const float magnitude = std::fabs(value);
    // Zero is named separately because it lies below 0.001 and would otherwise be shown in
    // scientific form.
    const bool plain = magnitude == 0.0f || (magnitude >= 1e-3f && magnitude < 1e7f);
    const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
    const auto result = std::to_chars(text, text + sizeof text, value, format);
    std::string digits(text, result.ptr);
    if (plain) {
        if (digits.find('.') == std::string::npos) digits += ".0";
        return digits;
    }
    // The library writes 10^7 as "1e+07". The mantissa "1" gains ".0", and atoi turns "+07" into
    // 7, dropping the plus and the padding, which gives "1.0E7".
    const std::size_t e = digits.find('e');
    std::string mantissa = digits.substr(0, e);
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    const int exponent = std::atoi(digits.c_str() + e + 1);
    return mantissa + "E" + std::to_string(exponent);
}

}  // namespace

// The tables and the histogram are shared by the class, so constructing another evaluator also
// discards the samples gathered so far.
Evaluation::Evaluation() {
    fillDerivedTables();
    h1 = Histogram(-3.0f, 3.0f, 30);
}

// Row 11 - row mirrors the board, 2 with 9 and 3 with 8, to give Black's tables. For row 3, column
// 4 the knight table holds 0, and its mirror in row 8 holds 1, so wKnightC gets 0 and bKnightC
// 0.08. Rows and columns 0 and 1 stay zero.
void Evaluation::fillDerivedTables() {
    const float centreScale = 1.0f / CENTRECONTROL;
    for (int row = 2; row <= 9; ++row) {
        for (int col = 2; col <= 9; ++col) {
            wBishopC[row][col] = static_cast<float>(bishopsCentrality[row][col]) * BISHOPSC;
            bBishopC[row][col] = static_cast<float>(bishopsCentrality[11 - row][col]) * BISHOPSC;
            wKnightC[row][col] = static_cast<float>(knightsCentrality[row][col]) * KNIGHTSC;
            bKnightC[row][col] = static_cast<float>(knightsCentrality[11 - row][col]) * KNIGHTSC;
            // Only the sixteen central squares count; a 4 in the table becomes 4 / 32 = 0.125. One
            // table serves both sides because these rows read the same from either end.
            const bool centre = row >= 4 && row <= 7 && col >= 4 && col <= 7;
            centreCtr[row][col] =
                centre ? static_cast<float>(kingsCentrality[row][col]) * centreScale : 0.0f;
        }
    }
}

void Evaluation::set(Chessboard* board, Vog* engine) {
    cb = board;
    vog = engine;
    // The flag is set whatever loadWeights() achieved, so a missing or bad file is reported once
    // and not retried. A later change of Vog::weightFileID has no effect on this instance until
    // resetState() clears the flag.
    if (!loadedWeights) {
        loadWeights();
        loadedWeights = true;
    }
}

void Evaluation::loadWeights() {
    if (Vog::weightFileID < 0) return;
    const std::string name = "./weights" + std::to_string(Vog::weightFileID) + ".ini";
    // The margins are assigned only after the whole read succeeds, so a bad third line leaves all
    // four as they were. A file that is merely short does succeed: with two lines, both futility
    // margins become 0.0.
    float values[kWeightLines] = {};
    try {
        readWeights(name, values);
    } catch (const BadWeight&) {
        std::cout << "Failed to load weights!" << std::endl;
        return;
    } catch (const std::exception& e) {
        std::cerr << "vog: " << e.what() << std::endl;
        return;
    }
    std::cout << "Evaluation weigths loaded successfully from " << name << "." << std::endl;
    // The fifth value is read for the file's sake but tunes nothing.
    Vog::lazyUpper = values[0];
    Vog::lazyLower = values[1];
    Vog::futilMargin = values[2];
    Vog::extFutilMargin = values[3];
}

// lazyErrRate is left alone, so a prediction that failed in one search still holds back
// statistical cuts in the next.
void Evaluation::resetLazyStatistics() {
    h1.clear();
}

// Clearing loadedWeights makes the next set() read the weights file again. The square tables need
// no refill, as they derive from constants alone.
void Evaluation::resetState() {
    loadedWeights = false;
    cb = nullptr;
    vog = nullptr;
    attackMajorities = 0;
    attackMajoritiesSize = 0;
    h1 = Histogram(-3.0f, 3.0f, 30);
    lazyErrRate = 0.0f;
    lambda = 0.999f;
    PawnStructure::reset();
}

namespace {

// With cut set, value is the final answer. Otherwise aboveBeta or belowAlpha records that the lazy
// score predicted a result outside the window, which verifyPrediction checks against the full
// score.
struct LazyOutcome {
    bool cut = false;
    float value = 0.0f;
    bool aboveBeta = false;
    bool belowAlpha = false;
};

// The statistical cut: how far the full score strays from the lazy one was learnt in this
// search, so a lazy score far enough outside the window is trusted, unless recent
// predictions failed. A share of the qualifying positions is still evaluated fully so that
// the predictions keep being checked.
LazyOutcome statisticalCut(const Chessboard& b, float lazy, float alpha, float beta) {
    // A failed prediction sets the rate to 1 and each confirmed one multiplies it by 0.999, so it
    // takes about 4,600 confirmations in a row to get below 0.01, where cuts resume. Above that,
    // the widest slack applies to predictions only.
    float& rate = Evaluation::lazyErrRate;
    float slack = 0.1f;
    float level = 0.92f;
    if (rate > 0.01f) {
        slack = 0.75f;
        level = 0.99f;
    } else if (rate > 0.0001f) {
        slack = 0.4f;
        level = 0.95f;
    }
    Histogram& h = Evaluation::h1;
    h.updateBounds(level);
    const std::int32_t qnodes = Vog::qnodes;
    // Bits 2 and 4 of the node count are both clear for 8 of every 32 values, so a quarter of the
    // counts force a full evaluation. Without these the error rate could not notice that cuts had
    // become wrong.
    const bool verifyHere = (qnodes & 0x14) == 0;
    LazyOutcome outcome;
    // The margin is never narrower than 0.75: a lower bound of -0.5 with slack 0.1 gives -0.6, and
    // -0.75 is used. The upper margin below adds a fixed 0.9 instead of the slack and is at least
    // 0.5.
    const float m1 = std::min(h.confIntLower - slack, -0.75f);
    if (lazy + m1 > beta) {
        // A side in check gets no beta cut; the position goes on to full evaluation as a mere
        // prediction.
        if (rate < 0.01f && !verifyHere && !b.isCheck()) {
            outcome.cut = true;
            outcome.value = beta;
            return outcome;
        }
        outcome.aboveBeta = true;
    }
    const float m2 = std::max(0.5f, h.confIntUpper + 0.9f);
    if (alpha > lazy + m2) {
        if (!verifyHere && rate < 0.01f) {
            outcome.cut = true;
            outcome.value = alpha;
            return outcome;
        }
        outcome.belowAlpha = true;
    }
    return outcome;
}

// The comparisons are strict, so a result equal to the bound counts as a miss. A position without
// a prediction leaves the rate unchanged.
void verifyPrediction(const LazyOutcome& prediction, float result, float alpha, float beta) {
    float& rate = Evaluation::lazyErrRate;
    if (prediction.aboveBeta) {
        rate = result > beta ? Evaluation::lambda * rate : 1.0f;
    } else if (prediction.belowAlpha) {
        rate = result < alpha ? Evaluation::lambda * rate : 1.0f;
    }
}

// Truncates toward zero to a 32-bit integer, saturating where the float lies out of range.
std::int32_t truncateToInt(float value) {
    // Converting NaN or an out-of-range float to an integer is undefined, so these cases are
    // settled first. The limit is 2^31 because a float holds it exactly, unlike the largest 32-bit
    // integer.
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The guard for the two public scoring entries. The single terms dereference cb directly, so a
// caller using them alone must have set a board.
const Chessboard& boardOf(const Chessboard* board) {
    if (board == nullptr) throw std::logic_error("evaluation without a board");
    return *board;
}

void refreshPawnData(const Chessboard& b) {
    PS::refresh(b);
}

}  // namespace

Evaluation::Phase Evaluation::phase() {
    const Chessboard& b = *cb;
    Phase p;
    p.sign = b.wturn ? 1.0f : -1.0f;
    const float total = b.blackMaterial + b.whiteMaterial;
    const float nonPawn =
        (total - static_cast<float>(PS::wpawnsum)) - static_cast<float>(PS::bpawnsum);
    p.isEndgame = nonPawn < ENDGAME;
    // Positional terms weigh up to twice as much as material comes off.
    p.phaseFactor = 1.0f;
    // The constant is 1/60: a total of 30 gives 30/60 + 1 = 1.5, and an empty count gives 2.
    if (!(total >= 60.0f)) {
        p.phaseFactor = ((60.0f - b.whiteMaterial) - b.blackMaterial) * 0.016666668f + 1.0f;
    }
    return p;
}

// Only values beyond 1 in size count as a full pawn; those up to and including 1 are halved, so
// 1.0 gives 0.5 and 1.5 gives 1.0.
float Evaluation::castlingTerm(float castle) {
    if (castle > 1.0f) return 1.0f;
    if (castle < -1.0f) return -1.0f;
    return castle * CASTLE;
}

float Evaluation::attackMajorityTerm() {
    const Chessboard& b = *cb;
    const std::int32_t n = attackMajorities;
    const std::int32_t z = attackMajoritiesSize;
    // Leaving here also keeps the division by n below from dividing by zero.
    if (n == 0) return 0.0f;
    float base = AMAJOR_4;
    if (n == 1) {
        base = AMAJOR_1;
    } else if (n == 2) {
        base = AMAJOR_2;
    } else if (n == 3) {
        base = AMAJOR_3;
    }
    // z / n is an integer division. With n = 2 and z = 5 the load is 0.68 + 5 * 0.24 + 2 * 0.058 =
    // 1.996.
    const float load =
        base + static_cast<float>(z) * AMAJORLOAD + ALOAD * static_cast<float>(z / n);
    // The side to move's pieces are the ones hanging; in check it has no time to save them.
    float m = b.wturn ? -load : load;
    if (m > 0.0f && b.isCheck()) m = 2.0f * m;
    return m;
}

void Evaluation::pawnStorm(float& v) {
    const Chessboard& b = *cb;
    // Pawns advancing on the wing where the enemy king lives, once the kings are apart.
    if (std::abs(b.wkingcol - b.bkingcol) <= 2) return;
    // The wing follows from which king stands further left. File indexes here run from 0 to 7,
    // while board columns start at 2.
    const bool blackKingLeft = b.bkingcol < b.wkingcol;
    const int whiteFirst = blackKingLeft ? 0 : 5;
    const int blackFirst = blackKingLeft ? 5 : 0;
    for (int f = whiteFirst; f < whiteFirst + 3; ++f) {
        // A pawn still on its starting row 3 adds nothing, and one on row 6 adds 3 * 0.15 = 0.45.
        // Black's pawns count down from row 8 in the same way.
        if (PS::wpawnscol[f] > 0) v += PAWN_STORM * static_cast<float>(PS::wpawnsrow[f] - 3);
    }
    for (int f = blackFirst; f < blackFirst + 3; ++f) {
        if (PS::bpawnscol[f] > 0) v -= PAWN_STORM * static_cast<float>(8 - PS::bpawnsrow[f]);
    }
}

void Evaluation::fianchetto(const SquareScan& scan, float phaseFactor, float& v) {
    const Chessboard& b = *cb;
    // A king's wing without its knight pawn needs the bishop of that square colour.
    const float penalty = FIANCH_B_MISSING / phaseFactor;
    // Row 3, columns 8 and 3 are g2 and b2, a light and a dark square; for Black, g7 is dark and
    // b7 light. The else branch limits each side to one penalty.
    if ((b.wkingcol > 6 || b.wcastleshort) && b.board[3][8] != u'p' && !scan.whiteLightBishop) {
        v -= penalty;
    } else if ((b.wkingcol <= 4 || b.wcastlelong) && b.board[3][3] != u'p' &&
               !scan.whiteDarkBishop) {
        v -= penalty;
    }
    if ((b.bkingcol > 6 || b.bcastleshort) && b.board[8][8] != u'P' && !scan.blackDarkBishop) {
        v += penalty;
    } else if ((b.bkingcol <= 4 || b.bcastlelong) && b.board[8][3] != u'P' &&
               !scan.blackLightBishop) {
        v += penalty;
    }
}

float Evaluation::positionalTerm(float v, float phaseFactor) {
    const Chessboard& b = *cb;
    float a = 0.25f * v;
    if (b.whiteMaterial == b.blackMaterial) return a;
    // The side ahead wants pieces off the board, and its pawns kept.
    const float d = (b.whiteMaterial - static_cast<float>(PS::wpawnsum)) -
                    (b.blackMaterial - static_cast<float>(PS::bpawnsum));
    // The squared factor makes this vanish at full material: a lead of 3 in pieces adds nothing at
    // factor 1 and 3 * 0.2 * 0.25 = 0.15 at factor 1.5.
    a += ((d * EXCHANGE) * (phaseFactor - 1.0f)) * (phaseFactor - 1.0f);
    if (b.whiteMaterial > b.blackMaterial) {
        a -= static_cast<float>(8 - PS::wpawnsum) * TRADE_PAWNS;
    } else {
        a += static_cast<float>(8 - PS::bpawnsum) * TRADE_PAWNS;
    }
    return a;
}

float Evaluation::hundredths(float whiteView, bool whiteToMove) {
    const float sign100 = whiteToMove ? 100.0f : -100.0f;
    return 0.01f * static_cast<float>(truncateToInt(sign100 * whiteView));
}

// The pawn summary must be refreshed before phase() reads it. Pawn structure and king safety or
// endgame terms then form the lazy score, and only positions that survive the cuts go through the
// square scan.
float Evaluation::evaluation(float alpha, float beta) {
    const Chessboard& b = boardOf(cb);
    refreshPawnData(b);
    const Phase ph = phase();
    const float phaseFactor = ph.phaseFactor;

    const float p = pawnStructureEval(ph.isEndgame, phaseFactor);
    const float q = 0.5f * (p * phaseFactor);
    const float s = ph.isEndgame ? endgameEval() + q : kingSafetyEval(phaseFactor) + q;
    const float materialDiff = b.whiteMaterial - b.blackMaterial;
    // Turned to the side to move so that it can be compared with alpha and beta. The turn bonus
    // and the castling term are not in it.
    const float lazyScore = (materialDiff + 0.25f * s) * ph.sign;

    if (lazyScore - kFixedLazyMargin > beta) return beta;
    if (lazyScore + kFixedLazyMargin < alpha) return alpha;
    const LazyOutcome prediction = statisticalCut(b, lazyScore, alpha, beta);
    if (prediction.cut) return prediction.value;

    // These counters are class-wide and would otherwise carry over from the position evaluated
    // before.
    attackMajorities = 0;
    attackMajoritiesSize = 0;
    SquareScan scan;
    scan.u = ph.isEndgame ? s : castlingTerm(Vog::castle) + s;
    squareScan(scan, ph.isEndgame);

    const float m = attackMajorityTerm();
    // Threats and centre are each held to one pawn, so after the quartering in positionalTerm
    // neither moves the score by more than 0.25.
    const float threatTerm = std::clamp(scan.threatSum / THREATDIFF, -1.0f, 1.0f);
    const float centreTerm = std::clamp(scan.centreSum, -1.0f, 1.0f);
    float v = ((m + scan.u) + threatTerm) + centreTerm;
    if (scan.whiteLightBishop && scan.whiteDarkBishop) v += phaseFactor * BISHOP_PAIR;
    if (scan.blackLightBishop && scan.blackDarkBishop) v -= phaseFactor * BISHOP_PAIR;
    if (!ph.isEndgame) {
        pawnStorm(v);
        fianchetto(scan, phaseFactor, v);
    }
    const float a = positionalTerm(v, phaseFactor);

    // Only full evaluations add a sample; statisticalCut draws its confidence bounds from them.
    h1.add((lazyScore - 4.0f * a) * 0.25f + TURN);

    // Added for White and subtracted for Black, so that once hundredths turns the score the side
    // to move gains 0.14 either way.
    const float withTurn = b.wturn ? a + TURN : a - TURN;
    const float result = hundredths(materialDiff + withTurn, b.wturn);
    verifyPrediction(prediction, result, alpha, beta);
    return result;
}

std::string Evaluation::evaluationInfo() {
    const Chessboard& b = boardOf(cb);
    refreshPawnData(b);
    const Phase ph = phase();
    const float phaseFactor = ph.phaseFactor;
    const float p = pawnStructureEval(ph.isEndgame, phaseFactor);
    const float q = 0.5f * (phaseFactor * p);
    std::string text = "Pawn structure: " + Vog::formatDecimal(0.25f * q);
    float x = 0.0f;
    if (!ph.isEndgame) {
        x = kingSafetyEval(phaseFactor) + q;
        text += "\nKing safety: " + Vog::formatDecimal(0.25f * (q - x));
    } else {
        x = endgameEval() + q;
        text += "\nEndgame: " + Vog::formatDecimal(0.25f * (q - x));
    }
    const float max = std::numeric_limits<float>::max();
    // With the widest finite window no cut or prediction arises, so every term is computed and the
    // error rate stays untouched.
    const float r = evaluation(-max, max);
    const float pieces = (((-TURN) - b.whiteMaterial) + b.blackMaterial) + ph.sign * r - 0.25f * x;
    text += "\nPiece positioning/mobility: " + Vog::formatDecimal(pieces);
    text += "\nMaterial: " + shortestFloatText(b.whiteMaterial - b.blackMaterial);
    return text;
}
