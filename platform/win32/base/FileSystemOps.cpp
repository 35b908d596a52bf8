/*
 * Turns the outcome of each POSIX call into 0 or an errno, with Retried repeating interrupted
 * calls for all operations but Close.
 */
#include "win32/base/FileSystemOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace lumeno::win32 {
namespace {

// `call` must return a negative value and set errno on failure. It is run again whole after EINTR,
// so what it writes to captured variables must be right for its last run.
template <class Call>
int Retried(Call call) {
    for (;;) {
        if (call() >= 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

int FileSystemOps::Open(const char* path, int flags, mode_t mode, int& fd) {
    return Retried([&] { return fd = open(path, flags, mode); });
}

int FileSystemOps::Write(int fd, const char* data, std::size_t size, std::size_t& written) {
    return Retried([&] {
        const ssize_t put = write(fd, data, size);
        // Set on every try and 0 on failure, so AtomicFileSaver can add it before looking at the
        // error.
        written = put > 0 ? static_cast<std::size_t>(put) : 0;
        return put;
    });
}

int FileSystemOps::Fsync(int fd) {
    return Retried([&] { return fsync(fd); });
}

int FileSystemOps::Close(int fd) {
    // close() is not retried: after EINTR the descriptor is already gone on Linux.
    return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int FileSystemOps::Rename(const char* from, const char* to) {
    return Retried([&] { return rename(from, to); });
}

int FileSystemOps::RenameNoReplace(const char* from, const char* to) {
    // The kernel checks and renames in one step, so no other process can create `to` in between.
    return Retried([&] { return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); });
}

int FileSystemOps::Unlink(const char* path) {
    return Retried([&] { return unlink(path); });
}

FileSystemOps& FileSystemOps::Real() {
    static FileSystemOps real;
    return real;
}

}  // namespace lumeno::win32
