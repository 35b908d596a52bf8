// The Win32 error code for a Linux errno value, as the layer reports Linux failures.
//
// Thread: pure function.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

// ENOENT gives ERROR_FILE_NOT_FOUND; callers that can tell a missing folder from a
// missing file report ERROR_PATH_NOT_FOUND themselves. Unlisted values give
// ERROR_GEN_FAILURE.
DWORD Win32ErrorFromErrno(int error);

}  // namespace lumeno::win32
