#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "board/move.hpp"
#include "board/move_stream_writer.hpp"

// The writer's stream of the given items as bytes: records by identity, nullptr as the null
// marker. Header-only, so that the fuzz target can use it without the test fixtures.
inline std::string streamOf(const std::vector<const Move*>& items) {
    std::ostringstream out;
    MoveStreamWriter writer(out);
    for (const Move* item : items) {
        if (item == nullptr) {
            writer.writeNull();
        } else {
            writer.write(*item);
        }
    }
    writer.close();
    return out.str();
}
