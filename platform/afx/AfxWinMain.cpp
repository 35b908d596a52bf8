#include "afx/AfxWinMain.h"

#include <vector>

#include "afx/CWinApp.h"
#include "afx/CWnd.h"

namespace {

// The end of the program takes its windows with it, as the end of a process does; window
// objects that own themselves (frames, popups) go with their windows instead of being lost.
void DestroyRemainingWindows() {
    std::vector<HWND> windows;
    for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        if (CWnd::FromHandlePermanent(h) != nullptr) windows.push_back(h);
    }
    for (HWND h : windows) {
        if (IsWindow(h)) DestroyWindow(h);
    }
}

}  // namespace

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    lumeno::win32::EndSessionOnTerminationSignals();
    app->SetCurrentHandles(hInstance, lpCmdLine, nCmdShow);
    const int exitCode = app->InitInstance() ? app->Run() : app->ExitInstance();
    DestroyRemainingWindows();
    return exitCode;
}
