// What a GUI sees when it starts the engine in the run folder that the build writes: xboard
// reads standard error with the output and takes the system's file error texts, on either
// stream, for a failed start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "protocol/vog_session.hpp"

namespace {

using namespace vog_session;

bool contains(const std::string& line, const char* text) {
    return line.find(text) != std::string::npos;
}

class FreshStartTest : public VogSession {
  protected:
    // Every line of a start and a short game with the engine as Black, on both streams.
    Lines playAShortGame() {
        Lines lines = start();
        for (const char* move : {"e2e4", "g1f3", "f1c4", "d2d3"}) {
            const Lines got = say({move});
            lines.insert(lines.end(), got.begin(), got.end());
        }
        vog->send("quit");
        vog->closeInput();
        EXPECT_EQ(waitForEnd(), 0);
        const Lines rest = vog->unreadLines();
        lines.insert(lines.end(), rest.begin(), rest.end());
        std::istringstream errors(vog->errorText());
        for (std::string line; std::getline(errors, line);)
            lines.push_back(line);
        return lines;
    }

    static void expectNoSystemErrorText(const Lines& lines) {
        for (const std::string& line : lines) {
            EXPECT_FALSE(contains(line, "No such file") || contains(line, "Permission denied"))
                << line;
        }
    }

    // No book ships with the engine: its missing files are said once per process.
    static void expectOneBookLine(const Lines& lines) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return contains(l, "book107"); }),
                  1);
    }
};

TEST_F(FreshStartTest, TheBuildsRunFolderStartsWithoutAnErrorLine) {
    std::filesystem::copy_file(std::filesystem::path(VOG_RUN_DIR) / "settings.ini",
                               folder.path() / "settings.ini");
    const Lines lines = playAShortGame();
    ASSERT_GT(lines.size(), 8u);
    expectNoSystemErrorText(lines);
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("Error", 0), 0u) << line;
    expectOneBookLine(lines);
}

TEST_F(FreshStartTest, MissingOptionalFilesAreReportedInTheEnginesOwnWords) {
    const Lines lines = playAShortGame();
    expectNoSystemErrorText(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kSettingsMessage), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "vog: ./settings.ini is missing from the working directory"),
              1);
    expectOneBookLine(lines);
}

}  // namespace
