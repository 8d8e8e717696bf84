// The real system calls under the sequential files, and the seam through which tests replace them.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "files_os.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int FileSystemCalls::Open(const char* path, int flags, mode_t permissions) {
    for (;;) {
        const int fd = ::open(path, flags | O_CLOEXEC, permissions);
        if (fd >= 0) return fd;
        if (errno != EINTR) return -errno;
    }
}

int64_t FileSystemCalls::Read(int fd, void* bytes, size_t count) {
    for (;;) {
        const ssize_t done = ::read(fd, bytes, count);
        if (done >= 0) return done;
        if (errno != EINTR) return -errno;
    }
}

int64_t FileSystemCalls::Write(int fd, const void* bytes, size_t count) {
    for (;;) {
        const ssize_t done = ::write(fd, bytes, count);
        if (done >= 0) return done;
        if (errno != EINTR) return -errno;
    }
}

int64_t FileSystemCalls::Seek(int fd, int64_t offset, int whence) {
    const off_t where = ::lseek(fd, static_cast<off_t>(offset), whence);
    return where < 0 ? -errno : static_cast<int64_t>(where);
}

int FileSystemCalls::Sync(int fd) {
    return ::fsync(fd) == 0 ? 0 : -errno;
}

int FileSystemCalls::Close(int fd) {
    // A close interrupted by a signal has still released the descriptor on this system, so
    // it is never repeated.
    return ::close(fd) == 0 ? 0 : -errno;
}

int FileSystemCalls::Stat(const char* path, struct stat* info) {
    return ::stat(path, info) == 0 ? 0 : -errno;
}

int FileSystemCalls::FileStat(int fd, struct stat* info) {
    return ::fstat(fd, info) == 0 ? 0 : -errno;
}

int FileSystemCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to) == 0 ? 0 : -errno;
}

int FileSystemCalls::Unlink(const char* path) {
    return ::unlink(path) == 0 ? 0 : -errno;
}

int FileSystemCalls::Access(const char* path, int how) {
    return ::faccessat(AT_FDCWD, path, how, AT_EACCESS) == 0 ? 0 : -errno;
}

int FileSystemCalls::MakeDirectory(const char* path, mode_t permissions) {
    return ::mkdir(path, permissions) == 0 ? 0 : -errno;
}

int FileSystemCalls::FileChangeOwner(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group) == 0 ? 0 : -errno;
}

int FileSystemCalls::FileChangeMode(int fd, mode_t permissions) {
    return ::fchmod(fd, permissions) == 0 ? 0 : -errno;
}

int FileSystemCalls::FileTruncate(int fd, int64_t length) {
    for (;;) {
        if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return 0;
        if (errno != EINTR) return -errno;
    }
}

int FileSystemCalls::FileLock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return -errno;
    }
}

namespace {

// The calls in force: the real ones unless a test has installed others (program thread only).
FileSystemCalls* g_calls = nullptr;

// The real calls are stateless. They are never destroyed, because open files close through them
// while static objects are destroyed, in whatever order the files of this folder have them go.
FileSystemCalls& RealCalls() {
    static FileSystemCalls* const real = new FileSystemCalls();
    return *real;
}

}  // namespace

FileSystemCalls& File_SystemCalls() {
    return g_calls != nullptr ? *g_calls : RealCalls();
}
void File_SetSystemCalls(FileSystemCalls* calls) {
    g_calls = calls;
}
