// Window classes: the procedure, class styles, icon, cursor and background a window is
// made with. Class names compare without regard to case; a class is named by its name or
// by the atom RegisterClassW returned (MAKEINTATOM). Classes belong to the process; the
// module handle given with them is kept but not used to tell classes apart.
//
// Thread: any; classes are shared by every thread of the process.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/ClassTypes.h"
#include "win32/user32/WinUserTypes.h"

ATOM RegisterClassW(const WNDCLASSW* wndClass);
// Fails while windows of the class exist (ERROR_CLASS_HAS_WINDOWS).
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// lpszClassName is set to the name asked for; menu names are the class's own copy.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wndClass);
int GetClassNameW(HWND hWnd, LPWSTR className, int maxCount);

inline ATOM RegisterClass(const WNDCLASSW* c) { return RegisterClassW(c); }
inline BOOL GetClassInfo(HINSTANCE i, LPCWSTR n, LPWNDCLASSW c) { return GetClassInfoW(i, n, c); }
