// Finding windows and walking the tree.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

BOOL IsWindow(HWND hWnd);
BOOL IsChild(HWND parent, HWND hWnd);
HWND GetDesktopWindow();
// The parent of a child window, the owner of a popup window, null otherwise.
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT cmd);
HWND GetTopWindow(HWND hWnd);
// Top-level windows in z-order, this process's first, then those of the other processes
// of the desktop in slot order (ForeignWindows); a null class or name matches any; class
// names and titles match without regard to case.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hWnd);

inline HWND FindWindow(LPCWSTR c, LPCWSTR n) { return FindWindowW(c, n); }
