/*
 * Translates the host's errno values into Win32 error codes through a single switch, folding
 * several host errors into one code where Windows programs expect a broader one.
 */
#include "win32/kernel32/ErrnoMapping.h"

#include <cerrno>

#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {

DWORD Win32ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        // Opening a directory as a file is reported as access denied, as Windows does.
        case EISDIR:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        // Any errno not listed still comes back as a failure, never as ERROR_SUCCESS, though its
        // exact cause is lost.
        default:
            return ERROR_GEN_FAILURE;
    }
}

}  // namespace lumeno::win32
