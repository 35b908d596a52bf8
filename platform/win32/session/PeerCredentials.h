// Who is at the other end of a desktop socket. Only processes of the same user take part in
// one desktop: the session folder is closed to others (mode 0700), and each end checks the
// other all the same, so a folder opened by mistake, or a socket file put in place by
// someone else, lets no other user's process send a message or pose as a window owner.
//
// Thread: pure functions over file descriptors and paths.
#pragma once

#include <string>

namespace lumeno::win32 {

class PeerCredentials {
public:
    // True when the process at the other end of the connected Unix socket `fd` ran as this
    // process's effective user when it connected or started listening (SO_PEERCRED).
    static bool IsSameUser(int fd);
    // True when `path` is a socket (not a symbolic link) owned by this process's effective
    // user: the only kind of file a process connects to as another process's window socket.
    static bool IsOurSocketFile(const std::string& path);
};

}  // namespace lumeno::win32
