// Opacity of layered windows.
//
// Thread: the window's own thread.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;

// Fails (ERROR_INVALID_PARAMETER) for a window without WS_EX_LAYERED. The values stay with
// the window while it keeps the style; removing WS_EX_LAYERED makes it opaque again and
// forgets them.
BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* key, BYTE* alpha, DWORD* flags);
