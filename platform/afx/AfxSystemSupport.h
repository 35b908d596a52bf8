// The class library's start-up calls for system services: OLE/COM, Windows Sockets and the
// control container. AfxSocketInit starts Windows Sockets (WSAStartup, version 1.1); the
// others keep only their state, as this platform needs nothing more of them.
// SystemSupport lets tests make the initialisations fail, as they can on Windows, to
// reach the program's failure paths; a process started with
// LUMENO_DESKTOP_WITHOUT naming "ole" and/or "sockets" (comma-separated) runs on a
// desktop without them from its start.
//
// Thread: the UI thread.
#pragma once

#include "win32/WinTypes.h"

// Initialises OLE for the application; FALSE when the system has no usable OLE.
BOOL AfxOleInit();
// Ends what AfxOleInit began (nothing after a failed or missing AfxOleInit).
void AfxOleTerm(BOOL bJustRevoke = FALSE);
// Initialises Windows Sockets (version 1.1) for the application; FALSE on failure.
BOOL AfxSocketInit();
// Lets the program's windows contain controls.
void AfxEnableControlContainer();

namespace lumeno::afx {

class SystemSupport {
public:
    // What the next initialisations report (both available by default).
    static void SetOleAvailable(bool available);
    static void SetSocketsAvailable(bool available);

    static bool IsOleInitialized();
    static bool AreSocketsInitialized();
    static bool IsControlContainerEnabled();

    // The environment variable naming the services the process's desktop lacks.
    static constexpr const char* kWithoutVariable = "LUMENO_DESKTOP_WITHOUT";

    // Back to the start state: everything available, nothing initialised.
    static void Reset();
};

}  // namespace lumeno::afx
