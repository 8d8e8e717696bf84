// Opening a sequential file: the checks of File_Open, output through a locked temporary file
// beside the old one (or held for a rewrite in place), the other modes in place, and the copy
// of a missing file.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "errors.h"
#include "files.h"
#include "files_os.h"
#include "files_table.h"
#include "platform.h"

namespace file_detail {

namespace {

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How long a save waits for another save of the same file (another process) to finish.
constexpr int kLockAttempts = 50;
constexpr auto kLockRetryDelay = std::chrono::milliseconds(20);

}  // namespace

std::string TemporaryPathFor(const std::string& target) {
    return DirectoryOf(target) + "/." + BaseNameOf(target) + ".tmp";
}

int OpenTemporary(const std::string& temporary, int access) {
    FileSystemCalls& calls = File_SystemCalls();
    bool removed_foreign = false;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = calls.Open(temporary.c_str(), access | O_CREAT | O_NOFOLLOW, 0666);
        if ((fd == -EACCES || fd == -EPERM) && !removed_foreign) {
            // The leftover of another user's save, when the folder lets it be removed.
            removed_foreign = true;
            if (calls.Unlink(temporary.c_str()) == 0) continue;
        }
        if (fd < 0) return fd;
        // A file system without locks is written unlocked, as before locks existed.
        if (calls.FileLock(fd) == -EWOULDBLOCK) {
            calls.Close(fd);
            // Another process holds it: a wait that no clock of this one can end, so the thread
            // steps out of the clock meanwhile (in virtual time the others go on).
            const plat::ClockAway away(plat::Plat().clock);
            std::this_thread::sleep_for(kLockRetryDelay);
            continue;
        }
        // The save that held the lock may have renamed this file into place or removed it
        // meanwhile; then the name is taken anew.
        struct stat held {};
        struct stat named {};
        if (calls.FileStat(fd, &held) == 0 && calls.Stat(temporary.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            const int emptied = calls.FileTruncate(fd, 0);
            if (emptied == 0) return fd;
            calls.Close(fd);
            return emptied;
        }
        calls.Close(fd);
    }
    return -EWOULDBLOCK;
}

}  // namespace file_detail

