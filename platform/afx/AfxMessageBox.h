// Message boxes of the application: the application object's DoMessageBox shows them,
// with the application's name as caption (see CWinApp). Without an application object
// the box has the system's default caption. The result is the button chosen (IDOK ...).
//
// Thread: the UI thread; the call waits for the answer as a modal loop does.
#pragma once

#include "win32/Windows.h"

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string resource `nIDPrompt` (empty when there is none).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
