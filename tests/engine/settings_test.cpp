/*
 * Checks how a Settings object fills itself from settings.ini as it is constructed, and what it
 * prints while doing so. The tests hand file content to one helper, which puts it in a work
 * folder, constructs the object under output capture and returns the values with both streams.
 * Accepted content must leave both streams empty, while a missing file or a failing line must give
 * a message on stdout and a one-line trace on stderr. The last test feeds the settings file of the
 * run folder through the same path.
 */
#include "engine/settings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/work_folder.hpp"

namespace {

// A missing file and a failing line share this stdout text; what differs between them goes to
// stderr.
const std::string kMessage =
    "Error in settings file. Please correct or delete file to use standard values.\n";

// A Settings read from a settings file with this content (none when content is null),
// with what it printed.
struct Read {
    Settings settings;
    std::string out;
    std::string err;
};

// The folder and file must exist before settings is constructed, because the constructor does the
// reading, from ./settings.ini. Both captures are closed before returning, since GoogleTest allows
// one active capture per stream and the tests call this in loops.
Read readSettings(const char* content) {
    WorkFolder folder(false);
    if (content != nullptr) folder.write("settings.ini", content);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Settings settings;
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {settings, out, err};
}

// The float values are exact in binary, so plain equality is enough here.
void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.bestMovesDepth, 4);
    EXPECT_EQ(s.hashsize, 300000);
    EXPECT_EQ(s.contempt, 0.75f);
    EXPECT_TRUE(s.postThinking);
    EXPECT_TRUE(s.useBook);
    EXPECT_TRUE(s.useNullMove);
    EXPECT_TRUE(s.useFutility);
    EXPECT_TRUE(s.useExtFutility);
    EXPECT_TRUE(s.useLMR);
    EXPECT_TRUE(s.usePVS);
    EXPECT_EQ(s.book, "book107");
    EXPECT_FALSE(s.resign);
    EXPECT_EQ(s.resignVal, 9.0f);
    EXPECT_FALSE(s.valuesAbsolute);
}

// The search from position 0 makes rfind a test of the prefix, and the first line feed being the
// last character proves a single finished line. The emptiness check matters: for an empty string,
// find gives npos and size() - 1 wraps to the same value, so the last comparison would pass.
void expectOneTrace(const std::string& err) {
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.rfind("vog: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST(SettingsTest, MissingFilePrintsMessageAndTraceAndKeepsDefaults) {
    const Read r = readSettings(nullptr);
    EXPECT_EQ(r.out, kMessage);
    EXPECT_EQ(r.err, "vog: ./settings.ini is missing from the working directory\n");
    expectDefaults(r.settings);
}

TEST(SettingsTest, EveryKeySetsItsField) {
    // Each value differs from its default, so a key that was ignored would show. bestMovesDepth is
    // not in the content and stays 4.
    const Read r = readSettings(
        "hashsize=1000\ncontempt=-0.5\nuseNullMove=false\nuseBook=false\npostThinking=false\n"
        "bookFile=other\nuseFutility=false\nuseExtFutility=false\nuseLMR=false\nusePVS=false\n"
        "resign=true\nresignVal=2.25\nvaluesAbsolute=true\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const Settings& s = r.settings;
    EXPECT_EQ(s.bestMovesDepth, 4);
    EXPECT_EQ(s.hashsize, 1000);
    EXPECT_EQ(s.contempt, -0.5f);
    EXPECT_FALSE(s.useNullMove);
    EXPECT_FALSE(s.useBook);
    EXPECT_FALSE(s.postThinking);
    EXPECT_EQ(s.book, "other");
    EXPECT_FALSE(s.useFutility);
    EXPECT_FALSE(s.useExtFutility);
    EXPECT_FALSE(s.useLMR);
    EXPECT_FALSE(s.usePVS);
    EXPECT_TRUE(s.resign);
    EXPECT_EQ(s.resignVal, 2.25f);
    EXPECT_TRUE(s.valuesAbsolute);
}

// Files that are read without complaint, and the field they leave behind.
struct Accepted {
    // Fields that the content does not touch hold the defaults here.
    const char* content;
    std::int32_t hashsize;
    bool useBook;
    const char* book;
    float resignVal;
    bool resign;
};

TEST(SettingsTest, AcceptedLines) {
    // Blanks around a value are dropped, but a blank before the key or before the equals sign
    // makes the line an unknown one, which is skipped silently. The value stops at a second equals
    // sign: "mybook=old" gives "mybook", and "bookFile==x" gives an empty name. A boolean is true
    // only for "true" in any case; other text gives false without an error. The last of repeated
    // keys wins, and a final line needs no line end.
    const std::vector<Accepted> cases = {
        {"hashsize= 500000 \n", 500000, true, "book107", 9.0f, false},
        {"hashsize=\t500000\t", 500000, true, "book107", 9.0f, false},
        {" hashsize=500000\n", 300000, true, "book107", 9.0f, false},
        {"HashSize=500000\n", 300000, true, "book107", 9.0f, false},
        {"hashsize =500000\n", 300000, true, "book107", 9.0f, false},
        {"hashsize=-5\n", -5, true, "book107", 9.0f, false},
        {"hashsize=+7\n", 7, true, "book107", 9.0f, false},
        {"hashsize=1\nhashsize=2\n", 2, true, "book107", 9.0f, false},
        {"bestMovesDepth=9\n# hashsize=1\nfoo=bar\n\n", 300000, true, "book107", 9.0f, false},
        {"useBook=TRUE\n", 300000, true, "book107", 9.0f, false},
        {"useBook=tRuE\n", 300000, true, "book107", 9.0f, false},
        {"useBook=yes\n", 300000, false, "book107", 9.0f, false},
        {"useBook=1\n", 300000, false, "book107", 9.0f, false},
        {"useBook=   \n", 300000, false, "book107", 9.0f, false},
        {"useBook==true\n", 300000, false, "book107", 9.0f, false},
        {"bookFile=mybook=old\n", 300000, true, "mybook", 9.0f, false},
        {"bookFile= my book \n", 300000, true, "my book", 9.0f, false},
        {"bookFile==x\n", 300000, true, "", 9.0f, false},
        {"resignVal=3.5\n", 300000, true, "book107", 3.5f, false},
        {"resignVal=35e-1\n", 300000, true, "book107", 3.5f, false},
        {"resign=true\nresignVal=3.5", 300000, true, "book107", 3.5f, true},
        // Lines end at LF, CR or CR LF.
        {"useBook=false\r\nhashsize=8\r\n", 8, false, "book107", 9.0f, false},
        {"useBook=false\rhashsize=8\r", 8, false, "book107", 9.0f, false},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.content);
        const Read r = readSettings(c.content);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.settings.hashsize, c.hashsize);
        EXPECT_EQ(r.settings.useBook, c.useBook);
        EXPECT_EQ(r.settings.book, c.book);
        EXPECT_EQ(r.settings.resignVal, c.resignVal);
        EXPECT_EQ(r.settings.resign, c.resign);
    }
}

