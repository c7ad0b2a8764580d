/*
 * Plays chess over the text protocol of xboard: commands come in on standard input, one per line,
 * and answers go to standard output. main hands each line to handle, which carries out a command
 * or passes the line to opponentMove as a move. When the engine is then to move, engineMove
 * searches on a second thread and plays the result. SIDE stands for the side to move, 1 for White
 * and 0 for Black, and program_turn for the engine's side; they must be kept in step with the
 * board after each move and undo.
 */
#include "protocol/wb_vog.hpp"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "engine/book.hpp"

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const char* blanks = " \t\n\r\f";
    while ((i = line.find_first_not_of(blanks, i)) != std::string::npos) {
        const std::size_t end = line.find_first_of(blanks, i);
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// A decimal integer as the protocol sends it: an optional sign and digits, nothing else.
std::int32_t decimal(const std::string& text) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    // used is how far stoll read: 2 of 3 characters for "12a", which is refused. Text without
    // digits and overflow arrive here with used = 0.
    if (used == 0 || used != text.size() || text[0] == '+' || value < INT32_MIN ||
        value > INT32_MAX) {
        throw std::invalid_argument("not a decimal integer: \"" + text + "\"");
    }
    return static_cast<std::int32_t>(value);
}

// Clock values wrap like the 32-bit arithmetic they feed.
std::int32_t times(std::int32_t value, std::int32_t factor) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * factor);
}

const std::string& token(const std::vector<std::string>& words, std::size_t i) {
    if (i >= words.size()) throw std::invalid_argument("missing argument");
    return words[i];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Origin and destination square, and an optional promotion piece: the form of a move that a
// GUI takes back when the engine answers "Illegal move".
bool looksLikeMove(const std::string& text) {
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (text.size() != 4 && text.size() != 5) return false;
    if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
    return text.size() == 4 || std::string_view("qrbnQRBN").find(text[4]) != std::string_view::npos;
}

}  // namespace

bool WBVog::startUp() {
    try {
        conf = std::make_unique<Settings>();
        vog = std::make_unique<Vog>(*conf);
        cb = std::make_unique<Chessboard>();
    } catch (const std::exception& e) {
        // For instance a main table too large for memory ("hashsize=" in settings.ini).
        std::cerr << "vog: cannot start: " << e.what() << std::endl;
        return false;
    }
    keyb = std::make_unique<LineReader>(std::cin);
    return true;
}

// Returns 0 only after "quit"; other ends give 1, among them the end of input and an exception
// that handle lets out.
int WBVog::main(const std::vector<std::string>& args) {
    if (!startUp()) return 1;
    if (!args.empty()) {
        if (args[0] == "-ics") {
            ics = true;
        } else if (args[0] == "-lw" && args.size() == 2) {
            try {
                Vog::weightFileID = decimal(args[1]);
            } catch (const std::exception& e) {
                std::cerr << "vog: -lw needs a number: " << e.what() << std::endl;
                return 1;
            }
        }
    }
    init_xboard();
    evals[0] = evals[1] = evals[2] = 0.0f;
    say("Vog v1.08 started succesfully");

    while (true) {
        std::optional<std::string> line = keyb->readLine();
        if (!line) {
            std::cerr << "vog: end of input" << std::endl;
            return 1;
        }
        try {
            if (!handle(*line)) return 0;
        } catch (const std::exception& e) {
            std::cerr << "vog: " << e.what() << std::endl;
            return 1;
        }
    }
}

// GUIs send increments such as "0.1"; whole seconds keep their meaning, and the result wraps
// like the other clock values.
std::int32_t WBVog::incrementMillis(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(decimal(text)) * 1000);
    }
    const std::string whole = text.substr(0, point);
    const std::string fraction = text.substr(point + 1);
    const bool digitsOnly = fraction.find_first_not_of("0123456789") == std::string::npos;
    if (whole.empty() || whole == "-" || fraction.empty() || fraction.size() > 3 || !digitsOnly) {
        throw std::invalid_argument("not a number of seconds with up to three decimals: \"" + text +
                                    "\"");
    }
    const std::int64_t seconds = decimal(whole);
    // Padded on the right to three digits: "1" becomes 100 ms and "05" becomes 50 ms.
    const std::int64_t millis = std::stoll(fraction + std::string(3 - fraction.size(), '0'));
    // The sign is taken from the text, because "-0" has lost it as a number: "-0.5" gives 0 - 500
    // = -500.
    const std::int64_t total = seconds * 1000 + (whole[0] == '-' ? -millis : millis);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(total));
}

