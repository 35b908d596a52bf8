// A program for the tests of the layer's starts (WinExec, ShellExecuteW, the autostart
// entries): copied under the name a case needs, it writes what it was started with to
// "<its own path>.report" and ends. The report (ProbeReport.h) holds, NUL-separated: its
// working folder, LUMENO_SESSION_DIR, LUMENO_PREFIX, its open file descriptors ("fd>target"
// lines), then each argument after argv[0]. It is written to a temporary file and renamed,
// so a reader sees all of it or nothing.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Link(const std::string& path) {
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
}

std::string Descriptors() {
    std::string lines;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return lines;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == std::to_string(own)) continue;
        lines += name + ">" + Link("/proc/self/fd/" + name) + "\n";
    }
    closedir(dir);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = Link("/proc/self/exe");
    std::string report;
    char folder[4096] = {};
    report += std::string(getcwd(folder, sizeof folder) != nullptr ? folder : "") + '\0';
    report += Variable("LUMENO_SESSION_DIR") + '\0';
    report += Variable("LUMENO_PREFIX") + '\0';
    report += Descriptors() + '\0';
    for (int i = 1; i < argc; ++i) report += std::string(argv[i]) + '\0';
    const std::string temporary = self + ".report-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary);
        out << report;
    }
    return std::rename(temporary.c_str(), (self + ".report").c_str()) == 0 ? 0 : 1;
}
