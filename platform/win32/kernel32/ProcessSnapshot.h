// Process snapshots: CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS), Process32FirstW and
// Process32NextW, over /proc (CloseHandle closes a snapshot).
//
// A snapshot lists the running processes of the calling user (the same effective user
// id; processes of other users can neither be seen nor opened, OpenProcess), in
// ascending process id order, without processes that have ended but not been reaped
// yet. szExeFile is the executable's file name (the last component of /proc/<pid>/exe),
// or the kernel's command name when that cannot be read.
//
// Thread: any thread; one snapshot handle is walked by one thread at a time.
#pragma once

#include "win32/WinTypes.h"
#include "win32/kernel32/KernelHandles.h"

inline constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

// Takes a snapshot of the processes now. Only TH32CS_SNAPPROCESS is provided: flags
// without it fail with ERROR_INVALID_PARAMETER; the process id argument is ignored, as
// for process snapshots on Windows. INVALID_HANDLE_VALUE on failure.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);

// Fills `entry` with the first / next process of the snapshot. `entry->dwSize` must be
// at least sizeof(PROCESSENTRY32W) (else ERROR_BAD_LENGTH); FALSE with
// ERROR_NO_MORE_FILES after the last one.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
