// Starting documents and programs through the shell. Every call is recorded first
// (DesktopControl::ShellExecutes), then carried out:
// - "open" (or no verb) of an http:// or https:// address (scheme without regard to case)
//   starts the desktop's opener: the program LUMENO_URL_OPENER names (looked up on PATH
//   when it names no folder), else xdg-open, without a shell, with the address as its one
//   argument. Tests point LUMENO_URL_OPENER at a stub.
// - "open" (or no verb) or "runas" of a program — a file whose name ends in ".exe" (case
//   aside; the layer's programs are Linux executables under such names) — starts it as a
//   real process without a shell (ProcessLauncher.h) on the same desktop session and
//   prefix: `parameters` split by the Windows rules (CommandLineSplitter.h) become its
//   arguments, `directory` (else the current folder) its working folder. A bare file name
//   is looked for in `directory` first, then in the current folder, the system folder and
//   the Windows folder; a relative path is taken from `directory` (ProgramLocator.h).
// - "runas" asks the desktop's elevation policy (ElevationPolicy.h) once the program is
//   found: refused, nothing starts (ERROR_CANCELLED); granted, the program runs as a
//   normal process of the user — no real rights are ever raised.
// - Any other verb, file or address (another scheme: file:, javascript:, …) has no
//   association.
// Failures: ShellExecuteW returns a value of 32 or less — SE_ERR_FNF, SE_ERR_PNF,
// SE_ERR_ACCESSDENIED (also for a refused elevation), SE_ERR_OOM, ERROR_BAD_FORMAT,
// SE_ERR_NOASSOC; ShellExecuteExW returns FALSE with that value in hInstApp and the
// Win32 error as the last error (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND — also for a
// missing working folder —, ERROR_ACCESS_DENIED, ERROR_CANCELLED, ERROR_NOT_ENOUGH_MEMORY,
// ERROR_BAD_FORMAT, ERROR_NO_ASSOCIATION). `nShow` is not used (a program's windows show
// themselves); every start is synchronous and shows no interface of its own, so
// SEE_MASK_NOASYNC and SEE_MASK_FLAG_NO_UI change nothing; hProcess is always null.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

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
