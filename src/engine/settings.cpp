#include "engine/settings.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kSettingsFile = "./settings.ini";

[[noreturn]] void fail(std::string_view line, const char* problem) {
    throw std::runtime_error(std::string(kSettingsFile) + ": \"" + std::string(line) + "\" " +
                             problem);
}

// Every character up to and including the blank counts as white space.
std::string_view trim(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text between the key's "=" (the line's first) and the next one. A line that holds
// nothing but "=" signs after the key has no value at all.
std::string_view valueOf(std::string_view line) {
    const std::string_view rest = line.substr(line.find('=') + 1);
    if (rest.find_first_not_of('=') == std::string_view::npos) fail(line, "gives no value");
    return trim(rest.substr(0, rest.find('=')));
}

std::int32_t toInt(std::string_view line, std::string_view value) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
        if (!value.empty() && value.front() == '-') fail(line, "needs a 32-bit integer");
    }
    std::int32_t result = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, result);
    if (value.empty() || error != std::errc() || stop != end) fail(line, "needs a 32-bit integer");
    return result;
}

// A NaN or infinite option would poison every score it meets, so only finite numbers pass.
float toFloat(std::string_view line, std::string_view value) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
        if (!value.empty() && value.front() == '-') fail(line, "needs a finite number");
    }
    float result = 0.0f;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, result);
    if (value.empty() || error != std::errc() || stop != end || !std::isfinite(result)) {
        fail(line, "needs a finite number");
    }
    return result;
}

// True exactly for "true" in any mix of case; any other text is false.
bool toBool(std::string_view value) {
    constexpr std::string_view kTrue = "true";
    if (value.size() != kTrue.size()) return false;
    for (std::size_t i = 0; i < kTrue.size(); ++i) {
        if ((value[i] | 0x20) != kTrue[i]) return false;
    }
    return true;
}

}  // namespace

Settings::Settings() {
    try {
        read(kSettingsFile);
    } catch (const std::exception& failure) {
        std::cout << "Error in settings file. Please correct or delete file to use standard values."
                  << std::endl;
        std::cerr << "vog: " << failure.what() << std::endl;
    }
}

void Settings::read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // In the engine's own words: GUIs take the system's "No such file" text on either
        // stream for a failed start.
        std::error_code error;
        const bool missing = !std::filesystem::exists(path, error);
        throw std::runtime_error(path + (missing ? " is missing from the working directory"
                                                 : " cannot be opened for reading"));
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad()) throw std::runtime_error("cannot read " + path);

    // A line ends at LF, CR or CR LF.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        apply(std::string_view(text).substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

void Settings::apply(std::string_view line) {
    // The keys in their testing order; a line acts on the first it begins with, exactly.
    auto is = [line](std::string_view key) { return line.substr(0, key.size()) == key; };
    if (is("hashsize=")) {
        hashsize = toInt(line, valueOf(line));
    } else if (is("contempt=")) {
        contempt = toFloat(line, valueOf(line));
    } else if (is("useNullMove=")) {
        useNullMove = toBool(valueOf(line));
    } else if (is("useBook=")) {
        useBook = toBool(valueOf(line));
    } else if (is("postThinking=")) {
        postThinking = toBool(valueOf(line));
    } else if (is("bookFile=")) {
        book = std::string(valueOf(line));
    } else if (is("useFutility=")) {
        useFutility = toBool(valueOf(line));
    } else if (is("useExtFutility=")) {
        useExtFutility = toBool(valueOf(line));
    } else if (is("useLMR=")) {
        useLMR = toBool(valueOf(line));
    } else if (is("usePVS=")) {
        usePVS = toBool(valueOf(line));
    } else if (is("resign=")) {
        resign = toBool(valueOf(line));
    } else if (is("resignVal=")) {
        resignVal = toFloat(line, valueOf(line));
    } else if (is("valuesAbsolute=")) {
        valuesAbsolute = toBool(valueOf(line));
    }
}
