/*
 * Lists the current user's processes from /proc once, and then walks that fixed list through a
 * cursor kept in the snapshot object. Creating a snapshot reads, filters and sorts the processes.
 * The first and next calls share one routine that copies the entry at the cursor and moves on, the
 * first one rewinding beforehand. Processes that start or end later do not change an existing
 * snapshot.
 */
#include "win32/kernel32/ProcessSnapshot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

struct ProcessInfo {
    DWORD pid = 0;
    DWORD parent = 0;
    DWORD threads = 0;
    std::u16string exeFile;
};

// The list is const after construction; the cursor is the part that changes. It belongs to the
// object rather than to a caller and has no lock, so two threads walking one snapshot would
// disturb each other.
class SnapshotObject : public KernelObject {
public:
    explicit SnapshotObject(std::vector<ProcessInfo> processes)
        : processes_(std::move(processes)) {}
    const ProcessInfo* At(std::size_t index) const {
        return index < processes_.size() ? &processes_[index] : nullptr;
    }
    std::size_t next = 0;

private:
    const std::vector<ProcessInfo> processes_;
};

// A file that cannot be opened gives an empty string, which is how callers notice a process that
// vanished in between. The stream is read to its end because /proc files do not report a useful
// size.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ExecutableName(const std::string& procDir) {
    char target[4096];
    const ssize_t length = readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0) {
        std::string path(target, static_cast<std::size_t>(length));
        // The kernel adds this suffix when the executable was removed or replaced while running:
        // "/opt/app/tool (deleted)" must still give "tool".
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.ends_with(deleted))
            path.resize(path.size() - deleted.size());
        return path.substr(path.find_last_of('/') + 1);
    }
    std::string comm = ReadSmallFile(procDir + "/comm");
    // The kernel ends comm with a newline, which is no part of the name.
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

// Reads /proc/<pid>/stat; false for a process that has ended (zombie or dead) or is gone.
bool ReadStat(const std::string& procDir, ProcessInfo& info) {
    const std::string stat = ReadSmallFile(procDir + "/stat");
    // "pid (comm) state ppid ..." — comm may hold anything, so parse after its last ')'.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    fields >> state >> parent;
    if (!fields || state == 'Z' || state == 'X' || state == 'x') return false;
    std::string field;
    // State and parent were fields 3 and 4, so skipping 15 more passes fields 5 to 19 and leaves
    // the stream at field 20.
    for (int i = 0; i < 15 && fields >> field; ++i) {
    }
    long threads = 0;
    fields >> threads;  // field 20, num_threads
    info.parent = static_cast<DWORD>(parent);
    info.threads = static_cast<DWORD>(threads);
    return true;
}

std::vector<ProcessInfo> RunningProcessesOfUser() {
    std::vector<ProcessInfo> processes;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return processes;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        // Keeps the entries whose whole name is a number: for "self" the conversion stops at the
        // 's', so *end is not NUL.
        if (*end != '\0' || pid == 0) continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || st.st_uid != geteuid()) continue;
        ProcessInfo info;
        info.pid = static_cast<DWORD>(pid);
        // A process can end between readdir and this read; it is then left out rather than listed
        // with empty data.
        if (!ReadStat(dir, info)) continue;
        info.exeFile = Utf16FromUtf8(ExecutableName(dir));
        processes.push_back(std::move(info));
    }
    closedir(proc);
    // readdir promises no order, so ascending ids have to be made here.
    std::sort(processes.begin(), processes.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return processes;
}

BOOL Fill(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
    const std::shared_ptr<SnapshotObject> object = KernelHandles::Get<SnapshotObject>(snapshot);
    if (!object) return FALSE;
    if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (first) object->next = 0;
    const ProcessInfo* info = object->At(object->next);
    // The cursor stays at the end, so further next calls keep failing the same way until a first
    // call rewinds it.
    if (info == nullptr) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ++object->next;
    // Kept across the clearing below, so the caller can pass the same entry to the next call
    // without setting dwSize again.
    const DWORD size = entry->dwSize;
    *entry = PROCESSENTRY32W{};
    entry->dwSize = size;
    entry->th32ProcessID = info->pid;
    entry->th32ParentProcessID = info->parent;
    entry->cntThreads = info->threads;
    // Leaves room for the NUL; a longer name is cut to MAX_PATH - 1 characters.
    const std::size_t length = std::min<std::size_t>(info->exeFile.size(), MAX_PATH - 1);
    info->exeFile.copy(entry->szExeFile, length);
    entry->szExeFile[length] = u'\0';
    return TRUE;
}

}  // namespace
}  // namespace lumeno::win32

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD /*processId*/) {
    using namespace lumeno::win32;
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return KernelHandles::Add(std::make_shared<SnapshotObject>(RunningProcessesOfUser()));
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return lumeno::win32::Fill(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return lumeno::win32::Fill(snapshot, entry, false);
}
