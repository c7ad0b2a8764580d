#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A wait on the child that ran out of time, or output that ended too early.
struct EngineProcessError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A program run as a child process with pipes on its standard input, output and error, so
// that tests can drive the real engine as a GUI does. Every wait has a deadline and throws
// EngineProcessError when it passes, so a hung child fails a test instead of hanging it;
// the destructor kills and reaps a child that is still running. Both output streams are
// read whenever the test waits or writes, so the child never blocks on a full pipe.
class EngineProcess {
  public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kPatience{30000};

    // Starts binary with args in workDir (the current directory when empty).
    explicit EngineProcess(const std::string& binary, const std::vector<std::string>& args = {},
                           const std::string& workDir = {});
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes the bytes to the child's input; throws when the child no longer reads it.
    void write(const std::string& bytes, Millis timeout = kPatience);
    void send(const std::string& line) { write(line + "\n"); }
    void closeInput();

    // The next line of standard output without its line feed; nothing once the output has
    // ended (a last line without a line feed is still handed out).
    std::optional<std::string> readLine(Millis timeout = kPatience);
    // The lines up to and including the first one for which last holds.
    std::vector<std::string> readUntil(const std::function<bool(const std::string&)>& last,
                                       Millis timeout = kPatience);
    // Waits for the child to end, reading its output, and returns its exit status (128 plus
    // the signal number when a signal ended it).
    int wait(Millis timeout = kPatience);

    // Standard output lines not read yet (after wait: all the child wrote).
    std::vector<std::string> unreadLines();
    // Everything the child wrote on standard error so far.
    const std::string& errorText() const { return errors; }
    // Every standard output line handed out so far, for failure messages.
    std::string transcript() const;
    pid_t pid() const { return child; }

  private:
    using Deadline = std::chrono::steady_clock::time_point;

    // Reads what the child has written, and writes from pending when given, until done
    // holds or the deadline passes; false when it passed first.
    bool pump(Deadline deadline, const std::function<bool()>& done,
              const std::string* pending = nullptr, std::size_t* written = nullptr);
    std::optional<std::string> takeLine();
    bool reap(bool block);
    [[noreturn]] void fail(const std::string& what) const;

    pid_t child = -1;
    int input = -1;
    int output = -1;
    int errorStream = -1;
    bool reaped = false;
    int status = 0;
    std::string outBuffer;
    std::string errors;
    std::vector<std::string> readLines;
};
