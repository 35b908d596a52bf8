// Making and destroying windows.
//
// CreateWindowExW sends, in order: WM_GETMINMAXINFO (sizable and overlapped windows; the
// size is held to the tracking limits), WM_NCCREATE (FALSE fails the creation), WM_NCCALCSIZE,
// WM_CREATE (−1 fails it: the window is destroyed and null returned), WM_SIZE and WM_MOVE,
// then, for WS_VISIBLE, the messages of ShowWindow(SW_SHOW). Before the first of them the
// thread's WH_CBT hook gets HCBT_CREATEWND, so a class library can subclass the window
// (SetWindowLongPtrW GWLP_WNDPROC) and attach its object (GWLP_USERDATA) before it sees
// any message; lpCreateParams reaches WM_NCCREATE and WM_CREATE unchanged.
// A top-level window made without a menu gets its class's menu, if the class names one.
// A parent that is the desktop window makes a top-level window; a non-child window given
// another window as parent is owned by that window's top-level window.
//
// DestroyWindow hides the window, destroys the windows it owns, then sends WM_DESTROY to the
// window and then to its children (parents before children), then WM_NCDESTROY to the
// children and then to the window (children before parents). After its WM_NCDESTROY a
// window gets no more messages, its handle is invalid and its timers, region and menu
// are gone, so a procedure may delete its own object there.
//
// Thread: DestroyWindow only on the window's own thread (ERROR_ACCESS_DENIED otherwise).
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"
#include "win32/win32u/Hooks.h"

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND hWnd);
inline HWND CreateWindowEx(DWORD e, LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h,
                           HWND p, HMENU m, HINSTANCE i, LPVOID param) {
    return CreateWindowExW(e, c, n, s, x, y, w, h, p, m, i, param);
}
inline HWND CreateWindowW(LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h, HWND p,
                          HMENU m, HINSTANCE i, LPVOID param) {
    return CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, param);
}
