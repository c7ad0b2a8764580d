/*
 * Checks the ten binary move files, one for each colour of queen, rook, knight, bishop and king,
 * and the MoveTable that loads them. The expected content is worked out here from the geometry of
 * the board: reaches feeds requiredRecords, whose keys become Move objects in recordsOf and
 * pointers in itemsOf, ready for streamOf. The loading tests set up a WorkFolder, change or remove
 * files in it, construct a table through buildTable and then count with loadedRecords what was
 * placed. The folder has to be prepared first, because loading happens inside the table's
 * constructor. A fault in one file must leave the records before it in place and the other nine
 * files complete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "board/move.hpp"
#include "board/move_stream_reader.hpp"
#include "board/move_stream_writer.hpp"
#include "board/move_table.hpp"
#include "support/move_streams.hpp"
#include "support/work_folder.hpp"

namespace {

// One move file: its name, the letter of the piece whose moves it holds, and the exact number of
// records in it. CraftedRecordsFailTheirFile picks entries of kFiles by position, so reordering
// that array also changes which file each of its cases damages.
struct MoveFileInfo {
    const char* name;
    char16_t piece;
    int records;
};

// The ten files in their reading order.
const MoveFileInfo kFiles[10] = {
    {"wqmoves.bin", u'q', 8400}, {"bqmoves.bin", u'Q', 8400}, {"wrmoves.bin", u'r', 5152},
    {"brmoves.bin", u'R', 5152}, {"wnmoves.bin", u'n', 1964}, {"bnmoves.bin", u'N', 1964},
    {"wbmoves.bin", u'b', 3248}, {"wkmoves.bin", u'k', 2448}, {"bbmoves.bin", u'B', 3248},
    {"bkmoves.bin", u'K', 2448},
};

// Lower-case letters are White and capitals are Black. A false result does not prove a Black
// piece, since u'.' gives false as well.
bool isWhite(char16_t piece) {
    return piece >= u'a' && piece <= u'z';
}

// The capture letters of the other colour, queen, rook, knight, bishop, pawn.
std::u16string capturable(char16_t piece) {
    // Kings are left out because a king is never captured. The order of the letters decides the
    // order of the generated records, which several tests index by position.
    return isWhite(piece) ? u"QRNBP" : u"qrnbp";
}

// Whether the piece goes from one square to the other on an empty board, by the geometry
// of the two squares alone (the generator walks rays instead).
bool reaches(char16_t piece, int orow, int ocol, int drow, int dcol) {
    const int dr = std::abs(drow - orow);
    const int dc = std::abs(dcol - ocol);
    // A piece that stays where it is would otherwise count as both straight (dr == 0) and diagonal
    // (dr == dc), and queen, rook, bishop and king would all gain a move to their own square.
    if (dr == 0 && dc == 0) return false;
    const bool straight = dr == 0 || dc == 0;
    const bool diagonal = dr == dc;
    // Capitals are folded to lower case so that one switch serves both colours: u'Q' - u'A' + u'a'
    // is u'q'.
    switch (isWhite(piece) ? piece : static_cast<char16_t>(piece - u'A' + u'a')) {
        case u'q':
            return straight || diagonal;
        case u'r':
            return straight;
        case u'b':
            return diagonal;
        case u'n':
            return (dr == 1 && dc == 2) || (dr == 2 && dc == 1);
        case u'k':
            return dr <= 1 && dc <= 1;
        default:
            return false;
    }
}

using Key = std::tuple<int, int, int, int, char16_t>;  // orow, ocol, drow, dcol, capture

// The piece, the flags and the score are not part of the key, so records that differ only in those
// compare equal and must be checked separately.
Key keyOf(const Move& m) {
    return {m.orow, m.ocol, m.drow, m.dcol, m.capture};
}

// What a file of this piece must hold: each move once quiet and once per capture letter,
// the pawn letter only where a pawn can stand.
std::vector<Key> requiredRecords(char16_t piece) {
    // The playing area covers rows and columns 2 to 9 of a larger framed board. The nested loops
    // give a fixed order: for the queen, entry 0 is (2,2) to (2,3) quiet and entry 1 is the same
    // move capturing u'Q'. Tests that replace item 100 or compare the last record depend on this
    // order staying deterministic.
    std::vector<Key> keys;
    for (int orow = 2; orow <= 9; ++orow) {
        for (int ocol = 2; ocol <= 9; ++ocol) {
            for (int drow = 2; drow <= 9; ++drow) {
                for (int dcol = 2; dcol <= 9; ++dcol) {
                    if (!reaches(piece, orow, ocol, drow, dcol)) continue;
                    keys.emplace_back(orow, ocol, drow, dcol, u'.');
                    for (char16_t letter : capturable(piece)) {
                        const bool pawn = letter == u'P' || letter == u'p';
                        // Row 2 is the first rank and row 9 the last, and no pawn ever stands on
                        // either. A move ending there gives five records, any other move six.
                        if (pawn && (drow == 2 || drow == 9)) continue;
                        keys.emplace_back(orow, ocol, drow, dcol, letter);
                    }
                }
            }
        }
    }
    return keys;
}

// The records of a file as the tool would write them, built here from the keys.
std::deque<Move> recordsOf(char16_t piece) {
    // A deque keeps its elements at fixed addresses while it grows at the end, which matters
    // because itemsOf hands out pointers to them.
    std::deque<Move> records;
    for (const auto& [orow, ocol, drow, dcol, capture] : requiredRecords(piece)) {
        records.emplace_back(orow, ocol, drow, dcol, piece, capture, u' ', false, false, false);
    }
    return records;
}

// The result points into records, so the deque must outlive it and count must not exceed its size.
// Passing fewer than all records produces a truncated stream.
std::vector<const Move*> itemsOf(const std::deque<Move>& records, std::size_t count) {
    std::vector<const Move*> items;
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(&records[i]);
    return items;
}

// Every record that the table holds for the piece, each checked against its place.
int loadedRecords(MoveTable& table, char16_t piece) {
    // All 64 x 64 square pairs are probed with six capture letters, including pairs the piece
    // cannot travel between, so a record placed under a wrong entry shows up as a key mismatch. A
    // missing entry is not an error here; callers compare the count instead. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    int count = 0;
    std::u16string captures = u".";
    captures += capturable(piece);
    for (int orow = 2; orow <= 9; ++orow) {
        for (int ocol = 2; ocol <= 9; ++ocol) {
            for (int drow = 2; drow <= 9; ++drow) {
                for (int dcol = 2; dcol <= 9; ++dcol) {
                    for (char16_t capture : captures) {
                        const Move* m = table.getMove(orow, ocol, drow, dcol, piece, capture);
                        if (m == nullptr) continue;
                        ++count;
                        EXPECT_EQ(keyOf(*m), Key(orow, ocol, drow, dcol, capture));
                    }
                }
            }
        }
    }
    return count;
}

// Every file but the named one is loaded in full.
void expectOtherFilesLoaded(MoveTable& table, const std::string& except) {
    for (const MoveFileInfo& file : kFiles) {
        // Comparing with a std::string compares the text, not the pointers. A name that matches no
        // entry would make all ten files be checked.
        if (file.name == except) continue;
        EXPECT_EQ(loadedRecords(table, file.piece), file.records) << file.name;
    }
}

// Builds a table in the current folder and returns what it printed.
struct Printed {
    std::string out;
    std::string err;
};

// Both streams are captured around the constructor alone, since that is where the files are read
// and failures are printed. Fetching the captured text also ends each capture, which must happen
// before the next call starts a new one.
Printed buildTable(std::unique_ptr<MoveTable>& table) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    table = std::make_unique<MoveTable>();
    Printed printed;
    printed.err = testing::internal::GetCapturedStderr();
    printed.out = testing::internal::GetCapturedStdout();
    return printed;
}

void expectQueenFileFailure(const Printed& printed, const std::string& traceStart) {
    EXPECT_EQ(printed.out, "ERROR: could not read wqmoves.bin\n");
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix; the reader's own wording after it is left open.
    EXPECT_EQ(printed.err.rfind(traceStart, 0), 0u) << printed.err;
    // Without this stop the next check would pass on empty text: find returns npos, and size() - 1
    // wraps around to the same value.
    ASSERT_FALSE(printed.err.empty());
    // The first newline being the last character means that exactly one complete line was printed.
    EXPECT_EQ(printed.err.find('\n'), printed.err.size() - 1) << "one trace line: " << printed.err;
}

TEST(MoveFiles, RequiredCountsAreTheKnownOnes) {
    // The queen has 1456 moves on an empty board. Each is stored quiet and with four non-pawn
    // captures, 5 x 1456 = 7280, and the 1120 moves that end on rows 3 to 8 add a pawn capture,
    // giving 8400.
    EXPECT_EQ(requiredRecords(u'q').size(), 8400u);
    EXPECT_EQ(requiredRecords(u'r').size(), 5152u);
    EXPECT_EQ(requiredRecords(u'n').size(), 1964u);
    EXPECT_EQ(requiredRecords(u'b').size(), 3248u);
    EXPECT_EQ(requiredRecords(u'k').size(), 2448u);
}

TEST(MoveFiles, GeneratedFilesHoldExactlyTheRequiredRecords) {
    for (const MoveFileInfo& file : kFiles) {
        SCOPED_TRACE(file.name);
        const std::filesystem::path path = std::filesystem::path(VOG_RUN_DIR) / file.name;
        ASSERT_TRUE(std::filesystem::exists(path));
        // Every record takes 36 bytes on top of a fixed 124, so the queen file has 124 + 36 x 8400
        // = 302524 bytes. Back references or extra data would change this size.
        EXPECT_EQ(std::filesystem::file_size(path), 124u + 36u * file.records);
        std::ifstream in(path, std::ios::binary);
        std::deque<Move> store;
        MoveStreamReader reader(in, store);
        std::set<Key> found;
        for (int i = 0; i < file.records; ++i) {
            const Move* m = reader.read();
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(store.size(), static_cast<std::size_t>(i + 1)) << "a new record each time";
            EXPECT_TRUE(found.insert(keyOf(*m)).second) << "twice: " << m->toString();
            EXPECT_EQ(m->piece, file.piece);
            EXPECT_EQ(m->promotion, u' ');
            // Comparing the bits rather than the value also rejects negative zero, which would
            // compare equal to 0.0f.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(m->score), 0u);
            EXPECT_FALSE(m->enpassant || m->promote || m->castle || m->check);
        }
        // One read past the expected count has to fail, which proves that the file ends there.
        EXPECT_THROW(reader.read(), MoveStreamReadError) << "data after the records";
        const std::vector<Key> required = requiredRecords(file.piece);
        // Set equality finds both missing and surplus moves; duplicates were already caught by the
        // insert above.
        EXPECT_EQ(found, std::set<Key>(required.begin(), required.end()));
    }
}

TEST(MoveFiles, AllTenFilesLoadSilently) {
    WorkFolder folder;
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
    int white = 0;
    int black = 0;
    for (const MoveFileInfo& file : kFiles) {
        const int loaded = loadedRecords(*table, file.piece);
        EXPECT_EQ(loaded, file.records) << file.name;
        (isWhite(file.piece) ? white : black) += loaded;
    }
    // One colour adds up to 8400 + 5152 + 1964 + 3248 + 2448 = 21212 records.
    EXPECT_EQ(white, 21212);
    EXPECT_EQ(black, 21212);
    const Move* knight = table->getMove(2, 8, 4, 7, u'n', u'.');
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->piece, u'n');
    // Asking twice must give the same object, so a move can be identified by its address.
    EXPECT_EQ(knight, table->getMove(2, 8, 4, 7, u'n', u'.'));
}

TEST(MoveFiles, RecordsInAnotherOrderLoadTheSame) {
    WorkFolder folder;
    std::vector<std::deque<Move>> files;
    for (const MoveFileInfo& file : kFiles) {
        // The reference is used only within this pass, because the next emplace_back may
        // reallocate the outer vector.
        std::deque<Move>& records = files.emplace_back(recordsOf(file.piece));
        std::vector<const Move*> items = itemsOf(records, records.size());
        // Each record has an entry of its own, so even fully reversed files must fill the same
        // entries.
        std::reverse(items.begin(), items.end());
        folder.write(file.name, streamOf(items));
    }
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
    for (const MoveFileInfo& file : kFiles) {
        EXPECT_EQ(loadedRecords(*table, file.piece), file.records) << file.name;
    }
}

TEST(MoveFiles, MissingQueenFileIsReportedAndTheOthersLoad) {
    WorkFolder folder;
    std::filesystem::remove(folder.path() / "wqmoves.bin");
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    expectQueenFileFailure(printed, "vog: ./wqmoves.bin is missing from the working directory");
    EXPECT_EQ(loadedRecords(*table, u'q'), 0);
    expectOtherFilesLoaded(*table, "wqmoves.bin");
}

TEST(MoveFiles, TruncatedQueenFilePlacesItsRecordsThenReports) {
    WorkFolder folder;
    const std::deque<Move> records = recordsOf(u'q');
    // One record short: the loader places 8399 and fails when it asks for the 8400th. What was
    // already placed is kept rather than rolled back.
    folder.write("wqmoves.bin", streamOf(itemsOf(records, 8399)));
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    expectQueenFileFailure(printed, "vog: cannot read ./wqmoves.bin: ");
    EXPECT_EQ(loadedRecords(*table, u'q'), 8399);
    // The record left out is the last in generation order, (9,9) to (9,8) capturing u'B', so its
    // entry must be empty.
    const Move& last = records[8399];
    EXPECT_EQ(table->getMove(last.orow, last.ocol, last.drow, last.dcol, u'q', last.capture),
              nullptr);
    expectOtherFilesLoaded(*table, "wqmoves.bin");
}

TEST(MoveFiles, OverLongQueenFileLoadsWithoutReadingTheExtraRecord) {
    WorkFolder folder;
    const std::deque<Move> records = recordsOf(u'q');
    // The 8,401st record would replace the first one's entry if it were read.
    const Move& first = records.front();
    // This record has the squares and capture of the first one but the piece letter u'x', so a
    // replacement would be visible in placed->piece.
    const Move extra(first.orow, first.ocol, first.drow, first.dcol, u'x', first.capture, u' ',
                     false, false, false);
    std::vector<const Move*> items = itemsOf(records, 8400);
    items.push_back(&extra);
    folder.write("wqmoves.bin", streamOf(items));
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(loadedRecords(*table, u'q'), 8400);
    const Move* placed =
        table->getMove(first.orow, first.ocol, first.drow, first.dcol, u'q', first.capture);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->piece, u'q');
    expectOtherFilesLoaded(*table, "wqmoves.bin");
}

TEST(MoveFiles, DamagedHeaderIsReported) {
    WorkFolder folder;
    std::string bytes = folder.read("wqmoves.bin");
    // The damaged byte lies in the four bytes in front of the first item, so the file fails before
    // any record is placed.
    bytes[1] = '\x00';
    folder.write("wqmoves.bin", bytes);
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    expectQueenFileFailure(printed, "vog: cannot read ./wqmoves.bin: ");
    EXPECT_EQ(loadedRecords(*table, u'q'), 0);
    expectOtherFilesLoaded(*table, "wqmoves.bin");
}

// A square index outside 0..63 fails the file, whatever the int32 values, without a write
// outside the tables.
TEST(MoveFiles, SquareIndexOutsideTheTablesFailsTheFile) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The index is (row - 2) * 8 + (column - 2): {10, 2} gives 64, {2, 1} gives -1 and {9, 10}
    // gives 56 + 8 = 64. The extreme values make the same sum overflow 32 bits, so they must be
    // refused too.
    const std::int32_t badSquares[][4] = {
        {10, 2, 3, 3},  // origin index 64
        {2, 1, 3, 3},   // origin index -1
        {3, 3, 1, 9},   // destination index -1
        {3, 3, 9, 10},  // destination index 64
        {kMax, 2, 3, 3}, {kMin, kMin, 3, 3}, {3, 3, kMax, kMax}, {3, 3, 0, kMin},
    };
    for (const auto& square : badSquares) {
        SCOPED_TRACE(testing::Message()
                     << square[0] << " " << square[1] << " " << square[2] << " " << square[3]);
        WorkFolder folder;
        const std::deque<Move> records = recordsOf(u'q');
        const Move bad(square[0], square[1], square[2], square[3], u'q', u'.', u' ', false, false,
                       false);
        std::vector<const Move*> items = itemsOf(records, 8400);
        // Items 0 to 99 precede the bad one and stay placed, hence the count of 100 below, while
        // the trace counts from 1 and says item 101.
        items[100] = &bad;
        folder.write("wqmoves.bin", streamOf(items));
        std::unique_ptr<MoveTable> table;
        const Printed printed = buildTable(table);
        expectQueenFileFailure(printed, "vog: cannot read ./wqmoves.bin: ");
        EXPECT_NE(printed.err.find(": item 101 of 8400 ("), std::string::npos) << printed.err;
        EXPECT_EQ(loadedRecords(*table, u'q'), 100);
        expectOtherFilesLoaded(*table, "wqmoves.bin");
    }
}

// Every record that would be placed is checked in full: a square off the playing area whose
// index still falls inside the tables, another piece's letter, a move the piece cannot
// make, or flags of a pawn move or castling each fail the file on the loader's own path.
TEST(MoveFiles, CraftedRecordsFailTheirFile) {
    struct Case {
        const char* what;
        std::size_t file;  // into kFiles
        Move record;
    };
    // Each record is aimed at a particular check. Row 1, column 10 gives (1 - 2) * 8 + (10 - 2) =
    // 0, so a test of the index alone lets it pass. The knight going from (2,8) to (3,10) even has
    // the right shape, one row and two columns, and index 16. The flag cases use moves the piece
    // can really make, so that only the flag is wrong.
    const Case cases[] = {
        {"row 1, column 10: index 0 off the board", 0,
         Move(1, 10, 3, 4, u'q', u'.', u' ', false, false, false)},
        {"Nb1-c3 with orow 0 and ocol 19", 4,
         Move(0, 19, 4, 5, u'n', u'.', u' ', false, false, false)},
        {"column 10 on the destination", 4,
         Move(2, 8, 3, 10, u'n', u'.', u' ', false, false, false)},
        {"a pawn letter in the queen file", 0,
         Move(2, 5, 3, 5, u'P', u'.', u' ', false, false, false)},
        {"a White letter in a Black file", 1,
         Move(9, 5, 8, 5, u'q', u'.', u' ', false, false, false)},
        {"a knight letter in the queen file", 0,
         Move(2, 3, 4, 4, u'n', u'.', u' ', false, false, false)},
        {"b1-b3 in the knight file", 4, Move(2, 3, 4, 3, u'n', u'.', u' ', false, false, false)},
        {"a queen move to its own square", 0,
         Move(4, 4, 4, 4, u'q', u'.', u' ', false, false, false)},
        {"a king two squares away", 7, Move(2, 6, 2, 8, u'k', u'.', u' ', false, false, false)},
        {"a castling flag in the knight file", 4,
         Move(2, 3, 4, 4, u'n', u'.', u' ', false, false, true)},
        {"an en passant flag", 2, Move(2, 2, 5, 2, u'r', u'P', u' ', true, false, false)},
        {"a promotion flag", 0, Move(8, 2, 9, 2, u'q', u'R', u'q', false, true, false)},
        {"a promotion letter", 6, Move(2, 4, 3, 5, u'b', u'.', u'q', false, false, false)},
        {"a pawn captured on the last row", 0,
         Move(8, 2, 9, 2, u'q', u'P', u' ', false, false, false)},
        {"a pawn captured on the first row", 3,
         Move(3, 2, 2, 2, u'R', u'p', u' ', false, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MoveFileInfo& file = kFiles[c.file];
        // A fresh folder for each case keeps the damaged file of one case from showing up in the
        // next.
        WorkFolder folder;
        const std::deque<Move> records = recordsOf(file.piece);
        std::vector<const Move*> items = itemsOf(records, records.size());
        items[100] = &c.record;
        folder.write(file.name, streamOf(items));
        std::unique_ptr<MoveTable> table;
        const Printed printed = buildTable(table);
        EXPECT_EQ(printed.out, std::string("ERROR: could not read ") + file.name + "\n");
        EXPECT_EQ(printed.err.rfind(std::string("vog: cannot read ./") + file.name + ": ", 0), 0u)
            << printed.err;
        EXPECT_EQ(printed.err.find('\n'), printed.err.size() - 1) << printed.err;
        // The trace names the bad record by its place in the file, counted from 1.
        const std::string item = ": item 101 of " + std::to_string(records.size()) + " (";
        EXPECT_NE(printed.err.find(item), std::string::npos) << printed.err;
        EXPECT_EQ(loadedRecords(*table, file.piece), 100);
        expectOtherFilesLoaded(*table, file.name);
    }
}

TEST(MoveFiles, RecordsWithLettersThatTheFileDoesNotPlaceAreSkippedAndCounted) {
    WorkFolder folder;
    const std::deque<Move> records = recordsOf(u'q');
    // The items hold pointers to these replacements, so they need a container that does not move
    // its elements while growing.
    std::deque<Move> replacements;
    std::vector<const Move*> items = itemsOf(records, 8400);
    const char16_t skipped[] = {u'K', u'k', u'q', u'p', u'x', u'\u263A', u'+'};
    std::vector<Key> emptied;
    for (std::size_t i = 0; i < std::size(skipped); ++i) {
        // The starting points are 1000 records apart, so the seven replacements hit seven
        // different entries. A quiet record is always followed by at least four captures, so the
        // search below moves on by one step at most.
        std::size_t at = 1 + i * 1000;
        while (records[at].capture == u'.')
            ++at;  // a capture record: its entry empties
        const Move& original = records[at];
        emptied.push_back(keyOf(original));
        items[at] =
            &replacements.emplace_back(original.orow, original.ocol, original.drow, original.dcol,
                                       u'q', skipped[i], u' ', false, false, false);
    }
    folder.write("wqmoves.bin", streamOf(items));
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
    // The skipped records still count towards the 8400 that are read. If they did not, the loader
    // would ask for more records, reach the end of the data and print an error. The count of
    // placed records falls to 8393.
    EXPECT_EQ(loadedRecords(*table, u'q'), 8400 - static_cast<int>(std::size(skipped)));
    for (const auto& [orow, ocol, drow, dcol, capture] : emptied) {
        EXPECT_EQ(table->getMove(orow, ocol, drow, dcol, u'q', capture), nullptr);
    }
    expectOtherFilesLoaded(*table, "wqmoves.bin");
}

TEST(MoveFiles, TheLaterOfTwoRecordsForOneEntryWins) {
    WorkFolder folder;
    const std::deque<Move> records = recordsOf(u'q');
    // A separate copy has an address of its own, so it is written as a full record and not as a
    // reference to the first one.
    Move later = records.front();
    later.score = 1.0f;  // tells the two apart
    std::vector<const Move*> items = itemsOf(records, 8400);
    items.back() = &later;
    folder.write("wqmoves.bin", streamOf(items));
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    EXPECT_EQ(printed.out, "");
    const Move& first = records.front();
    const Move* placed =
        table->getMove(first.orow, first.ocol, first.drow, first.dcol, u'q', first.capture);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->score, 1.0f);
    // The later record took the place of the last one, whose entry therefore stays empty: 8400
    // items fill 8399 entries.
    EXPECT_EQ(loadedRecords(*table, u'q'), 8399);
}

TEST(MoveFiles, ANullItemFailsTheFile) {
    WorkFolder folder;
    const std::deque<Move> records = recordsOf(u'q');
    std::vector<const Move*> items = itemsOf(records, 8400);
    // The 5000 items before the null are placed, and none after it.
    items[5000] = nullptr;
    folder.write("wqmoves.bin", streamOf(items));
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    expectQueenFileFailure(printed, "vog: cannot read ./wqmoves.bin: ");
    EXPECT_EQ(loadedRecords(*table, u'q'), 5000);
    expectOtherFilesLoaded(*table, "wqmoves.bin");
}

TEST(MoveFiles, ABackReferenceIsPlacedAgain) {
    WorkFolder folder;
    const std::deque<Move> records = recordsOf(u'q');
    std::vector<const Move*> items = itemsOf(records, 8400);
    items.back() = &records.front();  // written as a reference to the first record
    folder.write("wqmoves.bin", streamOf(items));
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
    // The reference fills the first record's entry a second time and the last record is never
    // written, so one entry is missing although all 8400 items were read without an error.
    EXPECT_EQ(loadedRecords(*table, u'q'), 8399);
}

TEST(MoveFiles, ABrokenItemInTheLastFileStillLetsTheTableComplete) {
    WorkFolder folder;
    std::string bytes = folder.read("bkmoves.bin");
    // The first item ends at byte 4 + 156 = 160 and each later one takes 36 bytes, so item 12
    // starts at 160 + 36 x 10 = 520. The eleven items before it are placed.
    bytes[4 + 156 + 36 * 10] = '\x74';  // the 12th item's type code
    folder.write("bkmoves.bin", bytes);
    std::unique_ptr<MoveTable> table;
    const Printed printed = buildTable(table);
    EXPECT_EQ(printed.out, "ERROR: could not read bkmoves.bin\n");
    EXPECT_EQ(printed.err.rfind("vog: cannot read ./bkmoves.bin: ", 0), 0u) << printed.err;
    EXPECT_EQ(loadedRecords(*table, u'K'), 11);
    // The Black king file is read last, so this shows that a failure there does not undo the nine
    // files loaded earlier.
    expectOtherFilesLoaded(*table, "bkmoves.bin");
}

TEST(MoveFiles, EachBoardReadsItsOwnRecords) {
    WorkFolder folder;
    std::unique_ptr<MoveTable> first;
    std::unique_ptr<MoveTable> second;
    EXPECT_EQ(buildTable(first).out, "");
    // The file is removed between the two constructions, so only the second table misses the Black
    // knight moves. The first keeps all 1964, which shows that it does not go back to the file.
    std::filesystem::remove(folder.path() / "bnmoves.bin");
    EXPECT_EQ(buildTable(second).out, "ERROR: could not read bnmoves.bin\n");
    const Move* a = first->getMove(2, 8, 4, 7, u'n', u'.');
    const Move* b = second->getMove(2, 8, 4, 7, u'n', u'.');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Different addresses for the same move show that the tables do not share records, so a
    // pointer from one table cannot be compared with one from another.
    EXPECT_NE(a, b);
    EXPECT_EQ(loadedRecords(*first, u'N'), 1964);
    EXPECT_EQ(loadedRecords(*second, u'N'), 0);
}

}  // namespace