void WBVog::init_xboard() {
    SIDE = 1;
    OSIDE = 0;
    cb->reset();
}

void WBVog::followBoard() {
    SIDE = cb->wturn ? 1 : 0;
    OSIDE = 1 - SIDE;
}

void WBVog::swapSides() {
    const std::int32_t side = SIDE;
    SIDE = OSIDE;
    OSIDE = side;
}

// Returns false only for "quit". Commands that stand alone are compared with the whole line, those
// with arguments by their first word; whatever matches nothing reaches the last branch, as "go"
// and moves do.
bool WBVog::handle(const std::string& line) {
    cmd = line;
    const std::vector<std::string> words = tokens(line);
    if (words.empty()) return true;  // a blank line carries no command
    const std::string& first = words[0];
    std::string upper = first;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // Commands whose arguments can be wrong answer with an error line and change nothing.
    auto withArguments = [&line](auto&& action) {
        try {
            action();
        } catch (const std::invalid_argument& e) {
            say("Error (" + std::string(e.what()) + "): " + line);
        }
    };

    // The empty branches in this chain swallow known commands that have no effect here; without
    // them such a line would be handled as a move.
    if (first == "ping") {
        withArguments([&] { say("pong " + token(words, 1)); });
    } else if (line == "?") {
    } else if (line == "phash") {
        say("pawnhash=" + std::to_string(cb->getPawnHashKey()));
    } else if (line == "easy" || line == "hard" || line == "computer" || line == "xboard") {
    } else if (first == "protover") {
        say("feature myname=\"Vog v1.08\" analyze=0 ping=1 usermove=0 sigint=0 sigterm=0 "
            "reuse=1 time=1 done=1");
    } else if (first == "accepted") {
    } else if (line == "new") {
        // Old scores must go, or three bad ones from the last game could make the engine resign
        // the new one.
        evals[0] = evals[1] = evals[2] = 0.0f;
        Vog::clearHash();
        init_xboard();
        program_turn = 0;
        if (ics) {
            say("tellics resume");
            say("tellics seek 1 1 r 1800-9999");
            say("tellics seek 3 0 r 1800-9999");
            say("tellics seek 5 0 r 1800-9999");
        }
    } else if (line == "draw") {
    } else if (upper == "RESULT") {
        // The game stays on the board: a GUI may take moves back and play on from its end.
        if (ics) say("tellics say Thanks for playing with me! -Vog v1.08");
    } else if (line == "quit") {
        return false;
    } else if (line == "force") {
        // 6 equals neither value of SIDE, so moves of both sides are just played on the board, and
        // gameOver leaves out the resignation.
        program_turn = 6;
    } else if (line == "white") {
        // "white" puts White on move and gives the engine Black; "black" does the reverse.
        SIDE = 1;
        OSIDE = 0;
        program_turn = 0;
    } else if (line == "black") {
        SIDE = 0;
        OSIDE = 1;
        program_turn = 1;
    } else if (first == "time") {
        // The protocol counts in hundredths of a second: 6000 becomes 60000 ms.
        withArguments([&] { availableTime = times(decimal(token(words, 1)), 10); });
    } else if (first == "otim") {
        withArguments([&] { opponentTime = times(decimal(token(words, 1)), 10); });
    } else if (first == "level") {
        withArguments([&] {
            // All three values are read before any is stored, so an error in the last leaves the
            // old time control whole. "level 40 5:30 0.1" gives 40 moves, 5 * 60000 + 30 * 1000 =
            // 330000 ms and 100 ms.
            const std::int32_t perControl = decimal(token(words, 1));
            const std::string& time = token(words, 2);
            std::int32_t baseTime;
            if (const std::size_t colon = time.find(':'); colon != std::string::npos) {
                baseTime = static_cast<std::int32_t>(
                    static_cast<std::int64_t>(decimal(time.substr(0, colon))) * 60000 +
                    static_cast<std::int64_t>(decimal(time.substr(colon + 1))) * 1000);
            } else {
                baseTime = times(decimal(time), 60000);
            }
            const std::int32_t increment = incrementMillis(token(words, 3));
            moves = perControl;
            base = baseTime;
            inc = increment;
        });
    } else if (first == "sd") {
    } else if (line == "post") {
        Vog::postThinking = true;
    } else if (line == "undo") {
        if (!cb->movelist.empty()) {
            cb->undoMove();
            followBoard();
        }
    } else if (line == "remove") {
        // The player on move takes back a move of each side: the engine keeps its colour.
        if (cb->movelist.size() >= 2) {
            cb->undoMove();
            cb->undoMove();
            followBoard();
        }
    } else if (line == "nopost") {
        Vog::postThinking = false;
    } else if (line == "random" || first == "name" || first == "rating") {
    } else {
        // "go" gives the engine the side to move, so the next test holds.
        if (line == "go") program_turn = SIDE;
        if (SIDE == program_turn) {
            // With 60000 ms on the clock the search is stopped from outside after 58000 ms; the
            // cap after an opponent's move is a tenth of the clock, 6000 ms. At 2000 ms or less
            // the search is told to stop at once.
            if (!gameOver()) engineMove(static_cast<std::int64_t>(availableTime) - 2000);
        } else {
            opponentMove();
        }
    }
    return true;
}

