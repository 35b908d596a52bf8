/*
 * Keeps one registration for the whole process; readers get a copy, so later changes do not reach
 * them.
 */
#include "win32/kernel32/RestartManager.h"

#include <mutex>

namespace lumeno::win32 {
namespace {

std::mutex lock;
RestartRegistration registration;

}  // namespace

RestartRegistration RestartManager::Registration() {
    std::lock_guard<std::mutex> hold(lock);
    return registration;
}

void RestartManager::Reset() {
    std::lock_guard<std::mutex> hold(lock);
    registration = RestartRegistration{};
}

}  // namespace lumeno::win32

HRESULT RegisterApplicationRestart(LPCWSTR commandLine, DWORD flags) {
    using namespace lumeno::win32;
    // Held over all three writes, so Registration cannot return new text with old flags.
    std::lock_guard<std::mutex> hold(lock);
    registration.registered = true;
    // A string cannot be assigned from a null pointer.
    registration.commandLine = commandLine != nullptr ? commandLine : u"";
    registration.flags = flags;
    return 0;
}
