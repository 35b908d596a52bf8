// Window classes of the class library's windows.
//
// AfxRegisterWndClass registers a class with the class library's window procedure and
// the given class style, cursor (0: the standard arrow), background brush and icon, and
// returns its name, "Afx:<instance>:<style>:<cursor>:<brush>:<icon>" in hexadecimal. The
// name depends only on the arguments: a second call with the same ones registers nothing
// and returns the same name. The returned text stays valid for the process's life.
//
// AfxRegisterClass registers a class given in full; a class of that name that exists
// already counts as success.
//
// Thread: the UI thread.
#pragma once

#include "win32/Windows.h"

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                            HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
BOOL AfxRegisterClass(WNDCLASSW* lpWndClass);
