// The open-file table: file numbers and their entries, the error numbers of system failures,
// and closing, where output through a temporary file replaces the old file.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "files_table.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "files_os.h"
#include "shared_words.h"

namespace file_detail {

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

// The system says "no such entry" both for a missing file and for a missing directory on its
// way; the program's numbers tell them apart, so the directory is looked at.
bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return File_SystemCalls().Stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ErrorNumber OpenErrorNumber(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
            return DirectoryExists(DirectoryOf(path)) ? ErrorNumber::FileNotFound
                                                      : ErrorNumber::PathNotFound;
        case ENOTDIR:
            return ErrorNumber::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
        case EBUSY:
        case EAGAIN:
            return ErrorNumber::PermissionDenied;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return ErrorNumber::DeviceUnavailable;
        case ENAMETOOLONG:
            return ErrorNumber::BadFileName;
        default:
            return ErrorNumber::FileNotFound;
    }
}

// Failures of reads and writes (and of finishing an output file).
ErrorNumber IoErrorNumber(int error) {
    switch (error) {
        case EBADF:
            return ErrorNumber::InvalidHandle;
        case EINVAL:
        case EFAULT:
            return ErrorNumber::IllegalFunctionCall;
        case EACCES:
        case EPERM:
        case EROFS:
        case EBUSY:
            return ErrorNumber::PermissionDenied;
        default:
            return ErrorNumber::PathFileAccessError;
    }
}

FileEntry::~FileEntry() {
    // Output that was never finished leaves the file it was meant for untouched. The
    // temporary file goes while this entry still holds its lock, so no other save takes it
    // over half removed; a file that only this open had created (empty) goes with it.
    if (!temporaryPath.empty()) {
        File_SystemCalls().Unlink(temporaryPath.c_str());
        if (createdTarget) RemoveIfEmpty(targetPath);
    }
    if (handle >= 0) File_SystemCalls().Close(handle);
}

void FileEntry::RemoveIfEmpty(const std::string& path) {
    struct stat info {};
    if (File_SystemCalls().Stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size == 0) {
        File_SystemCalls().Unlink(path.c_str());
    }
}

namespace {

// The runtime's file tables, used only by the program thread (and by the shutdown sequence
// after that thread has stopped). The number map holds, for each file number, the index of
// its entry in the open-file table or -1; place 0 is unused.
std::vector<int32_t> g_number_map;
std::vector<std::unique_ptr<FileEntry>> g_open_files;

}  // namespace

FileEntry* FindEntry(int32_t number) {
    if (number < 1 || static_cast<size_t>(number) >= g_number_map.size()) return nullptr;
    const int32_t index = g_number_map[static_cast<size_t>(number)];
    return index < 0 ? nullptr : g_open_files[static_cast<size_t>(index)].get();
}

void Register(std::unique_ptr<FileEntry> entry) {
    const auto number = static_cast<size_t>(entry->number);
    if (g_number_map.size() <= number) g_number_map.resize(number + 1, -1);
    size_t index = 0;
    while (index < g_open_files.size() && g_open_files[index] != nullptr) ++index;
    if (index == g_open_files.size()) g_open_files.emplace_back();
    g_open_files[index] = std::move(entry);
    g_number_map[number] = static_cast<int32_t>(index);
}

