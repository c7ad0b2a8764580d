/*
 * Moves the whole process into a new directory under the system's temporary folder, and back when
 * the object dies. Objects whose lifetimes overlap must end in reverse order of creation, or the
 * wrong directory is restored.
 */
#include "support/work_folder.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

const char* const WorkFolder::kMoveFiles[10] = {
    "wqmoves.bin", "bqmoves.bin", "wrmoves.bin", "brmoves.bin", "wnmoves.bin",
    "bnmoves.bin", "wbmoves.bin", "wkmoves.bin", "bbmoves.bin", "bkmoves.bin"};

WorkFolder::WorkFolder(bool withMoveFiles) : previous(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "vog-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    folder = pattern;
    if (withMoveFiles) {
        for (const char* name : kMoveFiles)
            fs::copy_file(fs::path(VOG_RUN_DIR) / name, folder / name);
    }
    fs::current_path(folder);
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;
    // Leave the folder before deleting it; the error_code overloads keep a filesystem failure from
    // throwing out of the destructor.
    fs::current_path(previous, ignored);
    fs::remove_all(folder, ignored);
}

void WorkFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string WorkFolder::read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    std::ostringstream bytes;
    // An empty file inserts nothing here and yields an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}
