#pragma once

#include <filesystem>
#include <string>

// A fresh temporary working folder for one test: the system reads its data files from the
// working directory, so the test runs inside it and the folder goes away afterwards.
class WorkFolder {
  public:
    // withMoveFiles copies the ten generated move files of the build's run folder in.
    explicit WorkFolder(bool withMoveFiles = true);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

    // The ten move file names in their reading order.
    static const char* const kMoveFiles[10];

  private:
    std::filesystem::path folder;
    std::filesystem::path previous;
};
