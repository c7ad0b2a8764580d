/*
 * Runs a program as a child over pipes and exchanges text with it under deadlines. The constructor
 * forks, and returns only once the new program has started. After that, write, readLine and wait
 * go through pump, which polls the pipes and gathers output in outBuffer and errors; takeLine then
 * cuts lines out of outBuffer and records them in readLines for failure messages. A descriptor of
 * -1 marks a closed stream, and reaped records that the child has been collected and its status
 * stored.
 */
#include "support/engine_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000 ? 1000 : static_cast<int>(left);
}

// Appends what fd has to offer; false at its end (or on an error, which ends it too).
bool drain(int fd, std::string& into) {
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.append(chunk, static_cast<std::size_t>(n));
            // A read that did not fill the chunk has emptied the pipe for now; a full one may have
            // left more.
            if (static_cast<std::size_t>(n) < sizeof chunk) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

}  // namespace

EngineProcess::EngineProcess(const std::string& binary, const std::vector<std::string>& args,
                             const std::string& workDir) {
    // A child that has gone away must turn a write into an error, not end the test run.
    std::signal(SIGPIPE, SIG_IGN);

    int in[2], out[2], err[2], report[2];
    // Close-on-exec drops these descriptors when the program starts; the dup2 copies on 0, 1 and 2
    // lack the flag and stay open. The report pipe thereby closes by itself when execv succeeds.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        throw EngineProcessError(std::string("pipe: ") + std::strerror(errno));
    }
    // Everything the child needs is built before the fork: only async-signal-safe calls
    // may run between fork and exec.
    std::vector<std::string> words{binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;

    child = ::fork();
    if (child < 0) throw EngineProcessError(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        ::sigaction(SIGPIPE, &defaultAction, nullptr);  // the engine gets the usual SIGPIPE
        int failure = 0;
        if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) {
            failure = errno;
        } else if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) {
            failure = errno;
        } else {
            ::execv(binary.c_str(), argv.data());
            failure = errno;
        }
        [[maybe_unused]] const ssize_t ignored = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }

    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::close(report[1]);
    // The parent has closed its copies of the child's ends, as a write end left open here would
    // keep end of file from showing on output and errorStream.
    input = in[1];
    output = out[0];
    errorStream = err[0];
    int failure = 0;
    ssize_t got;
    // Blocks until the child execs, which gives 0 bytes, or sends the errno of the step that
    // failed.
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got > 0) {
        // The destructor does not run when a constructor throws, so the child and the pipes are
        // dealt with here.
        reap(true);
        closeFd(input);
        closeFd(output);
        closeFd(errorStream);
        throw EngineProcessError("cannot start " + binary + ": " + std::strerror(failure));
    }
    // Without O_NONBLOCK, drain would hang on an empty pipe and a large write could stall past its
    // deadline.
    for (int fd : {input, output, errorStream}) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

EngineProcess::~EngineProcess() {
    // A reaped child's id may already belong to another process, so it is not signalled.
    if (!reaped && child > 0) {
        ::kill(child, SIGKILL);
        reap(true);
    }
    closeFd(input);
    closeFd(output);
    closeFd(errorStream);
}

