// Window classes: the procedure, class styles, icon, cursor and background a window is
// made with. Class names compare without regard to case; a class is named by its name or
// by the atom RegisterClassW returned (MAKEINTATOM). Classes belong to the process; the
// module handle given with them is kept but not used to tell classes apart.
//
// Thread: any; classes are shared by every thread of the process.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// System colour indexes; a class background may be given as index + 1.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = 15;
inline constexpr int COLOR_3DSHADOW = 16;
inline constexpr int COLOR_3DHIGHLIGHT = 20;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOBK = 24;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using WNDCLASS = WNDCLASSW;
using LPWNDCLASSW = WNDCLASSW*;

inline LPCWSTR MAKEINTATOM(ATOM atom) { return MAKEINTRESOURCEW(atom); }

// Fails with ERROR_CLASS_ALREADY_EXISTS for a name already registered.
ATOM RegisterClassW(const WNDCLASSW* wndClass);
// Fails while windows of the class exist (ERROR_CLASS_HAS_WINDOWS).
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// lpszClassName is set to the name asked for; menu names are the class's own copy.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wndClass);
int GetClassNameW(HWND hWnd, LPWSTR className, int maxCount);

inline ATOM RegisterClass(const WNDCLASSW* c) { return RegisterClassW(c); }
inline BOOL GetClassInfo(HINSTANCE i, LPCWSTR n, LPWNDCLASSW c) { return GetClassInfoW(i, n, c); }
