// A test's scratch folder under its own temporary directory, and whole-file reads and writes.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under GoogleTest's temporary directory ($TEST_TMPDIR, which CTest sets to a
// folder of the test's own), removed with what it holds unless BRUNOLT_KEEP_OUTPUT is set.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::string PathOf(const std::string& name) const { return *this / name; }
    // Writes the bytes to a file of that name and returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

    // Names in the folder, sorted.
    std::vector<std::string> Entries() const { return EntriesOf(path_); }
    static std::vector<std::string> EntriesOf(const std::string& path);

  private:
    std::string path_;
};

std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, std::string_view bytes);
// The file's lines without their line ends.
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace testsupport
