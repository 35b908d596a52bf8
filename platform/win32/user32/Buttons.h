// The push button the window system provides (window class "Button").
//
// A press of the left button captures the mouse; releasing it over the button sends
// WM_COMMAND with BN_CLICKED (high word) and the button's identifier (low word), lParam the
// button, to the parent. An owner-drawn button (BS_OWNERDRAW) is painted by its parent:
// each WM_PAINT of the button sends WM_DRAWITEM with DRAWITEMSTRUCT to the parent.
//
// Thread: the button's own thread.
#pragma once

#include "win32/WinTypes.h"

inline constexpr DWORD BS_PUSHBUTTON = 0x00000000;
inline constexpr DWORD BS_OWNERDRAW = 0x0000000B;
inline constexpr WORD BN_CLICKED = 0;

inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
