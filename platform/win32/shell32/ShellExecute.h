// Starting documents and programs through the shell. The desktop records every call
// (DesktopControl::ShellExecutes); the verb "runas" follows the desktop's elevation policy
// (declined: ShellExecuteExW fails with ERROR_CANCELLED). Starting the program itself is
// the process layer's.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// Returns a value greater than 32 on success, as Windows does.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int showCmd);
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);
inline HINSTANCE ShellExecute(HWND h, LPCWSTR o, LPCWSTR f, LPCWSTR p, LPCWSTR d, int s) {
    return ShellExecuteW(h, o, f, p, d, s);
}
inline BOOL ShellExecuteEx(LPSHELLEXECUTEINFOW info) { return ShellExecuteExW(info); }
