/*
 * Answers the module calls with two fixed handle values and loads no library. InstallUser32Exports
 * stores a lookup function; LoadLibraryW succeeds only while one is set, and GetProcAddress passes
 * names to it. The mutex guards the load count, while the lookup pointer is atomic and read
 * without relying on that lock.
 */
#include "win32/kernel32/Modules.h"

#include <atomic>
#include <mutex>
#include <string>

#include "win32/kernel32/WinError.h"

namespace {

const HMODULE kExecutable = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x00400000));
const HMODULE kUser32 = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x75D00000));

// Constant initialization puts the null in place before any constructor runs, so a lookup
// installed during start-up is not overwritten.
constinit std::atomic<lumeno::win32::ExportLookup> user32Exports = nullptr;
std::mutex loadsMutex;
int user32Loads = 0;

// Folds ASCII letters only: "user32.dll" and "User32" both match, while a null name becomes empty
// and does not.
bool IsUser32(LPCWSTR name) {
    static const std::u16string wanted = u"USER32.DLL";
    std::u16string folded = name != nullptr ? name : u"";
    for (char16_t& c : folded) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return folded == wanted || folded == u"USER32";
}

}  // namespace

void lumeno::win32::InstallUser32Exports(ExportLookup lookup) { user32Exports = lookup; }

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return kExecutable;
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (!IsUser32(fileName) || user32Exports.load() == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(loadsMutex);
    ++user32Loads;
    return kUser32;
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard<std::mutex> lock(loadsMutex);
    // A release without a matching load fails, so the count cannot go below zero.
    if (module != kUser32 || user32Loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --user32Loads;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    const lumeno::win32::ExportLookup lookup = user32Exports.load();
    if (module != kUser32 || procName == nullptr || lookup == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (FARPROC function = lookup(procName)) return function;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
