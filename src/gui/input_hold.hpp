#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

// Keeps the user's input to the application's windows while the engine thinks: clicks, keys
// and pointer moves wait, in their order, and reach their windows once the hold is released.
// Everything else goes on meanwhile: painting, timers, and a request to close a window.
class InputHold : public QObject {
  public:
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // Ends the hold and posts what it kept; a later call finds nothing left to post.
    void release();

  protected:
    bool eventFilter(QObject* target, QEvent* event) override;

  private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
};
