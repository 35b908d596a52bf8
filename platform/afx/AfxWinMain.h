// The program's entry into the class library: the executable's main() calls AfxWinMain,
// which runs the application object (CWinApp):
//   the end of the user's session (the termination signals) reaches the program's windows
//   from now on (win32/SessionEnd.h), and the main window's WM_ENDSESSION shuts the
//   application down (CWnd::OnEndSession);
//   the instance handles, command line and application name are set;
//   InitInstance(); on FALSE, ExitInstance() and its result ends the program;
//   otherwise Run(), which ends with ExitInstance() once the message loop takes WM_QUIT;
//   then the program's windows that are still there (those with window objects) are
//   destroyed, as the end of the process destroys them, so that self-owning objects are
//   deleted with their windows.
// The result is the program's exit code; −1 when there is no application object.
//
// Thread: the UI thread, once per process.
#pragma once

#include "win32/Windows.h"

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
