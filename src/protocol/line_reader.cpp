/*
 * Collects one line per call, remembering a final CR in skipLineFeed so that the next call can
 * drop the LF of a CR LF pair.
 */
#include "protocol/line_reader.hpp"

std::optional<std::string> LineReader::readLine() {
    std::string line;
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (skipLineFeed) {
            skipLineFeed = false;
            if (c == '\n') continue;
        }
        any = true;
        if (c == '\n') return line;
        if (c == '\r') {
            skipLineFeed = true;
            return line;
        }
        line += static_cast<char>(c);
    }
    // Text cut off by the end of input still counts as a line.
    if (!any || line.empty()) return std::nullopt;
    return line;
}
