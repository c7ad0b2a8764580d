#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/chessboard.hpp"
#include "protocol/vog_session.hpp"
#include "support/board_setup.hpp"
#include "support/engine_process.hpp"

// Two engine processes playing each other, with the test in the GUI's place: it relays each
// engine's move to the other, keeps both clocks and sends them before every move.
namespace vog_session {

struct TimeControl {
    int moves = 0;  // per control; 0: the whole game
    int baseSeconds = 0;
    int incrementSeconds = 0;
};

struct RelayOptions {
    std::string opening;  // coordinate moves both engines get in force mode
    bool timed = false;   // without a clock the engines move after their first depth
    TimeControl control;
    std::size_t maxPlies = Chessboard::kMaxMoves;  // engine moves to relay at most
    bool post = false;
};

struct RelayRecord {
    std::string result;  // the result line, empty when the relay stopped first
    std::size_t plies = 0;
    std::array<long long, 2> clockMs{};    // left at the end, White and Black
    std::array<long long, 2> lowestMs{};   // the lowest after a move
    std::array<long long, 2> longestMs{};  // the longest single move
    std::string moves;
};

class GameRelay {
  public:
    explicit GameRelay(const RelayOptions& options) : options(options) {}

    RelayRecord play() {
        for (auto& engine : engines) {
            engine = std::make_unique<EngineProcess>(VOG_BINARY);
            engine->readUntil([](const std::string& line) { return line == kStarted; });
            engine->send("xboard");
            EXPECT_EQ(say(*engine, {"protover 2"}), Lines{kFeatures});
            Lines setUp{"new", options.post ? "post" : "nopost"};
            if (options.timed) {
                const TimeControl& c = options.control;
                setUp.push_back("level " + std::to_string(c.moves) + " " +
                                std::to_string(c.baseSeconds / 60) + ":" + pad(c.baseSeconds % 60) +
                                " " + std::to_string(c.incrementSeconds));
            }
            EXPECT_EQ(say(*engine, setUp), Lines{});
        }
        const long long base = options.control.baseSeconds * 1000LL;
        record.clockMs = {base, base};
        record.lowestMs = {base, base};
        playOpening();

        int side = mirror.wturn ? 0 : 1;
        sendClocks(side);
        engines[side]->send("go");
        auto sent = Clock::now();
        std::size_t played = 0;
        while (true) {
            const std::string text = awaitMove(side);
            if (text.empty()) return finish();
            const long long thinkMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
            // Anything after the move comes before a pong: a result line at most.
            const Lines after = say(*engines[side], {});
            if (!chargeClock(side, thinkMs)) return finish();
            try {
                playPrinted(mirror, text);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what() << transcripts();
                return finish();
            }
            record.moves += text + " ";
            ++played;
            const std::string expected = resultLine(mirror);
            EXPECT_EQ(after, expected.empty() ? Lines{} : Lines{expected})
                << "after " << text << transcripts();

            const int other = 1 - side;
            const std::string relayed = kingMoveOf(text, side == 0);
            sendClocks(other);
            if (!expected.empty()) {
                // The other engine sees the end too, and does not answer.
                EXPECT_EQ(say(*engines[other], {relayed}), (Lines{relayed, expected}))
                    << transcripts();
                record.result = expected;
                return finish();
            }
            if (played >= options.maxPlies || mirror.movelist.size() >= Chessboard::kMaxMoves) {
                return finish();
            }
            engines[other]->send(relayed);
            sent = Clock::now();
            echoes[other] = relayed;
            side = other;
        }
    }

  private:
    using Clock = std::chrono::steady_clock;

    static std::string pad(int seconds) {
        std::string text(seconds < 10 ? "0" : "");
        text += std::to_string(seconds);
        return text;
    }

    Lines say(EngineProcess& engine, const Lines& lines) {
        return exchange(engine, lines, ++pings);
    }

    void playOpening() {
        std::istringstream words(options.opening);
        Lines moves;
        for (std::string word; words >> word;)
            moves.push_back(word);
        if (moves.empty()) return;
        for (const std::string& m : moves)
            ::play(mirror, m);
        for (auto& engine : engines) {
            Lines lines{"force"};
            lines.insert(lines.end(), moves.begin(), moves.end());
            EXPECT_EQ(say(*engine, lines), moves);
        }
        // The engine not on move plays the other side ("white": White on move, the engine
        // plays Black); the one on move is started with "go".
        const int waiting = mirror.wturn ? 1 : 0;
        EXPECT_EQ(say(*engines[waiting], {mirror.wturn ? "white" : "black"}), Lines{});
    }

    void sendClocks(int side) {
        if (!options.timed) return;
        engines[side]->send("time " + std::to_string(std::max(0LL, record.clockMs[side]) / 10));
        engines[side]->send("otim " + std::to_string(std::max(0LL, record.clockMs[1 - side]) / 10));
    }

    // Takes the move's time off the mover's clock; false when the clock ran out.
    bool chargeClock(int side, long long thinkMs) {
        record.longestMs[side] = std::max(record.longestMs[side], thinkMs);
        if (!options.timed) return true;
        long long& clock = record.clockMs[side];
        clock -= thinkMs;
        record.lowestMs[side] = std::min(record.lowestMs[side], clock);
        if (clock < 0) {
            ADD_FAILURE() << (side == 0 ? "White" : "Black") << " lost on time after "
                          << movesMade[side] << " moves, " << thinkMs << " ms on the last"
                          << transcripts();
            return false;
        }
        clock += options.control.incrementSeconds * 1000LL;
        ++movesMade[side];
        if (options.control.moves > 0 && movesMade[side] % options.control.moves == 0) {
            clock += options.control.baseSeconds * 1000LL;
        }
        return true;
    }

    // The engine's next move text; empty (after a failure) when it printed no move.
    std::string awaitMove(int side) {
        const auto done = [](const std::string& line) {
            return line.rfind("move ", 0) == 0 || isResultLine(line) ||
                   line.rfind("wrong move", 0) == 0 || line.rfind("Illegal move", 0) == 0 ||
                   line.rfind("Error", 0) == 0;
        };
        Lines lines;
        try {
            lines = engines[side]->readUntil(done, std::chrono::minutes(2));
        } catch (const EngineProcessError& e) {
            ADD_FAILURE() << e.what();
            return "";
        }
        if (!echoes[side].empty()) {
            EXPECT_EQ(lines.front(), echoes[side]) << transcripts();
            echoes[side].clear();
        }
        const std::string& last = lines.back();
        if (last.rfind("move ", 0) != 0) {
            ADD_FAILURE() << "instead of a move: " << last << transcripts();
            return "";
        }
        return last.substr(5);
    }

    RelayRecord finish() {
        record.plies = mirror.movelist.size();
        for (auto& engine : engines) {
            engine->send("quit");
            engine->closeInput();
            EXPECT_EQ(engine->wait(), 0);
            expectNoSanitizerReport(*engine);
        }
        return record;
    }

    std::string transcripts() const {
        return "\nWhite's output:\n" + engines[0]->transcript() + "Black's output:\n" +
               engines[1]->transcript();
    }

    RelayOptions options;
    std::array<std::unique_ptr<EngineProcess>, 2> engines;
    std::array<std::string, 2> echoes;
    std::array<int, 2> movesMade{};
    Chessboard mirror;
    RelayRecord record;
    int pings = 0;
};

}  // namespace vog_session
