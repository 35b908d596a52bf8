/*
 * Launches a program through two forks and an exec, and learns the outcome over a pipe. All
 * strings and pointer arrays are built before the first fork, because the children may make only
 * async-signal-safe calls. The middle process exits at once and is reaped, while the grandchild
 * sets up its surroundings and executes the program. A failing step sends its errno through the
 * pipe; a successful exec closes the pipe without data, which the launching process reads as
 * success.
 */
#include "win32/kernel32/ProcessLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "win32/base/DesktopFolders.h"
#include "win32/kernel32/ErrnoMapping.h"
#include "win32/kernel32/WinError.h"

extern char** environ;

namespace lumeno::win32 {
namespace {

constexpr const char* kSessionVariable = "LUMENO_SESSION_DIR";
constexpr const char* kPrefixVariable = "LUMENO_PREFIX";

// Makes a path independent of the current folder and removes "." and ".." by text alone:
// "../a/./b" seen from /x/y becomes /x/a/b. If no absolute path can be formed, the path comes back
// as given.
std::string Absolute(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

// The '=' test stops longer names from matching: "LUMENO_PREFIX2=x" shares the first 13 characters
// with LUMENO_PREFIX but has '2' at index 13.
bool Names(const char* entry, const char* variable) {
    const std::size_t length = std::strlen(variable);
    return std::strncmp(entry, variable, length) == 0 && entry[length] == '=';
}

// This process's environment with the desktop's two folders made absolute.
std::vector<std::string> DesktopEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Inherited values are left out so that the ones added below do not become duplicates. If
        // a folder lookup fails, its variable is absent from the new environment.
        if (!Names(*entry, kSessionVariable) && !Names(*entry, kPrefixVariable))
            environment.emplace_back(*entry);
    }
    const FolderLookup session = DesktopFolders::Session();
    const FolderLookup prefix = DesktopFolders::Prefix();
    if (session.ok())
        environment.push_back(std::string(kSessionVariable) + "=" + Absolute(session.path));
    if (prefix.ok())
        environment.push_back(std::string(kPrefixVariable) + "=" + Absolute(prefix.path));
    return environment;
}

// The pointers lead into the given strings, so the vector must outlive the result and stay
// unchanged while it is used. The closing null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void Report(int pipe, int error) {
    const ssize_t ignored = write(pipe, &error, sizeof error);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the launching process, which
    // exit would run and flush a second time.
    _exit(127);
}

[[noreturn]] void BecomeProgram(const char* program, char* const* argv, char* const* envp,
                                const char* folder, int nullFd, int reportFd) {
    setsid();
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    // Ignored signals would stay ignored across an exec, so each one is reset. The calls for
    // SIGKILL and SIGSTOP fail, which does not matter. This comes before the unblocking below, or
    // a pending signal could run a handler copied from the launching process.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A descriptor made by dup2 does not inherit close-on-exec, so 0 and 1 stay open in the
    // program although nullFd itself does not.
    if (dup2(nullFd, 0) < 0 || dup2(nullFd, 1) < 0) Report(reportFd, errno);
    if (folder != nullptr && chdir(folder) != 0) Report(reportFd, errno);
    // Marked for closing rather than closed now, since reportFd is still needed if execve fails.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // the report pipe closes with the exec
    execve(program, argv, envp);
    Report(reportFd, errno);
}

int WaitForChild(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// The errno a child reported, or 0 when the pipe closed without one (the exec worked).
int ReadReport(int pipe) {
    int error = 0;
    for (;;) {
        const ssize_t got = read(pipe, &error, sizeof error);
        if (got == static_cast<ssize_t>(sizeof error)) return error;
        if (got < 0 && errno == EINTR) continue;
        return 0;
    }
}

}  // namespace

int ProcessLauncher::Start(const ProcessLaunch& launch) {
    // Made absolute before the grandchild changes folder, or a relative program path would be
    // looked up in the new folder.
    std::string program = Absolute(launch.program);
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = DesktopEnvironment();
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(environment);
    const char* folder = launch.folder.empty() ? nullptr : launch.folder.c_str();

    const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullFd < 0) return errno;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        close(nullFd);
        return error;
    }
    // No signal handler of this process may run in the children before the exec.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t middle = fork();
    if (middle == 0) {
        const pid_t grandchild = fork();
        if (grandchild < 0) Report(report[1], errno);
        if (grandchild == 0) {
            BecomeProgram(program.c_str(), argv.data(), envp.data(), folder, nullFd, report[1]);
        }
        _exit(0);
    }
    // Saved at once, before the calls below can overwrite errno.
    const int forkError = middle < 0 ? errno : 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // While this process held a write end, ReadReport would never see the end of the pipe after a
    // successful exec.
    close(report[1]);
    close(nullFd);
    int error = forkError;
    if (middle > 0) {
        WaitForChild(middle);
        error = ReadReport(report[0]);
    }
    close(report[0]);
    return error;
}

DWORD ProcessLauncher::StartError(int error) {
    switch (error) {
        case ENOEXEC:
        case ELIBBAD:
            return ERROR_BAD_FORMAT;
        case ENOMEM:
        case EAGAIN:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return Win32ErrorFromErrno(error);
    }
}

}  // namespace lumeno::win32
