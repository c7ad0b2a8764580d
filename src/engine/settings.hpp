#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The engine options: fixed defaults, then the key=value lines of ./settings.ini in the
// working directory. Built once per front end and only read afterwards.
class Settings final {
  public:
    // Never fails: a missing or bad file prints the settings message and a trace, and the
    // values read before the failing line stay in force.
    Settings();

    std::int32_t bestMovesDepth = 4;  // no key: the file cannot change it
    std::int32_t hashsize = 300000;
    float contempt = 0.75f;
    bool postThinking = true;
    bool useBook = true;
    bool useNullMove = true;
    bool useFutility = true;
    bool useExtFutility = true;
    bool useLMR = true;
    bool usePVS = true;
    std::string book = "book107";  // key "bookFile="
    bool resign = false;
    float resignVal = 9.0f;
    bool valuesAbsolute = false;

  private:
    void read(const std::string& path);
    void apply(std::string_view line);
};
