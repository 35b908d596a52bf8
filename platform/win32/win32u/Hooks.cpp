/*
 * Keeps the hooks of all threads in one list, in order of installation, and runs those of the
 * calling thread from newest to oldest. RunHooks starts only the newest; the rest run when each
 * procedure calls CallNextHookEx, which finds the next older hook of the same kind. The UserLock
 * guards the list and is released around the procedures.
 */
#include "win32/win32u/Hooks.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/UserLock.h"

namespace lumeno::win32 {
namespace {

struct Hook {
    HHOOK handle;
    int kind;
    HOOKPROC proc;
    std::thread::id thread;
};
std::vector<Hook>& Hooks() {
    // Never freed, so the list outlives static destruction.
    static auto* hooks = new std::vector<Hook>;
    return *hooks;
}
std::uintptr_t nextHook = 0x4000;

// The calling thread's hook of `kind` installed just before `newer` (the newest for null).
const Hook* OlderHook(int kind, HHOOK newer) {
    // With A, B and C installed in that order by one thread for one kind, null gives C and B gives
    // A. The result points into the vector and holds only until the list changes.
    const auto& hooks = Hooks();
    bool passed = newer == nullptr;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if (passed && it->kind == kind && it->thread == std::this_thread::get_id()) return &*it;
        if (it->handle == newer) passed = true;
    }
    return nullptr;
}

LRESULT CallHook(const Hook* hook, int code, WPARAM wParam, LPARAM lParam) {
    if (hook == nullptr) return 0;
    // Copied before the lock is released, because a hook installed or removed meanwhile can move
    // the vector's entries.
    HOOKPROC proc = hook->proc;
    UserLock::Released released;
    return proc(code, wParam, lParam);
}

}  // namespace

LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
    return CallHook(OlderHook(kind, nullptr), code, wParam, lParam);
}

}  // namespace lumeno::win32

using namespace lumeno::win32;

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    UserLock lock;
    if ((idHook != WH_CBT && idHook != WH_GETMESSAGE) || proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* handle = reinterpret_cast<HHOOK>(nextHook += 0x10);
    Hooks().push_back({handle, idHook, proc, std::this_thread::get_id()});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    UserLock lock;
    auto& hooks = Hooks();
    auto it =
        std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    UserLock lock;
    auto& hooks = Hooks();
    auto it =
        std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    // A procedure that removed its own hook before passing on ends the chain here with 0.
    if (it == hooks.end()) return 0;
    return CallHook(OlderHook(it->kind, hook), code, wParam, lParam);
}
