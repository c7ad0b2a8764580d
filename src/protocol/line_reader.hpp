#pragma once

#include <istream>
#include <optional>
#include <string>

// Reads a stream line by line, a line ending at LF, CR or CR LF, without waiting for the
// character after a CR.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in(in) {}
    // The next line without its end, or nothing at the end of input.
    std::optional<std::string> readLine();

private:
    std::istream& in;
    bool skipLineFeed = false;
};
