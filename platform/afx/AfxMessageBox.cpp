/*
 * Both overloads go through the application object when there is one, so an override of
 * DoMessageBox sees each box, and fall back to the plain system box otherwise.
 */
#include "afx/AfxMessageBox.h"

#include <string>

#include "afx/CWinApp.h"
#include "afx/ResourceString.h"

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return ::MessageBoxW(nullptr, lpszText, nullptr, nType);
    return app->DoMessageBox(lpszText, nType, nIDHelp);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    std::u16string text;
    lumeno::afx::LoadResourceString(nIDPrompt, text);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return ::MessageBoxW(nullptr, text.c_str(), nullptr, nType);
    // The default help number, -1, is replaced by the prompt's own number.
    return app->DoMessageBox(text.c_str(), nType,
                             nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
