// System metrics, the work area and the OS version, as the desktop reports them (see
// DesktopControl for setting the screen, the taskbar and the version).
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/MetricIndexes.h"

int GetSystemMetrics(int index);
// SPI_GETWORKAREA only: fills the RECT `param` points to.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID param, UINT winIni);
inline BOOL SystemParametersInfo(UINT a, UINT u, LPVOID p, UINT w) {
    return SystemParametersInfoW(a, u, p, w);
}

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
