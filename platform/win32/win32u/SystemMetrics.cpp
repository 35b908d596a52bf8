#include "win32/win32u/SystemMetrics.h"

#include <cstring>

#include "win32/kernel32/WinError.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/UserLock.h"

using namespace lumeno::win32;

int GetSystemMetrics(int index) {
    UserLock lock;
    return Desktop::Instance().Metric(index);
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID param, UINT) {
    UserLock lock;
    if (action != SPI_GETWORKAREA || param == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(param) = Desktop::Instance().WorkArea();
    return TRUE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    UserLock lock;
    const Desktop& d = Desktop::Instance();
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    info->dwMajorVersion = d.majorVersion;
    info->dwMinorVersion = d.minorVersion;
    info->dwBuildNumber = d.buildNumber;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}
