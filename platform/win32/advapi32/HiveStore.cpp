/*
 * Keeps one hive in memory in step with its text file, which other processes may change at any
 * time. Read and Modify hold mutex_ and start with Refresh, which parses the file again only when
 * its identity differs from the one last seen. Modify also holds the file lock from before Refresh
 * until after the save, so its copy starts from the newest contents. A file that does not parse
 * goes to SetAside, which leaves loaded_ false so that the next call looks at the disk again.
 */
#include "win32/advapi32/HiveStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "win32/base/AtomicFileSaver.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

long long Nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Any file type but a regular file (a link, a FIFO, a device) is no hive.
constexpr int kNotRegular = -1;

// The whole file, read through one descriptor whose identity `st` then describes. Opens
// without following a link and without waiting for a writer, so a FIFO or a link to a
// device never hangs the read nor feeds it without end; `error` is kNotRegular then.
std::optional<std::string> ReadWholeFile(const std::string& path, struct stat& st, int& error) {
    // O_NOFOLLOW makes a link at the end of the path fail with ELOOP; O_NONBLOCK lets a FIFO open
    // at once, for fstat to reject.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ELOOP ? kNotRegular : errno;
        return std::nullopt;
    }
    error = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? kNotRegular : 0;
    if (error != 0) {
        close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char block[8192];
    ssize_t got = 0;
    while ((got = read(fd, block, sizeof block)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    error = got < 0 ? errno : 0;
    // Taken again after the last read, so size and times describe the file as it was when reading
    // ended; an earlier read error is kept.
    if (fstat(fd, &st) != 0 && error == 0) error = errno;
    close(fd);
    if (error != 0) return std::nullopt;
    return bytes;
}

LONG SaveError(int error) {
    return error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL : ERROR_CANTWRITE;
}

}  // namespace

HiveStore::HiveStore(std::string path, FileSystemOps& ops) : path_(std::move(path)), ops_(ops) {}

HiveStore::~HiveStore() {
    if (lockFd_ >= 0) close(lockFd_);
}

// Uses lstat, so a link has an identity of its own and is compared as itself, not as its target. A
// missing file is an answer, not an error: exists is false and error 0.
HiveStore::Identity HiveStore::IdentityOf(const char* path, int& error) {
    struct stat st {};
    Identity identity;
    error = 0;
    if (lstat(path, &st) != 0) {
        if (errno != ENOENT) error = errno;
        return identity;
    }
    identity = {
        true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    return identity;
}

LONG HiveStore::Refresh(bool locked) {
    int error = 0;
    const Identity now = IdentityOf(path_.c_str(), error);
    if (error != 0) return ERROR_CANTREAD;
    // loaded_ is needed beside the identity: in a new store identity_ already equals that of a
    // missing file.
    if (loaded_ && now == identity_) return ERROR_SUCCESS;
    if (!now.exists) {
        hive_ = Hive();
        identity_ = now;
        loaded_ = true;
        return ERROR_SUCCESS;
    }
    struct stat st {};
    const std::optional<std::string> bytes = ReadWholeFile(path_, st, error);
    if (!bytes && error == kNotRegular) return SetAside(now, "not a regular file", locked);
    // The file vanished between lstat and open; starting over normally ends in the empty hive
    // above.
    if (!bytes) return error == ENOENT ? Refresh(locked) : ERROR_CANTREAD;
    // Built from the opened descriptor, not from `now`, because a save in between may have put
    // another file at the path.
    const Identity read = {
        true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    HiveParse parse = Hive::Parse(*bytes);
    if (!parse.hive) return SetAside(read, parse.error, locked);
    hive_ = std::move(*parse.hive);
    identity_ = read;
    loaded_ = true;
    return ERROR_SUCCESS;
}

LONG HiveStore::SetAside(const Identity& damaged, const std::string& why, bool locked) {
    // Comparing and renaming must happen under the file lock, or a good hive saved in between
    // could be renamed away. Without the lock the file stays put.
    if (!locked && !Lock()) return ERROR_BADDB;
    int error = 0;
    // Another process may have set it aside, or saved a good hive, meanwhile.
    if (IdentityOf(path_.c_str(), error) == damaged) {
        for (int n = 1; n < 1000; ++n) {
            const std::string aside = path_ + ".damaged-" + std::to_string(n);
            // Never overwrites an earlier copy: with .damaged-1 and .damaged-2 present, EEXIST
            // moves n on to 3.
            error = ops_.RenameNoReplace(path_.c_str(), aside.c_str());
            if (error == EEXIST) continue;
            if (error == 0) {
                std::fprintf(stderr, "lumeno: registry hive %s is damaged (%s); kept as %s\n",
                             path_.c_str(), why.c_str(), aside.c_str());
            } else {
                std::fprintf(stderr, "lumeno: registry hive %s is damaged (%s)\n", path_.c_str(),
                             why.c_str());
            }
            break;
        }
    }
    if (!locked) Unlock();
    loaded_ = false;
    return ERROR_BADDB;
}

// Waits as long as another process holds the lock. Threads share lockFd_, and flock does not keep
// users of one descriptor apart, so the caller must hold mutex_.
bool HiveStore::Lock() {
    if (lockFd_ < 0) {
        const std::string lockPath = path_ + ".lock";
        lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0) return false;
    }
    while (flock(lockFd_, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void HiveStore::Unlock() { flock(lockFd_, LOCK_UN); }

LONG HiveStore::Read(const std::function<LONG(const Hive&)>& read) {
    std::lock_guard guard(mutex_);
    // Takes no file lock for a sound file: saves replace it atomically, so a reader meets the old
    // contents or the new.
    if (const LONG error = Refresh(false)) return error;
    return read(hive_);
}

LONG HiveStore::Modify(const std::function<LONG(Hive&, bool& changed)>& change,
                       const std::function<void(const Hive&)>& settled) {
    std::lock_guard guard(mutex_);
    if (!Lock()) return ERROR_CANTWRITE;
    LONG result = Refresh(true);
    if (result == ERROR_SUCCESS) {
        Hive copy = hive_;
        bool changed = false;
        result = change(copy, changed);
        if (result == ERROR_SUCCESS && changed) {
            const SaveResult saved = AtomicFileSaver(ops_).Save(path_, copy.Serialize());
            if (saved.error != 0) {
                // After a replaced file the next call reads whatever is on disk.
                if (saved.replaced) loaded_ = false;
                result = SaveError(saved.error);
            } else {
                int error = 0;
                hive_ = std::move(copy);
                // Recorded while still locked, so the next Refresh recognises this save and does
                // not parse it again.
                identity_ = IdentityOf(path_.c_str(), error);
            }
        }
        if (result == ERROR_SUCCESS && settled) settled(hive_);
    }
    Unlock();
    return result;
}

}  // namespace lumeno::win32
