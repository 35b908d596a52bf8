// A mutex kernel object: owned by at most one thread at a time, recursively (each wait
// by the owner counts, each release gives one back). A named mutex also owns its
// session lock file (SessionLockFile.h), which carries the mutex's existence and its
// ownership across processes; an unnamed one lives in this process only.
//
// Ownership left behind by a thread or process that ended is free again (a later wait
// gets WAIT_OBJECT_0; abandonment is not reported).
//
// Thread: any thread. Time limits are real time: what ends a wait is another thread or
// process, which the layer's virtual clock does not drive.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "win32/kernel32/KernelHandles.h"
#include "win32/kernel32/SessionLockFile.h"

namespace lumeno::win32 {

class MutexObject : public KernelObject {
public:
    // `file` null: an unnamed mutex. `ownedByCaller`: the calling thread owns it already
    // (for a named one, `file` was opened with ownership).
    MutexObject(std::unique_ptr<SessionLockFile> file, bool ownedByCaller);

    // WAIT_OBJECT_0 once the calling thread owns the mutex, WAIT_TIMEOUT when
    // `timeoutMs` (INFINITE: no limit) ran out first, WAIT_FAILED on a lock failure.
    DWORD Wait(DWORD timeoutMs);
    // False when the calling thread does not own the mutex.
    bool Release();

private:
    std::mutex lock_;
    std::condition_variable freed_;
    std::thread::id owner_;  // also set while the owner waits for the other processes
    unsigned count_ = 0;
    std::unique_ptr<SessionLockFile> file_;
};

}  // namespace lumeno::win32