// A failing line ends the reading: lines before it count, it and all later lines do not.
TEST(SettingsTest, FailingLineStopsReadingAndKeepsEarlierValues) {
    // A number must fill the whole value, so "5 0" and "1,5" fail, and 2147483648 is one above the
    // 32-bit maximum. A value that is missing altogether fails even for booleans and names, unlike
    // the blank one accepted above.
    const char* const failing[] = {
        "contempt=abc", "contempt=",     "contempt===",    "contempt=1,5",
        "contempt=nan", "contempt=inf",  "contempt=0x1p3", "contempt=+-1",
        "hashsize=",    "hashsize==5",   "hashsize=5 0",   "hashsize=2147483648",
        "hashsize=1.0", "hashsize=0x10", "hashsize=+-3",   "hashsize=-",
        "useLMR=",      "bookFile=",     "resignVal=x",    "usePVS==",
    };
    for (const char* line : failing) {
        SCOPED_TRACE(line);
        // The first line moves contempt off its default of 0.75, so finding 0.5 afterwards shows
        // that a failure does not reset earlier values. The last line would turn resign on if
        // reading went on.
        const std::string content = std::string("contempt=0.5\n") + line + "\nresign=true\n";
        const Read r = readSettings(content.c_str());
        EXPECT_EQ(r.out, kMessage);
        expectOneTrace(r.err);
        EXPECT_EQ(r.settings.contempt, 0.5f);
        EXPECT_FALSE(r.settings.resign);
        EXPECT_EQ(r.settings.hashsize, 300000);
        EXPECT_EQ(r.settings.book, "book107");
        EXPECT_EQ(r.settings.resignVal, 9.0f);
        EXPECT_TRUE(r.settings.useLMR);
        EXPECT_TRUE(r.settings.usePVS);
    }
}

TEST(SettingsTest, ExtremeIntegersParse) {
    EXPECT_EQ(readSettings("hashsize=2147483647").settings.hashsize, 2147483647);
    // The minimum is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign is applied.
    EXPECT_EQ(readSettings("hashsize=-2147483648").settings.hashsize, -2147483647 - 1);
    EXPECT_EQ(readSettings("hashsize=007").settings.hashsize, 7);
}

}  // namespace

// The build writes settings.ini into the run folder, so that a fresh start prints no settings
// error: every key, each at its default.
TEST(SettingsTest, TheRunFoldersFileSetsEveryKeyToItsDefault) {
    std::ifstream in(std::string(VOG_RUN_DIR) + "/settings.ini", std::ios::binary);
    ASSERT_TRUE(in);
    // A line feed in front, so that every key can be found at the start of a line.
    std::string content = "\n";
    content.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The default check below would also pass for absent keys, so their presence is tested
    // separately. Requiring a line feed in front rejects a key that is commented out or indented.
    for (const char* key : {"hashsize=", "contempt=", "useNullMove=", "useBook=", "postThinking=",
                            "bookFile=", "useFutility=", "useExtFutility=", "useLMR=", "usePVS=",
                            "resign=", "resignVal=", "valuesAbsolute="}) {
        EXPECT_NE(content.find(std::string("\n") + key), std::string::npos) << key;
    }
    const Read r = readSettings(content.c_str());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    expectDefaults(r.settings);
}
