// The cross-process half of a named mutex: one lock file in the desktop session folder,
// with two open-file-description locks (fcntl F_OFD_*), which the kernel drops when the
// holding process ends, however it ends:
//
//   byte 0, shared:    held by every process that has the mutex open. The mutex exists
//                      exactly while someone holds it.
//   byte 1, exclusive: held by the process whose thread owns the mutex.
//
// Opening: open (or make) the file, then try byte 0 exclusively. Success means no other
// process has the mutex: this one made it (the exclusive lock is then turned into a
// shared one in one atomic step). Failure means it exists: wait for the shared lock
// (only a maker or a closer holds byte 0 exclusively, each for a moment). Of processes
// that start at the same moment, exactly one gets the exclusive lock first, so exactly
// one sees "created". Last, check that the path still names the locked file; if not, a
// closer removed it meanwhile, so start again.
// Closing: a holder that can turn its shared lock exclusive is the last one, removes the
// file while it holds that lock, then closes; files of crashed holders stay until the
// next last holder removes them, and never count as a mutex.
//
// Thread: one object is used under its MutexObject's lock; the class itself is not
// thread-safe. Times are real time (another process releases the lock, not the layer's
// clock).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

class SessionLockFile {
public:
    // Opens or makes the mutex whose lock file is `path`; `created` tells which. A made
    // mutex is owned by this process when `own` is true. Null with a Win32 error code on
    // failure.
    static std::unique_ptr<SessionLockFile> Open(const std::string& path, bool own, bool& created,
                                                 DWORD& error);
    // Whether some process holds the lock file at `path` open (the mutex exists); only
    // looks: never makes the file nor takes a lock.
    static bool IsHeld(const std::string& path);
    // Whether some process owns the mutex at `path` (byte 1); only looks, like IsHeld.
    static bool IsOwned(const std::string& path);
    ~SessionLockFile();
    SessionLockFile(const SessionLockFile&) = delete;
    SessionLockFile& operator=(const SessionLockFile&) = delete;

    // Takes ownership (byte 1), waiting until `deadline`, or forever when it is
    // time_point::max(). False when the time ran out or the lock failed.
    bool Own(std::chrono::steady_clock::time_point deadline);
    void Disown();

private:
    SessionLockFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_;
};

}  // namespace lumeno::win32
