/*
 * Writes moves as stream items and numbers each record on its first appearance, so that the
 * reader, counting in the same order, can resolve the references. The constructor sends the
 * header, write() and writeNull() append items, and close() flushes and bars further calls. Output
 * goes through put(), which checks the stream after each write.
 */
#include "board/move_stream_writer.hpp"

#include <array>

using move_stream::kDescriptorHandle;
using move_stream::kHeader;
using move_stream::kMoveDescriptor;
using move_stream::kNull;
using move_stream::kObject;
using move_stream::kRecordBytes;
using move_stream::kReference;
using move_stream::kReferenceBytes;

MoveStreamWriter::MoveStreamWriter(std::ostream& output) : out(output) {
    put(kHeader.data(), kHeader.size());
}

void MoveStreamWriter::write(const Move& record) {
    checkOpen();
    if (const auto known = handles.find(&record); known != handles.end()) {
        putHandle(kReference, known->second);
        return;
    }
    put(&kObject, 1);
    // The counter still at its start means no record has gone out: the full descriptor takes this
    // handle and the first record the next one.
    if (nextHandle == kDescriptorHandle) {
        put(kMoveDescriptor.data(), kMoveDescriptor.size());
        ++nextHandle;
    } else {
        putHandle(kReference, kDescriptorHandle);
    }
    std::array<std::uint8_t, kRecordBytes> values{};
    move_stream::encodeRecord(record, values.data());
    put(values.data(), values.size());
    // Registered last, so that a record whose bytes were refused is never referred to later.
    handles.emplace(&record, nextHandle++);
}

void MoveStreamWriter::writeNull() {
    checkOpen();
    put(&kNull, 1);
}

void MoveStreamWriter::close() {
    checkOpen();
    // Set before the flush, so a failed flush also leaves the writer closed.
    closed = true;
    if (!out.flush()) throw MoveStreamWriteError("cannot write move stream: flush failed");
}

void MoveStreamWriter::put(const std::uint8_t* bytes, std::size_t count) {
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    if (!out) throw MoveStreamWriteError("cannot write move stream: output refused");
}

void MoveStreamWriter::putHandle(std::uint8_t typeCode, std::uint32_t handle) {
    const std::array<std::uint8_t, kReferenceBytes> bytes{
        typeCode, static_cast<std::uint8_t>(handle >> 24), static_cast<std::uint8_t>(handle >> 16),
        static_cast<std::uint8_t>(handle >> 8), static_cast<std::uint8_t>(handle)};
    put(bytes.data(), bytes.size());
}

void MoveStreamWriter::checkOpen() const {
    if (closed) throw MoveStreamWriteError("cannot write move stream: already closed");
}
