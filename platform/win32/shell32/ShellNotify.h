// The notification area (tray). The shell keeps one icon per (window, identifier) with its
// callback message, picture, tip and balloon; a click on the icon reaches the window as the
// callback message, wParam the identifier and lParam the mouse message (WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP).
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;

inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;
inline constexpr UINT NIF_INFO = 0x00000010;

inline constexpr DWORD NIIF_NONE = 0x00000000;
inline constexpr DWORD NIIF_INFO = 0x00000001;

struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// NIM_ADD fails for an icon that exists, NIM_MODIFY and NIM_DELETE for one that does not.
// NIF_INFO with a non-empty text shows a balloon (recorded on the desktop).
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
inline BOOL Shell_NotifyIcon(DWORD m, PNOTIFYICONDATAW d) { return Shell_NotifyIconW(m, d); }
