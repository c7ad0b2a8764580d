#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "board/move.hpp"

// The subset of the published object serialization stream (magic 0xACED, version 5) that
// the move files and saved games use: one class descriptor of Move, records of that class,
// back-references to records and the null marker. Every byte is fixed by files that
// already exist, so the descriptor below is a constant that is written and compared, never
// computed from the record.

// A failure of the stream: a read failure of the reader or an output failure of the writer.
class MoveStreamError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The data is not a stream of Move records in the form above; no record was produced.
class MoveStreamReadError : public MoveStreamError {
  public:
    using MoveStreamError::MoveStreamError;
};

// The output stream refused bytes; what was written before stays written.
class MoveStreamWriteError : public MoveStreamError {
  public:
    using MoveStreamError::MoveStreamError;
};

namespace move_stream {

inline constexpr std::array<std::uint8_t, 4> kHeader{0xAC, 0xED, 0x00, 0x05};

// Type codes of the items and of the descriptor.
inline constexpr std::uint8_t kNull = 0x70;
inline constexpr std::uint8_t kReference = 0x71;
inline constexpr std::uint8_t kClassDescriptor = 0x72;
inline constexpr std::uint8_t kObject = 0x73;

// Handles count from here in order of appearance: the descriptor takes the first, since it
// is written with the first record and before it, and each new record takes the next.
inline constexpr std::uint32_t kFirstHandle = 0x7E0000;
inline constexpr std::uint32_t kDescriptorHandle = kFirstHandle;

// The 12 field values of a record, in the descriptor's field order, with no padding.
inline constexpr std::size_t kRecordBytes = 30;
inline constexpr std::size_t kDescriptorBytes = 125;
// A reference item: the type code and the 4-byte handle.
inline constexpr std::size_t kReferenceBytes = 5;

namespace detail {

struct Field {
    char type;
    std::string_view name;
};

// The protocol orders fields by name, which is not the order of their declaration.
inline constexpr std::array<Field, 12> kFields{{{'C', "capture"},
                                                {'Z', "castle"},
                                                {'Z', "check"},
                                                {'I', "dcol"},
                                                {'I', "drow"},
                                                {'Z', "enpassant"},
                                                {'I', "ocol"},
                                                {'I', "orow"},
                                                {'C', "piece"},
                                                {'Z', "promote"},
                                                {'C', "promotion"},
                                                {'F', "score"}}};

inline constexpr std::uint64_t kSerialVersionId = 0x4F57C269F49C3E73;
inline constexpr std::uint8_t kSerializableFlag = 0x02;
inline constexpr std::uint8_t kEndOfAnnotation = 0x78;

constexpr std::array<std::uint8_t, kDescriptorBytes> buildDescriptor() {
    std::array<std::uint8_t, kDescriptorBytes> bytes{};
    std::size_t at = 0;
    auto put = [&](std::uint8_t byte) { bytes[at++] = byte; };
    auto putName = [&](std::string_view name) {
        put(0);
        put(static_cast<std::uint8_t>(name.size()));
        for (char c : name)
            put(static_cast<std::uint8_t>(c));
    };
    put(kClassDescriptor);
    putName("Move");
    for (int shift = 56; shift >= 0; shift -= 8) {
        put(static_cast<std::uint8_t>(kSerialVersionId >> shift));
    }
    put(kSerializableFlag);
    put(0);
    put(static_cast<std::uint8_t>(kFields.size()));
    for (const Field& field : kFields) {
        put(static_cast<std::uint8_t>(field.type));
        putName(field.name);
    }
    put(kEndOfAnnotation);
    put(kNull);                                           // no superclass
    if (at != kDescriptorBytes) throw "descriptor size";  // fails the constant evaluation
    return bytes;
}

}  // namespace detail

// The full class descriptor of Move, type code 0x72 included.
inline constexpr std::array<std::uint8_t, kDescriptorBytes> kMoveDescriptor =
    detail::buildDescriptor();

// The 30 value bytes of a record; decoding keeps every field as stored, score bits included.
void encodeRecord(const Move& record, std::uint8_t* bytes);
Move decodeRecord(const std::uint8_t* bytes);

}  // namespace move_stream
