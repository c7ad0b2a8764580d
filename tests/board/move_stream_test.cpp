/*
 * Checks the byte format that MoveStreamWriter produces and MoveStreamReader accepts for Move
 * records. Expected streams are put together from hand-written pieces (header, class descriptor,
 * value bytes, references) and compared with the writer's output or fed to a reader, so the two
 * classes are not merely tested against each other. A reader places new records in a deque owned
 * by the test and returns pointers into it, or null for a null item. Handles tie the items of one
 * stream together: the descriptor takes the first, each new record the next, and repeats refer
 * back by number. The failure tests damage or cut a good stream and expect MoveStreamReadError,
 * often checking a word of its message, so those words are part of what is tested.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "board/move.hpp"
#include "board/move_stream.hpp"
#include "board/move_stream_reader.hpp"
#include "board/move_stream_writer.hpp"
#include "support/move_streams.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Taking the left operand by value leaves constants such as kHeader unchanged when they start a
// chain of additions.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string text(const Bytes& bytes) {
    // The iterator range keeps the zero bytes that fill these streams; building from a C string
    // would stop at the first one.
    return std::string(bytes.begin(), bytes.end());
}

Bytes bytesOf(const std::string& data) {
    return Bytes(data.begin(), data.end());
}

// The 4 bytes that open each stream. Offsets in the tests count from here: the first item starts
// at 4, and the descriptor of a first record at 5, after its 0x73.
const Bytes kHeader{0xAC, 0xED, 0x00, 0x05};

// The class descriptor of the Move stream format, spelled out byte by byte here
// rather than taken from the code under test.
Bytes descriptor() {
    // The two bytes after 0x72 are the length of the name, 4 for "Move". The name therefore fills
    // descriptor bytes 3 to 6 and the id starts at byte 7, offsets that the tests below patch
    // directly.
    Bytes bytes{0x72, 0x00, 0x04, 'M', 'o', 'v', 'e',
                // serial version id
                0x4F, 0x57, 0xC2, 0x69, 0xF4, 0x9C, 0x3E, 0x73,
                // flags, field count
                0x02, 0x00, 0x0C};
    const std::pair<char, std::string> fields[] = {
        {'C', "capture"}, {'Z', "castle"},    {'Z', "check"},     {'I', "dcol"},
        {'I', "drow"},    {'Z', "enpassant"}, {'I', "ocol"},      {'I', "orow"},
        {'C', "piece"},   {'Z', "promote"},   {'C', "promotion"}, {'F', "score"}};
    // Each field is its type letter, a two-byte name length and the name. The high length byte can
    // be a constant zero because the longest names have 9 letters. The sum is 12*3 + 69 = 105
    // bytes, which with 18 before and 2 after gives 125.
    for (const auto& [type, name] : fields) {
        bytes.push_back(static_cast<std::uint8_t>(type));
        bytes.push_back(0x00);
        bytes.push_back(static_cast<std::uint8_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    bytes.push_back(0x78);  // end of class annotation
    bytes.push_back(0x70);  // no superclass
    return bytes;
}

// White's short castling, the record of the format's worked examples.
Move castling() {
    // Arguments run origin row and column, destination row and column, piece, capture, promotion,
    // then the flags enpassant, promote and castle. The check flag is not among them; tests set it
    // with setCheck().
    return Move(2, 6, 2, 8, u'k', u'.', u' ', false, false, true);
}

// Its 30 value bytes, written out by hand in the field order of the descriptor.
const Bytes kCastlingValues{
    0x00, 0x2E,              // capture '.'
    0x01,                    // castle
    0x00,                    // check
    0x00, 0x00, 0x00, 0x08,  // dcol
    0x00, 0x00, 0x00, 0x02,  // drow
    0x00,                    // enpassant
    0x00, 0x00, 0x00, 0x06,  // ocol
    0x00, 0x00, 0x00, 0x02,  // orow
    0x00, 0x6B,              // piece 'k'
    0x00,                    // promote
    0x00, 0x20,              // promotion ' '
    0x00, 0x00, 0x00, 0x00,  // score 0.0
};

// The descriptor's handle is 0x7E0000 because it is the first thing in a stream to be given one.
// It stands in place of the 125 descriptor bytes in later records.
const Bytes kDescriptorReference{0x71, 0x00, 0x7E, 0x00, 0x00};

// 1 + 125 + 30 = 156 bytes. Valid only as the first record of a stream, since a second full
// descriptor is refused.
Bytes firstRecord(const Bytes& values) {
    return Bytes{0x73} + descriptor() + values;
}

// 1 + 5 + 30 = 36 bytes. Valid only after a first record has brought the descriptor.
Bytes laterRecord(const Bytes& values) {
    return Bytes{0x73} + kDescriptorReference + values;
}

// The handle goes out high byte first: 0x7E0001 becomes 71 00 7E 00 01. The casts keep just the
// low 8 bits of each shifted value.
Bytes reference(std::uint32_t handle) {
    return {0x71, static_cast<std::uint8_t>(handle >> 24), static_cast<std::uint8_t>(handle >> 16),
            static_cast<std::uint8_t>(handle >> 8), static_cast<std::uint8_t>(handle)};
}

// A writer's stream of the given items; nullptr writes the null marker.
Bytes writeItems(const std::vector<const Move*>& items) { return bytesOf(streamOf(items)); }

void expectSameFields(const Move& expected, const Move& actual) {
    EXPECT_EQ(expected.orow, actual.orow);
    EXPECT_EQ(expected.ocol, actual.ocol);
    EXPECT_EQ(expected.drow, actual.drow);
    EXPECT_EQ(expected.dcol, actual.dcol);
    EXPECT_EQ(expected.capture, actual.capture);
    EXPECT_EQ(expected.piece, actual.piece);
    EXPECT_EQ(expected.promotion, actual.promotion);
    // Scores are compared as bit patterns, since a NaN never equals itself and -0.0 equals 0.0, so
    // a float comparison would fail on the first and miss a lost sign on the second.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(expected.score),
              std::bit_cast<std::uint32_t>(actual.score));
    EXPECT_EQ(expected.enpassant, actual.enpassant);
    EXPECT_EQ(expected.promote, actual.promote);
    EXPECT_EQ(expected.castle, actual.castle);
    EXPECT_EQ(expected.check, actual.check);
}

// The message of the read failure of a stream whose header is fine, at its first read.
std::string firstReadFailure(const Bytes& stream) {
    std::istringstream in(text(stream));
    std::deque<Move> store;
    // Opened outside the try block, so a header failure is not mistaken for a failure of the first
    // read; it would leave this helper as an exception.
    MoveStreamReader reader(in, store);
    try {
        reader.read();
    } catch (const MoveStreamReadError& error) {
        EXPECT_TRUE(store.empty()) << "a failed read produced a record";
        return error.what();
    }
    // ADD_FAILURE is used because the fatal ASSERT macros need a function returning void. The test
    // goes on with an empty message, in which no search for a word succeeds.
    ADD_FAILURE() << "the read did not fail";
    return "";
}

// Reads items after the first record of a stream, returning the failure of the last.
std::string failureAfterFirstRecord(const Bytes& stream) {
    std::istringstream in(text(stream));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    EXPECT_NE(reader.read(), nullptr);
    try {
        reader.read();
    } catch (const MoveStreamReadError& error) {
        // The record read before the failure must stay in the store, and the failed read must not
        // add another.
        EXPECT_EQ(store.size(), 1u);
        return error.what();
    }
    ADD_FAILURE() << "the read did not fail";
    return "";
}

TEST(MoveStreamWriter, WritesTheHeaderAtOnce) {
    std::ostringstream out;
    MoveStreamWriter writer(out);
    EXPECT_EQ(bytesOf(out.str()), kHeader);
    writer.close();
    // The count is still 4 bytes: closing adds no trailer, so a stream with no items is the header
    // alone.
    EXPECT_EQ(bytesOf(out.str()), kHeader);
}

TEST(MoveStreamWriter, DescriptorIs125Bytes) {
    // Guards the expected bytes themselves: the patch offsets and stream sizes used in other tests
    // rest on this length.
    ASSERT_EQ(descriptor().size(), 125u);
}

TEST(MoveStreamWriter, OneRecordIs160Bytes) {
    const Move record = castling();
    const Bytes stream = writeItems({&record});
    ASSERT_EQ(stream.size(), 160u);
    EXPECT_EQ(stream, kHeader + firstRecord(kCastlingValues));
}

TEST(MoveStreamWriter, TheSameObjectTwiceIsAReference) {
    const Move record = castling();
    const Bytes stream = writeItems({&record, &record});
    ASSERT_EQ(stream.size(), 165u);
    // The record's handle is 0x7E0001, one past the descriptor's. The size grows by 5 bytes, 160
    // to 165, not by a record's 36.
    const Bytes repeat{0x71, 0x00, 0x7E, 0x00, 0x01};
    EXPECT_EQ(stream, kHeader + firstRecord(kCastlingValues) + repeat);
}

TEST(MoveStreamWriter, TwoRecordsAre196BytesAndTheSecondRefersToTheDescriptor) {
    const Move first = castling();
    // The writer must recognise repeats by object identity, not by comparing fields.
    const Move second = castling();  // equal fields, another object: a new record
    const Bytes stream = writeItems({&first, &second});
    ASSERT_EQ(stream.size(), 196u);
    EXPECT_EQ(stream, kHeader + firstRecord(kCastlingValues) + laterRecord(kCastlingValues));
    EXPECT_EQ(Bytes(stream.begin() + 160, stream.begin() + 166),
              (Bytes{0x73, 0x71, 0x00, 0x7E, 0x00, 0x00}));
}

TEST(MoveStreamWriter, NDistinctRecordsTake124Plus36NBytes) {
    // A deque keeps pointers to its elements valid while it grows at the end. A vector could move
    // them and leave the pointers in items dangling.
    std::deque<Move> records;
    std::vector<const Move*> items;
    for (int i = 0; i < 50; ++i) {
        // The row repeats every 8 records, so records 0 and 8 have equal fields at different
        // addresses and must still be written in full.
        records.emplace_back(2 + i % 8, 2, 3, 4, u'q', u'.', u' ', false, false, false);
        items.push_back(&records.back());
    }
    // The header and first record take 160 bytes and each further record 36: 160 + 36*(N - 1) =
    // 124 + 36*N, here 1924.
    EXPECT_EQ(writeItems(items).size(), 124u + 36u * 50u);
}

TEST(MoveStreamWriter, HandlesCountOnAfterNullsAndReferences) {
    const Move a = castling();
    const Move b(4, 5, 6, 6, u'N', u'p', u' ', false, false, false);
    const Move c(8, 6, 9, 5, u'p', u'R', u'n', false, true, false);
    const Bytes stream = writeItems({&a, nullptr, &b, &a, &c, &b, &c});
    // Handles: descriptor 0x7E0000, a 0x7E0001, b 0x7E0002, c 0x7E0003; nulls and
    // references take none.
    ASSERT_EQ(stream.size(), 4u + 156u + 1u + 36u + 5u + 36u + 5u + 5u);
    // Item starts follow from the sizes: a at 4, null at 160, b at 161, reference to a at 197, c
    // at 202, references to b at 238 and to c at 243, end at 248. The size assertion above keeps
    // these slices inside the stream.
    auto slice = [&](std::size_t from, std::size_t count) {
        return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(from),
                     stream.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    EXPECT_EQ(slice(160, 1), Bytes{0x70});
    EXPECT_EQ(slice(161, 6), Bytes{0x73} + kDescriptorReference);
    EXPECT_EQ(slice(197, 5), reference(0x7E0001));
    EXPECT_EQ(slice(202, 6), Bytes{0x73} + kDescriptorReference);
    EXPECT_EQ(slice(238, 5), reference(0x7E0002));
    EXPECT_EQ(slice(243, 5), reference(0x7E0003));
}

TEST(MoveStreamWriter, WritesFieldsAsBigEndianCodeUnitsAndBitPatterns) {
    // The extreme values show sign handling and byte order: -1 gives four FF bytes, the minimum
    // gives 80 00 00 00, and 0x01020304 would appear reversed if written low byte first. The
    // characters need both bytes, and U+0000 must not end anything early.
    Move record(-1, std::numeric_limits<std::int32_t>::min(), 0x01020304,
                std::numeric_limits<std::int32_t>::max(), u'\u263A', u'\uFFFF', u'\0', true, true,
                false);
    record.score = std::bit_cast<float>(std::uint32_t{0x7FC12345});
    record.setCheck();
    const Bytes stream = writeItems({&record});
    // The values start at 130, after the header (4), the 0x73 (1) and the descriptor (125).
    const Bytes values(stream.begin() + 130, stream.end());
    EXPECT_EQ(values, (Bytes{0xFF, 0xFF,                 // capture
                             0x00,                       // castle
                             0x01,                       // check
                             0x7F, 0xFF, 0xFF, 0xFF,     // dcol
                             0x01, 0x02, 0x03, 0x04,     // drow
                             0x01,                       // enpassant
                             0x80, 0x00, 0x00, 0x00,     // ocol
                             0xFF, 0xFF, 0xFF, 0xFF,     // orow
                             0x26, 0x3A,                 // piece
                             0x01,                       // promote
                             0x00, 0x00,                 // promotion
                             0x7F, 0xC1, 0x23, 0x45}));  // score
}

// A stream buffer that takes a fixed number of bytes and refuses the rest.
class LimitedBuffer : public std::streambuf {
  public:
    explicit LimitedBuffer(std::size_t limit) : room(limit) {}

  protected:
    // The class sets up no put area, so every byte the stream writes arrives here and is counted.
    // Returning eof signals the refusal, on which the ostream sets its error state; any other
    // result means the byte was taken.
    int_type overflow(int_type c) override {
        if (room == 0 || traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::eof();
        }
        --room;
        return c;
    }

  private:
    std::size_t room;
};

TEST(MoveStreamWriter, ReportsARefusedHeader) {
    // Room for 2 of the 4 header bytes, so the constructor itself has to throw.
    LimitedBuffer buffer(2);
    std::ostream out(&buffer);
    EXPECT_THROW(MoveStreamWriter writer(out), MoveStreamWriteError);
}

TEST(MoveStreamWriter, ReportsARefusedRecord) {
    // The header fits and leaves 96 bytes, fewer than the 156 of a first record, so construction
    // succeeds and the write breaks off part way.
    LimitedBuffer buffer(100);
    std::ostream out(&buffer);
    MoveStreamWriter writer(out);
    const Move record = castling();
    EXPECT_THROW(writer.write(record), MoveStreamWriteError);
}

TEST(MoveStreamWriter, ReportsAFailedStreamAtClose) {
    std::ostringstream out;
    MoveStreamWriter writer(out);
    // The stream goes bad from outside, after the header was written without trouble, so close()
    // must look at the stream's state even with nothing left to write.
    out.setstate(std::ios::badbit);
    EXPECT_THROW(writer.close(), MoveStreamWriteError);
}

TEST(MoveStreamWriter, RefusesToWriteAfterClose) {
    std::ostringstream out;
    MoveStreamWriter writer(out);
    writer.close();
    const Move record = castling();
    EXPECT_THROW(writer.write(record), MoveStreamWriteError);
    EXPECT_THROW(writer.writeNull(), MoveStreamWriteError);
    // The refused calls must not leave any bytes behind, not even the single null marker.
    EXPECT_EQ(bytesOf(out.str()), kHeader);
}

TEST(MoveStreamReader, ReadsTheCastlingRecord) {
    std::istringstream in(text(kHeader + firstRecord(kCastlingValues)));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    Move* record = reader.read();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(store.size(), 1u);
    // The returned pointer is the address of the element in the caller's store, not of a separate
    // copy, so the store must outlive its use.
    EXPECT_EQ(record, &store.front());
    expectSameFields(castling(), *record);
}

TEST(MoveStreamReader, AReferenceYieldsTheSameObject) {
    std::istringstream in(text(kHeader + firstRecord(kCastlingValues) + reference(0x7E0001)));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    Move* first = reader.read();
    Move* again = reader.read();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(store.size(), 1u);
}

TEST(MoveStreamReader, TwoRecordsAreTwoObjects) {
    std::istringstream in(
        text(kHeader + firstRecord(kCastlingValues) + laterRecord(kCastlingValues)));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    Move* first = reader.read();
    Move* second = reader.read();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The fields are equal but the addresses differ: a new record in the stream makes a new
    // object, and only a reference gives back an old one.
    expectSameFields(*first, *second);
    EXPECT_EQ(store.size(), 2u);
}

TEST(MoveStreamReader, NullItemsYieldNullAndTheStreamGoesOn) {
    std::istringstream in(text(kHeader + Bytes{0x70} + firstRecord(kCastlingValues) +
                               Bytes{0x70, 0x70} + reference(0x7E0001)));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    EXPECT_EQ(reader.read(), nullptr);
    Move* record = reader.read();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(reader.read(), nullptr);
    EXPECT_EQ(reader.read(), nullptr);
    EXPECT_EQ(reader.read(), record);
    // All items are used up. Running out of data is reported as an exception, since a null return
    // already means a null item.
    EXPECT_THROW(reader.read(), MoveStreamReadError);
}

TEST(MoveStreamReader, AnyNonZeroBooleanByteIsTrue) {
    Bytes values = kCastlingValues;
    // Indexes follow the value layout: capture 0-1, castle 2, check 3, dcol 4-7, drow 8-11,
    // enpassant 12, ocol 13-16, orow 17-20, piece 21-22, promote 23.
    values[2] = 0x02;   // castle
    values[3] = 0xFF;   // check
    values[12] = 0x80;  // enpassant
    values[23] = 0x01;  // promote
    std::istringstream in(text(kHeader + firstRecord(values)));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    Move* record = reader.read();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->castle);
    EXPECT_TRUE(record->check);
    EXPECT_TRUE(record->enpassant);
    EXPECT_TRUE(record->promote);
}

TEST(MoveStreamReader, RoundTripKeepsScoreBitsCodeUnitsAndFlags) {
    const std::uint32_t scoreBits[] = {0x80000000,   // -0.0
                                       0x7FC12345,   // quiet NaN with a payload
                                       0xFF812345,   // signalling NaN with a payload, negative
                                       0x7F800000,   // infinity
                                       0x00000001,   // smallest subnormal
                                       0x3F800000};  // 1.0
    std::deque<Move> records;
    std::vector<const Move*> items;
    int variant = 0;
    for (std::uint32_t bits : scoreBits) {
        // The minimum column is written as -0x7FFFFFFF - 1 because 0x80000000 as a literal is
        // unsigned. The different divisors vary the flags: variant 0 sets enpassant, promote and
        // castle, variant 3 only promote, variant 5 castle and, below, check.
        Move& record = records.emplace_back(variant, -variant, 0x7FFFFFFF, -0x7FFFFFFF - 1,
                                            u'\u263A', u'\uFFFF', static_cast<char16_t>(variant),
                                            variant % 2 == 0, variant % 3 == 0, variant % 5 == 0);
        record.score = std::bit_cast<float>(bits);
        if (variant % 4 == 1) record.setCheck();
        items.push_back(&record);
        ++variant;
    }
    const Bytes stream = writeItems(items);
    std::istringstream in(text(stream));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    for (const Move* expected : items) {
        Move* actual = reader.read();
        ASSERT_NE(actual, nullptr);
        expectSameFields(*expected, *actual);
    }
    EXPECT_THROW(reader.read(), MoveStreamReadError);
}

TEST(MoveStreamReader, HeaderOnlyFailsAtTheFirstRead) {
    const std::string cause = firstReadFailure(kHeader);
    EXPECT_NE(cause.find("end of data"), std::string::npos) << cause;
}

TEST(MoveStreamReader, WrongOrShortHeaderFailsAtOpening) {
    for (std::size_t at = 0; at < kHeader.size(); ++at) {
        Bytes header = kHeader;
        // Flipping the lowest bit of one byte at a time shows that each of the four header bytes
        // is checked.
        header[at] ^= 0x01;
        std::istringstream in(text(header + firstRecord(kCastlingValues)));
        std::deque<Move> store;
        try {
            MoveStreamReader reader(in, store);
            ADD_FAILURE() << "header byte " << at << " changed and accepted";
        } catch (const MoveStreamReadError& error) {
            EXPECT_NE(std::string(error.what()).find("header"), std::string::npos);
        }
        EXPECT_TRUE(store.empty());
    }
    for (std::size_t length = 0; length < kHeader.size(); ++length) {
        // Lengths 0 to 3, the empty stream included: the header is read on construction, so
        // failure comes there and not at the first read().
        std::istringstream in(text(Bytes(kHeader.begin(), kHeader.begin() + length)));
        std::deque<Move> store;
        EXPECT_THROW(MoveStreamReader(in, store), MoveStreamReadError) << length;
    }
}

TEST(MoveStreamReader, EveryOtherItemTypeCodeFails) {
    const Bytes full = descriptor();
    for (int code = 0; code < 256; ++code) {
        // These three are the valid item codes: null, reference and new record.
        if (code == 0x70 || code == 0x71 || code == 0x73) continue;
        // The rest of a good record follows the code. With 0x72 this makes a complete descriptor
        // in place of an item, and it must be refused as well.
        const Bytes stream = kHeader + Bytes{static_cast<std::uint8_t>(code)} +
                             Bytes(full.begin() + 1, full.end()) + kCastlingValues;
        const std::string cause = firstReadFailure(stream);
        EXPECT_NE(cause.find("type code"), std::string::npos) << code << ": " << cause;
    }
}

TEST(MoveStreamReader, EveryOtherDescriptorTypeCodeFails) {
    for (int code = 0; code < 256; ++code) {
        // 0x72 is the correct code. 0x71 announces a reference, which fails with a message about
        // the handle and has its own test.
        if (code == 0x71 || code == 0x72) continue;
        Bytes stream = kHeader + firstRecord(kCastlingValues);
        // Index 5 is the descriptor's first byte, after 4 header bytes and the 0x73.
        stream[5] = static_cast<std::uint8_t>(code);
        EXPECT_NE(firstReadFailure(stream).find("type code"), std::string::npos) << code;
    }
}

TEST(MoveStreamReader, EveryByteOfTheDescriptorMatters) {
    const Bytes good = kHeader + firstRecord(kCastlingValues);
    // Byte 0 of the descriptor is its type code, covered above; each of the other 124 bytes
    // flipped, in every bit, must fail the read.
    for (std::size_t at = 1; at < 125; ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes stream = good;
            stream[5 + at] ^= static_cast<std::uint8_t>(1 << bit);
            // A stream that is wrongly accepted is reported by the helper and also gives an empty
            // cause. The message is not searched for a word here; any MoveStreamReadError passes.
            const std::string cause = firstReadFailure(stream);
            EXPECT_FALSE(cause.empty()) << "byte " << at << " bit " << bit;
        }
    }
}

TEST(MoveStreamReader, AnotherSerialIdFails) {
    Bytes stream = kHeader + firstRecord(kCastlingValues);
    const Bytes otherId{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    // The id lies 7 bytes into the descriptor, after its code, the name length and the four
    // letters.
    std::copy(otherId.begin(), otherId.end(), stream.begin() + 5 + 7);
    const std::string cause = firstReadFailure(stream);
    EXPECT_NE(cause.find("descriptor"), std::string::npos) << cause;
}

TEST(MoveStreamReader, AnotherClassNameFails) {
    Bytes renamed = kHeader + firstRecord(kCastlingValues);
    // Same length, other last letter: the name must be compared by content and not only by length.
    renamed[5 + 6] = 'a';  // "Mova"
    EXPECT_NE(firstReadFailure(renamed).find("descriptor"), std::string::npos);

    const Bytes full = descriptor();
    // The length and name are changed together, so the stream is well formed and only the class is
    // another one. Copying resumes at byte 7, the id.
    const Bytes longer = kHeader + Bytes{0x73, 0x72, 0x00, 0x05, 'M', 'o', 'v', 'e', 's'} +
                         Bytes(full.begin() + 7, full.end()) + kCastlingValues;
    EXPECT_NE(firstReadFailure(longer).find("descriptor"), std::string::npos);
}

TEST(MoveStreamReader, ALaterRecordMustReferToTheDescriptor) {
    const Bytes first = kHeader + firstRecord(kCastlingValues);
    // In turn: the handle of the first record, which exists but is no descriptor; the next one not
    // yet given out; zero; one below the first handle; and the largest value, to catch wrong
    // arithmetic on the range.
    for (std::uint32_t handle : {0x7E0001u, 0x7E0002u, 0x000000u, 0x7DFFFFu, 0xFFFFFFFFu}) {
        const Bytes stream = first + Bytes{0x73} + reference(handle) + kCastlingValues;
        EXPECT_NE(failureAfterFirstRecord(stream).find("handle"), std::string::npos) << handle;
    }
}

TEST(MoveStreamReader, ADescriptorReferenceBeforeAnyDescriptorFails) {
    EXPECT_NE(firstReadFailure(kHeader + laterRecord(kCastlingValues)).find("handle"),
              std::string::npos);
}

TEST(MoveStreamReader, ASecondFullDescriptorFails) {
    // The repeated descriptor is byte for byte correct and fails only because the stream already
    // has one.
    const Bytes stream = kHeader + firstRecord(kCastlingValues) + firstRecord(kCastlingValues);
    EXPECT_NE(failureAfterFirstRecord(stream).find("descriptor"), std::string::npos);
}

TEST(MoveStreamReader, AReferenceMustNameARecordAlreadyRead) {
    // With nothing read yet, even the handle that the first record would receive is unknown.
    EXPECT_NE(firstReadFailure(kHeader + reference(0x7E0001)).find("handle"), std::string::npos);
    const Bytes first = kHeader + firstRecord(kCastlingValues);
    for (std::uint32_t handle :
         {0x7E0000u, 0x7E0002u, 0x7E0003u, 0x000000u, 0x7DFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_NE(failureAfterFirstRecord(first + reference(handle)).find("handle"),
                  std::string::npos)
            << handle;
    }
}

TEST(MoveStreamReader, NothingIsReadAfterAFailure) {
    const Bytes stream =
        kHeader + firstRecord(kCastlingValues) + Bytes{0x74} + reference(0x7E0001) + Bytes{0x70};
    std::istringstream in(text(stream));
    std::deque<Move> store;
    MoveStreamReader reader(in, store);
    ASSERT_NE(reader.read(), nullptr);
    EXPECT_THROW(reader.read(), MoveStreamReadError);
    const auto position = in.tellg();
    EXPECT_THROW(reader.read(), MoveStreamReadError);
    EXPECT_THROW(reader.read(), MoveStreamReadError);
    // The later calls must throw without consuming input, so the stream position stays where the
    // first failure left it.
    EXPECT_EQ(in.tellg(), position);
    EXPECT_EQ(store.size(), 1u);
}

// One stream of every item kind; at each length short of its end, the reader yields
// exactly the items that lie whole in the prefix and then fails, with no partial record.
TEST(MoveStreamReader, EveryTruncationFailsCleanly) {
    const Move a = castling();
    Move b(4, 5, 6, 6, u'N', u'p', u' ', false, false, false);
    b.score = -0.0f;
    const Move c(8, 6, 9, 5, u'p', u'R', u'n', false, true, false);
    const std::vector<const Move*> items{&a, nullptr, &b, &a, &c, &b, nullptr, &c};
    const Bytes stream = writeItems(items);
    // Where each item ends, and how many new records stand before that point.
    std::vector<std::size_t> itemEnds;
    {
        std::size_t at = 4;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Sizes by kind: null 1, first record 156, reference 5, later record 36. An item is a
            // reference when its object appeared earlier: b is new at index 2 and c at index 4.
            // The ends come to 160, 161, 197, 202, 238, 243, 244 and 249.
            if (items[i] == nullptr) {
                at += 1;
            } else if (i == 0) {
                at += 156;
            } else if (items[i] == &a || (items[i] == &b && i > 2) || (items[i] == &c && i > 4)) {
                at += 5;
            } else {
                at += 36;
            }
            itemEnds.push_back(at);
        }
        ASSERT_EQ(at, stream.size());
    }
    const std::size_t newRecordsBefore[] = {1, 1, 2, 2, 3, 3, 3, 3};

    // The full length is included: there all eight items are read, and the failure comes from
    // asking for a ninth.
    for (std::size_t length = 0; length <= stream.size(); ++length) {
        SCOPED_TRACE(length);
        std::istringstream in(text(Bytes(stream.begin(), stream.begin() + length)));
        std::deque<Move> store;
        if (length < 4) {
            EXPECT_THROW(MoveStreamReader(in, store), MoveStreamReadError);
            EXPECT_TRUE(store.empty());
            continue;
        }
        MoveStreamReader reader(in, store);
        std::size_t whole = 0;
        // An item counts only if its last byte is in the prefix. At length 196 two items are whole
        // and the store holds one record; at 197 the third is complete and the store holds two.
        while (whole < itemEnds.size() && itemEnds[whole] <= length)
            ++whole;
        std::vector<Move*> read;
        for (std::size_t i = 0; i < whole; ++i)
            read.push_back(reader.read());
        EXPECT_THROW(reader.read(), MoveStreamReadError);
        // The second call checks that the failure lasts after a truncation too.
        EXPECT_THROW(reader.read(), MoveStreamReadError);
        EXPECT_EQ(store.size(), whole == 0 ? 0 : newRecordsBefore[whole - 1]);
        for (std::size_t i = 0; i < whole; ++i) {
            if (items[i] == nullptr) {
                EXPECT_EQ(read[i], nullptr);
            } else {
                ASSERT_NE(read[i], nullptr);
                expectSameFields(*items[i], *read[i]);
            }
        }
        // Items 3, 5 and 7 repeat a, b and c, so they must return the very pointers of items 0, 2
        // and 4. The bounds make sure the later item was read at this length.
        if (whole > 3) {
            EXPECT_EQ(read[3], read[0]);
        }
        if (whole > 5) {
            EXPECT_EQ(read[5], read[2]);
        }
        if (whole > 7) {
            EXPECT_EQ(read[7], read[4]);
        }
    }
}

}  // namespace
