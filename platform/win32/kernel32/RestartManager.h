// The program's registration for restart after a crash or an update (Windows' restart
// manager). There is no restart manager on this platform: the registration is kept, so
// that tests can see it, and nothing restarts the program.
//
// Thread: any.
#pragma once

#include <string>

#include "win32/WinTypes.h"

// Registers the program to be restarted with `commandLine` (null: no arguments). Returns
// S_OK (0).
HRESULT RegisterApplicationRestart(LPCWSTR commandLine, DWORD flags);

namespace lumeno::win32 {

struct RestartRegistration {
    bool registered = false;
    std::u16string commandLine;
    DWORD flags = 0;
};

class RestartManager {
public:
    static RestartRegistration Registration();
    static void Reset();
};

}  // namespace lumeno::win32
