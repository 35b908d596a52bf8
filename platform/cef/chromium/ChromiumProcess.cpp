/*
 * Spawns chromium with fork and exec and keeps the child's id, pipe ends and folders until the
 * child is reaped. Start prepares every string and descriptor before the fork, then blocks on a
 * close-on-exec status pipe that tells it whether the exec worked. IsRunning, WaitForExit and Kill
 * all go through Reap, the one place where a child is signalled, waited for and forgotten. A
 * positive pid_ therefore means a child that still has to be reaped.
 */
#include "cef/chromium/ChromiumProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace lumeno::cef::chromium {
namespace {

// The child's pipe ends land on these fds; everything we open for the child is first moved
// above them so that the final dup2 calls cannot overwrite each other.
constexpr int kChildCommandFd = 3;
constexpr int kChildReplyFd = 4;
constexpr int kFirstFreeFd = 5;

bool IsExecutableFile(const std::string& path) {
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

// Empty PATH entries are skipped, not taken as the current directory. The fallback list applies
// only when PATH is unset.
std::string SearchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

// Takes ownership of `fd` and returns its replacement: 3 becomes the lowest free number from 5 up,
// while 7 comes back unchanged. A negative fd passes through, so Start can check for failures
// once, after all the moves.
int MoveAboveChildFds(int fd) {
    if (fd < 0 || fd >= kFirstFreeFd) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
    close(fd);
    return moved;
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(const char* file, char* const argv[], char* const envp[], pid_t parent,
                            int commandRead, int replyWrite, int devNull, int statusWrite) {
    // Parent and child both set the group, because either may run first and Reap signals the group
    // by the child's id.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the parent died before the line above

    // The signal mask and ignored signals survive exec, so both are reset or chromium would
    // inherit ours. sigaction refuses SIGKILL and SIGSTOP, which does no harm here.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &defaults, nullptr);

    // dup2 leaves close-on-exec off on the new descriptor, so 0 to 4 survive the exec while their
    // sources do not.
    if (dup2(devNull, 0) < 0 || dup2(devNull, 1) < 0 || dup2(devNull, 2) < 0 ||
        dup2(commandRead, kChildCommandFd) < 0 || dup2(replyWrite, kChildReplyFd) < 0) {
        int code = errno;
        (void)!write(statusWrite, &code, sizeof code);
        _exit(127);
    }
    // Whatever else is open (a descriptor someone opened without close-on-exec) stays ours.
    close_range(kFirstFreeFd, ~0U, CLOSE_RANGE_CLOEXEC);
    // Returns only on failure. The status pipe is still open then, since the call above marks
    // descriptors close-on-exec instead of closing them, and errno can be sent to Start.
    execve(file, argv, envp);
    int code = errno;
    (void)!write(statusWrite, &code, sizeof code);
    _exit(127);
}

}  // namespace

ChromiumProcess::~ChromiumProcess() {
    Kill();
    CloseFds();
}

std::string ChromiumProcess::FindExecutable(const std::string& explicitPath) {
    // An explicit path that is not executable ends the search with "", without falling back to the
    // variable or PATH. A non-empty LUMENO_CHROMIUM is just as final.
    if (!explicitPath.empty()) return IsExecutableFile(explicitPath) ? explicitPath : "";
    if (const char* fromEnv = std::getenv("LUMENO_CHROMIUM"); fromEnv && *fromEnv) {
        return IsExecutableFile(fromEnv) ? fromEnv : "";
    }
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        std::string found = SearchPath(name);
        if (!found.empty()) return found;
    }
    return {};
}

std::vector<std::string> ChromiumProcess::Arguments(const ChromiumLaunch& launch,
                                                    const std::string& profile) {
    std::vector<std::string> args = {
        "--headless=new",
        "--remote-debugging-pipe",
        "--user-data-dir=" + profile,
        // Pages open windows as they would in an embedded engine: no popup blocker.
        "--disable-popup-blocking",
        // Off the network except for what pages load.
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-default-apps",
        "--disable-domain-reliability",
        "--disable-client-side-phishing-detection",
        // The crash reporter's database lands in the run folder's configuration home.
        "--disable-breakpad",
        "--metrics-recording-only",
        "--no-pings",
        "--disable-quic",
        "--password-store=basic",
        "--disable-features=Translate,OptimizationHints,MediaRouter",
    };
    if (!launch.language.empty()) args.push_back("--lang=" + launch.language);
    if (!launch.acceptLanguages.empty()) args.push_back("--accept-lang=" + launch.acceptLanguages);
    // The sandbox cannot run as root; for any other user it stays on.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.insert(args.end(), launch.extraSwitches.begin(), launch.extraSwitches.end());
    args.push_back("about:blank");
    return args;
}

bool ChromiumProcess::Start(const ChromiumLaunch& launch, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (pid_ > 0) return fail("already started");
    std::string file = FindExecutable(launch.executable);
    if (file.empty()) return fail("no chromium binary found");
    if (!runFolder_.Make(error)) return false;
    profile_ = launch.userDataDir;
    // A profile that cannot be locked (an unwritable folder) is left to chromium to judge.
    if (profile_.empty() || profileLock_.Take(profile_) == ChromiumProfileLock::Outcome::InUse) {
        profile_ = runFolder_.TemporaryProfile();
    }
    // For failures between making the run folder and having a child. After the fork, Reap lets go
    // of the folders instead.
    auto failAndLetGo = [&](std::string why) {
        LetGoOfFolders();
        return fail(std::move(why));
    };

    // Built before the fork, because the child may not allocate. argv and envp point into these
    // strings, so neither vector may change once the pointers are taken.
    std::vector<std::string> args = Arguments(launch, profile_);
    args.insert(args.begin(), file);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp;
    for (std::string& assignment : environment) envp.push_back(assignment.data());
    envp.push_back(nullptr);

    int command[2] = {-1, -1};
    int reply[2] = {-1, -1};
    int status[2] = {-1, -1};
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Stops at the first failure. Descriptors not yet made stay -1, which closeAll skips.
    bool made = devNull >= 0 && pipe2(command, O_CLOEXEC) == 0 && pipe2(reply, O_CLOEXEC) == 0 &&
                pipe2(status, O_CLOEXEC) == 0;
    devNull = MoveAboveChildFds(devNull);
    command[0] = MoveAboveChildFds(command[0]);
    reply[1] = MoveAboveChildFds(reply[1]);
    status[1] = MoveAboveChildFds(status[1]);
    auto closeAll = [&] {
        for (int* fd : {&devNull, &command[0], &command[1], &reply[0], &reply[1], &status[0],
                        &status[1]}) {
            CloseIfOpen(*fd);
        }
    };
    if (!made || devNull < 0 || command[0] < 0 || reply[1] < 0 || status[1] < 0) {
        closeAll();
        return failAndLetGo(std::string("cannot make pipes: ") + std::strerror(errno));
    }

    // Read before the fork, so the child can compare it with getppid and notice a parent that has
    // already died.
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        closeAll();
        return failAndLetGo(std::string("fork failed: ") + std::strerror(errno));
    }
    if (child == 0) {
        ExecChild(file.c_str(), argv.data(), envp.data(), parent, command[0], reply[1], devNull,
                  status[1]);
    }

