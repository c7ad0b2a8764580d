#pragma once

#include <cstdint>
#include <ostream>
#include <unordered_map>

#include "board/move.hpp"
#include "board/move_stream.hpp"

// Writes Move records as an object stream to an output stream opened from its
// start. A record object written again becomes a 5-byte reference to its handle, so the
// writer tells records apart by identity: every record written must stay alive, at its
// address, until the stream is closed. Any refusal of the output stream raises
// MoveStreamWriteError; what was written before it stays written.
class MoveStreamWriter {
  public:
    // Writes the 4-byte header at once.
    explicit MoveStreamWriter(std::ostream& out);
    MoveStreamWriter(const MoveStreamWriter&) = delete;
    MoveStreamWriter& operator=(const MoveStreamWriter&) = delete;

    void write(const Move& record);
    // The null marker: a null item, which the game loader reads as the end of a game.
    void writeNull();
    // Flushes the output; the owner of the output stream closes it. Nothing may be written
    // afterwards.
    void close();

  private:
    void put(const std::uint8_t* bytes, std::size_t count);
    void putHandle(std::uint8_t typeCode, std::uint32_t handle);
    void checkOpen() const;

    std::ostream& out;
    std::unordered_map<const Move*, std::uint32_t> handles;
    std::uint32_t nextHandle = move_stream::kFirstHandle;
    bool closed = false;
};
