// Starts a program as a process of its own, the way Windows starts one: without a shell,
// with the arguments as they are given (each reaches the program's argv unchanged), and
// without a parent that must wait for it.
//
// The new process
// - is a grandchild (the child between forks ends at once), so it belongs to no process of
//   ours and is never left as a zombie; it has a session of its own (setsid), away from a
//   terminal's job control;
// - runs in `folder` when one is given, else in this process's current folder;
// - inherits the environment, with LUMENO_SESSION_DIR and LUMENO_PREFIX set to the
//   absolute folders of this process's desktop session and prefix (DesktopFolders), so it
//   joins the same emulated desktop whatever its working folder;
// - gets /dev/null as standard input and output, keeps standard error, inherits no other
//   file descriptor (lock files of mutexes, window sockets stay this process's), and
//   starts with default signal dispositions and no blocked signals.
//
// Thread: any thread. Start returns once the program has been executed (or failed to be):
// it waits for the two forks and the exec only, never for the program.
#pragma once

#include <string>
#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct ProcessLaunch {
    // Linux path of the program; a relative one is taken from this process's current folder.
    std::string program;
    // argv after argv[0] (argv[0] is the program's absolute path).
    std::vector<std::string> arguments;
    // Linux path of the working folder; empty: this process's current folder.
    std::string folder;
};

class ProcessLauncher {
public:
    // 0 when the program runs, else the errno of the step that failed (ENOENT for a
    // missing program, EACCES for one that may not be run, ENOEXEC for one that is no
    // program, ENOENT or ENOTDIR for a missing working folder, …).
    static int Start(const ProcessLaunch& launch);
    // The Windows error a failed start's errno stands for: ERROR_BAD_FORMAT for a file that
    // is no program, ERROR_NOT_ENOUGH_MEMORY when resources ran out, else as
    // Win32ErrorFromErrno (ErrnoMapping.h) maps it.
    static DWORD StartError(int error);
};

}  // namespace lumeno::win32
