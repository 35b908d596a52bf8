// A window's text and its window-long values (styles, procedure, identifier, user data).
//
// SetWindowLongPtrW(GWLP_WNDPROC) subclasses: it returns the previous procedure, which the
// new one passes unhandled messages to with CallWindowProcW. Changing GWL_STYLE or
// GWL_EXSTYLE stores the bits only; the frame is recomputed by SetWindowPos with
// SWP_FRAMECHANGED, as on Windows. Setting WS_EX_TOPMOST this way has no effect on the
// z-order (use SetWindowPos with HWND_TOPMOST).
//
// Thread: text calls send WM_SETTEXT / WM_GETTEXT to windows of the calling thread; the
// rest works from any thread.
#pragma once

#include "win32/WinTypes.h"

BOOL SetWindowTextW(HWND hWnd, LPCWSTR text);
// Copies at most maxCount − 1 characters and a NUL; returns the characters copied.
int GetWindowTextW(HWND hWnd, LPWSTR text, int maxCount);
int GetWindowTextLengthW(HWND hWnd);

LONG GetWindowLongW(HWND hWnd, int index);
LONG SetWindowLongW(HWND hWnd, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND hWnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hWnd, int index, LONG_PTR value);

inline BOOL SetWindowText(HWND h, LPCWSTR t) { return SetWindowTextW(h, t); }
inline int GetWindowText(HWND h, LPWSTR t, int n) { return GetWindowTextW(h, t, n); }
inline int GetWindowTextLength(HWND h) { return GetWindowTextLengthW(h); }
inline LONG GetWindowLong(HWND h, int i) { return GetWindowLongW(h, i); }
inline LONG SetWindowLong(HWND h, int i, LONG v) { return SetWindowLongW(h, i, v); }
inline LONG_PTR GetWindowLongPtr(HWND h, int i) { return GetWindowLongPtrW(h, i); }
inline LONG_PTR SetWindowLongPtr(HWND h, int i, LONG_PTR v) { return SetWindowLongPtrW(h, i, v); }