    setpgid(child, child);  // also here, so the group exists whichever side runs first
    pid_ = child;
    status_ = -1;
    // The parent must drop its copies of the child's ends. With status[1] still open here, the
    // read below would never see end of file after a successful exec.
    CloseIfOpen(devNull);
    CloseIfOpen(command[0]);
    CloseIfOpen(reply[1]);
    CloseIfOpen(status[1]);

    int childErrno = 0;
    ssize_t got;
    do {
        // Blocks until the child execs or gives up. A successful exec closes the last write end
        // and yields 0 bytes; a failure yields the child's errno.
        got = read(status[0], &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    CloseIfOpen(status[0]);
    if (got > 0) {
        CloseIfOpen(command[1]);
        CloseIfOpen(reply[0]);
        // Reaps the failed child and, through Reap, lets go of the folders, so plain fail is
        // enough afterwards.
        Kill();
        return fail(std::string("cannot start ") + file + ": " + std::strerror(childErrno));
    }
    commandFd_ = command[1];
    replyFd_ = reply[0];
    return true;
}

// A second call returns -1, and the destructor no longer closes a descriptor that was taken.
int ChromiumProcess::TakeCommandFd() {
    int fd = commandFd_;
    commandFd_ = -1;
    return fd;
}

int ChromiumProcess::TakeReplyFd() {
    int fd = replyFd_;
    replyFd_ = -1;
    return fd;
}

bool ChromiumProcess::IsRunning() {
    if (pid_ <= 0) return false;
    return !Reap(false);
}

// Polls every 5 ms on the steady clock, so a limit of 100 ms means about 20 checks. A limit of 0
// still checks once, and with no child the answer is true at once.
bool ChromiumProcess::WaitForExit(win32::TimeMs timeoutMs) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (pid_ > 0) {
        if (Reap(false)) return true;
        if (steady_clock::now() >= deadline) return false;
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

void ChromiumProcess::Kill() {
    if (pid_ <= 0) return;
    Reap(true);
}

// Once the leader has ended (or when `block`), the whole group gets SIGKILL before the
// leader is reaped: while the leader is an unreaped zombie its id cannot name anyone else's
// group, so the signal reaches only processes we started.
bool ChromiumProcess::Reap(bool block) {
    if (!block) {
        siginfo_t info{};
        // WNOWAIT leaves an ended child as a zombie, which keeps its id reserved for the kill
        // calls below.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno != ECHILD) return false;
            // The id may already belong to another process, so nothing is signalled, and status_
            // stays -1.
            pid_ = -1;  // reaped by someone else
            LetGoOfFolders();
            return true;
        }
        // With WNOHANG, waitid also succeeds when nothing has ended, and si_pid then stays 0.
        if (info.si_pid == 0) return false;  // still running
    }
    // The negative id addresses the whole group; the second call reaches the leader even if it is
    // not in that group.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int waitStatus = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &waitStatus, 0);
    } while (done < 0 && errno == EINTR);
    status_ = done == pid_ ? waitStatus : -1;
    pid_ = -1;
    LetGoOfFolders();
    return true;
}

void ChromiumProcess::CloseFds() {
    CloseIfOpen(commandFd_);
    CloseIfOpen(replyFd_);
}

void ChromiumProcess::LetGoOfFolders() {
    runFolder_.Remove();
    profileLock_.Release();
    profile_.clear();
}

std::vector<std::string> ChromiumProcess::ChildEnvironment() const {
    std::vector<std::string> environment;
    for (char** assignment = environ; *assignment != nullptr; ++assignment) {
        // Inherited values of redirected variables are dropped, since with two assignments of one
        // name a lookup would normally find the inherited one first.
        if (!ChromiumRunFolder::IsRedirected(*assignment)) environment.emplace_back(*assignment);
    }
    for (std::string& assignment : runFolder_.Environment()) {
        environment.push_back(std::move(assignment));
    }
    return environment;
}

}  // namespace lumeno::cef::chromium
