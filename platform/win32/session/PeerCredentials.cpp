/*
 * Both checks compare a user id reported by the kernel with this process's effective one, and a
 * system call that fails counts as a no.
 */
#include "win32/session/PeerCredentials.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumeno::win32 {

bool PeerCredentials::IsSameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == geteuid();
}

bool PeerCredentials::IsOurSocketFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace lumeno::win32
