#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <vector>

#include "board/move.hpp"
#include "board/move_stream.hpp"

// Reads Move records from an object stream. Each new record is appended to
// the caller's store, whose deque keeps every address fixed, so that a back-reference
// yields the very record it names. Nothing read from the data is trusted: a length or
// handle that does not fit fails the read. A failure raises MoveStreamReadError, produces
// no record, and ends the stream: every later read fails at once without reading.
class MoveStreamReader {
  public:
    // Reads and checks the 4-byte header.
    MoveStreamReader(std::istream& in, std::deque<Move>& store);
    MoveStreamReader(const MoveStreamReader&) = delete;
    MoveStreamReader& operator=(const MoveStreamReader&) = delete;

    // The next item: a new record (appended to the store), the same record again for a
    // reference, or nullptr for the null marker.
    Move* read();

  private:
    Move* readItem();
    Move* readNewRecord();
    void readClassDescriptor();
    Move* recordOfHandle(std::uint32_t handle) const;
    std::uint32_t readHandle();
    std::uint8_t readByte(const char* where);
    void readExactly(std::uint8_t* bytes, std::size_t count, const char* where);
    [[noreturn]] void fail(const std::string& cause);

    std::istream& in;
    std::deque<Move>& store;
    // Handle - kFirstHandle indexes this; nullptr stands for the class descriptor.
    std::vector<Move*> handles;
    bool failed = false;
};
