// The engine's browser process: Debian's chromium started headless with its debugging
// protocol on a pipe (the child reads commands on fd 3 and writes replies on fd 4).
//
// The child runs in its own process group, so that stopping it reaches every process it
// started, and it gets SIGKILL when the thread that started it dies, so that a killed
// program leaves no engine behind. Nothing of ours but the two pipe ends reaches it.
//
// Each start has a run folder of its own (ChromiumRunFolder): the child's TMPDIR, HOME and
// XDG configuration and cache homes point into it (the crash reporter's database with
// them), so nothing of chromium's appears outside the profile and that folder. The profile is the
// launch's when no other engine holds it (ChromiumProfileLock), else — and when the launch
// names none — a temporary one in the run folder. Once the child is reaped, the run folder
// is removed and the profile let go, however the child ended.
//
// Thread: UI thread only. Not copyable; the destructor kills and reaps a running child.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "cef/chromium/ChromiumProfileLock.h"
#include "cef/chromium/ChromiumRunFolder.h"
#include "win32/base/Clock.h"

namespace lumeno::cef::chromium {

struct ChromiumLaunch {
    // The binary; empty: $LUMENO_CHROMIUM, else the first of chromium, chromium-browser,
    // google-chrome on PATH.
    std::string executable;
    // The engine's profile and cache folder. Empty, or held by another running engine: a
    // temporary profile, removed with the run.
    std::string userDataDir;
    // The pages' language and the languages they are asked for (navigator.languages,
    // Accept-Language); empty keeps chromium's own choice.
    std::string language = "ko-KR";
    std::string acceptLanguages = "ko-KR,ko";
    // Further switches, each a whole argument such as "--disable-gpu".
    std::vector<std::string> extraSwitches;
};

class ChromiumProcess {
public:
    ChromiumProcess() = default;
    ~ChromiumProcess();
    ChromiumProcess(const ChromiumProcess&) = delete;
    ChromiumProcess& operator=(const ChromiumProcess&) = delete;

    // The binary Start would use for `explicitPath` (see ChromiumLaunch), or "" if none.
    static std::string FindExecutable(const std::string& explicitPath);
    // The whole argument list Start passes (without the binary), for `launch` on `profile`.
    static std::vector<std::string> Arguments(const ChromiumLaunch& launch,
                                              const std::string& profile);

    // Spawns the browser. False with `error` set when no binary is found, the run folder,
    // the pipes or the process cannot be made, or the child ends at once (exec failure);
    // nothing is left then.
    bool Start(const ChromiumLaunch& launch, std::string* error);

    // Our ends of the pipe, valid after Start until taken: the fd we write commands to and
    // the one we read replies from. Taking hands ownership to the caller.
    int TakeCommandFd();
    int TakeReplyFd();

    pid_t Pid() const { return pid_; }
    // The profile and the run folder of the running child; empty when none runs.
    const std::string& ProfileFolder() const { return profile_; }
    const std::string& RunFolder() const { return runFolder_.Path(); }
    // True while the child has not been reaped; reaps it if it has ended.
    bool IsRunning();
    // The child's wait status once reaped (see waitpid), -1 before.
    int ExitStatus() const { return status_; }

    // Waits up to `timeoutMs` of real time for the child to end on its own; true if reaped.
    bool WaitForExit(win32::TimeMs timeoutMs);
    // SIGKILL to the whole process group, then reaps the child. Idempotent.
    void Kill();

private:
    bool Reap(bool block);
    void CloseFds();
    // The run's folders, once no child uses them.
    void LetGoOfFolders();
    // The child's environment: ours, with the run folder's variables in place.
    std::vector<std::string> ChildEnvironment() const;

    pid_t pid_ = -1;
    int status_ = -1;
    int commandFd_ = -1;
    int replyFd_ = -1;
    ChromiumRunFolder runFolder_;
    ChromiumProfileLock profileLock_;
    std::string profile_;
};

}  // namespace lumeno::cef::chromium
