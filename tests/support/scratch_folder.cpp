// The scratch folder and whole-file helpers shared by the tests.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "scratch_folder.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// Removes depth first: each child folder is made writable and emptied before its own rmdir,
// because rmdir fails on a folder that still holds entries; failures of unlink and rmdir are
// ignored.
void RemoveTree(const std::string& path) {
    // A test may have taken the write permission from a folder inside.
    for (const std::string& name : ScratchFolder::EntriesOf(path)) {
        const std::string child = path + "/" + name;
        struct stat info {};
        // lstat rather than stat, so a symbolic link to a folder is unlinked instead of followed
        // and emptied.
        if (::lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            ::chmod(child.c_str(), 0700);
            RemoveTree(child);
        } else {
            ::unlink(child.c_str());
        }
    }
    ::rmdir(path.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder() {
    std::error_code ignored;
    // mkdtemp does not create parent folders; if this fails, mkdtemp fails too and path_ stays
    // empty.
    std::filesystem::create_directories(testing::TempDir(), ignored);
    std::string pattern = testing::TempDir() + "brunolt-XXXXXX";
    // mkdtemp fills in the six X's in place; on failure path_ stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Any value of BRUNOLT_KEEP_OUTPUT, even an empty one, keeps the folder.
    if (!path_.empty() && std::getenv("BRUNOLT_KEEP_OUTPUT") == nullptr) {
        ::chmod(path_.c_str(), 0700);
        RemoveTree(path_);
    }
}

std::string ScratchFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string file = *this / name;
    WriteWhole(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return file;
}

std::vector<std::string> ScratchFolder::EntriesOf(const std::string& path) {
    std::vector<std::string> names;
    // A missing or unreadable folder gives an empty list.
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* item = ::readdir(dir)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir returns entries in no fixed order; sorting makes Entries() comparable across runs.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened reads as an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWhole(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadWhole(path));
    // getline drops each '\n'; a last line without one still counts, and a trailing '\n' adds no
    // empty line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace testsupport