namespace {

using file_detail::FileEntry;
using file_detail::kEndOfFileByte;
using file_detail::OpenErrorNumber;
using file_detail::OpenTemporary;
using file_detail::TemporaryPathFor;

// The program's file numbers run from 1 to this; the number map never grows beyond it.
constexpr int32_t kHighestFileNumber = 32767;
constexpr int64_t kDefaultRecordLength = 128;
// A record is read into strings, whose length is a signed 32-bit count: a longer record
// buffer could never be used, and asking for one is exhausted memory.
constexpr int64_t kLongestRecord = INT32_MAX;

int AccessFlags(bool readable, bool writable) {
    if (readable && writable) return O_RDWR;
    return writable ? O_WRONLY : O_RDONLY;
}

// The new file takes the old one's owner, group and permissions as far as this process may give
// them, so a player's table saved once by the superuser stays the player's. What cannot be kept
// stays this process's.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    FileSystemCalls& calls = File_SystemCalls();
    if (calls.FileChangeOwner(fd, old.st_uid, old.st_gid) < 0) {
        calls.FileChangeOwner(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    calls.FileChangeMode(fd, old.st_mode & 07777);
}

// A folder that refuses a new file, although the file in it may be writable.
bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Opens `path` for output through a temporary file in the same directory. A missing file is
// created (opening for output makes it exist) but an existing one is never emptied here. When
// the folder takes no new file but the file itself can be written (a shared table in a
// read-only folder), the file is rewritten in place instead: emptied now and filled as it is
// written. Returns ErrorNumber::None or an error number.
ErrorNumber OpenForReplacement(const std::string& path, FileEntry& entry) {
    FileSystemCalls& calls = File_SystemCalls();
    // Opening the file itself for writing checks what the old rewrite in place checked: a
    // missing directory, a read-only file, a directory of that name.
    bool created = false;
    int probe = calls.Open(path.c_str(), O_WRONLY, 0);
    if (probe == -ENOENT) {
        probe = calls.Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        created = probe >= 0;
    }
    if (probe < 0) return OpenErrorNumber(-probe, path);
    struct stat info {};
    if (calls.FileStat(probe, &info) < 0 || !S_ISREG(info.st_mode)) {
        // A device has no contents to protect: it is written as it is.
        entry.handle = probe;
        return ErrorNumber::None;
    }

    // Through a symbolic link the file it names is replaced, and the link stays.
    std::string target = path;
    if (std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
        real != nullptr) {
        target = real.get();
    }
    const std::string temporary = TemporaryPathFor(target);
    const int fd = OpenTemporary(temporary, AccessFlags(entry.readable, true));
    if (fd < 0 && !created && FolderRefuses(-fd)) {
        entry.handle = probe;
        entry.heldInMemory = true;
        return ErrorNumber::None;
    }
    calls.Close(probe);
    if (fd < 0) {
        if (created) FileEntry::RemoveIfEmpty(path);
        return OpenErrorNumber(-fd, temporary);
    }
    KeepOwnerAndMode(fd, info);
    entry.handle = fd;
    entry.targetPath = target;
    entry.temporaryPath = temporary;
    entry.createdTarget = created;
    return ErrorNumber::None;
}

// Opens the file of a mode written or read in place. Returns ErrorNumber::None or an error number.
ErrorNumber OpenInPlace(const std::string& path, FileEntry& entry, bool create) {
    FileSystemCalls& calls = File_SystemCalls();
    const int extra = create ? O_CREAT : 0;
    int fd = calls.Open(path.c_str(), AccessFlags(entry.readable, entry.writable) | extra, 0666);
    const bool random_or_binary = entry.mode == FileMode::Random || entry.mode == FileMode::Binary;
    if (fd < 0 && random_or_binary && entry.readable && entry.writable) {
        fd = calls.Open(path.c_str(), O_RDONLY | extra, 0666);
        if (fd >= 0) {
            entry.writable = false;
        } else {
            fd = calls.Open(path.c_str(), O_WRONLY | extra, 0666);
            if (fd >= 0) entry.readable = false;
        }
    }
    if (fd < 0) return OpenErrorNumber(-fd, path);
    entry.handle = fd;
    return ErrorNumber::None;
}

// Checks made once the file is open. Returns ErrorNumber::None or an error number.
ErrorNumber PrepareOpenedFile(FileEntry& entry) {
    FileSystemCalls& calls = File_SystemCalls();
    struct stat info {};
    const int stat_result = calls.FileStat(entry.handle, &info);
    // A directory opens on this system but is no file to the program.
    if (stat_result == 0 && S_ISDIR(info.st_mode)) return ErrorNumber::PermissionDenied;
    if (entry.appendMode) {
        const int64_t end = calls.Seek(entry.handle, 0, SEEK_END);
        if (end >= 0) entry.position = end;
    }
    if (entry.mode == FileMode::Input && entry.readable && stat_result == 0 && info.st_size > 0) {
        // A file that begins with Ctrl-Z is empty to the program.
        uint8_t first = 0;
        const int64_t done = calls.Read(entry.handle, &first, 1);
        if (done < 0)
            return -done == EACCES ? ErrorNumber::PermissionDenied
                                   : ErrorNumber::PathFileAccessError;
        if (done == 1 && first == kEndOfFileByte) entry.endOfFile = true;
        if (calls.Seek(entry.handle, 0, SEEK_SET) < 0) return ErrorNumber::PathFileAccessError;
    }
    return ErrorNumber::None;
}

// The checks of File_Open's arguments, in their order, before anything is opened. Returns
// ErrorNumber::None or the error to raise.
ErrorNumber CheckOpenArguments(const RtString& name, FileMode mode, int32_t number,
                               std::optional<int64_t> record_length) {
    if (static_cast<int32_t>(mode) < 1 || static_cast<int32_t>(mode) > 5) {
        return ErrorNumber::IllegalFunctionCall;
    }
    if (record_length.has_value() && *record_length <= 0 && *record_length != -1) {
        return ErrorNumber::IllegalFunctionCall;
    }
    if (number < 1 || number > kHighestFileNumber) return ErrorNumber::BadFileNameOrNumber;
    if (file_detail::FindEntry(number) != nullptr) return ErrorNumber::FileAlreadyOpen;
    // The system's names end at the first zero byte, so a name holding one would open
    // another file than the one the program named.
    if (name.empty() || name.find('\0') != RtString::npos) return ErrorNumber::BadFileName;
    return ErrorNumber::None;
}

// A new entry for `number`, readable and writable as the mode and the access choice say.
std::unique_ptr<FileEntry> NewEntry(FileMode mode, FileAccess access, FileLock lock,
                                    int32_t number) {
    auto entry = std::make_unique<FileEntry>();
    entry->number = number;
    entry->shareFlags = lock;
    entry->appendMode = mode == FileMode::Append;
    entry->mode = mode == FileMode::Append ? FileMode::Output : mode;
    switch (mode) {
        case FileMode::Random:
        case FileMode::Binary:
            entry->readable = entry->writable = true;
            break;
        case FileMode::Input:
            entry->readable = true;
            break;
        case FileMode::Output:
        case FileMode::Append:
            entry->writable = true;
            break;
    }
    if (access != FileAccess::ByMode) {
        entry->readable = access != FileAccess::Write;
        entry->writable = access != FileAccess::Read;
    }
    return entry;
}

// Opens the entry's file as its mode asks. Returns ErrorNumber::None or an error number.
ErrorNumber OpenEntry(const RtString& name, FileMode mode, FileEntry& entry) {
    ErrorNumber error = ErrorNumber::None;
    if (mode == FileMode::Output && entry.writable) {
        error = OpenForReplacement(name, entry);
    } else {
        error = OpenInPlace(name, entry, mode != FileMode::Input);
    }
    if (error == ErrorNumber::None) error = PrepareOpenedFile(entry);
    return error;
}

// A random file's record buffer. Returns false when memory or a string cannot hold it.
bool MakeRecordBuffer(FileEntry& entry, std::optional<int64_t> record_length) {
    entry.recordLength = record_length.value_or(-1) == -1 ? kDefaultRecordLength : *record_length;
    if (entry.recordLength > kLongestRecord) return false;
    try {
        entry.recordBuffer.assign(static_cast<size_t>(entry.recordLength), 0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

void File_Open(const RtString& name, FileMode mode, FileAccess access, FileLock lock,
               int32_t number, std::optional<int64_t> record_length) {
    if (Err_IsPending()) return;
    if (mode == FileMode{0}) mode = FileMode::Random;
    if (const ErrorNumber error = CheckOpenArguments(name, mode, number, record_length);
        error != ErrorNumber::None) {
        Err_Raise(error);
        return;
    }
    std::unique_ptr<FileEntry> entry = NewEntry(mode, access, lock, number);
    if (const ErrorNumber error = OpenEntry(name, mode, *entry); error != ErrorNumber::None) {
        Err_Raise(error);
        return;  // the entry's destructor closes and removes what was made
    }
    if (entry->mode == FileMode::Random && !MakeRecordBuffer(*entry, record_length)) {
        Err_Raise(ErrorNumber::HeapExhausted);  // critical: does not come back
        return;
    }
    file_detail::Register(std::move(entry));
}

bool File_CopyWhenMissing(const std::string& from, const std::string& to) {
    FileSystemCalls& calls = File_SystemCalls();
    struct stat info {};
    if (calls.Stat(to.c_str(), &info) == 0) return true;

    // The source is read whole first; the files copied this way are small tables.
    constexpr size_t kMostBytes = 1 << 20;
    std::string bytes;
    const int source = calls.Open(from.c_str(), O_RDONLY, 0);
    if (source < 0) return false;
    char piece[4096];
    int64_t done = 0;
    while ((done = calls.Read(source, piece, sizeof piece)) > 0 && bytes.size() <= kMostBytes) {
        bytes.append(piece, static_cast<size_t>(done));
    }
    calls.Close(source);
    if (done < 0 || bytes.size() > kMostBytes) return false;

    const std::string temporary = TemporaryPathFor(to);
    const int fd = OpenTemporary(temporary, O_WRONLY);
    if (fd < 0) return false;
    // A save of `to` that held the lock may have made the file meanwhile.
    bool copied = calls.Stat(to.c_str(), &info) == 0;
    if (!copied) {
        size_t written = 0;
        while (written < bytes.size()) {
            const int64_t step = calls.Write(fd, bytes.data() + written, bytes.size() - written);
            if (step <= 0) break;
            written += static_cast<size_t>(step);
        }
        copied = written == bytes.size() && calls.Sync(fd) == 0 &&
                 calls.Rename(temporary.c_str(), to.c_str()) == 0;
    }
    if (!copied || calls.Stat(temporary.c_str(), &info) == 0) calls.Unlink(temporary.c_str());
    calls.Close(fd);
    return copied;
}
