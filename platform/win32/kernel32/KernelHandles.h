// Kernel object handles: files, mutexes, processes, process snapshots and registry keys
// all live in one process-wide table, and CloseHandle closes any of them.
//
// A handle names one reference to an object; the object (KernelObject) lives while any
// handle names it or any call is still using it, and does its cleanup (closing an fd,
// releasing a lock file) in its destructor. Handle values are never reused, so a stale
// handle fails with ERROR_INVALID_HANDLE instead of reaching a newer object. Null,
// INVALID_HANDLE_VALUE and the pseudo handles are never handed out.
//
// The process's end (ProcessEnd.h) closes every handle still open, as the end of a Windows
// process does, so a named mutex whose last handle that was takes its lock file with it. A
// child forked from the process closes nothing at its end; a process killed leaves its
// lock files to the next last holder (SessionLockFile.h).
//
// Thread: any thread; the table has its own lock, never held while an object runs.
#pragma once

#include <memory>
#include <type_traits>

#include "win32/WinTypes.h"
#include "win32/kernel32/WinError.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Closes one handle of any kernel object kind. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not open.
BOOL CloseHandle(HANDLE handle);

namespace lumeno::win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

class KernelHandles {
public:
    // A new handle naming `object`.
    static HANDLE Add(std::shared_ptr<KernelObject> object);

    // The object `handle` names, if it is open and of kind T; else null, with
    // ERROR_INVALID_HANDLE as the thread's last error.
    template <class T>
    static std::shared_ptr<T> Get(HANDLE handle) {
        std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(Find(handle));
        if (!object) SetLastError(ERROR_INVALID_HANDLE);
        return object;
    }

    // Removes `handle` from the table if it names an object of kind T; false otherwise.
    template <class T>
    static bool Close(HANDLE handle) {
        return Remove(handle, [](const KernelObject& object) {
            if constexpr (std::is_same_v<T, KernelObject>) {
                return true;
            } else {
                return dynamic_cast<const T*>(&object) != nullptr;
            }
        });
    }

private:
    static std::shared_ptr<KernelObject> Find(HANDLE handle);
    static bool Remove(HANDLE handle, bool (*accept)(const KernelObject&));
};

}  // namespace lumeno::win32
