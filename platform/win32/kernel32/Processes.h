// Other processes: OpenProcess, GetExitCodeProcess and TerminateProcess over Linux
// process file descriptors (pidfd), so a handle keeps naming its process even after
// that process ends and its id is reused. CloseHandle closes a process handle.
//
// Only processes of the calling user (same effective user id) can be opened; others
// fail with ERROR_ACCESS_DENIED. As on Windows, each call needs its right in the
// handle: GetExitCodeProcess PROCESS_QUERY_INFORMATION or
// PROCESS_QUERY_LIMITED_INFORMATION, TerminateProcess PROCESS_TERMINATE.
//
// Thread: any thread.
#pragma once

#include "win32/WinTypes.h"
#include "win32/kernel32/KernelHandles.h"

inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;
inline constexpr DWORD STILL_ACTIVE = 259;

// A handle with the rights `desiredAccess` to process `processId`; null with
// ERROR_INVALID_PARAMETER when there is no such process, ERROR_ACCESS_DENIED when it
// belongs to another user.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);

// STILL_ACTIVE while the process runs. After it ended: the code TerminateProcess gave
// it through this handle, else its exit status if it is a child of this process (128 +
// the signal number when a signal ended it), else 0.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Ends the process at once (SIGKILL); `exitCode` is what GetExitCodeProcess reports
// for it afterwards. FALSE with ERROR_ACCESS_DENIED when the process has already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
