// One registry hive kept in a text file (Hive.h), shared by every process of the user.
//
// - Reading: the file is read again whenever it changed since this process last read or
//   wrote it (another inode, size, modification or change time), so values other
//   processes stored are seen.
// - Changing: under an advisory lock on "<file>.lock" (flock, released by the kernel if
//   the process dies) the file is read again if it changed, the change is made on a
//   copy, and the copy is saved atomically (AtomicFileSaver): two processes that store
//   values at the same time never lose each other's. A failed save reports an error
//   and leaves both the file and this process's view as they were.
// - A damaged file is never replaced silently: the call that finds it fails with
//   ERROR_BADDB, the file is renamed to "<file>.damaged-<n>" (kept for the user, and
//   reported on stderr), and the next call starts from an empty hive. Anything but a
//   regular file in the hive's place (a symbolic link, a FIFO) counts as damaged: it is
//   never opened through, nor waited on. The lock file is never opened through a link.
//
// Thread: any thread; calls on one store are serialised by its own lock. The callbacks
// run under that lock and must not call back into the store.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>

#include "win32/WinTypes.h"
#include "win32/advapi32/Hive.h"
#include "win32/base/FileSystemOps.h"

namespace lumeno::win32 {

class HiveStore {
public:
    HiveStore(std::string path, FileSystemOps& ops);
    ~HiveStore();
    HiveStore(const HiveStore&) = delete;
    HiveStore& operator=(const HiveStore&) = delete;

    // Runs `read` on the hive as its file holds it now and returns its result, or the
    // error that kept the hive from being read (ERROR_BADDB, ERROR_CANTREAD).
    LONG Read(const std::function<LONG(const Hive&)>& read);

    // Runs `change` on a copy of the current hive; when it returns ERROR_SUCCESS and sets
    // `changed`, saves the copy. Returns `change`'s result, or the error of reading or
    // saving: ERROR_DISK_FULL when the disk is full, ERROR_CANTWRITE for other failures.
    // When the call succeeds (saved, or nothing to save), `settled` (if given) runs with
    // the hive as stored, still under the lock, so what follows the hive follows it in the
    // order the changes were made, across processes.
    LONG Modify(const std::function<LONG(Hive&, bool& changed)>& change,
                const std::function<void(const Hive&)>& settled = nullptr);

    const std::string& path() const { return path_; }

private:
    struct Identity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0;  // nanoseconds
        long long changed = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity IdentityOf(const char* path, int& error);

    LONG Refresh(bool locked);
    LONG SetAside(const Identity& damaged, const std::string& why, bool locked);
    bool Lock();
    void Unlock();

    std::string path_;
    FileSystemOps& ops_;
    std::mutex mutex_;
    int lockFd_ = -1;
    bool loaded_ = false;
    Identity identity_;
    Hive hive_;
};

}  // namespace lumeno::win32
