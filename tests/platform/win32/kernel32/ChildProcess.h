// A real second process for kernel tests: started without a shell, with pipes on its
// standard input and output, every wait bounded. The destructor kills and reaps the
// process if it still runs (only processes a test started are ever killed).
//
// Each runs in a process group of its own, because cases stop processes (SIGSTOP): when a
// process group becomes orphaned while one of its members is stopped, the kernel sends the
// whole group SIGHUP and SIGCONT. In the test runner's group — all tests of a run and their
// programs, once the shell that started the run has gone — a stopped Lumeno was hung up
// that way (and logged off), and a stopped helper was woken. Alone in its group, a stopped
// child is held by its test, and the runner's group has no stopped member.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lumeno::win32::testing {

// The helper program built for these tests (helpers/KernelHelper.cpp).
std::string KernelHelperPath();

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void Write(const std::string& bytes);
    void CloseInput();
    // One line of output without its line end; nullopt at the end of output or timeout
    // (a timeout of 0 takes only what is there already).
    std::optional<std::string> ReadLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The raw wait status; nullopt when the process did not end in time.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Kill();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
    bool reaped_ = false;
};

}  // namespace lumeno::win32::testing
