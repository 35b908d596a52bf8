/*
 * Holds a profile folder for one engine by keeping a locked file open inside it: Take creates the
 * folder if needed and locks, and closing the descriptor lets go.
 */
#include "cef/chromium/ChromiumProfileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cef/chromium/WholeFileLock.h"

namespace lumeno::cef::chromium {

ChromiumProfileLock::~ChromiumProfileLock() { Release(); }

ChromiumProfileLock::Outcome ChromiumProfileLock::Take(const std::string& folder) {
    // Any earlier lock goes first, even for the same folder, so a failed Take leaves nothing held.
    Release();
    std::error_code error;
    // A folder that exists keeps its mode: it may be another engine's profile.
    if (std::filesystem::create_directories(folder, error)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    if (error) return Outcome::Failed;
    const std::string path = folder + "/" + kFileName;
    int fd;
    do {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Outcome::Failed;
    if (!LockWholeFile(fd)) {
        // errno is read before close can change it; these two values mean another holder.
        const bool held = errno == EAGAIN || errno == EACCES;
        close(fd);
        return held ? Outcome::InUse : Outcome::Failed;
    }
    fd_ = fd;
    return Outcome::Taken;
}

void ChromiumProfileLock::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace lumeno::cef::chromium
