/*
 * Decodes an object stream of moves into records, numbering what it meets so that later references
 * can be resolved. The constructor consumes the header; after that read() takes one type code per
 * call and returns null, an earlier record or a new one. The class descriptor takes the first
 * handle and new records take the following ones, in stream order, which is the count the writer
 * keeps. Bytes arrive through readExactly(), so a short stream is noticed in one place.
 */
#include "board/move_stream_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

using move_stream::kClassDescriptor;
using move_stream::kDescriptorHandle;
using move_stream::kFirstHandle;
using move_stream::kHeader;
using move_stream::kMoveDescriptor;
using move_stream::kNull;
using move_stream::kObject;
using move_stream::kRecordBytes;
using move_stream::kReference;

namespace {

// The digit count is a minimum width filled with zeros: value 10 with 2 digits gives 0x0A.
std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

}  // namespace

MoveStreamReader::MoveStreamReader(std::istream& input, std::deque<Move>& records)
    : in(input), store(records) {
    std::array<std::uint8_t, kHeader.size()> header{};
    readExactly(header.data(), header.size(), "in the stream header");
    if (header != kHeader) fail("wrong stream header: not an object stream of version 5");
}

Move* MoveStreamReader::read() {
    // After a failure the stream may stand in the middle of an item, so a further read would take
    // value bytes for a type code.
    if (failed) throw MoveStreamReadError("the stream failed before; nothing more is read");
    try {
        return readItem();
    } catch (...) {
        failed = true;  // also for errors from the store or the input stream itself
        throw;
    }
}

Move* MoveStreamReader::readItem() {
    const std::uint8_t typeCode = readByte("where an item begins");
    switch (typeCode) {
        case kNull:
            return nullptr;
        case kReference: {
            const std::uint32_t handle = readHandle();
            Move* record = recordOfHandle(handle);
            // Null here covers a handle not yet given out as well as the descriptor's own handle,
            // which is no item.
            if (record == nullptr) fail("reference to handle " + hex(handle, 8) + ", not a record");
            return record;
        }
        case kObject:
            return readNewRecord();
        default:
            fail("unexpected type code " + hex(typeCode, 2) + " where an item begins");
    }
}

Move* MoveStreamReader::readNewRecord() {
    const std::uint8_t typeCode = readByte("in a record's class descriptor");
    if (typeCode == kClassDescriptor) {
        readClassDescriptor();
    } else if (typeCode == kReference) {
        const std::uint32_t handle = readHandle();
        // An empty table means that no descriptor has come yet, so even the right handle number
        // refers to nothing.
        if (handle != kDescriptorHandle || handles.empty()) {
            fail("class descriptor reference to handle " + hex(handle, 8) +
                 ", not the descriptor of Move");
        }
    } else {
        fail("unexpected type code " + hex(typeCode, 2) + " where a class descriptor begins");
    }
    std::array<std::uint8_t, kRecordBytes> values{};
    // The store and the handle table change only after all the bytes have arrived, so a truncated
    // record leaves no trace in either.
    readExactly(values.data(), values.size(), "in a record's values");
    store.push_back(move_stream::decodeRecord(values.data()));
    handles.push_back(&store.back());
    return handles.back();
}

// The type code is read; the rest must equal Move's descriptor byte for byte. Streams of
// this format carry it in full once, with the first record; later records refer to it.
void MoveStreamReader::readClassDescriptor() {
    if (!handles.empty()) fail("class descriptor written in full a second time");
    std::array<std::uint8_t, kMoveDescriptor.size()> descriptor{};
    // The caller has consumed this byte; putting it back lets the whole descriptor be compared and
    // makes the reported position count from the type code.
    descriptor[0] = kClassDescriptor;
    readExactly(descriptor.data() + 1, descriptor.size() - 1, "in a class descriptor");
    const auto [differs, expected] =
        std::mismatch(descriptor.begin(), descriptor.end(), kMoveDescriptor.begin());
    if (differs != descriptor.end()) {
        fail("class descriptor differs from that of Move at byte " +
             std::to_string(differs - descriptor.begin()));
    }
    // The descriptor occupies index 0, so the first record lands at index 1, handle kFirstHandle +
    // 1.
    handles.push_back(nullptr);
}

Move* MoveStreamReader::recordOfHandle(std::uint32_t handle) const {
    const std::uint32_t index = handle - kFirstHandle;  // wraps for handles below the first
    return index < handles.size() ? handles[index] : nullptr;
}

std::uint32_t MoveStreamReader::readHandle() {
    std::array<std::uint8_t, 4> bytes{};
    readExactly(bytes.data(), bytes.size(), "in a handle");
    // High byte first: bytes 1, 2, 3, 4 give 0x01020304. Widening before the shift keeps the top
    // byte out of a signed int.
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

std::uint8_t MoveStreamReader::readByte(const char* where) {
    std::uint8_t byte = 0;
    readExactly(&byte, 1, where);
    return byte;
}

void MoveStreamReader::readExactly(std::uint8_t* bytes, std::size_t count, const char* where) {
    in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    // The count decides, not the stream state.
    if (in.gcount() == static_cast<std::streamsize>(count)) return;
    fail(std::string(in.bad() ? "input error " : "end of data ") + where);
}

void MoveStreamReader::fail(const std::string& cause) {
    failed = true;
    throw MoveStreamReadError(cause);
}
