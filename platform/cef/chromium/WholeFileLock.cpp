/*
 * Claims a whole file for one open descriptor, trying again only when a signal interrupts the
 * call.
 */
#include "cef/chromium/WholeFileLock.h"

#include <fcntl.h>

#include <cerrno>

namespace lumeno::cef::chromium {

bool LockWholeFile(int fd) {
    // Zeroed l_start and l_len reach from the file's start to its end, however far it grows, and
    // F_OFD_SETLK demands a zero l_pid.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int result;
    do {
        result = fcntl(fd, F_OFD_SETLK, &whole);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace lumeno::cef::chromium
