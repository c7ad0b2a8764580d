/*
 * Splits each text from the search into its parts, shows the figures in labels and keeps a short
 * history of lines in the text area. setText() does most of the work and is built to be called
 * over and over during a search with text that may not have changed. clearText() empties the
 * history between searches, while set() updates two labels that do not depend on the text.
 */
#include "gui/thinking_lines_frame.hpp"

#include <QGridLayout>
#include <QVBoxLayout>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/vog.hpp"

namespace {

// A decimal integer with an optional sign, as the search writes them; nothing else.
std::optional<std::int32_t> decimal(std::string_view text) {
    // from_chars accepts a minus sign but not a plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

QString qtext(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

ThinkingLinesFrame::ThinkingLinesFrame()
    : textarea(new QPlainTextEdit),
      npsLabel(new QLabel("Nodes/sec:")),
      depthLabel(new QLabel("Depth:")),
      nodesLabel(new QLabel("Nodes:")),
      scoreLabel(new QLabel("Score:")),
      qnodesLabel(new QLabel("Q.nodes:")),
      hashLabel(new QLabel("Hash usage:")),
      labels(new QWidget) {
    setWindowTitle("Thinking lines");
    textarea->setReadOnly(true);
    textarea->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* grid = new QGridLayout(labels);
    grid->addWidget(depthLabel, 0, 0);
    grid->addWidget(scoreLabel, 0, 1);
    grid->addWidget(nodesLabel, 1, 0);
    grid->addWidget(npsLabel, 1, 1);
    grid->addWidget(qnodesLabel, 2, 0);
    grid->addWidget(hashLabel, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labels);
    layout->addWidget(textarea, 1);
    resize(400, 200);
    move(620, 20);
    show();
}

// Cuts at the first four blanks only, so the fifth part keeps its own blanks. "6 35 120 48000 e4
// e5" gives depth 6, score 0.35, time 120, nodes 48000 and the moves "e4 e5". Text with fewer
// blanks skips the labels and goes into the history whole.
void ThinkingLinesFrame::setText(const std::string& s) {
    std::string_view parts[5];
    int count = 0;
    std::string_view rest = s;
    while (count < 4) {
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) break;
        parts[count++] = rest.substr(0, blank);
        rest.remove_prefix(blank + 1);
    }
    parts[count++] = rest;

    std::string keep = s;
    if (count == 5) {
        depthLabel->setText(qtext("Depth: " + std::string(parts[0])));
        const std::optional<std::int32_t> centipawns = decimal(parts[1]);
        if (!centipawns) return;
        scoreLabel->setText(
            qtext("Score: " + Vog::formatDecimal(static_cast<float>(*centipawns) * 0.01f)));
        nodesLabel->setText(qtext("Nodes: " + std::string(parts[3])));
        std::optional<std::int32_t> time = decimal(parts[2]);
        if (!time) return;
        const std::optional<std::int32_t> nodes = decimal(parts[3]);
        if (!nodes) return;
        // A time of 0 counts as 1 to avoid dividing by zero. In the example the speed is 48000 /
        // 120 * 100 = 40000; the division comes first and drops its remainder.
        const std::int64_t t = *time <= 0 ? 1 : *time;
        // 32-bit arithmetic, wrapping like the counters it comes from.
        const auto speed = static_cast<std::int32_t>(static_cast<std::uint32_t>(*nodes / t * 100));
        npsLabel->setText(qtext("Nodes/sec: " + std::to_string(speed)));
        // Score, time and nodes are left out, so a line that repeats the newest depth and moves
        // with higher counts updates the labels but adds no history.
        keep = std::string(parts[0]) + " " + std::string(parts[4]);
        if (keep == lines[0]) return;
    }
    // Shifted from the oldest end, so that each line is copied before it is overwritten.
    lines[3] = lines[2];
    lines[2] = lines[1];
    lines[1] = lines[0];
    lines[0] = keep;
    textarea->setPlainText(qtext(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3]));
    // The event thread is busy with the engine's turn: a scheduled repaint would come late.
    repaint();
}

void ThinkingLinesFrame::clearText() {
    for (int i = 3; i >= 0; --i)
        lines[static_cast<std::size_t>(i)].clear();
}

void ThinkingLinesFrame::set(float q, std::int32_t h) {
    qnodesLabel->setText(qtext("Q.nodes: " + Vog::formatDecimal(q)));
    hashLabel->setText(qtext("Hash usage: " + std::to_string(h) + "%"));
}
