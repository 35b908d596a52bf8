#include "win32/kernel32/SessionLockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "win32/kernel32/ErrnoMapping.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

constexpr off_t kExistence = 0;
constexpr off_t kOwnership = 1;

// Sets the lock of one byte: F_RDLCK, F_WRLCK or F_UNLCK. Returns 0 or errno (EAGAIN
// when `wait` is false and another holder is in the way).
int SetLock(int fd, off_t byte, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return 0;
        if (errno != EINTR) return errno == EACCES ? EAGAIN : errno;
    }
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Whether some process holds a lock on `byte` of the file at `path`.
bool IsLocked(const std::string& path, off_t byte) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);  // an open file description's own: closing it drops nobody's lock
    return held;
}

}  // namespace

std::unique_ptr<SessionLockFile> SessionLockFile::Open(const std::string& path, bool own,
                                                       bool& created, DWORD& error) {
    for (;;) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EINTR) continue;
            error = Win32ErrorFromErrno(errno);
            return nullptr;
        }
        int result = SetLock(fd, kExistence, F_WRLCK, false);
        created = result == 0;
        if (result == EAGAIN) result = SetLock(fd, kExistence, F_RDLCK, true);
        if (result != 0) {
            close(fd);
            error = Win32ErrorFromErrno(result);
            return nullptr;
        }
        if (!SameFile(fd, path)) {  // a last holder removed it meanwhile
            close(fd);
            continue;
        }
        // Nobody else has the mutex open, so nobody holds its ownership byte either.
        if (created && own) SetLock(fd, kOwnership, F_WRLCK, false);
        if (created) SetLock(fd, kExistence, F_RDLCK, false);
        return std::unique_ptr<SessionLockFile>(new SessionLockFile(path, fd));
    }
}

bool SessionLockFile::IsHeld(const std::string& path) { return IsLocked(path, kExistence); }

bool SessionLockFile::IsOwned(const std::string& path) { return IsLocked(path, kOwnership); }

SessionLockFile::~SessionLockFile() {
    if (SetLock(fd_, kExistence, F_WRLCK, false) == 0) unlink(path_.c_str());
    close(fd_);
}

bool SessionLockFile::Own(std::chrono::steady_clock::time_point deadline) {
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        return SetLock(fd_, kOwnership, F_WRLCK, true) == 0;
    }
    // A bounded wait polls: the kernel's lock wait has no time limit.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int result = SetLock(fd_, kOwnership, F_WRLCK, false);
        if (result == 0) return true;
        const auto now = std::chrono::steady_clock::now();
        if (result != EAGAIN || now >= deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void SessionLockFile::Disown() { SetLock(fd_, kOwnership, F_UNLCK, false); }

}  // namespace lumeno::win32
