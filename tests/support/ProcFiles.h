// Reading other processes' /proc entries from tests, safely while those processes end.
//
// libstdc++'s file streams throw from a read that fails (as reading /proc/<pid>/cmdline
// does once the process is gone), and std::filesystem's directory iterator throws on an
// entry that vanishes between two steps; a test watching processes come and go must
// survive both, so these helpers use plain POSIX calls and give an empty answer instead.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace procfs {

// The whole content of `path`, or what could be read before it failed.
inline std::string ReadProcFile(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    close(fd);
    return bytes;
}

// The NUL-separated strings of /proc/<pid>/<file> ("cmdline", "environ").
inline std::vector<std::string> ProcessStrings(pid_t pid, const char* file) {
    std::vector<std::string> strings;
    std::istringstream in(ReadProcFile("/proc/" + std::to_string(pid) + "/" + file));
    for (std::string s; std::getline(in, s, '\0');) strings.push_back(s);
    return strings;
}

// /proc/<pid>/cmdline with blanks between the arguments.
inline std::string CommandLineOf(pid_t pid) {
    std::string line = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : line)
        if (c == '\0') c = ' ';
    return line;
}

struct ProcStat {
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
    std::string line;  // the first 80 characters, for messages
};

inline std::optional<ProcStat> ReadProcStat(pid_t pid) {
    const std::string line = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) return std::nullopt;
    ProcStat stat;
    std::istringstream rest(line.substr(close + 2));
    rest >> stat.state >> stat.parent >> stat.group;
    stat.line = line.substr(0, 80);
    return stat;
}

// Stops `pid` with SIGSTOP and waits (at most five seconds) until it is seen stopped: the
// signal only starts the stop, and a case that goes on at once may still be answered.
inline bool StopProcess(pid_t pid) {
    if (kill(pid, SIGSTOP) != 0) return false;
    for (int round = 0; round < 5000; ++round) {
        const auto stat = ReadProcStat(pid);
        if (!stat) return false;
        if (stat->state == 'T') return true;
        usleep(1000);
    }
    return false;
}

// Every process id /proc lists now.
inline std::vector<pid_t> ListProcesses() {
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return pids;
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    closedir(proc);
    return pids;
}

// Every live process whose process group is `group`.
inline std::vector<pid_t> ProcessesInGroup(pid_t group) {
    std::vector<pid_t> found;
    for (pid_t pid : ListProcesses()) {
        const auto stat = ReadProcStat(pid);
        if (stat && stat->group == group) found.push_back(pid);
    }
    return found;
}

}  // namespace procfs
