#include "win32/base/ProcessEnd.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace lumeno::win32 {
namespace {

struct Steps {
    std::mutex lock;
    std::vector<void (*)()> steps;
    pid_t process = 0;  // the process the steps are of
    bool ran = false;
};

Steps& TheSteps() {
    static auto* steps = new Steps;  // never destroyed: the steps run at exit
    return *steps;
}

}  // namespace

void ProcessEnd::Add(void (*step)()) {
    Steps& s = TheSteps();
    std::lock_guard guard(s.lock);
    if (s.process != getpid()) {
        // The first step of this process (a forked child starts a list of its own).
        s.process = getpid();
        s.steps.clear();
        s.ran = false;
        std::atexit(Run);
    }
    s.steps.push_back(step);
}

void ProcessEnd::Run() {
    Steps& s = TheSteps();
    std::vector<void (*)()> steps;
    {
        std::lock_guard guard(s.lock);
        if (s.ran || s.process != getpid()) return;
        s.ran = true;
        steps.swap(s.steps);
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)();
}

}  // namespace lumeno::win32
