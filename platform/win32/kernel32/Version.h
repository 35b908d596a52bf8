// The version of Windows the program sees: 10.0 build 19045 unless a test sets up an older
// system (DesktopControl::SetVersion), for the program's paths that depend on it.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using OSVERSIONINFO = OSVERSIONINFOW;

// Fails (ERROR_INSUFFICIENT_BUFFER) unless dwOSVersionInfoSize is the structure's size.
BOOL GetVersionExW(LPOSVERSIONINFOW info);
inline BOOL GetVersionEx(LPOSVERSIONINFOW info) { return GetVersionExW(info); }

namespace lumeno::win32 {
// The version GetVersionExW reports from now on.
void SetWindowsVersion(DWORD major, DWORD minor);
}  // namespace lumeno::win32
