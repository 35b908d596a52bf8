/*
 * Gives a mutex to one thread in two stages: first among this process's threads through owner_ and
 * the condition variable, then, if there is a lock file, through that file. Release undoes both
 * once the owner has released as often as it acquired.
 */
#include "win32/kernel32/MutexObject.h"

#include <chrono>

#include "win32/kernel32/Mutexes.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {

MutexObject::MutexObject(std::unique_ptr<SessionLockFile> file, bool ownedByCaller)
    : file_(std::move(file)) {
    if (ownedByCaller) {
        owner_ = std::this_thread::get_id();
        count_ = 1;
    }
}

DWORD MutexObject::Wait(DWORD timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = timeoutMs == INFINITE
                                           ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock guard(lock_);
    // The owner gets in again without touching the file, even with a timeout of 0.
    if (owner_ == self) {
        ++count_;
        return WAIT_OBJECT_0;
    }
    const auto isFree = [&] { return owner_ == std::thread::id(); };
    if (deadline == Clock::time_point::max()) {
        freed_.wait(guard, isFree);
    } else if (!freed_.wait_until(guard, deadline, isFree)) {
        return WAIT_TIMEOUT;
    }
    owner_ = self;  // other threads of this process wait from here on
    if (file_) {
        // Unlocked while Own runs, so that other threads can still take the lock and time out;
        // owner_ already keeps them from taking the mutex.
        guard.unlock();
        const bool owned = file_->Own(deadline);
        guard.lock();
        if (!owned) {
            // Gives the first stage back; otherwise other threads would wait for an owner that
            // never got the mutex.
            owner_ = std::thread::id();
            freed_.notify_one();
            if (Clock::now() >= deadline) return WAIT_TIMEOUT;
            SetLastError(ERROR_GEN_FAILURE);
            return WAIT_FAILED;
        }
    }
    count_ = 1;
    return WAIT_OBJECT_0;
}

bool MutexObject::Release() {
    std::lock_guard guard(lock_);
    if (owner_ != std::this_thread::get_id() || count_ == 0) return false;
    if (--count_ > 0) return true;
    if (file_) file_->Disown();
    owner_ = std::thread::id();
    freed_.notify_one();
    return true;
}

}  // namespace lumeno::win32
