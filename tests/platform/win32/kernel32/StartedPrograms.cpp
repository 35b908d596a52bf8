/*
 * Finds, waits for and ends the programs that a test causes to start, and reads the reports they
 * leave. The constructor makes this process the reaper of orphaned descendants, so a detached
 * program becomes its child once the launcher ends. Children() rescans /proc on each call, and the
 * waiting, reaping and killing methods build on that list. Pids passed to Exclude are left out of
 * it, so their own objects can still reap them.
 */
#include "platform/win32/kernel32/StartedPrograms.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/ProgramFiles.h"

namespace lumeno::win32::testing {

namespace fs = std::filesystem;

namespace {

// Each field ends with a NUL, and bytes after the last NUL are dropped: "a\0b\0c" gives "a" and
// "b".
std::vector<std::string> Fields(const std::string& bytes) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(bytes.substr(start, end - start));
    return fields;
}

fs::path ReportPath(const fs::path& probe) { return probe.string() + ".report"; }

// The parent and state fields of /proc/<pid>/stat. Read with plain calls: a process that
// ends meanwhile fails the read (ESRCH), which a stream would throw for.
bool ParentAndState(pid_t pid, pid_t& parent, char& state) {
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0) return false;
    const std::string text(buffer, static_cast<std::size_t>(got));
    // The program name stands in parentheses and may itself contain spaces or ')'. Searching from
    // the end finds the real close: in "12 (a) b) S 1" the state is S and the parent 1.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return false;
    std::istringstream rest(text.substr(nameEnd + 1));
    long ppid = 0;
    rest >> state >> ppid;
    parent = static_cast<pid_t>(ppid);
    return static_cast<bool>(rest);
}

}  // namespace

// The setting belongs to the whole process and stays on after this object is gone.
StartedPrograms::StartedPrograms() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

StartedPrograms::~StartedPrograms() { EndLeftovers(); }

void StartedPrograms::InstallProbe(const fs::path& path) {
    testing_files::PlaceProgram(LUMENO_ARGUMENT_PROBE, path);
}

bool StartedPrograms::Reported(const fs::path& probe) { return fs::exists(ReportPath(probe)); }

// Polls until the report file exists, looking at least once even with a zero timeout. The first
// three fields are folder, session and prefix, the fourth holds the descriptors one per line, and
// the rest are arguments. A report with fewer than four fields gives nullopt.
std::optional<ProbeReport> StartedPrograms::AwaitReport(const fs::path& probe,
                                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Reported(probe)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    std::ifstream in(ReportPath(probe), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> fields = Fields(bytes);
    if (fields.size() < 4) return std::nullopt;
    ProbeReport report{fields[0], fields[1], fields[2], {}, {fields.begin() + 4, fields.end()}};
    std::istringstream lines(fields[3]);
    for (std::string line; std::getline(lines, line);) report.descriptors.push_back(line);
    return report;
}

std::vector<pid_t> StartedPrograms::Children() const {
    std::vector<pid_t> children;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only the numeric entries in /proc are processes; std::stol would throw on a name such as
        // "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        pid_t parent = 0;
        char state = 0;
        // A process may end between the listing and this read, in which case it is skipped.
        // Children that have ended but are not yet reaped are still included.
        if (!ParentAndState(pid, parent, state) || parent != getpid()) continue;
        if (std::find(others_.begin(), others_.end(), pid) == others_.end())
            children.push_back(pid);
    }
    return children;
}

void StartedPrograms::ReapEnded() {
    // WNOHANG passes over children that still run instead of blocking on them.
    for (pid_t pid : Children()) waitpid(pid, nullptr, WNOHANG);
}

std::vector<pid_t> StartedPrograms::Running() const {
    std::vector<pid_t> running;
    for (pid_t pid : Children()) {
        pid_t parent = 0;
        char state = 0;
        // State 'Z' is a child that has ended and awaits reaping, so it does not count as running.
        if (ParentAndState(pid, parent, state) && state != 'Z') running.push_back(pid);
    }
    return running;
}

// Scans anew in each round, since a program whose launcher has just ended only now becomes a
// child. The check comes before the deadline test, so a zero timeout still gets one answer.
bool StartedPrograms::AwaitAllEnded(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ReapEnded();
        if (Running().empty()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// The count is taken before the kill. Children that had already ended are reaped as well but not
// counted. A child keeps its pid until it is reaped, so the signal cannot reach an unrelated
// process.
std::size_t StartedPrograms::EndLeftovers() {
    const std::vector<pid_t> running = Running();
    for (pid_t pid : running) kill(pid, SIGKILL);
    for (pid_t pid : Children()) waitpid(pid, nullptr, 0);
    return running.size();
}

}  // namespace lumeno::win32::testing
