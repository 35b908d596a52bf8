// Files: CreateFileW, ReadFile, WriteFile, GetFileAttributesW and the C runtime's
// _access, on real Linux files under the layer's path mapping (WinPath.h).
//
// Differences from Windows, all on purpose:
// - Share modes are accepted and not enforced: Linux has no mandatory sharing, and no
//   two openers in this system conflict.
// - Only synchronous I/O: an OVERLAPPED pointer fails with ERROR_INVALID_PARAMETER.
// - The desired access is GENERIC_READ, GENERIC_WRITE or both; anything else fails with
//   ERROR_INVALID_PARAMETER.
// Error codes are Windows's: ERROR_FILE_NOT_FOUND (2) for a missing file in an
// existing folder, ERROR_PATH_NOT_FOUND (3) for a missing folder or a path without a
// Linux form, ERROR_ACCESS_DENIED (5) also for a folder opened as a file,
// ERROR_FILE_EXISTS (80) for CREATE_NEW on an existing file.
//
// Thread: any thread; one file handle is used by one thread at a time.
#pragma once

#include "win32/WinTypes.h"
#include "win32/kernel32/KernelHandles.h"

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Opens or creates a file. On success the last error is ERROR_ALREADY_EXISTS when
// CREATE_ALWAYS or OPEN_ALWAYS found the file, else ERROR_SUCCESS. New files get mode
// 0666 less the umask. FILE_FLAG_SEQUENTIAL_SCAN tells the kernel to read ahead.
// Failure: INVALID_HANDLE_VALUE and the last error.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to `toRead` bytes at the file position; fewer only at the end of the file
// (0 there, with TRUE). A handle opened without GENERIC_READ: ERROR_ACCESS_DENIED.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);

// Writes all `toWrite` bytes, or fails (ERROR_DISK_FULL when the disk is full) with
// `*written` telling how many did reach the file.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped);

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY when the owner may not
// write, FILE_ATTRIBUTE_NORMAL for a plain file; INVALID_FILE_ATTRIBUTES and the last
// error when the path does not exist.
DWORD GetFileAttributesW(LPCWSTR fileName);

// The C runtime's access test on a Windows path in the ANSI code page (UTF-8 here):
// mode 0 tests existence (of a file or a folder), 2 writing, 4 reading, 6 both.
// Returns 0, or -1 with errno ENOENT (no such path), EACCES (not allowed) or EINVAL (mode).
int _access(const char* path, int mode);
