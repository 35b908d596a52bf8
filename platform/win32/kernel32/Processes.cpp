/*
 * Opens, queries and kills other processes through pidfds held in handle objects. Opening takes
 * the pidfd first and checks the owner afterwards, and the object stores the requested rights,
 * which each later call tests. Whether a process has ended is asked of the pidfd. A code given at
 * termination is remembered in the object, because the kernel knows only of the SIGKILL.
 */
#include "win32/kernel32/Processes.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

// Straight system calls: this C library's <sys/pidfd.h> lacks C linkage for C++.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int PidfdKill(int pidfd) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0));
}

// Owns the pidfd and closes it when the last reference goes, so a call still using the object
// keeps the descriptor open even if the handle is closed meanwhile.
class ProcessObject : public KernelObject {
public:
    ProcessObject(int pidfd, DWORD access) : pidfd(pidfd), access(access) {}
    ~ProcessObject() override { close(pidfd); }
    // One matching bit is enough: a handle opened with 0x1000 passes the query test against
    // 0x1400, while one with just 0x0001 does not.
    bool Allows(DWORD rights) const { return (access & rights) != 0; }

    const int pidfd;
    const DWORD access;
    std::atomic<bool> terminated{false};
    std::atomic<UINT> terminationCode{0};
};

// A pidfd becomes readable when its process ends. The zero timeout makes this a check that does
// not block.
bool HasEnded(int pidfd) {
    pollfd ready{pidfd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

DWORD EndedCode(const ProcessObject& process) {
    if (process.terminated.load()) return process.terminationCode.load();
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so asking for the code neither reaps it nor takes its
    // status from whoever waits for it later.
    if (waitid(P_PIDFD, static_cast<id_t>(process.pidfd), &info, WEXITED | WNOHANG | WNOWAIT) !=
        0) {
        return 0;  // not our child: its status is not ours to read
    }
    if (info.si_code == CLD_EXITED) return static_cast<DWORD>(info.si_status);
    // For a child ended by a signal si_status is the signal number, so SIGKILL (9) gives 137; a
    // child that exits with 3 gives 3 above.
    return 128 + static_cast<DWORD>(info.si_status);
}

}  // namespace
}  // namespace lumeno::win32

using lumeno::win32::KernelHandles;
using lumeno::win32::ProcessObject;

HANDLE OpenProcess(DWORD desiredAccess, BOOL /*inheritHandle*/, DWORD processId) {
    const int pidfd = processId == 0 ? -1 : lumeno::win32::PidfdOpen(static_cast<pid_t>(processId));
    if (pidfd < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The pidfd holds the process id, so /proc/<id> is this process from here on.
    struct stat st {};
    const std::string dir = "/proc/" + std::to_string(processId);
    if (stat(dir.c_str(), &st) != 0 || st.st_uid != geteuid()) {
        // No object owns the descriptor yet, so it must be closed by hand on this path.
        close(pidfd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return KernelHandles::Add(std::make_shared<ProcessObject>(pidfd, desiredAccess));
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    const std::shared_ptr<ProcessObject> object = KernelHandles::Get<ProcessObject>(process);
    if (!object) return FALSE;
    if (!object->Allows(PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode =
        lumeno::win32::HasEnded(object->pidfd) ? lumeno::win32::EndedCode(*object) : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    const std::shared_ptr<ProcessObject> object = KernelHandles::Get<ProcessObject>(process);
    if (!object) return FALSE;
    if (!object->Allows(PROCESS_TERMINATE) || lumeno::win32::HasEnded(object->pidfd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Stored before the flag and before the kill: a thread that sees the flag finds the code
    // already there, and one that sees the process ended by this kill finds both. A failed kill
    // takes the flag back.
    object->terminationCode.store(exitCode);
    object->terminated.store(true);
    if (lumeno::win32::PidfdKill(object->pidfd) != 0) {
        object->terminated.store(false);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
