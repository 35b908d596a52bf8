#include "afx/AfxWinMain.h"

#include "afx/CWinApp.h"

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    lumeno::win32::EndSessionOnTerminationSignals();
    app->SetCurrentHandles(hInstance, lpCmdLine, nCmdShow);
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