void WBVog::opponentMove() {
    moveRefused = false;
    // parse_move sets moveRefused when it has already answered, so that a refused move does not
    // get a second error line.
    if (!parse_move(cmd)) {
        if (moveRefused) return;
        const std::string first = tokens(cmd)[0];
        say((looksLikeMove(first) ? "Illegal move: " : "wrong move or unknown command: ") + first);
        return;
    }
    swapSides();
    if (gameOver()) return;
    if (SIDE != program_turn) return;
    engineMove(availableTime / 10);
}

void WBVog::engineMove(std::int64_t cap) {
    if (cb->roomLeft() == 0) {
        say("Error (the game is too long for the board to hold another move): " + cmd);
        return;
    }
    timer.restart();
    vog->set(cb.get(), 20);
    Vog::setTime(availableTime, opponentTime, moves, base, inc);
    try {
        std::thread search = vog->startSearch();
        // Polled in short slices: a finished search is taken at once, so that fast time
        // controls do not lose a whole poll interval on every move.
        while (timer.elapsed() < cap && !Vog::done) {
            std::this_thread::sleep_for(kPollSlice);
        }
        // Set in every case, then joined: the published move and the board may be read only once
        // the thread has ended.
        Vog::stop = true;
        search.join();
    } catch (const std::system_error&) {
        std::cerr << "Vog had thread problems!" << std::endl;
        std::exit(1);
    }

    // Play the board's own record of the published move, never the book's reusable one.
    Move* published = Vog::bestSoFar;
    Move* m = nullptr;
    if (published != nullptr && cb->isLegalMove(published)) m = sharedMove(*cb, *published);
    // A move goes out even when the search published none, or one that is not legal here: the
    // first legal move is taken. Only a position without legal moves is left unanswered.
    if (m == nullptr) {
        const std::vector<Move*> legal = cb->legalMoves();
        if (legal.empty()) return;
        m = legal.front();
    }
    cb->doMove(m);
    say("move " + toWBMove(*m));
    // Comes before gameOver, which looks at the newest score when it tests for resignation.
    updateEvals(Vog::poseval);
    if (!gameOver()) swapSides();
}

