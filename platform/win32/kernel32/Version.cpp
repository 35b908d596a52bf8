/*
 * Reports a major and minor version that SetWindowsVersion can change at run time, beside a
 * constant build number.
 */
#include "win32/kernel32/Version.h"

#include <atomic>
#include <cstring>

#include "win32/kernel32/WinError.h"

namespace {

// constinit sets the value before any dynamic initialiser runs, so a call from one already sees
// 10.0.
constinit std::atomic<DWORD> majorVersion = 10;
constinit std::atomic<DWORD> minorVersion = 0;
constexpr DWORD kBuildNumber = 19045;

}  // namespace

void lumeno::win32::SetWindowsVersion(DWORD major, DWORD minor) {
    majorVersion = major;
    minorVersion = minor;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    // The caller must fill in the size first; a null pointer gets the same error, and on failure
    // the structure is left untouched.
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    info->dwMajorVersion = majorVersion;
    info->dwMinorVersion = minorVersion;
    info->dwBuildNumber = kBuildNumber;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}
