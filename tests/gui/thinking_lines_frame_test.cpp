/*
 * Checks the window that shows a search's progress by feeding it text lines and reading back its
 * label texts and history area. A line carries depth, score, time, node count and moves; the first
 * four drive the labels, while depth and moves form a history entry. Each test calls application()
 * and builds its own frame, so history carries over between lines of one test but not between
 * tests.
 */
#include "gui/thinking_lines_frame.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "gui_fixture.hpp"

namespace {

// Holds pointers only: to literals in the expected rows, to the static strings of shown() in the
// results.
struct Labels {
    const char* depth;
    const char* score;
    const char* nodes;
    const char* speed;
};

// The static strings keep the returned pointers alive after the return, but the next call
// overwrites them, so use one result before asking for another.
Labels shown(const ThinkingLinesFrame& frame) {
    static std::string texts[4];
    texts[0] = frame.depthLabel->text().toStdString();
    texts[1] = frame.scoreLabel->text().toStdString();
    texts[2] = frame.nodesLabel->text().toStdString();
    texts[3] = frame.npsLabel->text().toStdString();
    return {texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str()};
}

TEST(ThinkingLinesFrame, StartsWithTheBareLabelsAndItsOwnWindow) {
    // Qt needs its application object before any widget is constructed, so this call comes ahead
    // of the frame.
    application();
    ThinkingLinesFrame frame;
    EXPECT_EQ(frame.windowTitle(), "Thinking lines");
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.size(), QSize(400, 200));
    const Labels labels = shown(frame);
    EXPECT_STREQ(labels.depth, "Depth:");
    EXPECT_STREQ(labels.speed, "Nodes/sec:");
    EXPECT_EQ(frame.qnodesLabel->text(), "Q.nodes:");
    EXPECT_EQ(frame.hashLabel->text(), "Hash usage:");
    EXPECT_TRUE(frame.textarea->isReadOnly());
}

// Each step feeds one line to the same window and reads back labels and history.
TEST(ThinkingLinesFrame, ShowsLinesAsTheSearchWritesThem) {
    application();
    ThinkingLinesFrame frame;
    // Rows depend on their order: a rejected line expects labels and history left by the rows
    // before it.
    struct Step {
        // The score is shown in hundredths without a leading zero or trailing zeros: 35 gives .35
        // and -1250 gives -12.5. The time is third in the line, yet a bad one such as 1x still
        // lets the node label change and stops only the speed and the history.
        const char* line;
        Labels labels;
        // Three line feeds separate four slots, and unused slots stay empty.
        const char* history;  // the text area, newest first
    } steps[] = {
        // 180000 nodes in 250 centiseconds: 180000 / 250 x 100 = 72000 per second.
        {"7 35 250 180000 e2e4 e7e5 g1f3 ",
         {"Depth: 7", "Score: .35", "Nodes: 180000", "Nodes/sec: 72000"},
         "7 e2e4 e7e5 g1f3 \n\n\n"},
        // Polled again: no new history entry.
        {"7 35 250 180000 e2e4 e7e5 g1f3 ",
         {"Depth: 7", "Score: .35", "Nodes: 180000", "Nodes/sec: 72000"},
         "7 e2e4 e7e5 g1f3 \n\n\n"},
        {"8 -1250 400 1000000 d2d4 ",
         {"Depth: 8", "Score: -12.5", "Nodes: 1000000", "Nodes/sec: 250000"},
         "8 d2d4 \n7 e2e4 e7e5 g1f3 \n\n"},
        // The book answer: time 0 counts as 1.
        {"1 0 0 1 Book",
         {"Depth: 1", "Score: 0", "Nodes: 1", "Nodes/sec: 100"},
         "1 Book\n8 d2d4 \n7 e2e4 e7e5 g1f3 \n"},
        // Not five parts: kept as it is, labels unchanged; the oldest entry drops out.
        {"",
         {"Depth: 1", "Score: 0", "Nodes: 1", "Nodes/sec: 100"},
         "\n1 Book\n8 d2d4 \n7 e2e4 e7e5 g1f3 "},
        {"4 10 20",
         {"Depth: 1", "Score: 0", "Nodes: 1", "Nodes/sec: 100"},
         "4 10 20\n\n1 Book\n8 d2d4 "},
        // A part that is no number: the labels before it keep their new text, nothing else.
        {"9 x 10 100 e2e4 ",
         {"Depth: 9", "Score: 0", "Nodes: 1", "Nodes/sec: 100"},
         "4 10 20\n\n1 Book\n8 d2d4 "},
        {"10 5 1x 100 e2e4 ",
         {"Depth: 10", "Score: .05", "Nodes: 100", "Nodes/sec: 100"},
         "4 10 20\n\n1 Book\n8 d2d4 "},
        {"11 5 10 99999999999 e2e4 ",
         {"Depth: 11", "Score: .05", "Nodes: 99999999999", "Nodes/sec: 100"},
         "4 10 20\n\n1 Book\n8 d2d4 "},
        // Division first: 1000 / 3 = 333, times 100, not 100000 / 3.
        {"12 10 3 1000 e2e4 ",
         {"Depth: 12", "Score: .1", "Nodes: 1000", "Nodes/sec: 33300"},
         "12 e2e4 \n4 10 20\n\n1 Book"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        frame.setText(step.line);
        const Labels labels = shown(frame);
        EXPECT_STREQ(labels.depth, step.labels.depth);
        EXPECT_STREQ(labels.score, step.labels.score);
        EXPECT_STREQ(labels.nodes, step.labels.nodes);
        EXPECT_STREQ(labels.speed, step.labels.speed);
        // Compared after rejected lines too, which proves that they add no entry.
        EXPECT_EQ(frame.textarea->toPlainText().toStdString(), step.history);
    }
}

TEST(ThinkingLinesFrame, ClearTextEmptiesTheHistoryAtTheNextLine) {
    application();
    ThinkingLinesFrame frame;
    frame.setText("3 1 1 10 a2a3 ");
    frame.clearText();
    // The old text stays visible after clearText(). Without that call the next line would give "4
    // b2b3 \n3 a2a3 \n\n".
    EXPECT_EQ(frame.textarea->toPlainText(), "3 a2a3 \n\n\n");
    frame.setText("4 1 1 10 b2b3 ");
    EXPECT_EQ(frame.textarea->toPlainText(), "4 b2b3 \n\n\n");
}

TEST(ThinkingLinesFrame, SetShowsTheShareAndTheTableUse) {
    application();
    ThinkingLinesFrame frame;
    struct Case {
        // 0.25 is exact in binary, so its text has no rounding digits.
        float share;
        std::int32_t use;
        const char* shareText;
        const char* useText;
    } cases[] = {
        {0.25f, 12, "Q.nodes: .25", "Hash usage: 12%"},
        {0.0f, 0, "Q.nodes: 0", "Hash usage: 0%"},
        {std::numeric_limits<float>::quiet_NaN(), 100, "Q.nodes: NaN", "Hash usage: 100%"}};
    for (const Case& c : cases) {
        frame.set(c.share, c.use);
        EXPECT_EQ(frame.qnodesLabel->text().toStdString(), c.shareText);
        EXPECT_EQ(frame.hashLabel->text().toStdString(), c.useText);
    }
}

}  // namespace