// Returns true once the move is on the board. Text under four characters, or squares that fit no
// legal move, give false without an error here, and opponentMove answers. "e2e4" becomes row 3,
// column 6 to row 5, column 6.
bool WBVog::parse_move(const std::string& s) {
    if (s.size() <= 3) return false;
    say(s);
    const int ocol = fileInt(s[0]);
    if (ocol == 0) return false;
    if (!isDigit(s[1])) {
        say("could not parse move: " + s);
        return false;
    }
    const int orow = s[1] - '0' + 1;
    const int dcol = fileInt(s[2]);
    if (dcol == 0) return false;
    if (!isDigit(s[3])) {
        say("could not parse move: " + s);
        return false;
    }
    const int drow = s[3] - '0' + 1;
    // Compared in upper case, so 'q' fits a queen of either colour. At any length other than five
    // no piece is asked for, and the first legal move with these squares is played.
    const char16_t promotion =
        s.size() == 5 ? static_cast<char16_t>(std::toupper(static_cast<unsigned char>(s[4])))
                      : u'.';
    for (Move* m : cb->legalMoves()) {
        if (m->orow != orow || m->ocol != ocol || m->drow != drow || m->dcol != dcol) continue;
        if (promotion != u'.') {
            if (upperLetter(m->promotion) != promotion) continue;
        }
        if (cb->roomLeft() == 0) {
            say("Illegal move (the game is too long for the board to hold it): " + s);
            moveRefused = true;
            return false;
        }
        cb->doMove(m);
        return true;
    }
    return false;
}

int WBVog::fileInt(char c) {
    if (c >= 'a' && c <= 'h') return c - 'a' + 2;
    say("Error in fileInt! command: " + cmd);
    return 0;
}

std::string WBVog::toWBMove(const Move& m) {
    // Column 4 is the c-file, where the king lands when it castles on the queen's side.
    if (m.castle) return m.dcol == 4 ? "O-O-O" : "O-O";
    auto file = [](int col) { return col >= 2 && col <= 9 ? std::string(1, static_cast<char>('a' + col - 2)) : std::string(); };
    // Rows are one above the ranks: row 8, column 6 to row 9, column 6 with promotion to a queen
    // gives "e7e8q".
    std::string text = file(m.ocol) + std::to_string(m.orow - 1) + file(m.dcol) +
                       std::to_string(m.drow - 1);
    if (m.promote) {
        text += letterText(lowerLetter(m.promotion));
    }
    return text;
}

// Announces the result as well as returning it, so a call is never a silent query once the game
// has ended. The tests run in order, and the first that holds decides.
bool WBVog::gameOver() {
    const int mate = cb->checkMate();
    if (mate == 1) {
        say(cb->wturn ? "0-1 {Black mates}" : "1-0 {White mates}");
        return true;
    }
    if (mate == 2) {
        say("1/2-1/2 {Stalemate}");
        return true;
    }
    if (cb->isDrawByRepetition()) {
        say("1/2-1/2 {Draw by repetition}");
        return true;
    }
    const float threshold = -conf->resignVal;
    // The last three scores must all lie below the threshold: with a resignVal of 5, scores of -6,
    // -5.5 and -4.9 do not resign.
    if (conf->resign && evals[0] < threshold && evals[1] < threshold && evals[2] < threshold &&
        program_turn != 6) {
        if (program_turn == 0) {
            say("1-0 {Black resigns}");
            return true;
        }
        if (program_turn == 1) {
            say("0-1 {White resigns}");
            return true;
        }
    }
    if (cb->isDeadByInsufMat()) {
        say("1/2-1/2 {Draw. Insufficient material}");
        return true;
    }
    const std::vector<Move*>& played = cb->movelist;
    if (played.size() > 101) {
        bool reversible = true;
        // Looks at the last 100 moves, 50 by each side: with 102 played, entries 2 to 101. One
        // pawn move or capture among them rules the draw out.
        for (std::size_t i = played.size() - 100; i < played.size() && reversible; ++i) {
            const Move* m = played[i];
            reversible = m->piece != u'P' && m->piece != u'p' && m->capture == u'.';
        }
        if (reversible) {
            say("1/2-1/2 {Draw. 50-moves rule}");
            return true;
        }
    }
    return false;
}

// evals[2] is the newest score; the oldest drops out.
void WBVog::updateEvals(float score) {
    evals[0] = evals[1];
    evals[1] = evals[2];
    evals[2] = score;
}
