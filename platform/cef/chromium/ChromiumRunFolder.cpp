#include "cef/chromium/ChromiumRunFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cef/chromium/WholeFileLock.h"

namespace lumeno::cef::chromium {
namespace {

struct Redirect {
    const char* variable;
    const char* subfolder;
};

constexpr Redirect kRedirects[] = {
    {"TMPDIR", "tmp"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_CACHE_HOME", "cache"},
    {"HOME", "home"},
};

constexpr char kPrefix[] = "lumeno-engine-";
constexpr std::size_t kNameLength = sizeof kPrefix - 1 + 6;  // mkdtemp's six characters

int OpenFile(const std::string& path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Removes `folder` if it is a run folder of this user whose owner is gone: a real folder
// (not a link) of ours with an owner lock that nobody holds. Anything else stays.
void RemoveIfAbandoned(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return;
    }
    const int fd = OpenFile(folder + "/" + ChromiumRunFolder::kOwnerLock, O_RDWR);
    if (fd < 0) return;
    if (LockWholeFile(fd)) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    close(fd);
}

void RemoveAbandoned(const std::string& base) {
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == kNameLength && name.starts_with(kPrefix)) {
            RemoveIfAbandoned(base + "/" + name);
        }
    }
    closedir(dir);
}

}  // namespace

ChromiumRunFolder::~ChromiumRunFolder() { Remove(); }

bool ChromiumRunFolder::Make(std::string* error) {
    Remove();
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    RemoveAbandoned(base);
    std::string pattern = base + "/" + kPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a run folder in " + pattern + ": " + std::strerror(errno);
        return false;
    }
    path_ = pattern;
    if (!TakeOwnerLock()) {
        if (error) *error = "cannot lock " + path_ + ": " + std::strerror(errno);
        Remove();
        return false;
    }
    for (const Redirect& r : kRedirects) {
        const std::string folder = path_ + "/" + r.subfolder;
        if (mkdir(folder.c_str(), 0700) != 0) {
            if (error) *error = "cannot make " + folder + ": " + std::strerror(errno);
            Remove();
            return false;
        }
    }
    return true;
}

bool ChromiumRunFolder::TakeOwnerLock() {
    // Locked under a name of its own first: the lock file appears only once it is held,
    // so no other process can take the fresh folder for an abandoned one.
    const std::string making = path_ + "/.owner";
    const int fd = OpenFile(making, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) return false;
    if (!LockWholeFile(fd) || rename(making.c_str(), (path_ + "/" + kOwnerLock).c_str()) != 0) {
        close(fd);
        return false;
    }
    ownerLock_ = fd;
    return true;
}

void ChromiumRunFolder::Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
    // Let go only once it is gone, so no other process removes it meanwhile.
    if (ownerLock_ >= 0) close(ownerLock_);
    ownerLock_ = -1;
}

std::vector<std::string> ChromiumRunFolder::Environment() const {
    std::vector<std::string> assignments;
    for (const Redirect& r : kRedirects) {
        assignments.push_back(std::string(r.variable) + "=" + path_ + "/" + r.subfolder);
    }
    return assignments;
}

bool ChromiumRunFolder::IsRedirected(const char* assignment) {
    for (const Redirect& r : kRedirects) {
        const std::size_t length = std::strlen(r.variable);
        if (std::strncmp(assignment, r.variable, length) == 0 && assignment[length] == '=') {
            return true;
        }
    }
    return false;
}

}  // namespace lumeno::cef::chromium
