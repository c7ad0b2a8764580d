/*
 * Packs a Move into its fixed-width stream form and unpacks it again. A cursor for each direction
 * steps through the bytes, and both functions must visit the fields in the same sequence, since
 * nothing in the bytes marks where a field begins.
 */
#include "board/move_stream.hpp"

#include <bit>

namespace move_stream {

namespace {

// Big-endian writer and reader over a record's 30 bytes; the caller owns the bounds.
class Encoder {
  public:
    explicit Encoder(std::uint8_t* bytes) : at(bytes) {}
    void u8(std::uint8_t value) { *at++ = value; }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value >> 8));
        u8(static_cast<std::uint8_t>(value));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value >> 16));
        u16(static_cast<std::uint16_t>(value));
    }

  private:
    std::uint8_t* at;
};

class Decoder {
  public:
    explicit Decoder(const std::uint8_t* bytes) : at(bytes) {}
    std::uint8_t u8() { return *at++; }
    std::uint16_t u16() {
        // The high byte is read in its own statement because the operands of | have no fixed
        // evaluation order.
        const std::uint16_t high = u8();
        return static_cast<std::uint16_t>(high << 8 | u8());
    }
    std::uint32_t u32() {
        const std::uint32_t high = u16();
        return high << 16 | u16();
    }

  private:
    const std::uint8_t* at;
};

}  // namespace

// Writes exactly kRecordBytes: 2+1+1+4+4+1+4+4+2+1+2+4 = 30.
void encodeRecord(const Move& record, std::uint8_t* bytes) {
    Encoder out(bytes);
    out.u16(record.capture);
    out.u8(record.castle ? 1 : 0);
    out.u8(record.check ? 1 : 0);
    out.u32(static_cast<std::uint32_t>(record.dcol));
    out.u32(static_cast<std::uint32_t>(record.drow));
    out.u8(record.enpassant ? 1 : 0);
    out.u32(static_cast<std::uint32_t>(record.ocol));
    out.u32(static_cast<std::uint32_t>(record.orow));
    out.u16(record.piece);
    out.u8(record.promote ? 1 : 0);
    out.u16(record.promotion);
    // Copies the bit pattern, so even a NaN survives unchanged; 1.0f goes out as 3F 80 00 00.
    out.u32(std::bit_cast<std::uint32_t>(record.score));
}

Move decodeRecord(const std::uint8_t* bytes) {
    Decoder in(bytes);
    const char16_t capture = in.u16();
    // Any non-zero byte counts as true, though encodeRecord writes only 0 or 1.
    const bool castle = in.u8() != 0;
    const bool check = in.u8() != 0;
    const auto dcol = static_cast<std::int32_t>(in.u32());
    const auto drow = static_cast<std::int32_t>(in.u32());
    const bool enpassant = in.u8() != 0;
    const auto ocol = static_cast<std::int32_t>(in.u32());
    const auto orow = static_cast<std::int32_t>(in.u32());
    const char16_t piece = in.u16();
    const bool promote = in.u8() != 0;
    const char16_t promotion = in.u16();
    const std::uint32_t scoreBits = in.u32();
    // The values were read into locals first because function arguments may be evaluated in any
    // order, which would scramble the stream. Score and check are no constructor parameters, so
    // they are set afterwards.
    Move record(orow, ocol, drow, dcol, piece, capture, promotion, enpassant, promote, castle);
    record.score = std::bit_cast<float>(scoreBits);
    record.check = check;
    return record;
}

}  // namespace move_stream
