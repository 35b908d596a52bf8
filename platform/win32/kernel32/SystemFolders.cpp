/*
 * Both calls pass their constant folder to CopyFolder, which checks the size and copies.
 */
#include "win32/kernel32/SystemFolders.h"

#include <string_view>

namespace {

UINT CopyFolder(std::u16string_view folder, LPWSTR buffer, UINT size) {
    // The NUL needs room too: for the 10 characters of "C:\windows", size 10 returns 11 and size
    // 11 copies.
    if (buffer == nullptr || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
    folder.copy(buffer, folder.size());
    buffer[folder.size()] = u'\0';
    return static_cast<UINT>(folder.size());
}

}  // namespace

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    return CopyFolder(lumeno::win32::kSystemFolder, buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    return CopyFolder(lumeno::win32::kWindowsFolder, buffer, size);
}
