// Mutexes: CreateMutexW, ReleaseMutex and WaitForSingleObject (CloseHandle closes them,
// KernelHandles.h).
//
// A named mutex is shared by every process of the user's desktop session: it exists
// while any process holds a handle to it (a process that ends, however it ends, lets
// go of its handles), through a lock file in "<session>/mutexes" (SessionLockFile.h,
// file names from MutexName.h, so a name can never reach outside that folder). Names
// are case-sensitive and at most MAX_PATH characters. Within one process all handles
// of a name share one object. A null or empty name makes an unnamed mutex, which lives
// in this process only.
//
// Thread: any thread.
#pragma once

#include "win32/WinTypes.h"
#include "win32/kernel32/KernelHandles.h"

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Makes a mutex, or opens the existing one of that name. Opening an existing mutex
// returns a handle with the last error ERROR_ALREADY_EXISTS, and `initialOwner` is then
// ignored (as on Windows); otherwise the last error is ERROR_SUCCESS and the calling
// thread owns the new mutex when `initialOwner` is TRUE. Null on failure: a name longer
// than MAX_PATH (ERROR_FILENAME_EXCED_RANGE), an unusable session folder
// (ERROR_ACCESS_DENIED, reason on stderr), a lock-file failure.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);

// Gives back one ownership count of the calling thread; FALSE with ERROR_NOT_OWNER when
// the thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

// Waits until the calling thread owns the mutex (WAIT_OBJECT_0; again at once if it
// owns it already) or `milliseconds` pass (WAIT_TIMEOUT; INFINITE waits without limit).
// Only mutex handles can be waited for; others give WAIT_FAILED with
// ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
