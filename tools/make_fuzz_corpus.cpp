// Writes the seed corpus of the move stream reader's fuzz target: a few valid streams that
// cover each item kind, one stream per file.
//   make_fuzz_corpus FOLDER
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "board/move_stream_writer.hpp"

namespace {

// Opens the file, lets the callback put its items into a fresh writer, then closes the stream.
// Truncation means a second run replaces the old seeds.
void writeSeed(const std::filesystem::path& path,
               const std::function<void(MoveStreamWriter&)>& items) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
    MoveStreamWriter writer(out);
    items(writer);
    writer.close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_corpus FOLDER" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Squares are row, column pairs counted from 2 to 9, and lower-case letters are white: here
    // the white king goes from column 6 to column 8 of row 2.
    const Move castling(2, 6, 2, 8, u'k', u'.', u' ', false, false, true);
    Move capture(4, 5, 6, 6, u'N', u'p', u' ', false, false, false);
    // Negative zero equals 0.0f in a comparison but has its sign bit set, so this record carries a
    // score whose bits are not all zero.
    capture.score = -0.0f;
    capture.setCheck();
    const Move promotion(8, 6, 9, 5, u'p', u'R', u'n', false, true, false);
    try {
        std::filesystem::create_directories(folder);
        writeSeed(folder / "header_only.bin", [](MoveStreamWriter&) {});
        writeSeed(folder / "one_record.bin", [&](MoveStreamWriter& w) { w.write(castling); });
        // The writer tells records apart by identity, so the lambdas capture by reference and pass
        // the same object again, not an equal copy.
        writeSeed(folder / "repeat.bin", [&](MoveStreamWriter& w) {
            w.write(castling);
            w.write(castling);
        });
        writeSeed(folder / "two_records.bin", [&](MoveStreamWriter& w) {
            w.write(castling);
            w.write(capture);
        });
        writeSeed(folder / "null.bin", [](MoveStreamWriter& w) { w.writeNull(); });
        // Both records come back after a null marker and after each other, so the repeats refer to
        // different earlier records.
        writeSeed(folder / "mixed.bin", [&](MoveStreamWriter& w) {
            w.write(promotion);
            w.writeNull();
            w.write(capture);
            w.write(promotion);
            w.write(capture);
            w.writeNull();
        });
    } catch (const std::exception& error) {
        std::cerr << "make_fuzz_corpus: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
