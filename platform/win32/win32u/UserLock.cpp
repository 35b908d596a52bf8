#include "win32/win32u/UserLock.h"

#include <mutex>

#include "win32/win32u/ForeignWindows.h"

namespace lumeno::win32 {
namespace {

std::mutex& Mutex() {
    static std::mutex* mutex = new std::mutex;  // outlives every thread's last window call
    return *mutex;
}
thread_local int depth = 0;

// Called with the lock held at depth 1: the publisher's own window calls nest inside.
void PublishWindows() {
    if (ForeignWindows* others = ForeignWindows::Active()) others->Publish();
}

}  // namespace

UserLock::UserLock() {
    if (depth++ == 0) Mutex().lock();
}

UserLock::~UserLock() {
    if (depth == 1) PublishWindows();
    if (--depth == 0) Mutex().unlock();
}

UserLock::Released::Released() : depth_(depth) {
    if (depth_ == 0) return;
    PublishWindows();
    depth = 0;
    Mutex().unlock();
}

UserLock::Released::~Released() {
    if (depth_ == 0) return;
    Mutex().lock();
    depth = depth_;
}

}  // namespace lumeno::win32
