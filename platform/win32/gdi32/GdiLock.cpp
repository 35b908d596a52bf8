/*
 * Makes each GdiLock hold one process-wide recursive mutex, never destroyed so that late
 * destructors can still lock.
 */
#include "win32/gdi32/GdiLock.h"

#include <mutex>

namespace lumeno::win32 {
namespace {
std::recursive_mutex& Mutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}
}  // namespace

GdiLock::GdiLock() { Mutex().lock(); }
GdiLock::~GdiLock() { Mutex().unlock(); }

}  // namespace lumeno::win32