namespace {

std::unique_ptr<FileEntry> Unregister(int32_t number) {
    const int32_t index = g_number_map[static_cast<size_t>(number)];
    g_number_map[static_cast<size_t>(number)] = -1;
    return std::move(g_open_files[static_cast<size_t>(index)]);
}

// Flushes the temporary file and puts it in the place of the old one. Returns 0 or an error
// number; on a failure the old file is untouched and the temporary one is removed later.
ErrorNumber FinishReplacement(FileEntry& entry) {
    FileSystemCalls& calls = File_SystemCalls();
    int result = calls.Sync(entry.handle);
    if (result < 0) return IoErrorNumber(-result);
    // Renamed while still open and locked, so no other save can take the file over between its
    // last write and its new name.
    result = calls.Rename(entry.temporaryPath.c_str(), entry.targetPath.c_str());
    if (result < 0) return IoErrorNumber(-result);
    entry.temporaryPath.clear();
    // Flushed and renamed, the contents are in place; closing has nothing left to lose.
    calls.Close(entry.handle);
    entry.handle = -1;
    // The rename itself reaches the disk with the directory (best effort: some file systems
    // cannot flush a directory).
    const int directory = calls.Open(DirectoryOf(entry.targetPath).c_str(), O_RDONLY, 0);
    if (directory >= 0) {
        calls.Sync(directory);
        calls.Close(directory);
    }
    return ErrorNumber::None;
}

// Writes the output held for a rewrite in place over the old contents, then cuts the file to
// its new length. Returns ErrorNumber::None or an error number. The new contents go in one call,
// which a killed process does not tear for a file this small; until the cut, old bytes past the end
// of shorter new contents are left after them, where a reader of the new records does not look.
ErrorNumber FinishInPlace(FileEntry& entry) {
    FileSystemCalls& calls = File_SystemCalls();
    if (calls.Seek(entry.handle, 0, SEEK_SET) < 0) return ErrorNumber::PathFileAccessError;
    size_t done = 0;
    while (done < entry.held.size()) {
        const int64_t written =
            calls.Write(entry.handle, entry.held.data() + done, entry.held.size() - done);
        if (written <= 0) {
            return written < 0 ? IoErrorNumber(static_cast<int>(-written))
                               : ErrorNumber::PathFileAccessError;
        }
        done += static_cast<size_t>(written);
    }
    int result = calls.FileTruncate(entry.handle, static_cast<int64_t>(done));
    if (result == 0) result = calls.Sync(entry.handle);
    return result < 0 ? IoErrorNumber(-result) : ErrorNumber::None;
}

}  // namespace

void CloseNumber(int32_t number) {
    std::unique_ptr<FileEntry> entry = Unregister(number);
    if (!entry->temporaryPath.empty() && !entry->outputFailed) {
        const ErrorNumber error = FinishReplacement(*entry);
        if (error != ErrorNumber::None) Err_Raise(error);
    } else if (entry->heldInMemory) {
        const ErrorNumber error = FinishInPlace(*entry);
        if (error != ErrorNumber::None) Err_Raise(error);
    }
    // The entry's destructor closes the handle and removes an unused temporary file.
}

}  // namespace file_detail

using file_detail::CloseNumber;
using file_detail::FileEntry;
using file_detail::FindEntry;
using file_detail::g_number_map;
using file_detail::Unregister;

void File_Close(int32_t number) {
    if (Err_IsPending()) return;
    if (FindEntry(number) != nullptr) CloseNumber(number);
}

void File_CloseAll() {
    // There are no network connections in this runtime, so only files are closed.
    //
    // Once the program is being stopped (window closed, stop key) it may have been halted
    // between two prints; output it did not close itself is abandoned, so the old file stays
    // whole instead of being replaced by a part of the new one.
    const bool stopping = Rt_Words().stop.load(std::memory_order_acquire) != 0;
    if (!stopping && Err_IsPending()) return;
    for (size_t number = 1; number < g_number_map.size(); ++number) {
        if (g_number_map[number] < 0) continue;
        if (stopping) {
            Unregister(static_cast<int32_t>(number));
        } else {
            // Every file is closed even after one fails; the first failure is the one raised.
            CloseNumber(static_cast<int32_t>(number));
        }
    }
}

size_t File_OpenCount() {
    return static_cast<size_t>(
        std::count_if(g_number_map.begin(), g_number_map.end(), [](int32_t i) { return i >= 0; }));
}

int64_t File_Column(int32_t number) {
    const FileEntry* entry = FindEntry(number);
    return entry == nullptr ? 0 : entry->column;
}
