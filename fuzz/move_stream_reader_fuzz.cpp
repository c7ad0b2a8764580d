// libFuzzer target of the move stream reader. Beyond the sanitizers' checks it holds the
// reader to three properties on every input: each record it yields lives in the caller's
// store; the items read before a failure re-encode to exactly as many bytes as they came
// from and read back as the same items, field by field and bit by bit (so nothing was
// taken from a partial or loosely checked item; only a boolean byte other than 0 and 1
// may change, to 1); and a failed stream reads nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/move_stream_reader.hpp"
#include "board/move_stream_writer.hpp"
#include "support/move_streams.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}



bool sameFields(const Move& a, const Move& b) {
    return a.orow == b.orow && a.ocol == b.ocol && a.drow == b.drow && a.dcol == b.dcol &&
           a.capture == b.capture && a.piece == b.piece && a.promotion == b.promotion &&
           std::memcmp(&a.score, &b.score, sizeof a.score) == 0 && a.enpassant == b.enpassant &&
           a.promote == b.promote && a.castle == b.castle && a.check == b.check;
}

// Reads the re-encoded stream and compares it item by item with what the input gave.
void requireSameItems(const std::string& stream, const std::vector<const Move*>& items) {
    std::istringstream in(stream);
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    std::unordered_map<const Move*, const Move*> copies;  // a record and its reread twin
    for (const Move* item : items) {
        const Move* again = reader.read();
        require((item == nullptr) == (again == nullptr));
        if (item == nullptr) continue;
        require(sameFields(*item, *again));
        require(copies.emplace(item, again).first->second == again);
    }
    require(copies.size() == store.size());
    require(in.peek() == std::char_traits<char>::eof());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    std::deque<Move> store;
    std::vector<const Move*> items;
    std::unordered_set<const Move*> stored;
    std::streamoff consumed = 0;
    try {
        MoveStreamReader reader(in, store);
        consumed = in.tellg();
        try {
            for (;;) {
                const Move* item = reader.read();
                if (store.size() > stored.size()) stored.insert(&store.back());
                require(store.size() == stored.size());
                require(item == nullptr || stored.count(item) == 1);
                items.push_back(item);
                consumed = in.tellg();
            }
        } catch (const MoveStreamReadError&) {
            in.clear();
            const std::streamoff failedAt = in.tellg();
            try {
                reader.read();
                require(false);
            } catch (const MoveStreamReadError&) {
            }
            require(in.tellg() == failedAt);
        }
    } catch (const MoveStreamReadError&) {
        require(store.empty());  // the header failed
        return 0;
    }
    const std::string stream = streamOf(items);
    require(stream.size() == static_cast<std::size_t>(consumed));
    requireSameItems(stream, items);
    return 0;
}