bool EngineProcess::reap(bool block) {
    if (reaped) return true;
    int raw = 0;
    pid_t got;
    do {
        got = ::waitpid(child, &raw, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != child) return false;
    reaped = true;
    // Exit status 3 stays 3; death by SIGKILL, signal 9, gives 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

bool EngineProcess::pump(Deadline deadline, const std::function<bool()>& done,
                         const std::string* pending, std::size_t* written) {
    // done is tested before the deadline, so a condition that already holds succeeds even with no
    // time left.
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        pollfd fds[3];
        nfds_t count = 0;
        if (output >= 0) fds[count++] = {output, POLLIN, 0};
        if (errorStream >= 0) fds[count++] = {errorStream, POLLIN, 0};
        // An idle input pipe is usually ready for writing, so it is polled only while bytes are
        // left; otherwise poll would return at once and the loop would spin.
        const bool writing = pending != nullptr && *written < pending->size();
        if (writing) fds[count++] = {input, POLLOUT, 0};
        if (count == 0) return false;  // nothing left that could make done hold
        const int timeout = remainingMs(deadline);
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR) fail(std::string("poll: ") + std::strerror(errno));
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == output) {
                // A hang-up also sets revents; drain takes what is left and, in this or a later
                // round, reports the end. The -1 from closeFd is what readLine and wait look for.
                if (!drain(output, outBuffer)) closeFd(output);
            } else if (fds[i].fd == errorStream) {
                if (!drain(errorStream, errors)) closeFd(errorStream);
            } else if (fds[i].fd == input) {
                const ssize_t n =
                    ::write(input, pending->data() + *written, pending->size() - *written);
                if (n > 0) {
                    *written += static_cast<std::size_t>(n);
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    fail(std::string("the child no longer reads its input: ") +
                         std::strerror(errno));
                }
            }
        }
    }
    return true;
}

void EngineProcess::write(const std::string& bytes, Millis timeout) {
    if (input < 0) fail("the child's input is closed");
    std::size_t written = 0;
    const auto finished = [&] { return written == bytes.size(); };
    if (!pump(Clock::now() + timeout, finished, &bytes, &written)) {
        fail("the child did not take its input in time");
    }
}

void EngineProcess::closeInput() {
    closeFd(input);
}

std::optional<std::string> EngineProcess::takeLine() {
    const std::size_t end = outBuffer.find('\n');
    if (end == std::string::npos) {
        // While the output is open, text without a line feed stays buffered, as the rest of the
        // line may follow.
        if (output >= 0 || outBuffer.empty()) return std::nullopt;
        std::string last = std::move(outBuffer);  // the output ended without a line feed
        outBuffer.clear();
        readLines.push_back(last);
        return last;
    }
    std::string line = outBuffer.substr(0, end);
    outBuffer.erase(0, end + 1);
    readLines.push_back(line);
    return line;
}

std::optional<std::string> EngineProcess::readLine(Millis timeout) {
    const auto available = [this] {
        return outBuffer.find('\n') != std::string::npos || output < 0;
    };
    if (!pump(Clock::now() + timeout, available)) fail("no line came in time");
    return takeLine();
}

std::vector<std::string> EngineProcess::readUntil(
    const std::function<bool(const std::string&)>& last, Millis timeout) {
    const Deadline deadline = Clock::now() + timeout;
    std::vector<std::string> lines;
    while (true) {
        // Lines that keep coming do not extend the wait.
        const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
        if (left.count() <= 0) fail("the awaited line did not come in time");
        std::optional<std::string> line = readLine(left);
        if (!line) fail("the output ended before the line that was awaited");
        lines.push_back(*line);
        if (last(*line)) return lines;
    }
}

// The input stays open here, so a child that reads to end of file needs closeInput first.
int EngineProcess::wait(Millis timeout) {
    const Deadline deadline = Clock::now() + timeout;
    // Reading on until both streams end keeps the child from blocking on a full pipe before it
    // exits. The result is not checked, as after a timeout the loop below fails unless the child
    // can be reaped.
    pump(deadline, [this] { return output < 0 && errorStream < 0; });
    while (!reap(false)) {
        if (Clock::now() >= deadline) fail("the child did not end in time");
        std::this_thread::sleep_for(Millis(5));
    }
    return status;
}

std::vector<std::string> EngineProcess::unreadLines() {
    std::vector<std::string> lines;
    // Works on the buffer alone, without polling; the lines taken also join the transcript.
    while (std::optional<std::string> line = takeLine())
        lines.push_back(*line);
    return lines;
}

std::string EngineProcess::transcript() const {
    std::string text;
    for (const std::string& line : readLines)
        text += "  " + line + "\n";
    return text;
}

void EngineProcess::fail(const std::string& what) const {
    throw EngineProcessError(what + "\nlines read:\n" + transcript() +
                             "unread output: " + outBuffer + "\nstandard error: " + errors);
}
