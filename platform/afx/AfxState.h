// The application object as the rest of the class library sees it: which one there is,
// its main window, its instance and its name. CWinApp registers itself here while it lives;
// window objects, class registration and resource strings read these without the
// application class.
//
// Thread: the UI thread.
#pragma once

#include "win32/Windows.h"

class CWinApp;
class CWnd;

// The application object, or null before it is constructed (and after its destruction).
CWinApp* AfxGetApp();
// The application's main window (its m_pMainWnd), or null.
CWnd* AfxGetMainWnd();
// The instance AfxWinMain was given (null before, and when given none: the layer's calls
// do not look at module handles, the program has one set of resources).
HINSTANCE AfxGetInstanceHandle();
// The application's name, or null without an application object.
LPCWSTR AfxGetAppName();

namespace lumeno::afx {

// Where the application object keeps the values above (its public members, which the
// program may set directly).
struct AppState {
    CWinApp* app = nullptr;
    CWnd** mainWnd = nullptr;
    const HINSTANCE* instance = nullptr;
    const LPCWSTR* appName = nullptr;
    // Its ExitInstance.
    int (*exitInstance)(CWinApp& app) = nullptr;
};

// CWinApp's constructor and destructor: the application object from now on, or none.
void SetAppState(const AppState& state);
void ClearAppState(const CWinApp* app);
// A window object at its end: the application forgets it as its main window. Returns
// whether it was the main window.
bool ReleaseMainWnd(const CWnd* wnd);
// The user's session ends while `wnd` is the main window: the application's ExitInstance
// runs, as the process ends right after.
void ExitWithMainWnd(const CWnd* wnd);

}  // namespace lumeno::afx
