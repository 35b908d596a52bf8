/*
 * Locates the session's sockets folder and finds, serves and connects to the Unix sockets in it. A
 * serving process goes from Folder through SocketPath to Listen, takes peers with Accept and ends
 * with StopListening; a client goes from a folder lookup through Slots to Connect. No state is
 * kept between calls, and the caller must close the descriptors it gets. Ownership is checked in
 * stages: on the folder, on the socket file and on the connected peer.
 */
#include "win32/session/DesktopSockets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "win32/session/PeerCredentials.h"

namespace lumeno::win32 {
namespace {

constexpr int kListenBacklog = 64;

// "N.sock" with N a slot number written without leading zeros, else 0.
unsigned SlotOfName(const char* name) {
    // At most three digits are read, so the number cannot overflow: "1234.sock" stops at the 4 and
    // fails the suffix test. "255.sock" gives 255, while "256.sock" and "07.sock" give 0.
    unsigned slot = 0;
    const char* p = name;
    for (; *p >= '0' && *p <= '9' && p - name < 3; ++p)
        slot = slot * 10 + static_cast<unsigned>(*p - '0');
    if (p == name || (name[0] == '0') || std::strcmp(p, ".sock") != 0) return 0;
    return slot >= DesktopSockets::kFirstSlot && slot <= DesktopSockets::kLastSlot ? slot : 0;
}

// A Unix stream socket connects at once, or says EAGAIN while its listener's backlog is
// full (a process that does not accept: stopped, hung or at its connection cap): try
// again, pausing a little longer each time, until the time is up.
bool ConnectWithin(int fd, const sockaddr_un& address, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        // Other errors end the wait at once: a socket file that nobody listens on gives
        // ECONNREFUSED, which waiting would not cure.
        if (errno != EAGAIN) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        // The pauses run 1, 2, 4, 8, 16 and then 20 ms, each cut to the time left, so the last try
        // comes at about the deadline.
        pause = std::min(pause * 2, std::chrono::milliseconds{20});
    }
}

FolderLookup CheckedSockets(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails S_ISDIR even when it points to a
    // proper folder. Mode 0750 leaves 050 under the mask and is refused.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        return {"",
                "desktop sockets folder " + path + ": not a folder of this user with mode 0700"};
    }
    return {path, ""};
}

}  // namespace

FolderLookup DesktopSockets::Folder() {
    FolderLookup session = DesktopFolders::Session();
    if (!session.ok()) return session;
    const std::string path = session.path + "/windows";
    // EEXIST is not yet a success: whatever already has the name must still pass CheckedSockets.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return {"", "desktop sockets folder " + path + ": " + std::strerror(errno)};
    }
    return CheckedSockets(path);
}

FolderLookup DesktopSockets::ExistingFolder() {
    FolderLookup session = DesktopFolders::ExistingSession();
    if (!session.ok()) return session;
    const std::string path = session.path + "/windows";
    struct stat st {};
    // Only a missing folder skips the check; Slots then cannot open it and returns an empty list.
    // Any other lstat error goes on to CheckedSockets.
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return {path, ""};
    return CheckedSockets(path);
}

std::string DesktopSockets::SocketPath(const std::string& folder, unsigned slot) {
    return folder + "/" + std::to_string(slot) + ".sock";
}

std::vector<unsigned> DesktopSockets::Slots(const std::string& folder) {
    std::vector<unsigned> slots;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return slots;
    while (const dirent* entry = readdir(dir)) {
        const unsigned slot = SlotOfName(entry->d_name);
        if (slot != 0 && PeerCredentials::IsOurSocketFile(SocketPath(folder, slot)))
            slots.push_back(slot);
    }
    closedir(dir);
    // readdir gives the names in no set order.
    std::sort(slots.begin(), slots.end());
    return slots;
}

int DesktopSockets::Connect(const std::string& folder, unsigned slot) {
    const std::string path = SocketPath(folder, slot);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs room too: in Linux's 108-byte sun_path a path of 107 characters
    // fits and one of 108 does not.
    if (path.size() >= sizeof address.sun_path || !PeerCredentials::IsOurSocketFile(path))
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The file was checked before; the peer's credentials settle it, whatever happened to
    // the file in between.
    if (!ConnectWithin(fd, address, kConnectTime) || !PeerCredentials::IsSameUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

int DesktopSockets::Listen(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    unlink(path.c_str());  // what an earlier holder of the slot left behind
    // bind creates the file and fails with EADDRINUSE if the name exists, hence the unlink first.
    // Connecting is refused until listen runs, so the mode is already 0600 when the first peer can
    // get in.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, kListenBacklog) != 0) {
        error = "serving " + path + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

int DesktopSockets::Accept(int listenFd, bool& exhausted) {
    exhausted = false;
    for (;;) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a peer that gave up says nothing about the next connection in
            // the queue, so the loop goes on.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // An empty queue (EAGAIN) leaves `exhausted` false.
            exhausted = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
            return -1;
        }
        if (PeerCredentials::IsSameUser(fd)) return fd;
        close(fd);  // another user's process: not a part of this desktop
    }
}

// Call this while the slot is still held: unlink goes by name and would otherwise remove the next
// holder's socket file.
void DesktopSockets::StopListening(int listenFd, const std::string& path) {
    close(listenFd);
    unlink(path.c_str());
}

}  // namespace lumeno::win32
