// The open-file table and what the sequential files' pieces share (private to this folder).
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "errors.h"
#include "files.h"

namespace file_detail {

// The byte that ends a text file early (Ctrl-Z).
constexpr uint8_t kEndOfFileByte = 26;

// One open file number.
struct FileEntry {
    FileEntry() = default;
    FileEntry(const FileEntry&) = delete;
    FileEntry& operator=(const FileEntry&) = delete;
    // Closes the file; output that was never finished is abandoned (see files_table.cpp).
    ~FileEntry();

    // Removes `path` when it is an empty regular file.
    static void RemoveIfEmpty(const std::string& path);

    int handle = -1;
    FileMode mode = FileMode::Random;  // append files are stored as Output
    bool readable = false;
    bool writable = false;
    FileLock shareFlags = FileLock::None;
    int64_t position = 0;
    int64_t column = 1;
    bool endOfFile = false;
    int64_t recordLength = 0;
    std::vector<uint8_t> recordBuffer;
    int32_t number = 0;
    bool appendMode = false;
    // Output written beside the file and renamed over it on close (empty when in place).
    std::string targetPath;
    std::string temporaryPath;
    // The open created the file it replaces (it did not exist before).
    bool createdTarget = false;
    // A write to the temporary file failed: its contents are incomplete and never replace
    // the old file.
    bool outputFailed = false;
    // Rewritten in place (a folder that takes no new file): the output is kept here and
    // written over the old contents by the close, in one call, so that until then the file
    // holds the old contents whole, and output that is abandoned leaves them as they were.
    bool heldInMemory = false;
    std::string held;
};

// The entry open under `number`, or null.
FileEntry* FindEntry(int32_t number);
// Enters an opened file under its number, in the first free place of the table.
void Register(std::unique_ptr<FileEntry> entry);
// Closes an open number; for output through a temporary file, this is where the new
// contents replace the old file. A failure is raised and the old file stays as it was.
void CloseNumber(int32_t number);

std::string DirectoryOf(const std::string& path);
// The program's error number for a failed open of `path` (an errno).
ErrorNumber OpenErrorNumber(int error, const std::string& path);
// The program's error number for a failed read or write, or a failure to finish an output file.
ErrorNumber IoErrorNumber(int error);

// The hidden file beside `target` that its new contents are written to before they are renamed
// over it. There is one such name per file, so a save killed halfway leaves at most this file
// behind, and the next save of the same file takes it over.
std::string TemporaryPathFor(const std::string& target);
// Opens the temporary file `temporary` locked and emptied. Returns the descriptor or a negative
// errno (-EWOULDBLOCK when another save kept it locked all the time).
int OpenTemporary(const std::string& temporary, int access);

}  // namespace file_detail
