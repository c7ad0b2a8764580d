#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

// The window beside the board that shows what the engine is thinking: depth, score, node
// counts, speed, quiescence share and table use, and the last four distinct lines.
class ThinkingLinesFrame : public QWidget {
  public:
    ThinkingLinesFrame();

    // Takes one thinking line, progress line, book answer or empty text.
    virtual void setText(const std::string& s);
    // Empties the history; the text area shows it at the next setText.
    virtual void clearText();
    // The quiescence share q of the nodes and the table use h in percent.
    virtual void set(float q, std::int32_t h);

    QPlainTextEdit* textarea;
    QLabel* npsLabel;
    QLabel* depthLabel;
    QLabel* nodesLabel;
    QLabel* scoreLabel;
    QLabel* qnodesLabel;
    QLabel* hashLabel;
    QWidget* labels;
    std::array<std::string, 4> lines;  // newest first
};
