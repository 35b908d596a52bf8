/*
 * Reads the executable's path from the /proc link, converts it and copies as much as fits into the
 * caller's buffer.
 */
#include "win32/kernel32/ModuleFileName.h"

#include <unistd.h>

#include <algorithm>

#include "win32/kernel32/WinError.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::win32 {

std::u16string ExecutablePath() {
    char target[4096];
    const ssize_t length = readlink("/proc/self/exe", target, sizeof target);
    // readlink cuts a long target without an error and adds no NUL, so a full buffer counts as
    // unknown.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {};
    return WindowsPathFromLinux(std::string_view(target, static_cast<std::size_t>(length)));
}

}  // namespace lumeno::win32

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (module != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::u16string path = lumeno::win32::ExecutablePath();
    if (path.empty()) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    // Also keeps `size - 1` below from wrapping around.
    if (size == 0 || fileName == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Strictly less, to leave room for the NUL: 10 characters need a `size` of 11.
    if (path.size() < size) {
        path.copy(fileName, path.size());
        fileName[path.size()] = u'\0';
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    path.copy(fileName, size - 1);
    fileName[size - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
