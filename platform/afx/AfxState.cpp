/*
 * Holds one record of pointers into the application object's own members. The getters follow those
 * pointers at each call, so they see changes the program makes directly.
 */
#include "afx/AfxState.h"

namespace {

lumeno::afx::AppState current;

}  // namespace

CWinApp* AfxGetApp() { return current.app; }

CWnd* AfxGetMainWnd() { return current.mainWnd != nullptr ? *current.mainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
    return current.instance != nullptr ? *current.instance : nullptr;
}

LPCWSTR AfxGetAppName() { return current.appName != nullptr ? *current.appName : nullptr; }

namespace lumeno::afx {

void SetAppState(const AppState& state) { current = state; }

void ClearAppState(const CWinApp* app) {
    // Clears only for the registered object, so destroying another one leaves the current
    // registration alone.
    if (current.app == app) current = AppState{};
}

void ExitWithMainWnd(const CWnd* wnd) {
    if (current.app == nullptr || current.mainWnd == nullptr || *current.mainWnd != wnd ||
        wnd == nullptr) {
        return;
    }
    current.exitInstance(*current.app);
}

bool ReleaseMainWnd(const CWnd* wnd) {
    // The null test keeps a null wnd from matching an application that has no main window.
    if (current.mainWnd == nullptr || *current.mainWnd != wnd || wnd == nullptr) return false;
    *current.mainWnd = nullptr;
    return true;
}

}  // namespace lumeno::afx
