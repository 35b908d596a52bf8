// What a case has the layer start (ShellExecuteW, WinExec, RunOrUpdate, an autostart
// entry): the layer detaches its programs, so this process makes itself their reaper
// (PR_SET_CHILD_SUBREAPER) and gets them back as children once their launcher has ended.
// A case waits for them and, at its end, ends and reaps whatever is left — only its own
// descendants, never a process it did not cause.
//
// The argument probe (helpers/ArgumentProbe.cpp) is the program most cases start: it
// reports how it was started and ends.
//
// Thread: the test's thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumeno::win32::testing {

using namespace std::chrono_literals;

struct ProbeReport {
    std::string folder;                    // working folder
    std::string session;                   // LUMENO_SESSION_DIR
    std::string prefix;                    // LUMENO_PREFIX
    std::vector<std::string> descriptors;  // "fd>target"
    std::vector<std::string> arguments;    // after argv[0]
};

class StartedPrograms {
public:
    StartedPrograms();
    ~StartedPrograms();

    // The probe program placed at `path` (its folders made): a hard link to the built probe
    // where it can be, so a case changes neither the file's mode nor its content.
    static void InstallProbe(const std::filesystem::path& path);
    // The report of the probe at `path`, once it has written one (nullopt after `timeout`).
    static std::optional<ProbeReport> AwaitReport(const std::filesystem::path& probe,
                                                  std::chrono::milliseconds timeout = 10s);
    static bool Reported(const std::filesystem::path& probe);

    // Children of this process other than `others` (processes the case started itself and
    // reaps through their own objects) that still run.
    std::vector<pid_t> Running() const;
    // Reaps what has ended until nothing runs any more or `timeout` passes; true when
    // nothing is left running.
    bool AwaitAllEnded(std::chrono::milliseconds timeout = 10s);
    // Kills and reaps what still runs; how many were still running.
    std::size_t EndLeftovers();
    // Pids the case's own objects reap (helpers started with ChildProcess).
    void Exclude(pid_t pid) { others_.push_back(pid); }

private:
    std::vector<pid_t> Children() const;
    void ReapEnded();
    std::vector<pid_t> others_;
};

}  // namespace lumeno::win32::testing
